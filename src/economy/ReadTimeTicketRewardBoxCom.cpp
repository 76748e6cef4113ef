/*
 * Draws the wait for the next free ticket from the manager's numbers and passes a tap back to it.
 * InitView re-reads the manager at construction, on app resume and on each data change, while
 * OnSecond counts down a local copy in between. A claimable look is therefore only a display
 * state: the manager decides again on the tap whether a ticket is due.
 */
#include "economy/ReadTimeTicketRewardBoxCom.h"

#include "economy/ReadTimeTicketRewardMgr.h"
#include "engine/EventBus.h"
#include "gui/Timers.h"
#include "gui/Transition.h"
#include "model/AppEvents.h"
#include "model/TicketRewardEvents.h"
#include "storage/Util.h"

ReadTimeTicketRewardBoxCom::ReadTimeTicketRewardBoxCom()
    : countDown(this, "ReadTimeTicketRewardBoxCom.OnSecond", [this] { OnSecond(); }) {}

ReadTimeTicketRewardBoxCom::~ReadTimeTicketRewardBoxCom() {
    StopCountDown();
}

void ReadTimeTicketRewardBoxCom::OnConstruct() {
    gui::GButton::OnConstruct();
    content = GetChild("content");
    timeGroup = GetChild("timeGroup");
    timeTxt = GetChild("timeTxt");
    getAction = GetTransition("getAction");
    onClick.Add([this] { OnClickCom(); }, this);
    auto& bus = engine::EventBus::Inst();
    bus.Register<OnAppResumeEvent>(this, [this](const OnAppResumeEvent&) { InitView(); });
    bus.Register<ReadTimeTicketRewardDataChangeEvent>(
        this, [this](const ReadTimeTicketRewardDataChangeEvent&) { InitView(); });
    InitView();
}

// Any running countdown stops first, because only the waiting branch needs one. The manager never
// caps readTime, so secondsLeft can be negative: 7200 - 7300 gives -100 and the box is claimable.
void ReadTimeTicketRewardBoxCom::InitView() {
    StopCountDown();
    auto& mgr = ReadTimeTicketRewardMgr::Inst();
    secondsLeft = ReadTimeTicketRewardMgr::GetRewardConditionTime() - mgr.readTime;
    if (mgr.GetCount() >= ReadTimeTicketRewardMgr::GetMaxTimePerDay()) {
        if (content) content->SetVisible(false);
        if (getAction) getAction->Stop(false);
        SetTouchable(false);
        return;
    }
    if (content) content->SetVisible(true);
    if (secondsLeft > 0) {
        if (timeGroup) timeGroup->SetVisible(true);
        SetTouchable(false);
        if (getAction) getAction->Stop(false);
        if (timeTxt) timeTxt->SetText(Util::FormatCountDownTime(secondsLeft, true));
        gui::Timers::Inst().Add(1.0f, 0, countDown);
    } else {
        ShowClaimable();
    }
}

void ReadTimeTicketRewardBoxCom::ShowClaimable() {
    if (timeGroup) timeGroup->SetVisible(false);
    SetTouchable(true);
    // The Playing check lets a refresh of an already claimable box leave the running loop alone.
    if (getAction && !getAction->Playing()) getAction->Play(nullptr, -1);
}

// Zero is still drawn for a second. From 1, the first tick shows 0 and the second reaches -1,
// which stops the timer and makes the box claimable.
void ReadTimeTicketRewardBoxCom::OnSecond() {
    --secondsLeft;
    if (secondsLeft >= 0) {
        if (timeTxt) timeTxt->SetText(Util::FormatCountDownTime(secondsLeft, true));
        return;
    }
    StopCountDown();
    ShowClaimable();
}

void ReadTimeTicketRewardBoxCom::OnClickCom() {
    ReadTimeTicketRewardMgr::Inst().GetOnlineTicketReward();
}

void ReadTimeTicketRewardBoxCom::StopCountDown() {
    if (gui::Timers::HasInst()) gui::Timers::Inst().Remove(countDown);
}

// The click and bus handlers capture this, so they must be gone before the base disposes the
// button. HasInst keeps teardown from asking for a bus that no longer exists.
void ReadTimeTicketRewardBoxCom::HandleDispose() {
    StopCountDown();
    onClick.RemoveOwner(this);
    if (engine::EventBus::HasInst()) engine::EventBus::Inst().UnregisterAll(this);
    gui::GButton::HandleDispose();
}
