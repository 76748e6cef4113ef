/*
 * Shows a looping hand hint when a chat has stood for SHOW_AFTER seconds. Each chat start cancels
 * the pending timer and hides the hint, then arms the timer again if the chat's type allows it;
 * ShowTouchTip and PlayLoop keep the animation going until the next chat or OnDestroy.
 */
#include "reader/ReadTipControl.h"

#include "engine/EventBus.h"
#include "gui/GComponent.h"
#include "gui/Timers.h"
#include "gui/Transition.h"
#include "gui/UIPanel.h"
#include "model/ReadEvents.h"
#include "story/ReadChapterConst.h"

void ReadTipControl::Init() {
    auto* panel = Owner().GetComponent<gui::UIPanel>();
    gui::GComponent* root = panel ? panel->ui() : nullptr;
    handTip = root ? root->GetChild("handTip") : nullptr;
    // A handTip that is no component is still shown, just without animation.
    if (auto* hand = dynamic_cast<gui::GComponent*>(handTip)) handAnim = hand->GetTransition("touchTip");
    if (handTip) handTip->SetVisible(false);
    engine::EventBus::Inst().Register<ReadNextChatStartEvent>(
        this, [this](const ReadNextChatStartEvent& e) { OnNextChatStart(e.chat); });
}

void ReadTipControl::OnNextChatStart(const ChapterChatPtr& chat) {
    // Comes before the null and type checks, so a chat without a hint also clears the previous
    // one.
    gui::Timers::Inst().Remove(showTimer);
    HideTouchTip();
    if (!chat) return;
    const int type = chat->chatType;
    if (type != ReadChapterConst::CHAT_TYPE_INTRO && type != ReadChapterConst::CHAT_TYPE_ASIDE &&
        type != ReadChapterConst::CHAT_TYPE_DIALOG)
        return;
    showTimer = gui::TimerCallback(this, "ShowTouchTip", [this] { ShowTouchTip(); });
    gui::Timers::Inst().CallLater(SHOW_AFTER, showTimer);
}

void ReadTipControl::ShowTouchTip(int) {
    looping = true;
    PlayLoop();
    if (handTip) handTip->SetVisible(true);
    engine::EventBus::Inst().Send(ReadHandTipShowEvent{});
}

// Each run starts the next from its end handler; clearing looping breaks the chain.
void ReadTipControl::PlayLoop() {
    if (!handAnim || !looping) return;
    handAnim->Play([this] { PlayLoop(); });
}

void ReadTipControl::HideTouchTip(int) {
    looping = false;
    // Ends the run without its end handler, which would otherwise call PlayLoop.
    if (handAnim) handAnim->Stop(true, false);
    if (handTip) handTip->SetVisible(false);
}

void ReadTipControl::OnDestroy() {
    engine::EventBus::Inst().UnregisterAll(this);
    gui::Timers::Inst().RemoveOwner(this);
    looping = false;
    if (handAnim) handAnim->Stop(false, false);
}
