// The free-ticket timer on a virtual clock: counting, the automatic claim on
// the home window alone, the day's cap, membership, the day check by local
// date, saving, and the claim through the real reward dialog and fly.
#include <gtest/gtest.h>

#include "EconomyTestSupport.h"
#include "economy/ReadTimeTicketRewardMgr.h"
#include "economy/RewardGetBaseView.h"
#include "economy/VipMgr.h"
#include "gui/GRoot.h"
#include "model/AppEvents.h"
#include "model/TicketRewardEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace economytest {
namespace {

using Keys = LocalStorageKeys;

// Runs the free-ticket counter in simulated seconds and compares the manager's live readTime with
// the stored copy. A test first seeds three stored values, the time of the last day check, the
// counter and the claims taken, then calls Start, which loads them, and then lets time run.
// Seeding after Start would leave the manager on its old numbers. Claims go through the real
// reward dialog, and the bus handlers count the data changes and finished claims that the widgets
// would react to.
class ReadTimeTicketRewardMgrTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        WriteStandInView("HomeView");
        WriteStandInView("ReadView");
        auto& bus = engine::EventBus::Inst();
        bus.Register<ReadTimeTicketRewardDataChangeEvent>(
            this, [this](const ReadTimeTicketRewardDataChangeEvent&) { ++changes; });
        bus.Register<ReadTimeTicketRewardGetEvent>(this,
                                                   [this](const ReadTimeTicketRewardGetEvent&) { ++gets; });
    }
    static ReadTimeTicketRewardMgr& Mgr() { return ReadTimeTicketRewardMgr::Inst(); }
    // Also serves as a restart: called again after new values are seeded, it reloads the singleton
    // from the store. The table tests depend on that for each of their cases.
    static void Start() { static_cast<BaseMgr&>(Mgr()).Init(); }
    static int32_t Count() { return LocalStorage::GetInt(Keys::TICKET_REWARD_GET_COUNT, 0); }
    // The default of -1 tells a counter that was not stored from one stored as 0.
    static int64_t Saved() { return LocalStorage::GetLongInt(Keys::TICKET_REWARD_READ_TIME, -1); }
    // Today already checked, so a start keeps the stored counter.
    void CheckedToday(int64_t readTime, int32_t count = 0) {
        // The stamp is the current wall time, so the day check at Start finds today's date and
        // keeps the two values set below.
        LocalStorage::SetLongInt(Keys::TICKET_REWARD_DATA_INIT_TIME,
                                 static_cast<int64_t>(env.Clock().UnixSecondsPrecise()));
        LocalStorage::SetLongInt(Keys::TICKET_REWARD_READ_TIME, readTime);
        LocalStorage::SetInt(Keys::TICKET_REWARD_GET_COUNT, count);
    }
    static bool RewardOpen() { return IsOpen(RewardGetBaseView::VIEW_NAME); }
    void Take() {
        env.RunSeconds(0.3);  // the dialog's open animation holds the screen
        ASSERT_TRUE(Tap("RewardGetBaseView/getRewardBtn"));
        env.RunSeconds(0.3);
    }

    int changes = 0;
    int gets = 0;
};

TEST_F(ReadTimeTicketRewardMgrTest, OnTheHomeWindowAloneTheConditionOpensTheClaimAndTakingItPaysOneTicket) {
    CheckedToday(7199);
    UIMgr::Inst().OpenView("HomeView");
    Start();
    EXPECT_EQ(Mgr().readTime, 7199);
    EXPECT_FALSE(Mgr().CheckCanGetReward());
    // The extra 0.02 s carries the run safely past the one-second tick. One tick takes 7199 to
    // 7200, the waiting time of a non-member.
    env.RunSeconds(1.02);
    EXPECT_EQ(Mgr().readTime, 7200);
    ASSERT_TRUE(RewardOpen()) << "the claim dialog opens by itself";
    EXPECT_EQ(View<RewardGetBaseView>(RewardGetBaseView::VIEW_NAME)->infoTxt->Text(), "Free ticket reward");
    // Read before the take, so the check is on the gain of one and does not depend on the starting
    // balance.
    const int32_t tickets = Player::Inst().TicketCnt();
    Take();
    EXPECT_EQ(Player::Inst().TicketCnt(), tickets + 1);
    EXPECT_EQ(Mgr().readTime, 0);
    EXPECT_EQ(Saved(), 0);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Events("online_2hours_get_ticket_reward").size(), 1u);
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), "Get reward success"), toasts.end());
    EXPECT_GE(changes, 1);
    // The flight asks for a widget to fly to. With none on screen the claim must still finish, or
    // the event would not come.
    EXPECT_EQ(gets, 1) << "no widget answered the flight: the claim finished at once";
}

