#pragma once
// The cloud save's traffic with the service: change uploads, whole uploads,
// the upload before an account switch, and the other-device probe.
//
// Model: everything that talks to the cloud copy runs through one queue, one
// request at a time, in the order asked, so no request can overtake another.
// Each upload raises GameData's version by one (also when it then fails) and
// sends its text, taken when its turn comes; a code-0 answer drops from the
// journal exactly the entries that were sent and not written again since.
// The probe sends an empty object under the current version and raises
// nothing. After a 5005 with the service's copy the copy is restored, the
// journal's changes are written again on top of it and sent once more, so a
// local change is never dropped for an older copy. An answer for a token or
// account that is no longer the signed-in one changes nothing.
//
// Change uploads fold: a request while one is queued is already covered, and
// requests while one is in flight give one follow-up after its answer.
// Exactly one of a request's optional callbacks runs, on the main thread,
// never inside the call that started it. Main thread only.
#include <functional>
#include <string>

#include "model/records/UploadData.h"

class GameDataControl {
public:
    GameDataControl() = delete;

    using UploadSuccess = std::function<void(const ::UploadData& data)>;
    using UploadFailure = std::function<void(const std::string& message)>;

    static constexpr int CODE_STORED = 0;
    static constexpr int CODE_OTHER_DEVICE = 5003;
    static constexpr int CODE_NEWER_ON_SERVICE = 5005;
    // Sends of one request after 5005 answers before it gives up (its changes stay journaled).
    static constexpr int MAX_SENDS_PER_REQUEST = 3;

    // A change upload is queued or in flight.
    static inline bool isUploading = false;
    // Another change upload was asked for while one was in flight.
    static inline bool isNeedUpload = false;

    static void UploadChangeData();
    static void UploadAllUserData(UploadSuccess successCb, UploadFailure failCb, bool isShowAlert);
    static void UploadData(const std::string& uploadData, UploadSuccess successCb, UploadFailure failCb,
                           bool isShowAlert);
    // successCb(false) when the account is in use on another device; true otherwise (and for a guest).
    static void CheckIsLoginInOtherDevice(std::function<void(bool)> successCb, std::function<void()> failCb,
                                          bool isShowLoadingView);
    // Uploads the journal's pending changes when signed in (best effort), then
    // runs next: before an account switch clears the old account's data.
    static void UploadPendingThen(std::function<void()> next);

    // The "Notice" alert: the only way on signs out, clears and restarts.
    static void ShowOtherDeviceAlert();

    // Requests waiting behind the running one (tests).
    static size_t QueuedCount();
    // Nothing running and nothing waiting: every answer asked for has been handled (tests).
    static bool IsIdle();
    // Back to a fresh process (tests).
    static void ResetForTests();
};
