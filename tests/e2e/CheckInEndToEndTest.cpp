// The daily check-in and an achievement end to end: the app started headless
// on the virtual clock against the development service, whose clock and the
// virtual one move on together a day at a time. The chapter end is the
// reader's own progress event.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "AppHarness.h"
#include "account/Player.h"
#include "economy/AchievementMgr.h"
#include "economy/AchievementMyViewItemCom.h"
#include "economy/AchievementRewardView.h"
#include "economy/CheckInMgr.h"
#include "economy/ContinueCheckInItem.h"
#include "economy/ContinueCheckInRewardGetView.h"
#include "economy/DailyCheckInView.h"
#include "economy/TopResFlyAnimMgr.h"
#include "engine/EventBus.h"
#include "gui/GButton.h"
#include "gui/GList.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "home/MyView.h"
#include "home/NovelDetailsView.h"
#include "model/EconomyEvents.h"
#include "platform/BridgeHooks.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/UIMgr.h"

namespace {

using nlohmann::json;

// Time is the shared state here: offset holds the service's total shift, and NextDays moves the
// service and the virtual clock together so that both agree on the date. The views are then polled
// until they have caught up.
class CheckInEndToEndTest : public e2e::AppTest {
protected:
    // Needs StartService first, for the port. The reply's errno is checked as well as the
    // transport, since a refused command would otherwise surface much later as a puzzling failure
    // in the views.
    void Control(const std::string& path, const json& body) {
        httplib::Client client("127.0.0.1", service->Port());
        auto res = client.Post(path.c_str(), body.dump(), "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(json::parse(res->body)["errno"], 0) << res->body;
    }
    static bool Open(const std::string& view) {
        return UIMgr::HasInst() && UIMgr::Inst().CheckViewOpen(view);
    }
    // Uses the UI manager without asking whether it exists, so it is for use after the launch.
    // Null when the view is absent or its owner lacks the component.
    template <class T>
    static T* View(const std::string& name) {
        gui::UIPanel* panel = UIMgr::Inst().GetView(name);
        return panel ? panel->Owner().GetComponent<T>() : nullptr;
    }
    // An open dialog does not count until it is drawn, so that its day and buttons are ready to be
    // read and tapped.
    static DailyCheckInView* CheckIn() {
        auto* view =
            Open(DailyCheckInView::VIEW_NAME) ? View<DailyCheckInView>(DailyCheckInView::VIEW_NAME) : nullptr;
        return view && view->Drawn() ? view : nullptr;
    }
    static int Streak() {
        return LocalStorage::GetInt(LocalStorageKeys::MISSION_DAILY_CHECKIN_CONTINUE_COUNT, 0);
    }
    // A day later on the service and on the device; a new home window asks for the list again.
    void NextDays(int days) {
        // The service is sent the total shift and the device clock just the step. Two calls of
        // NextDays(1) send 86400 and then 172800, while the wall clock moves by 86400 each time; a
        // following NextDays(3) sends 432000.
        offset += days * 86400;
        Control("/__control/clock", {{"offsetSeconds", offset}});
        env->Clock().AdvanceWall(days * 86400.0);
        UIMgr::Inst().CloseView("HomeView");
        // Lets the close take effect, so that the next line opens a new window.
        engine::RunFrames(2);
        ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    }
    // Taps once the opening animation's modal wait has gone.
    bool TapWhenFree(gui::GObject* object) {
        // A tap that does not land returns false and is tried again at the next poll; the first
        // that lands ends the wait, so the object is tapped once. It must stay alive meanwhile.
        return PumpUntil([object] { return gui::TestDriver::Tap(object); });
    }
    long long offset = 0;
};

TEST_F(CheckInEndToEndTest, DayByDayTheCheckInTheStreakItsMilestoneAndAnAchievementClaim) {
    std::vector<std::string> toasts;
    StartService();
    // Day 1 gives 35 diamonds and 3 tickets.
    json days = json::array();
    // One pair of diamonds and tickets for each day in order: day 2 gives 5 and 0, day 3 gives 10
    // and 0.
    for (auto [d, t] :
         std::vector<std::pair<int, int>>{{35, 3}, {5, 0}, {10, 0}, {5, 1}, {5, 0}, {10, 1}, {20, 2}})
        days.push_back({{"imageUrl", ""}, {"diamondCount", d}, {"ticketCount", t}});
    // Sent before the launch so that the first list the app asks for already has these rewards.
    Control("/__control/checkin", {{"mission", days}});
    LaunchApp();
    ASSERT_TRUE(PumpUntil([] { return NovelDetailsView::Opened() != nullptr; })) << env->Log().Dump();
    BridgeHooks::SetObserver([&](std::string_view hook, std::string_view arg) {
        if (hook == "OpenTextToast") toasts.emplace_back(arg);
    });

    // Past the recommendation: the check-in on day 1.
    NovelDetailsView::Opened()->OnCloseClick();
    ASSERT_TRUE(PumpUntil([] { return CheckIn() != nullptr; })) << env->Log().Dump();
    EXPECT_EQ(CheckIn()->day, 1);
    // The balances are read before the tap and compared as differences, so the test does not
    // depend on what a new player starts with.
    const int diamonds = Player::Inst().DiamondCnt(), tickets = Player::Inst().TicketCnt();
    ASSERT_TRUE(TapWhenFree(CheckIn()->checkInBtn));
    EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds + 35);
    EXPECT_EQ(Player::Inst().TicketCnt(), tickets + 3);
    // Either sign will do, as the animation may be flagged before its view is open.
    EXPECT_TRUE(TopResFlyAnimMgr::Inst().isShowingDiamondAnim || Open(TopResFlyAnimMgr::VIEW_NAME))
        << "the fly";
    engine::RunSeconds(0.25);
    EXPECT_TRUE(Open(DailyCheckInView::VIEW_NAME)) << "not before 0.3 s";
    ASSERT_TRUE(PumpUntil([] { return !Open(DailyCheckInView::VIEW_NAME); }));
    EXPECT_EQ(Streak(), 1);

