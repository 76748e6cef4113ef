/*
 * Draws the day cells, the buttons and the streak bar, and carries out a check-in. Init collects
 * the children and schedules FirstDraw; until that sets drawn, InitData only stores the list and
 * bus events are ignored. UpdateBaseView then finds the day to take and keeps it in targetMission
 * and day, which the take handlers read and clear. The plain and member buttons go straight to
 * OnCheckInBtnClick, while the double button reaches it through an ad callback.
 */
#include "economy/DailyCheckInView.h"

#include <limits>

#include "account/Player.h"
#include "economy/ContinueCheckInItem.h"
#include "economy/TopResFlyAnimMgr.h"
#include "economy/VipMgr.h"
#include "engine/EventBus.h"
#include "gui/GButton.h"
#include "gui/GLoader.h"
#include "gui/GProgressBar.h"
#include "model/EconomyEvents.h"
#include "platform/AdLog.h"
#include "platform/DataPointMgr.h"
#include "platform/SDKMgr.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "ui/UIMgr.h"

// Pairs the milestone days with PROGRESS_POINTS by position, the first day with 0.09 and the
// fourth with 1.0. Any number of milestones other than four gives 0, so the helper gets lists of
// equal length and a missing list leaves the bar empty.
float DailyCheckInView::ProgressOf(int32_t n, const std::vector<ContinueCheckinMission>& milestones) {
    std::vector<float> days;
    for (const ContinueCheckinMission& m : milestones) days.push_back(static_cast<float>(m.day));
    if (days.size() != PROGRESS_POINTS.size()) return 0;
    return Util::CalculateAverageProgressVal(
        static_cast<float>(n), std::vector<float>(PROGRESS_POINTS.begin(), PROGRESS_POINTS.end()), days);
}

void DailyCheckInView::Init() {
    BaseDialog::Init();
    closeBtn = Child<gui::GButton>("closeBtn");
    checkInBtn = Child<gui::GButton>("checkInBtn");
    doubleCheckInBtn = Child<gui::GButton>("dCheckInBtn");
    vipCheckInBtn = Child<gui::GButton>("vipCheckInBtn");
    // Child names count from 1 and the vector from 0, so item1 is missionItems[0]. A null child
    // must keep its slot, or the later cells would show the wrong day.
    for (int i = 1; i <= CheckInMgr::DAYS; ++i)
        missionItems.push_back(Child<gui::GComponent>("item" + std::to_string(i)));
    continueCheckInProgress = Child<gui::GProgressBar>("continueCheckInProgress");
    if (continueCheckInProgress) {
        continueCheckInProgress->SetMin(0);
        continueCheckInProgress->SetMax(1);
        progressTxt = continueCheckInProgress->GetChild("progressTxt");
    }
    for (int i = 1; i <= CheckInMgr::MILESTONES; ++i) {
        continueCheckInItems.push_back(Child<ContinueCheckInItem>("continueItem" + std::to_string(i)));
        itemActives.push_back(Child<gui::GObject>("itemActive" + std::to_string(i)));
        itemUnActives.push_back(Child<gui::GObject>("itemUnActive" + std::to_string(i)));
    }
    AdLog::ShowAdIcon(AdSC::TASK, "");
    CallLater(gui::TimerCallback(this, "FirstDraw", [this] { FirstDraw(); }));
}

void DailyCheckInView::AddEvent() {
    BaseDialog::AddEvent();
    if (closeBtn) closeBtn->onClick.Add([this] { ShowCloseAnim([this] { OnCloseClick(); }); }, this);
    if (checkInBtn) checkInBtn->onClick.Add([this] { OnCheckInBtnClick(false); }, this);
    if (doubleCheckInBtn) doubleCheckInBtn->onClick.Add([this] { OnDoubleCheckInBtnClick(); }, this);
    if (vipCheckInBtn) vipCheckInBtn->onClick.Add([this] { OnCheckInBtnClick(true); }, this);
    auto& bus = engine::EventBus::Inst();
    bus.Register<VipDataChangeEvent>(this, [this](const VipDataChangeEvent&) {
        if (drawn) UpdateBtn();
    });
    bus.Register<ContinueCheckInDataChangeEvent>(this, [this](const ContinueCheckInDataChangeEvent&) {
        if (drawn) UpdateContinueCheckInView();
    });
}

// Clears the flag that a pending ad callback checks, then drops the bus handlers, which hold a raw
// this and must not outlive the dialog.
void DailyCheckInView::RemoveEvent() {
    *alive = false;
    engine::EventBus::Inst().UnregisterAll(this);
    BaseDialog::RemoveEvent();
}

void DailyCheckInView::OnCloseClick() {
    SensorsService::Track("mission_checkin_dialog_click_close");
    BaseDialog::OnCloseClick();
}

void DailyCheckInView::InitData(CheckInMgr::MissionList list) {
    missionList = std::move(list);
    // A redraw also recomputes targetMission, since an index found in the old list may point at a
    // different day in the new one.
    if (drawn) UpdateBaseView();
}

