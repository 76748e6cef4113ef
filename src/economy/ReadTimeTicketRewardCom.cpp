/*
 * Shows one of three states of the free-ticket timer and forwards a claim tap to the manager.
 * UpdateInfo derives the state from the manager's count and readTime, and starts a one-second
 * countdown only while time is left. When that runs out, OnSecond announces a data change instead
 * of switching the state itself, so this widget comes back through UpdateInfo like every other
 * listener. AddEvent and RemoveEvent must stay paired, since the handlers hold this.
 */
#include "economy/ReadTimeTicketRewardCom.h"

#include "economy/ReadTimeTicketRewardMgr.h"
#include "engine/EventBus.h"
#include "gui/Controller.h"
#include "gui/Timers.h"
#include "model/AppEvents.h"
#include "model/TicketRewardEvents.h"
#include "storage/Util.h"
#include "ui/CommonWinMgr.h"

ReadTimeTicketRewardCom::ReadTimeTicketRewardCom()
    : countDown(this, "ReadTimeTicketRewardCom.OnSecond", [this] { OnSecond(); }) {}

ReadTimeTicketRewardCom::~ReadTimeTicketRewardCom() {
    StopCountDown();
}

// The time text and state controller live inside ticketCom, so both stay null when it is absent;
// later uses check for that. The children must be looked up before UpdateInfo draws into them.
void ReadTimeTicketRewardCom::OnConstruct() {
    ticketCom = GetChild<gui::GComponent>("ticketCom");
    if (ticketCom) {
        timeTxt = ticketCom->GetChild("timeTxt");
        state = ticketCom->GetController("state");
    }
    redPoint = GetChild("redPoint");
    tipBtn = GetChild("tipBtn");
    UpdateInfo();
    AddEvent();
}

void ReadTimeTicketRewardCom::AddEvent() {
    if (ticketCom) ticketCom->onClick.Add([this] { OnClickCom(); }, this);
    if (tipBtn) tipBtn->onClick.Add([this] { OnClickTipBtn(); }, this);
    auto& bus = engine::EventBus::Inst();
    bus.Register<OnAppResumeEvent>(this, [this](const OnAppResumeEvent&) { UpdateInfo(); });
    bus.Register<GameDataChangeEvent>(this, [this](const GameDataChangeEvent&) { UpdateInfo(); });
    bus.Register<ReadTimeTicketRewardDataChangeEvent>(
        this, [this](const ReadTimeTicketRewardDataChangeEvent&) { UpdateInfo(); });
}

void ReadTimeTicketRewardCom::RemoveEvent() {
    if (ticketCom) ticketCom->onClick.RemoveOwner(this);
    if (tipBtn) tipBtn->onClick.RemoveOwner(this);
    if (engine::EventBus::HasInst()) engine::EventBus::Inst().UnregisterAll(this);
}

void ReadTimeTicketRewardCom::UpdateInfo() {
    StopCountDown();
    auto& mgr = ReadTimeTicketRewardMgr::Inst();
    secondsLeft = ReadTimeTicketRewardMgr::GetRewardConditionTime() - mgr.readTime;
    auto page = [this](const char* name) {
        if (state) state->SetSelectedPage(name);
    };
    // The cap is tested before the time, because readTime goes on growing after the last claim of
    // the day. With 2 of 2 taken and 8000 s counted, the page is "finish", not "canGet".
    if (mgr.GetCount() >= ReadTimeTicketRewardMgr::GetMaxTimePerDay()) {
        page("finish");
        if (ticketCom) ticketCom->SetTouchable(false);
        if (redPoint) redPoint->SetVisible(false);
        if (tipBtn) tipBtn->SetVisible(false);
    } else if (secondsLeft > 0) {
        page("unGet");
        if (ticketCom) ticketCom->SetTouchable(false);
        if (redPoint) redPoint->SetVisible(false);
        if (tipBtn) tipBtn->SetVisible(true);
        if (timeTxt) timeTxt->SetText(Util::FormatCountDownTime(secondsLeft, true));
        gui::Timers::Inst().Add(1.0f, 0, countDown);
    } else {
        page("canGet");
        if (ticketCom) ticketCom->SetTouchable(true);
        if (redPoint) redPoint->SetVisible(true);
        if (tipBtn) tipBtn->SetVisible(true);
    }
}

// The tick after a drawn 0 takes secondsLeft to -1 and sends the event. If the manager is still
// short of its condition then, UpdateInfo starts the countdown again with the remainder.
void ReadTimeTicketRewardCom::OnSecond() {
    --secondsLeft;
    if (secondsLeft < 0) {
        StopCountDown();
        engine::EventBus::Inst().Send(ReadTimeTicketRewardDataChangeEvent{});
        return;
    }
    if (timeTxt) timeTxt->SetText(Util::FormatCountDownTime(secondsLeft, true));
}

void ReadTimeTicketRewardCom::OnClickCom() {
    ReadTimeTicketRewardMgr::Inst().GetOnlineTicketReward();
}

void ReadTimeTicketRewardCom::OnClickTipBtn() {
    CommonWinMgr::Inst().OpenAlertMessageView(TIP_TITLE, TIP_TEXT, nullptr, nullptr, true, "YES");
}

void ReadTimeTicketRewardCom::StopCountDown() {
    if (gui::Timers::HasInst()) gui::Timers::Inst().Remove(countDown);
}

// The timer and handlers go first, so none of them reaches the children once the base has disposed
// them.
void ReadTimeTicketRewardCom::HandleDispose() {
    StopCountDown();
    RemoveEvent();
    gui::GComponent::HandleDispose();
}
