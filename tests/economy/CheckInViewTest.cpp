// The check-in dialog and the milestone reward dialog on the real "CheckIn"
// package: what a day cell shows, the buttons of members and others, one take
// per day, the automatic close, the streak bar and the milestone claim.
#include <gtest/gtest.h>

#include <algorithm>

#include "CheckInService.h"
#include "EconomyTestSupport.h"
#include "economy/CheckInMgr.h"
#include "economy/ContinueCheckInItem.h"
#include "economy/ContinueCheckInRewardGetView.h"
#include "economy/DailyCheckInView.h"
#include "economy/VipMgr.h"
#include "engine/MainQueue.h"
#include "gui/Controller.h"
#include "gui/GLoader.h"
#include "gui/GProgressBar.h"
#include "gui/GTextField.h"
#include "gui/Transition.h"
#include "platform/SDKInterface.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/PumpUntil.h"

namespace economytest {
namespace {

constexpr int64_t DAY = CheckInMgr::DAY_MILLIS;

// A platform whose rewarded ad is abandoned: the callback answers false, later.
class AbandonedAdSDK : public SDKInterface {
public:
    // The answer is queued and not given inside the call, so a test can act between the tap and
    // the answer. The callback is moved into the queued task because the parameter is gone by the
    // time it runs.
    void ShowRewardAd(RewardCallback cb, AdType) override {
        BridgeHooks::CloseLoadingWait();
        if (cb) engine::MainQueue::Post([cb = std::move(cb)] { cb(false); });
    }
};

// Tests prepare the storage first, then call OpenCheckIn, and then read the view's own fields.
// Rewards are measured as a difference from the wallet's count before the tap, so the starting
// balance doesn't matter.
class CheckInViewTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        std::filesystem::copy(engine::AssetsDir() + "/ui/CheckIn", assets.Path() + "/ui/CheckIn",
                              std::filesystem::copy_options::recursive);
        CheckInMgr::Inst().Init();
    }
    int64_t NowMs() { return static_cast<int64_t>(env.Clock().UnixSecondsPrecise() * 1000); }
    // The cycle began `day - 1` days ago with the days before today taken, the streak at their number.
    void PrepareDay(int day) {
        LocalStorage::SetLongInt(LocalStorageKeys::missionDailyCheckinUpdateTime, 1);
        LocalStorage::SetLongInt(LocalStorageKeys::missionDailyCheckinStartTime, NowMs() - (day - 1) * DAY);
        for (int d = 1; d < day; ++d)
            LocalStorage::SetBool(LocalStorageKeys::GetMissionDailyCheckinReceivedKey(d), true);
        LocalStorage::SetInt(LocalStorageKeys::MISSION_DAILY_CHECKIN_CONTINUE_COUNT, day - 1);
        // On day 1 there is no earlier take, so no date is stored for one.
        if (day > 1)
            LocalStorage::SetLongInt(LocalStorageKeys::MISSION_DAILY_LAST_CHECKIN_DATE_TIME, NowMs() - DAY);
    }
    // As the home window does: fetch, open, hand over the list; then the first draw.
    DailyCheckInView* OpenCheckIn() {
        // The served time comes from the same clock as the stored times, so the distance in days
        // between them is exact.
        service.SetCheckIn(NowMs());
        CheckInMgr::MissionList list;
        CheckInMgr::Inst().FetchDailyCheckinMissions([&](CheckInMgr::MissionList l) { list = l; });
        EXPECT_TRUE(qmtest::PumpUntil([&] { return list != nullptr; }));
        gui::UIPanel* panel = UIMgr::Inst().OpenView(DailyCheckInView::VIEW_NAME);
        EXPECT_NE(panel, nullptr);
        auto* view = panel ? panel->Owner().GetComponent<DailyCheckInView>() : nullptr;
        if (view) view->InitData(list);
        env.RunSeconds(0.5);
        return view;
    }
    // A missing child gives a text that no label has, so the comparison fails with a readable
    // message and doesn't crash.
    static std::string TextOf(gui::GObject* o) { return o ? o->Text() : "<none>"; }
    static gui::GObject* Cell(DailyCheckInView* v, int day, const char* child) {
        // Days count from 1 and the cells from 0.
        return v->missionItems[day - 1]->GetChild(child);
    }

    CheckInService service;
};