// The range test covers -1 as well as an index past the end of a shorter list. The pointer leads
// into missionList, so fetch it again after anything that may replace the list.
CheckinMission* DailyCheckInView::Target() {
    if (!missionList || targetMission < 0 || targetMission >= static_cast<int32_t>(missionList->size()))
        return nullptr;
    return &(*missionList)[static_cast<size_t>(targetMission)];
}

// Events skipped before this point lose nothing, because all three parts are drawn here from the
// current data.
void DailyCheckInView::FirstDraw() {
    drawn = true;
    UpdateBtn();
    UpdateBaseView();
    UpdateContinueCheckInView();
}

void DailyCheckInView::UpdateBtn() {
    const bool vip = VipMgr::Inst().isVip;
    if (vipCheckInBtn) vipCheckInBtn->SetVisible(vip);
    if (checkInBtn) checkInBtn->SetVisible(!vip);
    if (doubleCheckInBtn) doubleCheckInBtn->SetVisible(!vip);
}

void DailyCheckInView::SetButtonsEnabled(bool enabled) {
    for (gui::GButton* button : {checkInBtn, doubleCheckInBtn, vipCheckInBtn})
        if (button) button->SetEnabled(enabled);
}

void DailyCheckInView::UpdateBaseView() {
    // Reset first, so that a list without an active day, or no list at all, leaves nothing to take
    // and the buttons off. An active entry at index 2 gives targetMission 2 and day 3; if several
    // are active, the last one wins.
    targetMission = -1;
    day = 0;
    if (missionList) {
        for (size_t i = 0; i < missionList->size() && i < missionItems.size(); ++i) {
            DrawItem(i);
            if ((*missionList)[i].x_isActive) {
                targetMission = static_cast<int32_t>(i);
                day = static_cast<int32_t>(i) + 1;
            }
        }
    }
    SetButtonsEnabled(targetMission >= 0);
}

// Redraws one cell from its record and can run again at any time, as it sets both the shown and
// the hidden case. The caller must make sure that missionList is set and that index fits both it
// and missionItems.
void DailyCheckInView::DrawItem(size_t index) {
    gui::GComponent* cell = missionItems[index];
    if (!cell) return;
    const CheckinMission& m = (*missionList)[index];
    auto child = [cell](const char* name) { return cell->GetChild(name); };
    auto show = [&child](const char* name, bool visible) {
        if (gui::GObject* o = child(name)) o->SetVisible(visible);
    };
    if (gui::GObject* title = child("title")) title->SetText("Day " + std::to_string(index + 1));
    // The days before the last share one count text holding the sum of both currencies: 10
    // diamonds and 5 tickets read "+15". The last day has a separate text for each.
    if (index + 1 < static_cast<size_t>(CheckInMgr::DAYS)) {
        if (gui::GObject* count = child("count"))
            count->SetText("+" + std::to_string(m.diamondCount + m.ticketCount));
        show("ticketIcon", m.ticketCount > 0);
        show("diamondIcon", m.diamondCount > 0);
        // One reward sits in the middle of the cell, two side by side.
        gui::GObject* diamond = child("diamondIcon");
        gui::GObject* ticket = child("ticketIcon");
        const float middle = cell->Width() / 2;
        if (diamond && ticket) {
            const bool both = m.diamondCount > 0 && m.ticketCount > 0;
            // In a cell 200 wide with icons 60 wide, a pair puts the diamond at 100 - 60 + 8 = 48
            // and the ticket at 100 - 8 = 92, so they overlap by 16 around the middle. A single
            // icon sits at 100 - 30 = 70.
            diamond->SetX(both ? middle - diamond->Width() + ICON_OVERLAP : middle - diamond->Width() / 2);
            ticket->SetX(both ? middle - ICON_OVERLAP : middle - ticket->Width() / 2);
        }
    } else {
        if (gui::GObject* o = child("diamondCnt")) o->SetText("+" + std::to_string(m.diamondCount));
        if (gui::GObject* o = child("ticketCnt")) o->SetText("+" + std::to_string(m.ticketCount));
    }
    show("active", m.x_isActive);
    show("shadow", m.x_isActive);
    const bool taken = m.x_isReceived;
    const bool missed = !m.x_isValid;
    gui::GObject* statusBg = child("statusBg");
    gui::GObject* status = child("status");
    // The cell's own parts dim; the status picture above them stays fully opaque.
    for (int i = 0; i < cell->NumChildren(); ++i) {
        // Alpha is also set back to 1 here, so a cell dimmed under an earlier list becomes opaque
        // again when its day is open.
        gui::GObject* part = cell->GetChildAt(i);
        if (part != statusBg && part != status) part->SetAlpha(taken || missed ? DONE_ALPHA : 1);
    }
    if (statusBg) statusBg->SetVisible(taken || missed);
    if (status) {
        status->SetVisible(taken || missed);
        status->SetAlpha(1);
        // Taken is tested before missed, so a received day shows the valid picture even if its
        // record is marked invalid.
        if (taken || missed) status->SetIcon(taken ? STATUS_VALID : STATUS_INVALID);
    }
}

