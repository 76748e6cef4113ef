#pragma once
// The tap hint: the hand ("handTip", its loop "touchTip") shows when an
// intro, narration or speech line has been on screen for 10 s and goes with
// the next line; showing, it sends ReadHandTipShowEvent. The pending show
// ends with the screen. Main thread only.
#include "engine/GameObject.h"
#include "gui/TimerCallback.h"
#include "model/ChapterChat.h"

namespace gui {
class GComponent;
class GObject;
class Transition;
}  // namespace gui

class ReadTipControl : public engine::Component {
public:
    static constexpr float SHOW_AFTER = 10;

    gui::GObject* handTip = nullptr;
    gui::Transition* handAnim = nullptr;

    virtual void Init();
    void OnDestroy() override;
    void OnNextChatStart(const ChapterChatPtr& chat);
    void ShowTouchTip(int param = 0);
    void HideTouchTip(int param = 0);

private:
    void PlayLoop();

    gui::TimerCallback showTimer;
    bool looping = false;
};