TEST_F(ReadTimeTicketRewardMgrTest, WithAnotherViewOpenAtThatSecondNoDialogOpensAndTheCountGrowsOn) {
    // The three cases are the ways of not being on the home window alone: another window, home
    // with something over it, and no window. Having HomeView open is not enough.
    struct Case {
        const char* name;
        std::vector<std::string> views;
    } cases[] = {
        {"the reader", {"ReadView"}}, {"home and the store", {"HomeView", "ReadView"}}, {"nothing", {}}};
    for (const auto& c : cases) {
        // Seeded again in each round, since the round before has counted on to 7204.
        CheckedToday(7199);
        for (const auto& view : c.views) UIMgr::Inst().OpenView(view);
        Start();
        // The first tick reaches 7200 and four more follow, giving 7204. Reaching the condition
        // therefore neither stops the counter nor resets it, and the ticket stays claimable by
        // hand.
        env.RunSeconds(5.02);
        EXPECT_FALSE(RewardOpen()) << c.name;
        EXPECT_EQ(Mgr().readTime, 7204) << c.name;
        EXPECT_TRUE(Mgr().CheckCanGetReward()) << c.name;
        UIMgr::Inst().CloseAllView();
        env.RunFrames(2);
    }
}

TEST_F(ReadTimeTicketRewardMgrTest, TheDaysCapStopsClaimsAndMembersGetTwiceAsManyAtHalfTheTime) {
    // The count is the number of claims already taken, so "third claim" has 2. For a non-member
    // that is the cap, and 7300 seconds do not help. A member's cap is 4, so the third claim
    // passes and the fifth, with 4 taken, does not.
    struct Case {
        const char* name;
        bool vip;
        int64_t readTime;
        int32_t count;
        bool claimable;
    } cases[] = {
        {"non-member third claim", false, 7300, 2, false}, {"non-member second", false, 7200, 1, true},
        {"non-member short", false, 7199, 0, false},       {"member at 5000", true, 5000, 0, true},
        {"member third claim", true, 3600, 2, true},       {"member fifth claim", true, 3600, 4, false},
    };
    for (const auto& c : cases) {
        VipMgr::Inst().UpdateVipVal(c.vip);
        CheckedToday(c.readTime, c.count);
        Start();
        EXPECT_EQ(ReadTimeTicketRewardMgr::GetRewardConditionTime(), c.vip ? 3600 : 7200) << c.name;
        EXPECT_EQ(ReadTimeTicketRewardMgr::GetMaxTimePerDay(), c.vip ? 4 : 2) << c.name;
        EXPECT_EQ(Mgr().CheckCanGetReward(), c.claimable) << c.name;
        // No view is open, so a dialog here can come just from this call. It makes the same check
        // itself: when nothing is claimable, asking opens nothing.
        Mgr().GetOnlineTicketReward();
        EXPECT_EQ(RewardOpen(), c.claimable) << c.name;
        UIMgr::Inst().CloseAllView();
        env.RunFrames(2);
    }
}