    // Day 2, then day 3 with its milestone.
    NextDays(1);
    ASSERT_TRUE(PumpUntil([] { return CheckIn() != nullptr; })) << env->Log().Dump();
    EXPECT_EQ(CheckIn()->day, 2);
    ASSERT_TRUE(TapWhenFree(CheckIn()->checkInBtn));
    ASSERT_TRUE(PumpUntil([] { return !Open(DailyCheckInView::VIEW_NAME); }));
    NextDays(1);
    ASSERT_TRUE(PumpUntil([] { return CheckIn() != nullptr; })) << env->Log().Dump();
    EXPECT_EQ(CheckIn()->day, 3);
    ASSERT_TRUE(TapWhenFree(CheckIn()->checkInBtn));
    EXPECT_EQ(Streak(), 3);
    // Well past the 0.3 s after which the dialog closed on day 1, so finding it still open is not
    // a matter of timing.
    engine::RunSeconds(1.0);
    ASSERT_TRUE(Open(DailyCheckInView::VIEW_NAME)) << "the milestone is claimable: the dialog stays";
    ASSERT_TRUE(TapWhenFree(CheckIn()->continueCheckInItems[0]));
    ASSERT_TRUE(PumpUntil([] { return Open(ContinueCheckInRewardGetView::VIEW_NAME); }));
    engine::RunSeconds(0.5);
    // Read after day 3's own 10 diamonds have been added, so the difference below is the
    // milestone's reward alone.
    const int beforeMilestone = Player::Inst().DiamondCnt(), ticketsBefore = Player::Inst().TicketCnt();
    auto* reward = View<ContinueCheckInRewardGetView>(ContinueCheckInRewardGetView::VIEW_NAME);
    ASSERT_TRUE(TapWhenFree(reward->getBtn));
    EXPECT_EQ(Player::Inst().DiamondCnt(), beforeMilestone + 10);
    EXPECT_EQ(Player::Inst().TicketCnt(), ticketsBefore + 1);
    ASSERT_TRUE(PumpUntil([] { return !Open(ContinueCheckInRewardGetView::VIEW_NAME); }));

