/*
 * Slides the free-ticket box in and out on three bus events, with isShow keeping repeated requests
 * from restarting a transition. Init wires the handlers, which call Show or Hide; Hide asks the
 * reward manager again before it acts.
 */
#include "reader/ReadTicketRewardControl.h"

#include "economy/ReadTimeTicketRewardMgr.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/Transition.h"
#include "gui/UIPanel.h"
#include "model/ReadEvents.h"
#include "model/TicketRewardEvents.h"

void ReadTicketRewardControl::Init() {
    auto* panel = Owner().GetComponent<gui::UIPanel>();
    gui::GComponent* ui = panel ? panel->ui() : nullptr;
    com = ui ? ui->GetChild<gui::GComponent>("ticketRewardCom") : nullptr;
    if (!com) {
        engine::LogError("ReadTicketRewardControl: the reading screen has no ticketRewardCom");
        // No handlers are registered in this case, so the events never reach Show or Hide.
        return;
    }
    enterAnim = com->GetTransition("enterAnim");
    exitAnim = com->GetTransition("exitAnim");
    auto& bus = engine::EventBus::Inst();
    bus.Register<ReadNextChatStartEvent>(this, [this](const ReadNextChatStartEvent&) {
        if (ReadTimeTicketRewardMgr::Inst().CheckCanGetReward()) Show();
    });
    bus.Register<ReadTopUIVisibleChangeEvent>(this, [this](const ReadTopUIVisibleChangeEvent& e) {
        if (e.isShow)
            Show();
        else
            Hide();
    });
    // Hide still checks the manager, so the claim must be recorded before this event is sent, or
    // the box stays.
    bus.Register<ReadTimeTicketRewardGetEvent>(this, [this](const ReadTimeTicketRewardGetEvent&) { Hide(); });
}

// isShow starts as true, so a Show before the first successful Hide plays nothing.
void ReadTicketRewardControl::Show() {
    if (isShow) return;
    isShow = true;
    // Jumps the opposite transition to its end, so the two never move the box together.
    if (exitAnim) exitAnim->Stop(true);
    if (enterAnim) enterAnim->Play();
}

void ReadTicketRewardControl::Hide() {
    if (!isShow || ReadTimeTicketRewardMgr::Inst().CheckCanGetReward()) return;
    isShow = false;
    if (enterAnim) enterAnim->Stop(true);
    if (exitAnim) exitAnim->Play();
}

void ReadTicketRewardControl::OnDestroy() {
    if (engine::EventBus::HasInst()) engine::EventBus::Inst().UnregisterAll(this);
}
