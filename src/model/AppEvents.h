#pragma once
// Events of the app frame (lifecycle, view stack, loading screen, audio
// switches), sent on engine::EventBus.
#include <any>
#include <string>

// A restart inside the process: every manager resets what a new start-up rebuilds.
struct GameReEnterEvent {};

// Asks the start-up sequence for a restart inside the process (StartMgr hears it).
struct RequestReEnterEvent {};

// The app went to the background.
struct OnAppPauseEvent {};

// The app came back from the background.
struct OnAppResumeEvent {};

// Start-up progress for the loading screen, 0..1.
struct UpdateBigLoadingProgressEvent {
    float progress = 0;
};

// Shows or hides the loading screen's bar and tip.
struct SetBigLoadingProgressEvent {
    bool isShow = true;
};

// The local data was replaced or cleared by the cloud save; with isReEnter a
// restart follows and listeners skip their refresh.
struct GameDataChangeEvent {
    bool isReEnter = false;
};

// The view stack created a view (not sent when an open view is shown again).
struct OnViewOpenedEvent {
    std::string viewName;
    std::any data;
};

// The view stack closed and destroyed a view.
struct OnViewClosedEvent {
    std::string viewName;
    std::any data;
};

// The music switch changed; read the new state from VoiceSettiingUtil.
struct MusicSwitchChangeEvent {};
// The sound switch changed; read the new state from VoiceSettiingUtil.
struct SoundSwitchChangeEvent {};

// Declared for completeness; nothing sends it.
struct UnZipSuccessEvent {
    std::string fileName;
};
