/*
 * Shows the reward of one milestone and pays it out. Init finds the children and prepares the star
 * timer; SetView then stores the index and amounts, picks the layout and starts that timer. Both
 * buttons end in GetReward, the double one by way of a rewarded ad. The taken flag and the shared
 * alive flag stand between a tap or an ad answer and the wallet.
 */
#include "economy/ContinueCheckInRewardGetView.h"

#include "account/Player.h"
#include "economy/CheckInMgr.h"
#include "economy/TopResFlyAnimMgr.h"
#include "gui/GButton.h"
#include "gui/GTween.h"
#include "platform/AdLog.h"
#include "platform/SDKMgr.h"
#include "ui/UIMgr.h"

void ContinueCheckInRewardGetView::Init() {
    BaseDialog::Init();
    doubleGetBtn = Child<gui::GButton>("doubleGetBtn");
    getBtn = Child<gui::GButton>("getBtn");
    diamondNode = Child<gui::GObject>("diamondNode");
    ticketNode = Child<gui::GObject>("ticketNode");
    ticketDiamondNode = Child<gui::GObject>("ticketDiamondNode");
    diamondCountTxt = Child<gui::GObject>("diamondCount");
    ticketCountTxt = Child<gui::GObject>("ticketCount");
    diamondCount1Txt = Child<gui::GObject>("diamondCount1");
    ticketCount1Txt = Child<gui::GObject>("ticketCount1");
    starBg = Child<gui::GObject>("starBg");
    diamondIcon = Child<gui::GObject>("diamondIcon");
    ticketIcon = Child<gui::GObject>("ticketIcon");
    ticketDiamondIcon = Child<gui::GObject>("ticketDiamondIcon");
    for (gui::GObject* icon : {diamondIcon, ticketIcon, ticketDiamondIcon}) Pulse(icon);
    AdLog::ShowAdIcon(AdSC::TASK, "");
    // Built here but scheduled by SetView, and kept as a member so that OnViewDestroyed can cancel
    // it. A turn runs from 0 to 360 at a constant rate, so the endless repeat shows no jump; 4
    // seconds a turn is 90 degrees a second.
    timerCb = gui::TimerCallback(this, "StarTurn", [this] {
        if (!starBg) return;
        starBg->SetVisible(true);
        starBg->SetRotation(0);
        starBg->TweenRotate(360, STAR_TURN_SECONDS)->SetEase(gui::EaseType::Linear)->SetRepeat(-1);
    });
}

// Grows the icon to 1.2 times its present scale and back, once: an icon at 0.5 goes to 0.6 and
// returns to 0.5. The base is read before the tween starts, because the scale changes while it
// runs.
void ContinueCheckInRewardGetView::Pulse(gui::GObject* icon) {
    if (!icon) return;
    const float base = icon->ScaleX();
    icon->TweenScale({base * PULSE_SCALE, base * PULSE_SCALE}, PULSE_UP_SECONDS)->OnComplete([icon, base] {
        icon->TweenScale({base, base}, PULSE_DOWN_SECONDS);
    });
}

void ContinueCheckInRewardGetView::AddEvent() {
    BaseDialog::AddEvent();
    if (getBtn) getBtn->onClick.Add([this] { GetReward(false); }, this);
    if (doubleGetBtn) doubleGetBtn->onClick.Add([this] { OnDoubleGetBtnClick(); }, this);
}

void ContinueCheckInRewardGetView::RemoveEvent() {
    *alive = false;
    BaseDialog::RemoveEvent();
}

void ContinueCheckInRewardGetView::OnViewDestroyed() {
    // The timer and the tweens act on these children, so they stop before the base class handles
    // the destruction.
    RemoveTimer(timerCb);
    for (gui::GObject* object : {starBg, diamondIcon, ticketIcon, ticketDiamondIcon})
        if (object) gui::GTween::Kill(object);
    BaseDialog::OnViewDestroyed();
}

void ContinueCheckInRewardGetView::SetView(int32_t i, int32_t diamonds, int32_t tickets) {
    index = i;
    diamondCount = diamonds;
    ticketCount = tickets;
    // A positive reward shows one node: 50 diamonds and 0 tickets show diamondNode, 50 and 2 show
    // ticketDiamondNode. With both at 0 no node shows.
    if (diamondNode) diamondNode->SetVisible(diamonds > 0 && tickets <= 0);
    if (ticketNode) ticketNode->SetVisible(tickets > 0 && diamonds <= 0);
    if (ticketDiamondNode) ticketDiamondNode->SetVisible(diamonds > 0 && tickets > 0);
    for (gui::GObject* text : {diamondCountTxt, diamondCount1Txt})
        if (text) text->SetText("+" + std::to_string(diamonds));
    for (gui::GObject* text : {ticketCountTxt, ticketCount1Txt})
        if (text) text->SetText("+" + std::to_string(tickets));
    if (starBg) starBg->SetVisible(false);
    CallLater(STAR_DELAY, timerCb);
}

void ContinueCheckInRewardGetView::OnDoubleGetBtnClick() {
    if (taken) return;
    std::weak_ptr<bool> life = alive;
    SDKMgr::Inst().TryPlayAdVideo(
        [this, life](bool watched) {
            auto live = life.lock();
            // The lock fails once the dialog is destroyed, and the flag is false after
            // RemoveEvent. Both are tested before GetReward touches a member.
            if (!live || !*live || !UIMgr::Inst().CheckViewOpen(VIEW_NAME)) return;
            if (watched) GetReward(true);
        },
        AdSC::TASK, AdType::Other);
}

void ContinueCheckInRewardGetView::GetReward(bool isDouble) {
    if (taken) return;
    // Set before the claim, because the dialog still exists during the close animation and a
    // second call must stop at the check above.
    taken = true;
    CheckInMgr::Inst().GetContinueCheckInReward(index);
    const int32_t diamonds = CheckInMgr::RewardCount(diamondCount, isDouble);
    const int32_t tickets = CheckInMgr::RewardCount(ticketCount, isDouble);
    // Most rewards give one currency; the wallet refuses a count of 0.
    if (diamonds > 0) Player::Inst().AddDiamond(diamonds, false);
    if (tickets > 0) Player::Inst().AddTicket(tickets, false);
    ShowCloseAnim([this] { UIMgr::Inst().CloseView(this); });
    TopResFlyAnimMgr::Inst().ShowAnimByCount(diamonds, tickets, nullptr);
}
