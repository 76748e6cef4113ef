#pragma once
// The cloud save's traffic with the service: change uploads, whole uploads,
// the other-device probe.
//
// Model: each upload raises GameData's version by one (also when it then
// fails) and sends the journal's text; a code-0 answer drops from the journal
// exactly the entries that were sent and not written again since. Change
// uploads run one at a time: a request that arrives meanwhile sets
// isNeedUpload and is folded into one follow-up upload after the answer.
// Exactly one of an upload's optional callbacks runs, on the main thread,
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

    static inline bool isUploading = false;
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

    // Back to a fresh process (tests).
    static void ResetForTests();
};