TEST_F(ReadTimeTicketRewardMgrTest, BecomingAMemberAt5000SecondsMakesATicketClaimableAtOnce) {
    // 5000 lies between the member's 3600 and the non-member's 7200, so the membership alone
    // decides whether a ticket is ready.
    CheckedToday(5000);
    Start();
    env.RunSeconds(0.5);
    EXPECT_FALSE(Mgr().CheckCanGetReward());
    // Taken after the clock has run, so a change event from the run is not mistaken for the one
    // the membership must send.
    const int before = changes;
    VipMgr::Inst().UpdateVipVal(true);
    EXPECT_GT(changes, before) << "the widgets refresh";
    EXPECT_EQ(ReadTimeTicketRewardMgr::GetRewardConditionTime(), 3600);
    EXPECT_TRUE(Mgr().CheckCanGetReward());
    EXPECT_TRUE(Mgr().IsTicking());
}

TEST_F(ReadTimeTicketRewardMgrTest, TwoClaimsAskedForMeanwhilePayOneTicket) {
    CheckedToday(7300);
    Start();
    Mgr().GetOnlineTicketReward();
    // A second request while the first claim waits is dropped, not queued behind it. One take
    // therefore closes the dialog and pays one ticket.
    Mgr().GetOnlineTicketReward();
    ASSERT_TRUE(RewardOpen());
    EXPECT_TRUE(View<RewardGetBaseView>(RewardGetBaseView::VIEW_NAME)->dataList.empty()) << "one claim waits";
    const int32_t tickets = Player::Inst().TicketCnt();
    Take();
    EXPECT_FALSE(RewardOpen());
    EXPECT_EQ(Player::Inst().TicketCnt(), tickets + 1);
    EXPECT_EQ(Count(), 1);
}

TEST_F(ReadTimeTicketRewardMgrTest, AClaimThatWaitedAcrossADayResetOrTheCapPaysNothing) {
    // Both rounds open the dialog while the claim is valid, with one of two taken, and then make
    // it invalid before the tap. The conditions must be checked again at the take, not just when
    // the dialog opens.
    for (bool capped : {false, true}) {
        CheckedToday(7300, 1);
        Start();
        Mgr().GetOnlineTicketReward();
        ASSERT_TRUE(RewardOpen());
        if (capped) {
            LocalStorage::SetInt(Keys::TICKET_REWARD_GET_COUNT, 2);  // taken on another device meanwhile
        } else {
            // The date has to move before the check, which compares local dates. The reset puts
            // the counter at 0, so the waiting claim no longer meets its 7200 seconds.
            env.Clock().AdvanceWall(86400);
            Mgr().CheckNeedReset();
        }
        const int32_t tickets = Player::Inst().TicketCnt();
        Take();
        EXPECT_EQ(Player::Inst().TicketCnt(), tickets) << capped;
        EXPECT_TRUE(Events("online_2hours_get_ticket_reward").empty()) << capped;
    }
}

TEST_F(ReadTimeTicketRewardMgrTest, TheDayCheckResetsOnALaterLocalDateOnly) {
    const int64_t now = 1767225600 + 12 * 3600;  // 2026-01-01 12:00 UTC
    env.Clock().SetWallTime(static_cast<double>(now));
    // Local dates decide, not elapsed hours. At +13 h, now is 01:00 on 2 January and the stored
    // time 00:00 on the same day, so nothing resets. At -1 h, now is 11:00 on 1 January and the
    // stored time 23:30 on 31 December, so it resets although both fall on one UTC day. A stored
    // time in the future is no reason to reset.
    struct Case {
        const char* name;
        int64_t storedAt;
        int64_t utcOffset;
        bool reset;
    } cases[] = {
        {"first start", 0, 0, true},
        {"same day", now - 3600, 0, false},
        {"yesterday", now - 86400, 0, true},
        {"an eastern zone keeps both on one local date", now - 3600, 13 * 3600, false},
        {"a western zone puts the stored time on the day before", now - 11 * 3600 - 1800, -3600, true},
        {"the clock moved backwards", now + 86400 * 2, 0, false},
    };
    for (const auto& c : cases) {
        env.Clock().SetUtcOffset(c.utcOffset);
        LocalStorage::SetLongInt(Keys::TICKET_REWARD_DATA_INIT_TIME, c.storedAt);
        LocalStorage::SetLongInt(Keys::TICKET_REWARD_READ_TIME, 5000);
        LocalStorage::SetInt(Keys::TICKET_REWARD_GET_COUNT, 2);
        const int before = changes;
        Start();
        EXPECT_EQ(Count(), c.reset ? 0 : 2) << c.name;
        EXPECT_EQ(Mgr().readTime, c.reset ? 0 : 5000) << c.name;
        // The change event goes out with a reset and not with an ordinary start.
        EXPECT_EQ(changes > before, c.reset) << c.name;
        // The stamp becomes the current time in every case, also without a reset. After a clock
        // moved backwards, the next day is then counted from the corrected time.
        EXPECT_EQ(LocalStorage::GetLongInt(Keys::TICKET_REWARD_DATA_INIT_TIME, 0), now) << c.name;
    }
}

