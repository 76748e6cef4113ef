#pragma once
// The flash over a tapped option ("ui://Read/OptionClickAnim"). Play runs the
// first transition of each child that has one, shows the component and
// blocks all input with the global modal wait for animTime seconds; then it
// hides, lifts the wait and calls back. Disposed mid-play (the reading screen
// closed) it still lifts the wait, without calling back. Main thread only.
#include <functional>
#include <vector>

#include "gui/GComponent.h"
#include "gui/TimerCallback.h"

namespace gui {
class Transition;
}

class ReadOptionClickAnim : public gui::GComponent {
public:
    static constexpr const char* URL = "ui://Read/OptionClickAnim";

    ~ReadOptionClickAnim() override;
    const char* TypeName() const override { return "ReadOptionClickAnim"; }

    std::vector<gui::Transition*> transitions;

    void OnConstruct() override;
    void Play(float animTime, std::function<void()> cb = nullptr);
    void Hide();
    // Ends a running play at once: hidden, input free, no callback.
    void Cancel();
    bool IsPlaying() const { return playing; }

protected:
    void HandleDispose() override;

private:
    void Finish();

    bool playing = false;
    std::function<void()> done;
    gui::TimerCallback endTimer;
};