    // Two days skipped: the streak starts again.
    NextDays(3);
    // From day 3 the clock went on to day 6, leaving out days 4 and 5. The streak is read before
    // any tap: it must be back at 0 when the dialog shows, not after the next check-in.
    ASSERT_TRUE(PumpUntil([] { return CheckIn() != nullptr; })) << env->Log().Dump();
    EXPECT_EQ(Streak(), 0);
    EXPECT_EQ(CheckIn()->progressTxt->Text(), "0/28");
    // Closed without checking in, which is what the red point on My page relies on further down.
    UIMgr::Inst().CloseView(DailyCheckInView::VIEW_NAME);
    engine::RunSeconds(0.5);

    // On My page: its achievement strip, a chapter of 101 finished, and Page Turner claimed.
    ASSERT_TRUE(PumpUntil([] { return gui::TestDriver::Tap("HomeView/myBtn"); }));
    // MyView is a component of the home window's panel, so it is looked up under HomeView and not
    // under a name of its own.
    auto* my = View<MyView>("HomeView");
    ASSERT_NE(my, nullptr);
    auto* strip = dynamic_cast<AchievementMyViewItemCom*>(my->achievementMyViewItem);
    ASSERT_NE(strip, nullptr) << "My page holds the strip";
    ASSERT_TRUE(PumpUntil([&] { return strip->content->Visible(); })) << env->Log().Dump();
    EXPECT_FALSE(strip->redPoint->Visible());
    EXPECT_TRUE(my->checkInRedPoint->Visible()) << "today's day was not taken";
    // Emptied so that a match below can only stem from the progress event.
    toasts.clear();
    // The assertions follow without a frame in between: the toast, the red points and the
    // claimable state must all be in place when Send returns.
    engine::EventBus::Inst().Send(UpdateAchievementDataEvent{AchievementType::Read_Chapter, 1});
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), AchievementMgr::TOAST_TEXT), toasts.end());
    EXPECT_TRUE(strip->redPoint->Visible());
    EXPECT_TRUE(my->myRedPoint->Visible());
    EXPECT_TRUE(AchievementMgr::Inst().CheckCanGetReward());
    // Lets the list settle after the change before its first cell is fetched; the dialog's name
    // below confirms that this cell is the claimable achievement.
    engine::RunFrames(2);
    gui::GObject* first = strip->list->GetChildAt(0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(TapWhenFree(first));
    ASSERT_TRUE(PumpUntil([] { return Open(AchievementRewardView::VIEW_NAME); }));
    engine::RunSeconds(0.5);
    auto* dialog = View<AchievementRewardView>(AchievementRewardView::VIEW_NAME);
    EXPECT_EQ(dialog->data.name, "Page Turner");
    const int beforeClaim = Player::Inst().DiamondCnt();
    ASSERT_TRUE(TapWhenFree(dialog->getBtn));
    EXPECT_EQ(Player::Inst().DiamondCnt(), beforeClaim + 5);
    ASSERT_TRUE(PumpUntil([] { return !Open(AchievementRewardView::VIEW_NAME); }));
    // The strip's own data must have moved on without being reopened, and just for the claimed
    // achievement: Page Turner is at stage 1 while Bookworm stays at 0.
    for (const AchievementData& d : strip->dataList) {
        if (d.name == "Page Turner") {
            EXPECT_EQ(d.curStage, 1);
        }
        if (d.name == "Bookworm") {
            EXPECT_EQ(d.curStage, 0);
        }
    }
    // The observer captures the local toasts by reference, so it is taken off before that goes out
    // of scope.
    BridgeHooks::SetObserver(nullptr);
}

}  // namespace
