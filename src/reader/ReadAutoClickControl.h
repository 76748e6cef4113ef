#pragma once
// Auto play on the interactive reading screen: while on, each staged chat is
// left by itself after a wait that grows with its text (0.3 s a blank-split
// piece, 1.5 to 5.5 s; 1 s without text), as a tap would. Chats that wait for
// the user (a look, a name, a choice) arm nothing. Members only: anybody else
// gets the offer of the membership. Off at start, at every new chapter and
// when the cloakroom opens.
//
// The button is a check button: the toolkit flips it on each click, and 0.3 s
// later auto play takes the state it shows. At most one pending turn and one
// pending response; both die with the screen. Main thread only.
#include "engine/GameObject.h"
#include "gui/TimerCallback.h"
#include "model/ChapterChat.h"

namespace gui {
class GButton;
}

class ReadAutoClickControl : public engine::Component {
public:
    static constexpr float RESPONSE_SECONDS = 0.3f;

    ~ReadAutoClickControl() override;

    gui::GButton* autoPlayBtn = nullptr;
    bool isOpen = false;
    ChapterChatPtr chat;

    virtual void Init();
    void OnDestroy() override;
    void AddEvent();
    void RemoveEvent();
    void OnClickAutoPlayBtn();
    void SetAutoClick();
    float GetDelayClickTime(const ChapterChatPtr& chat);
    void AutoTurnToNextChat();
    void __OnClickAutoPlayBtn();
    void StopAutoClick();
    void Clear();

    // The wait for a text: 0.3 s per piece split at each blank, within 1.5 to 5.5 s.
    static float DelayForText(const std::string& content);

private:
    void Unselect();

    gui::TimerCallback autoTurnTimer;
    gui::TimerCallback responseTimer;
};