TEST_F(CheckInViewTest, DayThreeWithTwoDaysTakenShowsTheCellsTheBarAndStaysForTheMilestone) {
    PrepareDay(3);
    DailyCheckInView* view = OpenCheckIn();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->Drawn());
    EXPECT_EQ(TextOf(Cell(view, 1, "title")), "Day 1");
    // Day 1 gives 35 diamonds and 3 tickets, shown as one number: 35 + 3 = 38.
    EXPECT_EQ(TextOf(Cell(view, 1, "count")), "+38") << "days 1 to 6 show the sum";
    EXPECT_TRUE(Cell(view, 1, "ticketIcon")->Visible());
    // Day 2 gives 10 diamonds and no ticket, so its ticket icon is hidden.
    EXPECT_FALSE(Cell(view, 2, "ticketIcon")->Visible());
    // Day 7 is the exception: it shows its 100 diamonds and 5 tickets separately.
    EXPECT_EQ(TextOf(Cell(view, 7, "diamondCnt")), "+100");
    EXPECT_EQ(TextOf(Cell(view, 7, "ticketCnt")), "+5");
    for (int day : {1, 2}) {
        auto* status = static_cast<gui::GLoader*>(Cell(view, day, "status"));
        EXPECT_TRUE(status->Visible());
        EXPECT_EQ(status->Url(), DailyCheckInView::STATUS_VALID);
        EXPECT_FLOAT_EQ(status->Alpha(), 1.0f) << "the mark is drawn fully opaque";
        // Only the cell's content is dimmed once taken; the mark over it keeps its full strength.
        EXPECT_FLOAT_EQ(Cell(view, day, "title")->Alpha(), DailyCheckInView::DONE_ALPHA);
    }
    EXPECT_TRUE(Cell(view, 3, "active")->Visible());
    EXPECT_FALSE(Cell(view, 3, "status")->Visible());
    EXPECT_EQ(view->day, 3);
    EXPECT_TRUE(view->checkInBtn->Visible() && view->doubleCheckInBtn->Visible());
    EXPECT_FALSE(view->vipCheckInBtn->Visible());
    EXPECT_EQ(TextOf(view->progressTxt), "2/28");
    // The bar isn't linear in days: its first 0.09 belongs to the way to the day-3 milestone. Two
    // of those three days give 2 / 3 * 0.09 = 0.06, whereas 2 / 28 would be about 0.071.
    EXPECT_NEAR(view->continueCheckInProgress->Value(), 2.0 / 3.0 * 0.09, 1e-4);

    const int diamonds = Player::Inst().DiamondCnt();
    ASSERT_TRUE(gui::TestDriver::Tap(view->checkInBtn));
    // Checked with no time run in between: the plain take credits within the tap itself.
    EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds + 15);
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::GetMissionDailyCheckinReceivedKey(3), false));
    EXPECT_EQ(TextOf(view->progressTxt), "3/28");
    EXPECT_FLOAT_EQ(Cell(view, 3, "title")->Alpha(), DailyCheckInView::DONE_ALPHA);
    EXPECT_FALSE(view->checkInBtn->Enabled());
    EXPECT_EQ(Events("mission_checkin_dialog_click_received").size(), 1u);
    EXPECT_EQ(Events("mission_checkin_dialog_click_received")[0]["diamondCount"], 15);
    // The day-3 milestone is now claimable: the dialog stays.
    EXPECT_TRUE(CheckInMgr::Inst().CheckCanGetReward());
    EXPECT_EQ(view->continueCheckInItems[0]->state->SelectedPage(), "canGet");
    EXPECT_TRUE(view->itemActives[0]->Visible());
    EXPECT_TRUE(view->continueCheckInItems[0]->canGetAnim->Playing());
    // One second is as long as the member's test below gives the dialog to close by itself, so
    // still being open here means that the claimable milestone held it back.
    env.RunSeconds(1.0);
    EXPECT_TRUE(IsOpen(DailyCheckInView::VIEW_NAME));

    // A second tap, and the double button, credit nothing more.
    gui::TestDriver::Tap(view->checkInBtn);
    // A disabled button may swallow a tap, so the handlers are also called directly: the take
    // itself must refuse a second time.
    view->OnCheckInBtnClick(false);
    view->OnDoubleCheckInBtnClick();
    env.RunSeconds(0.2);
    EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds + 15);
}

