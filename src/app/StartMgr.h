#pragma once
// The start-up sequence, from the start scene to the home window:
//   Enter: loading screen, wait for its cover to fade
//   _Enter: free-storage check (a low-storage alert waits for its button)
//   __Enter: forced-update query (a forced update stops here for good)
//   EnterInternal: first-run push registration and activation time
//   LoadData: the preload routine; a failure shows "Retry", which runs it again
//   EnterHome: close every view, open the home window
// ReEnter restarts it inside the process. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/GameObject.h"

class StartMgr : public engine::Component {
public:
    static constexpr const char* FORCE_UPDATE_TITLE = "Update Notice";
    static constexpr const char* FORCE_UPDATE_CONTENT =
        "Our APP has a new version. Please go to the app store to update";
    static constexpr const char* RETRY_CONTENT =
        "Something went wrong, please click the button to try again.";

    StartMgr();
    ~StartMgr() override;

    // The instance of the scene; made on an object of its own when there is none.
    static StartMgr& Inst();
    static bool HasInst() { return inst != nullptr; }

    // Unix ms at which the current preload started.
    int64_t startMs = 0;

    void Enter();
    void ReEnter();
    void UpdateProgress(float progress);

    void Awake() override;
    void OnDestroy() override;

private:
    void _Enter();
    void __Enter();
    void AppForceUpdateIfNeeded(std::function<void(bool)> finishCb);
    void ShowAppForceUpdateAlert();
    void EnterInternal();
    void LoadData();
    void ShowRetry();
    void OnPreloadFinished(const std::string& dir);
    void EnterHome();

    static inline StartMgr* inst = nullptr;
};
