#pragma once
// Events of the app's lifecycle, sent on engine::EventBus.

// A restart inside the process: every manager resets what a new start-up rebuilds.
struct GameReEnterEvent {};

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