TEST_F(CheckInViewTest, AMemberSeesOneButtonTakesTwiceAndTheDialogClosesWhenNothingIsLeft) {
    // Membership is set before the dialog opens, so the very first draw already shows the single
    // button.
    VipMgr::Inst().UpdateVipVal(true);
    DailyCheckInView* view = OpenCheckIn();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->vipCheckInBtn->Visible());
    EXPECT_FALSE(view->checkInBtn->Visible() || view->doubleCheckInBtn->Visible());
    const int diamonds = Player::Inst().DiamondCnt(), tickets = Player::Inst().TicketCnt();
    ASSERT_TRUE(gui::TestDriver::Tap(view->vipCheckInBtn));
    // Twice day 1's reward: 2 * 35 = 70 diamonds and 2 * 3 = 6 tickets.
    EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds + 70);
    EXPECT_EQ(Player::Inst().TicketCnt(), tickets + 6);
    env.RunSeconds(0.2);
    EXPECT_TRUE(IsOpen(DailyCheckInView::VIEW_NAME)) << "not before 0.3 s";
    env.RunSeconds(0.8);
    // With a streak of 1 no milestone can be claimed, so nothing keeps the dialog open. Together
    // the two waits make one second, which covers the delay and the closing.
    EXPECT_FALSE(IsOpen(DailyCheckInView::VIEW_NAME));
    // Nobody tapped a close button: the automatic close logs this event too, and only once.
    EXPECT_EQ(Events("mission_checkin_dialog_click_close").size(), 1u);
}

TEST_F(CheckInViewTest, ANewListWhileOpenIsDrawnAtOnceAndTheTakeUsesIt) {
    DailyCheckInView* view = OpenCheckIn();
    ASSERT_NE(view, nullptr);
    // An index into the list, so 0 is day 1; after the take it is -1, meaning nothing is left to
    // take today.
    ASSERT_EQ(view->targetMission, 0);
    // The manager's list is asked for again (a restore dropped it) and handed over: the first one is freed.
    CheckInMgr::Inst().ClearData();
    service.SetCheckIn(NowMs(), 1,
                       CheckInService::Days({{50, 0}, {10, 0}, {15, 0}, {0, 2}, {20, 0}, {25, 1}, {100, 5}}));
    CheckInMgr::MissionList fresh;
    CheckInMgr::Inst().FetchDailyCheckinMissions([&](CheckInMgr::MissionList l) { fresh = l; });
    ASSERT_TRUE(qmtest::PumpUntil([&] { return fresh != nullptr; }));
    // A weak pointer watches the first list without keeping it alive. OpenCheckIn's own copy is
    // gone by now.
    std::weak_ptr<std::vector<CheckinMission>> first = view->missionList;
    view->InitData(fresh);
    // Either the old list has been freed, or the manager filled the same object again; an old list
    // that is still held somewhere fails.
    EXPECT_TRUE(first.expired() || first.lock() == fresh);
    EXPECT_EQ(TextOf(Cell(view, 1, "count")), "+50") << "redrawn at once";
    EXPECT_EQ(view->targetMission, 0);

    const int diamonds = Player::Inst().DiamondCnt();
    ASSERT_TRUE(gui::TestDriver::Tap(view->checkInBtn));
    EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds + 50) << "the day of the list on screen";
    // The view marks the day in the very list it was given, so the test's pointer sees it as well.
    EXPECT_TRUE((*fresh)[0].x_isReceived);
    EXPECT_EQ(view->targetMission, -1);
    gui::TestDriver::Tap(view->checkInBtn);
    EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds + 50) << "taken once";
}

TEST_F(CheckInViewTest, MembershipChangingWhileOpenSwapsTheButtonsAtOnce) {
    DailyCheckInView* view = OpenCheckIn();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->vipCheckInBtn->Visible());
    // No time is run between the change and the checks: the buttons must swap within this call.
    VipMgr::Inst().UpdateVipVal(true);
    EXPECT_TRUE(view->vipCheckInBtn->Visible());
    EXPECT_FALSE(view->checkInBtn->Visible());
    VipMgr::Inst().UpdateVipVal(false);
    EXPECT_TRUE(view->checkInBtn->Visible());
}

TEST_F(CheckInViewTest, TheAdButtonTakesTwiceOnce) {
    DailyCheckInView* view = OpenCheckIn();
    ASSERT_NE(view, nullptr);
    const int diamonds = Player::Inst().DiamondCnt();
    ASSERT_TRUE(gui::TestDriver::Tap(view->doubleCheckInBtn));
    view->OnDoubleCheckInBtnClick();  // a second ad while the first plays (the ad's wait covers the button)
    // The ad's answer is queued, so a short run is needed before the wallet changes.
    env.RunSeconds(0.1);
    // One double take, 2 * 35 = 70; a second ad that also paid would make it 140.
    EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds + 70);
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), "Congratulations!"), toasts.end());
    EXPECT_FALSE(view->doubleCheckInBtn->Enabled());
}