void DailyCheckInView::UpdateContinueCheckInView() {
    CheckInMgr& mgr = CheckInMgr::Inst();
    const int32_t n = mgr.ContinueCount();
    const auto& milestones = mgr.continueCheckinMissionList;
    for (size_t i = 0; i < continueCheckInItems.size(); ++i) {
        const bool have = i < milestones.size();
        if (continueCheckInItems[i] && have)
            continueCheckInItems[i]->InitView(static_cast<int32_t>(i), milestones[i]);
        // A milestone counts as reached in any state but UnGet, whether its reward is still
        // waiting or already claimed. A slot without data is drawn as not reached.
        const bool unGet = !have || milestones[i].x_state == RewardGetState::UnGet;
        if (itemActives[i]) itemActives[i]->SetVisible(!unGet);
        if (itemUnActives[i]) itemUnActives[i]->SetVisible(unGet);
    }
    if (continueCheckInProgress) continueCheckInProgress->SetValue(ProgressOf(n, milestones));
    if (progressTxt)
        progressTxt->SetText(std::to_string(n) + "/" + std::to_string(mgr.continueCheckinMaxDay));
}

void DailyCheckInView::OnDoubleCheckInBtnClick() {
    if (!Target() || day == 0) return;
    // The buttons stay on while the ad plays: an abandoned ad never answers. Whatever takes the
    // day first wins; a reward arriving after a take or after the dialog closed credits nothing.
    std::weak_ptr<bool> life = alive;
    SDKMgr::Inst().TryPlayAdVideo(
        [this, life](bool watched) {
            auto live = life.lock();
            // Closed meanwhile (also while it waits for its destruction): the day stays untaken.
            if (!live || !*live || !UIMgr::Inst().CheckViewOpen(VIEW_NAME)) return;
            // The target is looked up again because the day may have been taken, or the list
            // replaced, while the ad ran. The toast must not appear when nothing will be credited.
            if (!watched || !Target()) return;
            SDKMgr::Inst().ShowToast("Congratulations!");
            OnCheckInBtnClick(true);
        },
        AdSC::TASK, AdType::Other);
}

// Takes the current day: marks and stores it, refreshes the streak, credits the wallet, then
// reports and announces it. With no target it only turns the buttons off. Both the member button
// and a watched ad pass true.
void DailyCheckInView::OnCheckInBtnClick(bool isDouble) {
    if (Target() && day != 0) {
        CheckinMission& m = *Target();
        // The record is changed before DrawItem, which reads these flags to dim the cell and
        // remove its active mark.
        m.x_isReceived = true;
        m.x_isValid = true;
        m.x_isActive = false;
        DrawItem(static_cast<size_t>(day - 1));
        // Stored before the streak check below, so that whatever the check reads already includes
        // this day. The key uses the day number, which starts at 1.
        LocalStorage::SetBool(LocalStorageKeys::GetMissionDailyCheckinReceivedKey(day), true);
        CheckInMgr::Inst().CheckContinueCheckInData();
        const int32_t diamonds = CheckInMgr::RewardCount(m.diamondCount, isDouble);
        const int32_t tickets = CheckInMgr::RewardCount(m.ticketCount, isDouble);
        // Most rewards give one currency; the wallet refuses a count of 0.
        if (diamonds > 0) Player::Inst().AddDiamond(diamonds, false);
        if (tickets > 0) Player::Inst().AddTicket(tickets, false);
        const nlohmann::ordered_json props = {
            {"day", day}, {"diamondCount", diamonds}, {"ticketCount", tickets}};
        SensorsService::Track("mission_checkin_dialog_click_received", props);
        DataPointMgr::Inst().Track("sign_reward_get", props);
        SensorsService::Track("app_continuouslogin_day", {{"day", day}});
        auto& bus = engine::EventBus::Inst();
        // Sent after the wallet calls, so listeners that read the balance find the reward already
        // credited.
        bus.Send(OnCheckInSucEvent{day});
        bus.Send(CheckInInfoUpdateEvent{});
        TopResFlyAnimMgr::Inst().ShowAnimByCount(diamonds, tickets, nullptr);
        // While something else can still be claimed, such as a milestone this day has just
        // completed, the dialog stays open.
        if (!CheckInMgr::Inst().CheckCanGetReward())
            CallLater(CLOSE_DELAY, gui::TimerCallback(this, "AutoClose",
                                                      [this] { ShowCloseAnim([this] { OnCloseClick(); }); }));
        // Logs the plain amounts with a "doubled" mark, whereas the tracked properties hold the
        // amounts credited.
        Util::Log("Daily check-in: day " + std::to_string(day) + " taken, " + std::to_string(m.diamondCount) +
                  " diamonds, " + std::to_string(m.ticketCount) + " tickets" + (isDouble ? ", doubled" : ""));
    }
    SetButtonsEnabled(false);
    // Clearing both makes Target() return null, so a late ad answer or another call credits
    // nothing.
    targetMission = -1;
    day = 0;
}
