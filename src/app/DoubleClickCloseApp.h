#pragma once
// The Android back key: a first press shows "One more click to exit", a
// second one within 2 s reports the use time and quits. Elsewhere (iOS, the
// desktop) the back key does nothing.
#include <functional>

#include "engine/DelayedCall.h"
#include "engine/GameObject.h"

class DoubleClickCloseApp : public engine::Component {
public:
    static constexpr double RESET_SECONDS = 2.0;

    int backPressedCount = 0;

    // Tells whether the back key went down in this frame; set by the input backend.
    static inline std::function<bool()> backKeyDown;

    void Start() override;
    void Update() override;
    // One press of the back key on Android.
    void OnBackPressed();
    void ResetBackCount();

private:
    engine::DelayedCallId resetCall = 0;
};
