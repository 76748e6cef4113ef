// The daily check-in's rules against a loopback service: which day is today,
// which were taken or missed, when the cycle restarts, the streak and its
// milestones, the debug day offset and what a bad answer leaves behind.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "CheckInService.h"
#include "account/GameDataMgr.h"
#include "economy/CheckInMgr.h"
#include "economy/DailyCheckInView.h"
#include "engine/EventBus.h"
#include "model/AppEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/PumpUntil.h"
#include "support/TestEnv.h"

namespace economytest {
namespace {

// Server times and stored check-in times are in milliseconds, so day steps in this file are too.
constexpr int64_t DAY = CheckInMgr::DAY_MILLIS;

// Runs the real check-in manager against a loopback service. A test sets the service's answer and
// the stored keys, fetches, and compares the result as short strings of letters. The manager is a
// singleton, so table tests that store progress call ResetCase before each row.
class CheckInMgrTest : public qmtest::EngineTest {
protected:
    // A new fixture object is made for each test, so the request count starts again with it.
    CheckInService service;
    CheckInMgr& mgr = CheckInMgr::Inst();

    // A case of a table starts from no stored check-in and a manager without a list.
    void ResetCase() {
        // These four hold the stamp and start of the weekly cycle, and the count and last date of
        // the streak.
        for (const std::string& key :
             {LocalStorageKeys::missionDailyCheckinUpdateTime, LocalStorageKeys::missionDailyCheckinStartTime,
              LocalStorageKeys::MISSION_DAILY_CHECKIN_CONTINUE_COUNT,
              LocalStorageKeys::MISSION_DAILY_LAST_CHECKIN_DATE_TIME})
            LocalStorage::Remove(key);
        // Day flags are numbered from 1 to 7, while the milestone tags below are numbered from 0
        // to 3.
        for (int day = 1; day <= 7; ++day)
            LocalStorage::Remove(LocalStorageKeys::GetMissionDailyCheckinReceivedKey(day));
        for (int i = 0; i < 4; ++i)
            LocalStorage::Remove(LocalStorageKeys::GetContinueCheckInItemGetTagKey(i));
        // The debug offset, the milestone list and the streak's cap are put back separately next
        // to ClearData, so that no row inherits them from the one before.
        mgr.ClearData();
        mgr.ClearServerTimeOffset_GM();
        mgr.continueCheckinMissionList.clear();
        mgr.continueCheckinMaxDay = CheckInMgr::DEFAULT_MAX_DAY;
    }
    // The multiplication happens before the cast, which keeps the milliseconds that a cast of the
    // seconds would cut off.
    int64_t NowMs() { return static_cast<int64_t>(env.Clock().UnixSecondsPrecise() * 1000); }