TEST_F(CheckInViewTest, AnAdRewardAfterAPlainTakeCreditsNothing) {
    DailyCheckInView* view = OpenCheckIn();
    ASSERT_NE(view, nullptr);
    const int diamonds = Player::Inst().DiamondCnt();
    ASSERT_TRUE(gui::TestDriver::Tap(view->doubleCheckInBtn));
    view->OnCheckInBtnClick(false);  // before the ad has answered (the ad's wait covers the button)
    env.RunSeconds(0.1);
    // Only the plain 35. If the ad's answer were credited as well, the total would be 35 + 70 =
    // 105.
    EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds + 35);
    EXPECT_EQ(std::find(toasts.begin(), toasts.end(), "Congratulations!"), toasts.end());
}

TEST_F(CheckInViewTest, AnAbandonedAdCreditsNothingAndLeavesTheButtonsOn) {
    // Replaced before the button is tapped, so the ad request goes to this platform. SDKMgr takes
    // ownership.
    SDKMgr::Inst().UseInterface(std::make_unique<AbandonedAdSDK>());
    DailyCheckInView* view = OpenCheckIn();
    ASSERT_NE(view, nullptr);
    const int diamonds = Player::Inst().DiamondCnt();
    ASSERT_TRUE(gui::TestDriver::Tap(view->doubleCheckInBtn));
    env.RunSeconds(0.1);
    EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds);
    // A failed ad must not use up the day: both buttons stay on, and the plain take below still
    // pays.
    EXPECT_TRUE(view->checkInBtn->Enabled() && view->doubleCheckInBtn->Enabled());
    EXPECT_EQ(view->day, 1);
    ASSERT_TRUE(gui::TestDriver::Tap(view->checkInBtn));
    EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds + 35) << "the plain take still works";
}

TEST_F(CheckInViewTest, AnAdThatAnswersAfterTheDialogHasGoneCreditsNothing) {
    DailyCheckInView* view = OpenCheckIn();
    ASSERT_NE(view, nullptr);
    const int diamonds = Player::Inst().DiamondCnt();
    ASSERT_TRUE(gui::TestDriver::Tap(view->doubleCheckInBtn));
    UIMgr::Inst().CloseView(DailyCheckInView::VIEW_NAME);  // the ad's answer is still queued
    // Runs the queued answer after the view has been closed, so the callback has to cope with a
    // dialog that is no longer there.
    env.RunSeconds(0.5);
    EXPECT_FALSE(IsOpen(DailyCheckInView::VIEW_NAME));
    EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds);
    // Day 1 also stays unmarked, so the player can still take it when the dialog is opened again.
    EXPECT_FALSE(LocalStorage::GetBool(LocalStorageKeys::GetMissionDailyCheckinReceivedKey(1), false));
}

TEST_F(CheckInViewTest, AClaimableMilestoneOpensItsRewardWhichIsTakenOnce) {
    PrepareDay(4);
    // The same streak PrepareDay(4) stores, spelled out because the test depends on it: 3 reaches
    // the first milestone and none of the later ones.
    LocalStorage::SetInt(LocalStorageKeys::MISSION_DAILY_CHECKIN_CONTINUE_COUNT, 3);
    DailyCheckInView* view = OpenCheckIn();
    ASSERT_NE(view, nullptr);
    // Items 0 to 3 stand for days 3, 7, 14 and 28.
    ContinueCheckInItem* first = view->continueCheckInItems[0];
    ContinueCheckInItem* last = view->continueCheckInItems[3];
    EXPECT_EQ(TextOf(first->dayTxt), "Day 3");
    // This milestone also gives a ticket, but the item shows only the diamond and its amount.
    EXPECT_EQ(TextOf(first->countTxt), "+10");
    EXPECT_EQ(first->rewardIcon->Url(), ContinueCheckInItem::IconUrl("diamond", RewardGetState::CanGet));
    // The day-28 item shows a gift without a number, and its icon is the normal one because the
    // streak hasn't reached it.
    EXPECT_TRUE(last->giftIcon->Visible());
    EXPECT_FALSE(last->countTxt->Visible());
    EXPECT_EQ(last->giftIcon->Url(), "ui://CheckIn/mission_daily_checkin_progress_gift_icon_normal");
    // The day-14 milestone gives 0 diamonds and 5 tickets, so its icon is the ticket.
    EXPECT_EQ(view->continueCheckInItems[2]->rewardIcon->Url(),
              "ui://CheckIn/mission_daily_checkin_progress_ticket_icon_normal");

    // An item not yet reached does nothing.
    ASSERT_TRUE(gui::TestDriver::Tap(last));
    EXPECT_TRUE(IsOpen(DailyCheckInView::VIEW_NAME));
    ASSERT_TRUE(gui::TestDriver::Tap(first));
    // Time for the check-in dialog to close and the reward dialog to open in its place.
    env.RunSeconds(0.6);
    EXPECT_FALSE(IsOpen(DailyCheckInView::VIEW_NAME));
    auto* reward = View<ContinueCheckInRewardGetView>(ContinueCheckInRewardGetView::VIEW_NAME);
    ASSERT_NE(reward, nullptr);
    // Both amounts are above zero, so the node with two icons is shown and the one for diamonds
    // alone is hidden.
    EXPECT_TRUE(reward->ticketDiamondNode->Visible());
    EXPECT_FALSE(reward->diamondNode->Visible());
    EXPECT_EQ(TextOf(reward->diamondCount1Txt), "+10");
    EXPECT_EQ(TextOf(reward->ticketCount1Txt), "+1");
    EXPECT_TRUE(reward->starBg->Visible()) << "the star turns from 0.3 s";

    const int diamonds = Player::Inst().DiamondCnt(), tickets = Player::Inst().TicketCnt();
    ASSERT_TRUE(gui::TestDriver::Tap(reward->getBtn));
    // Called directly while the dialog is still there: after the first take neither the plain nor
    // the double way may pay again.
    reward->GetReward(false);
    reward->OnDoubleGetBtnClick();
    env.RunSeconds(1.0);
    EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds + 10);
    EXPECT_EQ(Player::Inst().TicketCnt(), tickets + 1);
    EXPECT_FALSE(IsOpen(ContinueCheckInRewardGetView::VIEW_NAME));
    // The key counts milestones from 0, so this is the one of day 3.
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::GetContinueCheckInItemGetTagKey(0), false));
    EXPECT_EQ(Events("app_continuouslogin_awards").size(), 1u);
}