TEST_F(ReadTimeTicketRewardMgrTest, TheCounterIsSavedEveryThirtySecondsAndOnPauseAndStopsInTheBackground) {
    CheckedToday(0);
    Start();
    // After 29 ticks the store still has the seeded 0; the thirtieth tick writes 30.
    env.RunSeconds(29.02);
    EXPECT_EQ(Saved(), 0);
    env.RunSeconds(1);
    EXPECT_EQ(Saved(), 30);
    env.RunSeconds(4);
    // Pausing saves between two regular writes, 30 + 4 = 34, so an app ended in the background
    // loses no seconds.
    engine::EventBus::Inst().Send(OnAppPauseEvent{});
    EXPECT_EQ(Saved(), 34);
    EXPECT_FALSE(Mgr().IsTicking());
    env.RunSeconds(10);
    EXPECT_EQ(Mgr().readTime, 34);
    engine::EventBus::Inst().Send(OnAppResumeEvent{});
    engine::EventBus::Inst().Send(OnAppResumeEvent{});  // a second resume starts no second tick
    // A doubled tick would give 38 here instead of 34 + 2 = 36.
    env.RunSeconds(2.02);
    EXPECT_EQ(Mgr().readTime, 36);
}

TEST_F(ReadTimeTicketRewardMgrTest, RestartAndReplacedDataStopTheCountReplacedDataStartsAgainFromTheStore) {
    CheckedToday(100);
    Start();
    env.RunSeconds(3.02);
    // Re-entering clears the state in memory and stops the tick. It does not load anything: the
    // manager stays uninitialised until new data is announced.
    engine::EventBus::Inst().Send(GameReEnterEvent{});
    EXPECT_FALSE(Mgr().isInit);
    EXPECT_FALSE(Mgr().IsTicking());
    EXPECT_EQ(Mgr().readTime, 0);
    // Stands for data replaced from elsewhere. The day stamp is still today's, so the restart
    // takes these 900 seconds as they are and does not reset them.
    LocalStorage::SetLongInt(Keys::TICKET_REWARD_READ_TIME, 900);
    engine::EventBus::Inst().Send(GameDataChangeEvent{});
    EXPECT_TRUE(Mgr().isInit);
    EXPECT_EQ(Mgr().readTime, 900);
    EXPECT_TRUE(Mgr().IsTicking());
}

TEST_F(ReadTimeTicketRewardMgrTest, TheDebugToolsAddAlmostAnHourAndResetEverything) {
    CheckedToday(100, 1);
    Start();
    // Adds 3540 seconds, 59 minutes: 100 becomes 3640. The result is saved at once, without
    // waiting for the thirty-second write.
    Mgr().AddOnlineTime();
    EXPECT_EQ(Mgr().readTime, 3640);
    EXPECT_EQ(Saved(), 3640);
    Mgr().Reset();
    EXPECT_EQ(Mgr().readTime, 0);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Saved(), 0);
    // A reset clears the numbers but leaves the manager running, unlike a re-entry.
    EXPECT_TRUE(Mgr().isInit);
}

}  // namespace
}  // namespace economytest