    // One fetch to its end; the failure message when it failed.
    std::optional<std::string> Fetch() {
        // The callbacks write into these locals, so the call waits until one of them has run. Both
        // set done, so that a failed fetch ends the wait as well; nullopt means success.
        bool done = false;
        std::optional<std::string> failure;
        mgr.FetchDailyCheckinMissions([&](CheckInMgr::MissionList) { done = true; },
                                      [&](const std::string& message) {
                                          failure = message;
                                          done = true;
                                      });
        EXPECT_TRUE(qmtest::PumpUntil([&] { return done; }));
        return failure;
    }
    // The seven days as letters: T taken, A claimable today, M missed, . to come.
    std::string Days() const {
        // The order of the tests decides the letter: a taken day shows T even when it lies in the
        // past, and M is left for days that are no longer valid and were not taken.
        std::string out;
        for (const CheckinMission& m : *mgr.checkinMissionList)
            out += m.x_isReceived ? 'T' : m.x_isActive ? 'A' : !m.x_isValid ? 'M' : '.';
        return out;
    }
    std::string Milestones() const {
        // One letter per milestone: H already claimed, C claimable, U not reached.
        std::string out;
        for (const ContinueCheckinMission& m : mgr.continueCheckinMissionList)
            out += m.x_state == RewardGetState::HadGet   ? 'H'
                   : m.x_state == RewardGetState::CanGet ? 'C'
                                                         : 'U';
        return out;
    }
    static void Received(std::initializer_list<int> days) {
        for (int day : days)
            LocalStorage::SetBool(LocalStorageKeys::GetMissionDailyCheckinReceivedKey(day), true);
    }
    // Without a last date only the count is written, which leaves the state of a user who never
    // checked in.
    static void Streak(int count, std::optional<int64_t> last) {
        LocalStorage::SetInt(LocalStorageKeys::MISSION_DAILY_CHECKIN_CONTINUE_COUNT, count);
        if (last) LocalStorage::SetLongInt(LocalStorageKeys::MISSION_DAILY_LAST_CHECKIN_DATE_TIME, *last);
    }
    static int StoredStreak() {
        return LocalStorage::GetInt(LocalStorageKeys::MISSION_DAILY_CHECKIN_CONTINUE_COUNT, 0);
    }
    // The check-in dialog's take, without the dialog.
    void Take() {
        // Takes the first claimable day: marks it in the shared list, stores its flag and lets the
        // manager step the streak. Index 0 in the list is day 1 in storage, hence the + 1. Calling
        // it with no claimable day fails the test.
        for (size_t i = 0; i < mgr.checkinMissionList->size(); ++i) {
            CheckinMission& m = (*mgr.checkinMissionList)[i];
            if (!m.x_isActive) continue;
            m.x_isActive = false;
            m.x_isReceived = true;
            LocalStorage::SetBool(
                LocalStorageKeys::GetMissionDailyCheckinReceivedKey(static_cast<int>(i) + 1), true);
            mgr.CheckContinueCheckInData();
            return;
        }
        ADD_FAILURE() << "no claimable day";
    }
};

TEST_F(CheckInMgrTest, TheSevenDaysFollowTheCycleStartTheTakenFlagsAndTheStamp) {
    // Today's place is the number of days since the cycle start. A start 3 days ago makes today
    // day 4, so with days 1 and 2 taken the third is missed: TTMA... . Six days ago is still day
    // 7, while seven begins a new cycle. A stamp other than the stored one restarts the week even
    // when today was already taken, and a start in the future leaves all seven days still to come.
    struct Case {
        const char* name;
        std::optional<int> startDaysAgo;  // none: nothing stored
        // 0 means that no stamp is stored. The service sends stamp 1 in each row, so 1 matches it
        // and 9 does not.
        int64_t storedStamp;
        std::vector<int> received;
        int64_t offsetDays;
        const char* days;
        bool flagsCleared;
    } cases[] = {
        {"first answer ever: today is day 1", std::nullopt, 0, {}, 0, "A......", true},
        {"start 3 days ago, days 1 and 2 taken", 3, 1, {1, 2}, 0, "TTMA...", false},
        {"start 7 days ago: a new cycle", 7, 1, {1, 2, 3}, 0, "A......", true},
        {"start 6 days ago: still the same cycle", 6, 1, {6}, 0, "MMMMMTA", false},
        {"a new stamp mid-week, a day already taken today", 2, 9, {3}, 0, "A......", true},
        {"a start after today: nothing claimable, nothing missed", -2, 1, {}, 0, ".......", false},
        {"debug offset +2 from a start today", 0, 1, {}, 2, "MMA....", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCase();
        CheckInMgr& m = mgr;
        // Read once, so that the service's time and the stored start are an exact number of days
        // apart.
        const int64_t now = NowMs();
        service.SetCheckIn(now, 1);
        if (c.storedStamp)
            LocalStorage::SetLongInt(LocalStorageKeys::missionDailyCheckinUpdateTime, c.storedStamp);
        if (c.startDaysAgo)
            LocalStorage::SetLongInt(LocalStorageKeys::missionDailyCheckinStartTime,
                                     now - *c.startDaysAgo * DAY);
        for (int day : c.received)
            LocalStorage::SetBool(LocalStorageKeys::GetMissionDailyCheckinReceivedKey(day), true);
        // Each call moves today by one day, so the offset is in place before the fetch lays out
        // the week.
        for (int64_t i = 0; i < c.offsetDays; ++i) m.AddServerTimeOffset_GM();

        bool done = false;
        m.FetchDailyCheckinMissions([&](CheckInMgr::MissionList) { done = true; });
        ASSERT_TRUE(qmtest::PumpUntil([&] { return done; }));
        std::string days;
        for (const CheckinMission& d : *m.checkinMissionList)
            days += d.x_isReceived ? 'T' : d.x_isActive ? 'A' : !d.x_isValid ? 'M' : '.';
        EXPECT_EQ(days, c.days);
        // A restart wipes the seven flags, stores the service's stamp and makes today the new
        // start, with the debug offset included.
        if (c.flagsCleared) {
            for (int day = 1; day <= 7; ++day)
                EXPECT_FALSE(
                    LocalStorage::GetBool(LocalStorageKeys::GetMissionDailyCheckinReceivedKey(day), false));
            EXPECT_EQ(LocalStorage::GetLongInt(LocalStorageKeys::missionDailyCheckinStartTime, 0),
                      now + c.offsetDays * DAY);
            EXPECT_EQ(LocalStorage::GetLongInt(LocalStorageKeys::missionDailyCheckinUpdateTime, 0), 1);
        }
        // The reward hint must agree with the list: it is on exactly when one of the days is
        // claimable.
        EXPECT_EQ(m.CheckCanGetReward(), std::string(c.days).find('A') != std::string::npos);
    }
}

TEST_F(CheckInMgrTest, TheListIsAskedForOncePerDeviceDayAndAgainAfterMidnight) {
    // 23:59 on the device and the service; two minutes later both are on the next day.
    env.Clock().AdvanceWall(86400 - 60);
    service.SetCheckIn(NowMs());
    ASSERT_EQ(Fetch(), std::nullopt);
    EXPECT_EQ(Days(), "A......");
    Take();
    ASSERT_EQ(Fetch(), std::nullopt);
    EXPECT_EQ(service.MissionRequests(), 1) << "the same local day answers from the cached list";
    EXPECT_EQ(Days(), "T......") << "the very list the dialog changed";

    // 120 seconds from 23:59 lead to 00:01. The service is given the new time as well, since its
    // answer holds the time it was last set to.
    env.Clock().AdvanceWall(120);
    service.SetCheckIn(NowMs());
    ASSERT_EQ(Fetch(), std::nullopt);
    EXPECT_EQ(service.MissionRequests(), 2);
    // Only two minutes lie between the stored cycle start and now, yet day 2 is on offer: days are
    // counted by date and not by 24 hours passed.
    EXPECT_EQ(Days(), "TA.....");
    EXPECT_EQ(StoredStreak(), 1);
}

TEST_F(CheckInMgrTest, CallersWhileTheListRequestRunsGetItsAnswerAndOneDayIsTakenOnce) {
    service.SetCheckIn(NowMs());
    // Nothing is pumped between the three calls, so the second and third arrive while the first
    // request is still running.
    std::vector<CheckInMgr::MissionList> lists;
    for (int i = 0; i < 3; ++i)
        mgr.FetchDailyCheckinMissions([&](CheckInMgr::MissionList list) { lists.push_back(list); });
    ASSERT_TRUE(qmtest::PumpUntil([&] { return lists.size() == 3; }));
    // A few more frames give a second request time to show up before the count is checked.
    env.RunFrames(3);
    EXPECT_EQ(service.MissionRequests(), 1) << "one request at a time";
    // The lists are compared as pointers. Because the callers share one object, the take below is
    // seen through each of them and the same day cannot be claimed again from an older copy.
    EXPECT_EQ(lists[0], lists[1]) << "every caller gets the one list";
    EXPECT_EQ(lists[1], lists[2]);
    EXPECT_EQ(lists[0], mgr.checkinMissionList);
    Take();
    EXPECT_EQ(Days(), "T......");
    // Nothing is left to take from any caller's list.
    for (const auto& list : lists)
        for (const CheckinMission& m : *list) EXPECT_FALSE(m.x_isActive);

    // A failure reaches every caller, and the next call asks again.
    mgr.ClearData();
    // With the list dropped by ClearData the next call has to ask the service; a list cached for
    // today would have answered without a request.
    service.FailMissions(true);
    int failures = 0;
    // The success callback is left null here, since only the failures are counted. The two calls
    // share one request, which brings the total from 1 to 2.
    for (int i = 0; i < 2; ++i)
        mgr.FetchDailyCheckinMissions(nullptr, [&](const std::string&) { ++failures; });
    ASSERT_TRUE(qmtest::PumpUntil([&] { return failures == 2; }));
    EXPECT_EQ(service.MissionRequests(), 2);
    service.FailMissions(false);
    ASSERT_EQ(Fetch(), std::nullopt);
    EXPECT_EQ(service.MissionRequests(), 3);
}

TEST_F(CheckInMgrTest, AnAnswerWithoutSevenDaysAndFourRisingMilestonesFailsAndStoresNothing) {
    // Each row spoils one half of the answer and keeps the sample for the other, so the refusal
    // has a single cause. Milestone days must begin above 0 and rise strictly: 3, 7, 7, 28 is
    // refused for the repeated 7.
    struct Case {
        const char* name;
        nlohmann::json days;
        nlohmann::json milestones;
    } cases[] = {
        {"six days", CheckInService::Days({{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}),
         CheckInService::SampleMilestones()},
        {"eight days", CheckInService::Days({{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}),
         CheckInService::SampleMilestones()},
        {"three milestones", CheckInService::SampleDays(),
         CheckInService::Milestones({{3, 1, 0}, {7, 1, 0}, {14, 1, 0}})},
        {"equal milestone days", CheckInService::SampleDays(),
         CheckInService::Milestones({{3, 1, 0}, {7, 1, 0}, {7, 1, 0}, {28, 1, 0}})},
        {"a zero day", CheckInService::SampleDays(),
         CheckInService::Milestones({{0, 1, 0}, {7, 1, 0}, {14, 1, 0}, {28, 1, 0}})},
    };
    for (const Case& c : cases) {
        // The rows run without ResetCase on purpose of the check itself: if a refused answer left
        // anything behind, it would show here or in the next row.
        SCOPED_TRACE(c.name);
        service.SetCheckIn(NowMs(), 1, c.days, c.milestones);
        const auto failure = Fetch();
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(mgr.checkinMissionList->empty());
        // The milestones are refused together with the days, even in the rows where only one of
        // the two is wrong.
        EXPECT_TRUE(mgr.continueCheckinMissionList.empty());
        EXPECT_EQ(mgr.continueCheckinMaxDay, 28);
        EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::missionDailyCheckinStartTime), "");
        EXPECT_FALSE(mgr.CheckCanGetReward());
    }
    EXPECT_TRUE(env.Log().Contains("Daily missions load error "));

    service.FailMissions(true);
    // The caller receives the service's own message, unlike the refusals above, which the manager
    // decides itself.
    EXPECT_EQ(Fetch(), std::optional<std::string>("busy"));
}

TEST_F(CheckInMgrTest, TheStreakSurvivesOneMissedDayStaysAtItsCapAndRestartsAfterTheFourthClaim) {
    const int64_t now = NowMs();
    // A last check-in yesterday keeps a count of 5, and one two days ago drops it to 0 and takes
    // back the claimed first milestone as well. At the cap of 28 the gap no longer matters: after
    // nine days the count stands and the two unclaimed milestones can still be claimed.
    struct Case {
        const char* name;
        int count;
        std::optional<int64_t> last;
        std::vector<int> claimed;
        int after;
        const char* states;
    } cases[] = {
        {"never checked in", 0, std::nullopt, {}, 0, "UUUU"},
        {"yesterday", 5, now - DAY, {0}, 5, "HUUU"},
        {"two days ago below the cap: broken", 5, now - 2 * DAY, {0}, 0, "UUUU"},
        {"at the cap, days ago", 28, now - 9 * DAY, {0, 1}, 28, "HHCC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCase();
        CheckInMgr& m = mgr;
        service.SetCheckIn(now);
        // The streak and its claimed tags are stored before the fetch, because it is the fetch
        // that decides whether the streak still stands.
        Streak(c.count, c.last);
        for (int i : c.claimed)
            LocalStorage::SetBool(LocalStorageKeys::GetContinueCheckInItemGetTagKey(i), true);
        bool done = false;
        m.FetchDailyCheckinMissions([&](CheckInMgr::MissionList) { done = true; });
        ASSERT_TRUE(qmtest::PumpUntil([&] { return done; }));
        EXPECT_EQ(StoredStreak(), c.after);
        std::string states;
        for (const ContinueCheckinMission& x : m.continueCheckinMissionList)
            states += x.x_state == RewardGetState::HadGet   ? 'H'
                      : x.x_state == RewardGetState::CanGet ? 'C'
                                                            : 'U';
        EXPECT_EQ(states, c.states);
    }
}

TEST_F(CheckInMgrTest, ACheckInStepsTheStreakOncePerDayUpToTheCap) {
    service.SetCheckIn(NowMs());
    ASSERT_EQ(Fetch(), std::nullopt);
    Take();
    EXPECT_EQ(StoredStreak(), 1);

    // The stamp changes the same day: day 1 is offered again, the streak does not rise twice.
    service.SetCheckIn(NowMs(), 2);
    // Without this the list cached for the same day would answer, and the changed stamp would
    // never be seen.
    mgr.ClearData();
    ASSERT_EQ(Fetch(), std::nullopt);
    EXPECT_EQ(Days(), "A......");
    Take();
    // The last check-in date is already today's, so the second take leaves the count at 1.
    EXPECT_EQ(StoredStreak(), 1);

    // A streak of 28 from yesterday would step to 29 today; it is held at 28.
    Streak(28, NowMs() - DAY);
    EXPECT_EQ(mgr.CheckContinueCheckInData(), 28) << "the cap holds";
    // The last check-in date still moves on at the cap, to the service's time from the latest
    // fetch.
    EXPECT_EQ(LocalStorage::GetLongInt(LocalStorageKeys::MISSION_DAILY_LAST_CHECKIN_DATE_TIME, 0),
              mgr.latestFetchServerTime);
}

TEST_F(CheckInMgrTest, EveryCheckInKeyIsJournalledAndTravelsWithTheCloudSave) {
    service.SetCheckIn(NowMs());
    ASSERT_EQ(Fetch(), std::nullopt);
    Take();
    // Writes the tag of the first milestone, the last of the keys listed below; the fetch and the
    // take have written the others.
    mgr.GetContinueCheckInReward(0);
    const LocalStorage::UploadMap& journal = LocalStorage::GetUploadData();
    for (const std::string& key :
         {LocalStorageKeys::missionDailyCheckinUpdateTime, LocalStorageKeys::missionDailyCheckinStartTime,
          LocalStorageKeys::GetMissionDailyCheckinReceivedKey(1),
          LocalStorageKeys::MISSION_DAILY_CHECKIN_CONTINUE_COUNT,
          LocalStorageKeys::MISSION_DAILY_LAST_CHECKIN_DATE_TIME,
          LocalStorageKeys::GetContinueCheckInItemGetTagKey(0)}) {
        // Two conditions have to hold for a key to travel: it is noted for upload when written,
        // and it is not on the list of keys kept on the device.
        EXPECT_TRUE(journal.count(key)) << key;
        EXPECT_FALSE(GameDataMgr::IsLocalOnly(key)) << key;
    }
}

TEST_F(CheckInMgrTest, ClaimingTheLastOfTheFourMilestonesStartsANewStreak) {
    service.SetCheckIn(NowMs());
    // A full streak checked in today puts all four milestones within reach at once.
    Streak(28, NowMs());
    ASSERT_EQ(Fetch(), std::nullopt);
    EXPECT_EQ(Milestones(), "CCCC");
    for (int i = 0; i < 3; ++i) mgr.GetContinueCheckInReward(i);
    EXPECT_EQ(Milestones(), "HHHC");
    EXPECT_EQ(StoredStreak(), 28);
    // Index 3 is the fourth milestone. Claiming it ends the run: the count goes to 0, the four
    // tags are cleared so that they can be earned again, and the last check-in date is removed.
    mgr.GetContinueCheckInReward(3);
    EXPECT_EQ(Milestones(), "UUUU");
    EXPECT_EQ(StoredStreak(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(LocalStorage::GetBool(LocalStorageKeys::GetContinueCheckInItemGetTagKey(i), false));
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::MISSION_DAILY_LAST_CHECKIN_DATE_TIME), "");
}

TEST_F(CheckInMgrTest, TheDebugOffsetMovesTodayAtOnceNeverBelowZeroAndFormatsAtTheNextAnswer) {
    service.SetCheckIn(NowMs());
    ASSERT_EQ(Fetch(), std::nullopt);
    // serverRealTime keeps the service's own answer, and the moved time is built from it, so
    // clearing the offset can return to exactly this value.
    const int64_t service0 = mgr.serverRealTime;
    // Taken at an offset of 0, so that the lower bound is what is tested.
    mgr.DecreaseServerTimeOffset_GM();
    EXPECT_EQ(mgr.ServerTimeOffsetDays(), 0);
    mgr.AddServerTimeOffset_GM();
    mgr.AddServerTimeOffset_GM();
    EXPECT_EQ(mgr.latestFetchServerTime, service0 + 2 * DAY);
    EXPECT_EQ(Days(), "A......") << "formatted again only at the next answer";
    // The cycle start was stored by the first fetch as today, so a today two days later is day 3
    // and the first two days are missed.
    ASSERT_EQ(Fetch(), std::nullopt);
    EXPECT_EQ(service.MissionRequests(), 2) << "a moved today is no longer the device's day";
    EXPECT_EQ(Days(), "MMA....");

    mgr.ClearServerTimeOffset_GM();
    EXPECT_EQ(mgr.latestFetchServerTime, service0);
    ASSERT_EQ(Fetch(), std::nullopt);
    EXPECT_EQ(service.MissionRequests(), 2) << "back on the device's day: the cached list answers";
    // The cached list is handed out as it was last laid out, with the offset still in it; going
    // back does not lay it out again.
    EXPECT_EQ(Days(), "MMA....");
}

TEST_F(CheckInMgrTest, ARestartOrARestoreDropsTheListSoTheNextFetchAsksAgain) {
    service.SetCheckIn(NowMs());
    mgr.Init();
    ASSERT_EQ(Fetch(), std::nullopt);
    // Re-entering the game empties the list and sets the fetched time to 0, so the reward hint
    // goes off until the next answer.
    engine::EventBus::Inst().Send(GameReEnterEvent{});
    EXPECT_TRUE(mgr.checkinMissionList->empty());
    EXPECT_EQ(mgr.latestFetchServerTime, 0);
    EXPECT_FALSE(mgr.CheckCanGetReward());
    ASSERT_EQ(Fetch(), std::nullopt);
    // Changed game data drops the list too. With the first fetch and one after each event, three
    // requests are expected.
    engine::EventBus::Inst().Send(GameDataChangeEvent{false});
    ASSERT_EQ(Fetch(), std::nullopt);
    EXPECT_EQ(service.MissionRequests(), 3);
}

TEST_F(CheckInMgrTest, TheStreakBarPutsTheMilestonesAtTheirFixedPoints) {
    const auto milestones = CheckInService::SampleMilestones();
    std::vector<ContinueCheckinMission> list(4);
    // Only the day of each milestone matters for the bar, so the other fields keep their defaults.
    for (int i = 0; i < 4; ++i) list[i].day = milestones[i]["day"];
    // The bar rises in straight pieces between the milestones. Up to day 3 it gains 0.03 a day,
    // reaching 0.09, and day 7 stands at 0.33. Day 10 is 3 of the 7 days from there to the
    // milestone at 14, a piece 0.30 wide, which gives about 0.459. Counts past 28 stay at 1.
    const std::pair<int, float> cases[] = {
        {0, 0.0f},  {1, 0.03f}, {3, 0.09f}, {7, 0.33f}, {10, 0.33f + 3.0f / 7.0f * 0.30f},
        {28, 1.0f}, {40, 1.0f}};
    for (auto [n, want] : cases) EXPECT_NEAR(DailyCheckInView::ProgressOf(n, list), want, 1e-4) << n;
}

}  // namespace
}  // namespace economytest

namespace economytest {
namespace {

// Doubling a reward happens before the wallet sees it, so it must not wrap there.
TEST(CheckInRewardCountTest, ACountIsDoubledWithoutWrappingPastTheBalancesRange) {
    struct Case {
        int32_t count;
        bool isDouble;
        int32_t expected;
    };
    // Half of this, rounded down, is 1073741823, which doubles to 2147483646, one below the
    // maximum. One more would double to 2147483648, which no longer fits, and the answer is -1
    // instead of a wrapped number. A count that is not doubled passes through unchanged, even at
    // the maximum.
    const int32_t max = std::numeric_limits<int32_t>::max();
    for (const Case& c : {Case{5, false, 5}, Case{5, true, 10}, Case{0, true, 0}, Case{max, false, max},
                          Case{max / 2, true, max - 1}, Case{max / 2 + 1, true, -1}, Case{max, true, -1}}) {
        SCOPED_TRACE(std::to_string(c.count) + (c.isDouble ? " doubled" : ""));
        EXPECT_EQ(CheckInMgr::RewardCount(c.count, c.isDouble), c.expected);
    }
}

}  // namespace
}  // namespace economytest