// Days and milestones that give one currency credit that one only: the wallet
// refuses a count of 0 with an error line, which a check-in must never cause.
struct OneCurrencyTake {
    const char* name;
    bool milestone;  // else a day
    int index;       // the day (1 … 7) or the milestone (0 … 3)
    // For a day these must match what SampleDays serves for that index. For a milestone they are
    // passed to the dialog as they stand.
    int diamonds, tickets;
};

class CheckInOneCurrencyTest : public CheckInViewTest,
                               public ::testing::WithParamInterface<OneCurrencyTake> {};

TEST_P(CheckInOneCurrencyTest, ATakeCreditsOnlyTheCurrencyAboveZero) {
    const OneCurrencyTake& c = GetParam();
    // A milestone case opens its reward dialog directly and needs no streak, so day 1 is enough; a
    // day case makes its own index today.
    PrepareDay(c.milestone ? 1 : c.index);
    DailyCheckInView* view = OpenCheckIn();
    ASSERT_NE(view, nullptr);
    const int diamonds = Player::Inst().DiamondCnt(), tickets = Player::Inst().TicketCnt();
    // Lines written while opening the dialog are dropped, so the check at the end judges the take
    // alone.
    env.Log().Clear();
    if (c.milestone) {
        CheckInMgr::Inst().OpenContinueCheckInRewardGetView(c.index, c.diamonds, c.tickets);
        env.RunSeconds(0.5);
        auto* reward = View<ContinueCheckInRewardGetView>(ContinueCheckInRewardGetView::VIEW_NAME);
        ASSERT_NE(reward, nullptr);
        ASSERT_TRUE(gui::TestDriver::Tap(reward->getBtn));
    } else {
        ASSERT_TRUE(gui::TestDriver::Tap(view->checkInBtn));
    }
    env.RunSeconds(0.6);
    EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds + c.diamonds);
    EXPECT_EQ(Player::Inst().TicketCnt(), tickets + c.tickets);
    // The balances alone wouldn't reveal a credit of 0, since it changes nothing; only the log
    // does.
    EXPECT_FALSE(env.Log().Contains("refused")) << env.Log().Dump();
}

// Days 2 and 4 and milestones 1 and 2 are the samples with a zero on one side. The last argument
// names each case in the test output; gtest wants such names unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Rewards, CheckInOneCurrencyTest,
                         ::testing::Values(OneCurrencyTake{"DiamondsOnlyDay", false, 2, 10, 0},
                                           OneCurrencyTake{"TicketsOnlyDay", false, 4, 0, 2},
                                           OneCurrencyTake{"DiamondsOnlyMilestone", true, 1, 30, 0},
                                           OneCurrencyTake{"TicketsOnlyMilestone", true, 2, 0, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace economytest
