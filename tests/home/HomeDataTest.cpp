/*
 * Checks HomeData through its public fields and methods, with engine events, timers and
 * LocalStorage as its inputs. The fixture works on the one shared instance and runs Init before
 * the body of a test, yet some fields outlive Init, so tests that depend on those set them first.
 * Time comes from a virtual clock: AdvanceWall moves it without frames, while RunSeconds also lets
 * timers fire. A home answer passed to SetNovelLists sets the server time stamp, starts the online
 * timer and fills the sections, which the paging, pruning and index tests then change. The
 * recent-book tests write storage keys before they trigger a load.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "economy/AchievementMgr.h"
#include "engine/EventBus.h"
#include "engine/GameObject.h"
#include "engine/Loop.h"
#include "gui/Timers.h"
#include "home/HomeData.h"
#include "home/HomeFixtures.h"
#include "model/AppEvents.h"
#include "model/ReadEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/TestEnv.h"

using hometest::Ids;
using hometest::MakeNovel;
using hometest::MakeNovels;
using hometest::MakeSection;

namespace {

// The show types are cast to int once here because the section fixtures are called with plain
// ints.
constexpr int WEEKLY = static_cast<int>(CategoryShowType::Weekly_Update);
constexpr int LIMITED = static_cast<int>(CategoryShowType::Ticket_Free);
constexpr int COMMON = static_cast<int>(CategoryShowType::Common);

class HomeDataTest : public qmtest::EngineTest {
protected:
    // The instance is shared by the whole test binary, so a value that Init keeps can carry over
    // from an earlier test.
    HomeData& home = HomeData::Inst();

    void SetUp() override {
        HomeData::FillSlots();
        home.Init();
    }

    // Builds the smallest home answer a test needs: a time stamp and, if given, sections. The
    // stamp is narrowed to 32 bits, so arguments have to stay at or below 2'147'483'647.
    NovelLists HomeAnswer(int64_t unixTime, std::vector<NovelList> sections = {}) {
        NovelLists answer;
        answer.unixTime = static_cast<int32_t>(unixTime);
        answer.category = std::move(sections);
        return answer;
    }
};

// --- Server time -----------------------------------------------------------

TEST(HomeDataBackgroundSeconds, RoundsTicksHalfToEven) {
    struct Case {
        // One tick is 100 ns, so 10'000'000 ticks make a second and 25'000'000 ticks are 2.5 s.
        int64_t ticks;
        int seconds;
    };
    // An exact half goes to the even neighbour, so 1.5 and 2.5 both give 2. Floats just above 2.5
    // lie about 0.00000024 apart: 2.5000001 falls back to 2.5 and gives 2, while 2.5000002 lands
    // on the next float and gives 3.
    const std::vector<Case> cases = {
        {0, 0},          {4'999'999, 0},         {5'000'000, 0},  // 0.5 -> 0
        {15'000'000, 2},                                          // 1.5 -> 2
        {25'000'000, 2},                                          // 2.5 -> 2
        {35'000'000, 4},                                          // 3.5 -> 4
        {25'000'001, 2},  // single precision: 2.5000001 s reads as 2.5
        {25'000'002, 3}, {36'000'000'000, 3600}, {864'000'000'000, 86400},
    };
    for (const auto& c : cases) EXPECT_EQ(HomeData::BackgroundSeconds(c.ticks), c.seconds) << c.ticks;
}

// The background period is measured on the boot clock: whatever the user
// or the zone does to the wall clock meanwhile, only the time that passed counts.
TEST_F(HomeDataTest, BackgroundPeriodAddsElapsedSecondsWhateverTheWallClockDoes) {
    struct Case {
        const char* name;
        // Runs between the pause and the resume event. It moves the clock alone, so no frame or
        // timer can add seconds of its own.
        std::function<void(engine::VirtualClock&)> background;
        int added;
    };
    // The fractional cases go through the same half-to-even rounding as above: 2.5 s adds 2 and
    // 3.5 s adds 4.
    const std::vector<Case> cases = {
        {"2.5 s", [](engine::VirtualClock& c) { c.AdvanceWall(2.5); }, 2},
        {"3.5 s", [](engine::VirtualClock& c) { c.AdvanceWall(3.5); }, 4},
        {"none", [](engine::VirtualClock&) {}, 0},
        {"clock set back a day",
         [](engine::VirtualClock& c) {
             c.AdvanceWall(30);
             // The new wall time is set after the 30 s have passed. A difference of wall times
             // would give 30 - 86400 = -86370 here instead of 30.
             c.SetWallTime(c.UnixSecondsPrecise() - 86400);
         },
         30},
        {"clock set forward an hour",
         [](engine::VirtualClock& c) {
             c.AdvanceWall(10);
             // Wall times would differ by 10 + 3600 = 3610 s here, although 10 s passed.
             c.SetWallTime(c.UnixSecondsPrecise() + 3600);
         },
         10},
        {"zone moved an hour back",
         [](engine::VirtualClock& c) {
             c.AdvanceWall(120);
             // The pause start is kept in local ticks, so subtracting local times would give 120 -
             // 3600 = -3480 s.
             c.SetUtcOffset(-3600);
         },
         120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case leaves the zone an hour back, so the offset is put back to zero before the
        // pause is recorded.
        env.Clock().SetUtcOffset(0);
        // The counters run on from case to case, so the checks compare differences and not totals.
        const int device = home.deviceOnlineTime;
        const int user = home.userOnlineTime;
        engine::EventBus::Inst().Send(OnAppPauseEvent{});
        c.background(env.Clock());
        engine::EventBus::Inst().Send(OnAppResumeEvent{});
        EXPECT_EQ(home.deviceOnlineTime - device, c.added);
        EXPECT_EQ(home.userOnlineTime - user, c.added);
    }
}

// What the app's main component does with the engine's pause notification.
class PauseForwarder : public engine::Component {
public:
    // HomeData listens for these two events on the bus, and this component is the link that turns
    // the loop's pause calls into them.
    void OnApplicationPause(bool paused) override {
        if (paused)
            engine::EventBus::Inst().Send(OnAppPauseEvent{});
        else
            engine::EventBus::Inst().Send(OnAppResumeEvent{});
    }
};

// On the desktop the pause is a lost focus or a minimised window while frames
// (and with them the 1 s online timer) go on; a phone's background stops the
// frames. Either way 100 s away move the server time by 100 s, not 200.
TEST_F(HomeDataTest, UnfocusedTimeCountsOnce) {
    // The component has to be in a scene before the first SetPaused call, or nothing would pass
    // the pause on to the bus.
    engine::Scene::Create("Main")->AddComponent<PauseForwarder>();
    // The first home answer starts the 1 s online timer. Without it the cases that run frames
    // would have no second source of time to count twice.
    home.SetNovelLists(HomeAnswer(1'800'000'000));
    // Half a second shifts the first pause to midway between two firings, so the 100 s that follow
    // hold exactly 100 firings and no edge decides the result.
    env.RunSeconds(0.5);
    auto& loop = engine::Loop::Inst();
    struct Case {
        const char* name;
        // Takes the whole environment and not just the clock, because the cases mix time with
        // frames and time without.
        std::function<void(qmtest::TestEnv&)> away;
    };
    const std::vector<Case> cases = {
        {"focus lost",
         [&](qmtest::TestEnv& e) {
             loop.SetPaused(true);
             e.RunSeconds(100);
             loop.SetPaused(false);
         }},
        {"focus lost, then minimised and restored",
         [&](qmtest::TestEnv& e) {
             // Pause and resume both arrive twice. The second pause must not lose or repeat the
             // first 20 s, and the second resume must not add the period again: 20 + 80 = 100.
             loop.SetPaused(true);
             e.RunSeconds(20);
             loop.SetPaused(true);
             e.RunSeconds(80);
             loop.SetPaused(false);
             loop.SetPaused(false);
         }},
        {"background without frames",
         [&](qmtest::TestEnv& e) {
             loop.SetPaused(true);
             e.Clock().AdvanceWall(100);
             loop.SetPaused(false);
         }},
        {"frames for a while, then none",
         [&](qmtest::TestEnv& e) {
             // The timer counts the first 30 s and stands still for the other 70. The resume may
             // add just the uncounted part, since adding the full span would give 30 + 100 = 130.
             loop.SetPaused(true);
             e.RunSeconds(30);
             e.Clock().AdvanceWall(70);
             loop.SetPaused(false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t before = home.GetUnixTime();
        const int user = home.userOnlineTime;
        c.away(env);
        // The server time and the user's online count are checked separately, because they rest on
        // different counters that both have to move by 100.
        EXPECT_EQ(home.GetUnixTime() - before, 100);
        EXPECT_EQ(home.userOnlineTime - user, 100);
    }
}

// The machine sleeping while the app is in the background still counts; the
// monotonic clock stands still through a suspend, the boot clock does not.
TEST_F(HomeDataTest, ASystemSleepInTheBackgroundStillCounts) {
    engine::EventBus::Inst().Send(OnAppPauseEvent{});
    env.Clock().AdvanceWall(5);
    // Just 10 of the 3610 s pass while the machine is awake, so a count taken from the monotonic
    // clock would come out 3600 s short.
    env.Clock().Suspend(3600);
    env.Clock().AdvanceWall(5);
    engine::EventBus::Inst().Send(OnAppResumeEvent{});
    EXPECT_EQ(home.deviceOnlineTime, 3610);
    EXPECT_EQ(home.userOnlineTime, 3610);
}

TEST_F(HomeDataTest, PauseRecordsLocalTicksAndResumeWithoutPauseAddsNothing) {
    // A zone other than UTC makes the check below tell local ticks from UTC ticks.
    env.Clock().SetUtcOffset(3600);
    // No pause is open yet, so this resume has no start time to measure from and must leave the
    // counter at zero.
    engine::EventBus::Inst().Send(OnAppResumeEvent{});
    EXPECT_EQ(home.deviceOnlineTime, 0);

    engine::EventBus::Inst().Send(OnAppPauseEvent{});
    // Whole UTC seconds plus the 3600 s offset, turned into 100 ns ticks, plus the ticks from the
    // start of year 1 to 1970. It has to be worked out before the clock moves on.
    const int64_t expected = (static_cast<int64_t>(env.Clock().UnixSecondsPrecise()) + 3600) * 10'000'000LL +
                             621'355'968'000'000'000LL;
    EXPECT_EQ(home.appPauseStartTime, expected);
    env.Clock().AdvanceWall(7);
    engine::EventBus::Inst().Send(OnAppResumeEvent{});
    engine::EventBus::Inst().Send(OnAppResumeEvent{});  // a second resume has no pause left to close
    EXPECT_EQ(home.deviceOnlineTime, 7);
}

TEST_F(HomeDataTest, InitRegistersEachHandlerOnce) {
    // SetUp has already called Init, so this call and the AddEvent after it are the second and
    // third chances to register. A count of one shows that repeated registration does not pile up.
    home.Init();
    home.AddEvent();
    auto& bus = engine::EventBus::Inst();
    EXPECT_EQ(bus.HandlerCount<OnAppPauseEvent>(), 1u);
    EXPECT_EQ(bus.HandlerCount<OnAppResumeEvent>(), 1u);
    EXPECT_EQ(bus.HandlerCount<GameDataChangeEvent>(), 1u);
}

TEST_F(HomeDataTest, BeforeAnyHomeAnswerServerTimeIsTheCountedSecondsAlone) {
    engine::EventBus::Inst().Send(OnAppPauseEvent{});
    env.Clock().AdvanceWall(12);
    engine::EventBus::Inst().Send(OnAppResumeEvent{});
    // No answer has set a time stamp, so the result is 0 plus the 12 s spent in the background.
    EXPECT_EQ(home.GetUnixTime(), 12);
    env.RunSeconds(3);  // no timer before the first home answer
    EXPECT_EQ(home.GetUnixTime(), 12);
}

TEST_F(HomeDataTest, OnlineTimerCountsFiringsFromTheFirstHomeAnswer) {
    home.SetNovelLists(HomeAnswer(1'800'000'000));
    // Stopping at 3.5 s keeps clear of a firing: the timer has fired at 1, 2 and 3 s.
    env.RunSeconds(3.5);
    EXPECT_EQ(home.deviceOnlineTime, 3);
    EXPECT_EQ(home.userOnlineTime, 3);
    EXPECT_EQ(home.GetUnixTime(), 1'800'000'003);

    // A second answer without Init: new time stamp, the count goes on, one timer runs.
    const size_t timers = gui::Timers::Inst().Count();
    // The new stamp replaces the old one but the counted seconds stay, which is why the time
    // further down is 1'900'000'000 + 5 and not + 2.
    home.SetNovelLists(HomeAnswer(1'900'000'000));
    EXPECT_EQ(gui::Timers::Inst().Count(), timers);
    env.RunSeconds(2.5);
    EXPECT_EQ(home.deviceOnlineTime, 5);
    EXPECT_EQ(home.GetUnixTime(), 1'900'000'005);
}

TEST_F(HomeDataTest, ServerTimeDoesNotOverflowPastThe32BitRange) {
    // Both parts fit in 32 bits but their sum is 353 above 2'147'483'647, so the addition has to
    // be done in 64 bits.
    home.unixTime = 2'147'483'000;
    home.deviceOnlineTime = 1'000;
    EXPECT_EQ(home.GetUnixTime(), 2'147'484'000LL);
    // Turning seconds into milliseconds without a cast works only while GetUnixTime itself returns
    // a 64-bit value.
    EXPECT_EQ(home.GetUnixTime() * 1000, 2'147'484'000'000LL);
}

TEST_F(HomeDataTest, FirstSeenTimeIsStoredOnceThenGivesTheDeviceAge) {
    struct Case {
        const char* stored;  // nullptr: absent
        int64_t answer;
        int64_t storedAfter;
        int64_t existTime;
    };
    // A stored 0 counts as not stored, so the answer's time is written and the age is 0. A
    // positive stored time is kept and subtracted: 1'000'000 - 999'000 = 1'000.
    const std::vector<Case> cases = {
        {nullptr, 1'000'000, 1'000'000, 0},
        {"0", 1'000'000, 1'000'000, 0},
        {"999000", 1'000'000, 999'000, 1'000},
        {"-5", 1'000'000, -5, 0},  // a negative stored time changes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        // The age is not cleared between answers, so it is zeroed here. Otherwise the negative
        // case, which leaves it untouched, would still show the 1'000 of the case before.
        home.deviceExistTime = 0;
        LocalStorage::SetString(LocalStorageKeys::USER_FIRST_UNIX_TIME, c.stored ? c.stored : "");
        home.SetNovelLists(HomeAnswer(c.answer));
        EXPECT_EQ(LocalStorage::GetLongInt(LocalStorageKeys::USER_FIRST_UNIX_TIME, 0), c.storedAfter);
        EXPECT_EQ(home.deviceExistTime, c.existTime);
    }
}

TEST_F(HomeDataTest, DeviceAgeSurvivesInitUntilTheNextAnswer) {
    LocalStorage::SetLongInt(LocalStorageKeys::USER_FIRST_UNIX_TIME, 500);
    // The age is worked out when the answer arrives, 800 - 500 = 300, and Init must not clear it
    // or the time stamp.
    home.SetNovelLists(HomeAnswer(800));
    home.Init();
    EXPECT_EQ(home.deviceExistTime, 300);
    EXPECT_EQ(home.unixTime, 800);
    EXPECT_EQ(home.deviceOnlineTime, 0);
}

TEST_F(HomeDataTest, HomeAnswerReachesTheAchievementAge) {
    // The achievement age has a storage key of its own, apart from the one behind deviceExistTime:
    // 4'600 - 1'000 = 3'600.
    LocalStorage::SetLongInt(LocalStorageKeys::ACHIEVEMENT_FIRST_UNIX_TIME, 1'000);
    home.SetNovelLists(HomeAnswer(4'600));
    EXPECT_EQ(AchievementMgr::Inst().existTime, 3'600);
}

TEST_F(HomeDataTest, HomeAnswerFillsSectionsNamesAndCategories) {
    // Story 2 is put in both the weekly and the hot section, as two separate records, to show
    // which of them the index keeps.
    auto weekly = MakeSection("weekly", WEEKLY, MakeNovels({1, 2}));
    auto limited = MakeSection("limited", LIMITED, MakeNovels({3}));
    auto common = MakeSection("hot", COMMON, MakeNovels({2, 4}));
    NovelLists answer = HomeAnswer(1'000, {weekly, limited, common});
    answer.categoryPage.list.push_back(NovelCategory{1, "romance"});
    home.SetNovelLists(answer);

    EXPECT_EQ(home.GetNovelListList().size(), 3u);
    EXPECT_EQ(home.GetWeeklyUpdateCategory(), "weekly");
    EXPECT_EQ(home.limitCategory, "limited");
    ASSERT_NE(home.GetCategoryNovelList("hot"), nullptr);
    EXPECT_EQ(Ids(*home.GetCategoryNovelList("hot")), (std::vector<int>{2, 4}));
    // Home sections get no paging state of their own.
    EXPECT_TRUE(home.categoryNovelPageDic.empty());
    ASSERT_EQ(home.GetCategoryList().list.size(), 1u);
    EXPECT_EQ(home.GetCategoryList().list[0].category, "romance");
    // The index keeps the first record of story 2 (from the weekly section).
    EXPECT_EQ(home.GetNovelById("2"), weekly.list[1]);
    // Five records came in with four different ids, so the repeated story 2 adds no entry.
    EXPECT_EQ(home.allNovelDic.size(), 4u);
}

TEST_F(HomeDataTest, InitDropsTheCatalogueButKeepsWhatSurvivesARestart) {
    home.SetNovelLists(HomeAnswer(1'000, {MakeSection("weekly", WEEKLY, MakeNovels({1}))}));
    home.SetRecommendNovel(MakeNovel(9));
    home.SetStoryBannerList(std::make_shared<BannerList>());
    // A value other than the default, so that the check after Init can see it go back to 0.
    home.TabIndex = 3;
    home.Init();
    EXPECT_TRUE(home.GetNovelListList().empty());
    EXPECT_EQ(home.GetStoryBannerList(), nullptr);
    EXPECT_EQ(home.GetNovelById("1"), nullptr);
    // A list that is not cached is reported as null. GetCategoryNovelPage differs here: it creates
    // the state it is asked for.
    EXPECT_EQ(home.GetCategoryNovelList("weekly"), nullptr);
    EXPECT_EQ(home.TabIndex, 0);
    ASSERT_NE(home.GetRecommendNovel(), nullptr);
    EXPECT_EQ(home.GetRecommendNovel()->id, 9);
    // The name outlives the list it points to. Until the next home answer, looking up the list
    // under this name gives null, so callers have to check.
    EXPECT_EQ(home.GetWeeklyUpdateCategory(), "weekly");
}

// --- Category lists and paging ----------------------------------------------

TEST_F(HomeDataTest, PagingSequences) {
    struct Case {
        int count;
        int answers;
        // The pair holds the page index and the completed flag expected after that answer.
        std::vector<std::pair<int, bool>> states;  // after each answer
    };
    // A page holds 21 stories, so 50 stories need three pages: the index goes 1, 2, 3 and the
    // third answer sets the flag without moving it further. Exactly 21 or 42 stories need no extra
    // page, 22 need a second one, and a count of 0 is complete after one answer.
    const std::vector<Case> cases = {
        {50, 3, {{2, false}, {3, false}, {3, true}}},
        {0, 1, {{1, true}}},
        {21, 1, {{1, true}}},
        {22, 2, {{2, false}, {2, true}}},
        {42, 3, {{2, false}, {2, true}, {2, true}}},  // an answer past the end stays complete
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count));
        const std::string key = "cat" + std::to_string(c.count);
        // The first request for a key creates its paging state at page 1, not completed.
        CategoryPage& page = home.GetCategoryNovelPage(key);
        EXPECT_EQ(page.index, 1);
        EXPECT_FALSE(page.isCompleted);
        for (int i = 0; i < c.answers; ++i) {
            // The ids 1, 101 and 201 keep the answers distinct. With one story in each answer,
            // completion can follow only from the total count, not from the number of stories
            // received.
            home.SetCategoryNovelList(key, MakeSection(key, COMMON, MakeNovels({i * 100 + 1}), c.count));
            EXPECT_EQ(home.GetCategoryNovelPage(key).index, c.states[i].first) << "answer " << i + 1;
            EXPECT_EQ(home.GetCategoryNovelPage(key).isCompleted, c.states[i].second) << "answer " << i + 1;
        }
    }
}

TEST_F(HomeDataTest, MergeKeepsEachIdOnceAgainstTheCachedList) {
    home.GetCategoryNovelPage("c");
    // A total of 63 is exactly three pages of 21, so the third answer below completes the
    // category.
    home.SetCategoryNovelList("c", MakeSection("c", COMMON, MakeNovels({1, 2, 3}), 63));
    // A page whose stories are all cached appends nothing but still advances.
    home.SetCategoryNovelList("c", MakeSection("c", COMMON, MakeNovels({3, 2}), 63));
    EXPECT_EQ(Ids(*home.GetCategoryNovelList("c")), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(home.GetCategoryNovelPage("c").index, 3);
    // Duplicates inside one answer are not compared with each other; null entries are skipped.
    auto page = MakeSection("c", COMMON, MakeNovels({4, 1, 4}), 63);
    page.list.push_back(nullptr);
    // Against the cached 1, 2, 3 the answer 4, 1, 4 and null loses the 1 and the null but keeps
    // both 4s, since neither was cached before the call.
    home.SetCategoryNovelList("c", page);
    EXPECT_EQ(Ids(*home.GetCategoryNovelList("c")), (std::vector<int>{1, 2, 3, 4, 4}));
    EXPECT_TRUE(home.GetCategoryNovelPage("c").isCompleted);
}

// The merge keeps the ids of each list in a set beside it; a list changed
// through the pointer the cache hands out must not be merged against ids it
// no longer holds.
TEST_F(HomeDataTest, AStoryTakenOutOfACachedListComesBackWithTheNextPage) {
    home.GetCategoryNovelPage("c");
    home.SetCategoryNovelList("c", MakeSection("c", COMMON, MakeNovels({1, 2, 3}), 63));
    // The pointer leads to the live cached list, so the erase below changes the cache itself.
    auto* list = home.GetCategoryNovelList("c");
    ASSERT_NE(list, nullptr);
    std::erase_if(*list, [](const NovelPtr& n) { return n->id == 2; });
    // Story 2 is no longer in the list and is appended again, 3 is still there and is skipped, and
    // 4 is new: 1, 3, 2, 4. Ids left over from before the erase would have kept 2 out.
    home.SetCategoryNovelList("c", MakeSection("c", COMMON, MakeNovels({2, 3, 4}), 63));
    EXPECT_EQ(Ids(*home.GetCategoryNovelList("c")), (std::vector<int>{1, 3, 2, 4}));
    // Dropped and merged again from nothing.
    home.ClearCategoryNovelDic("c");
    home.SetCategoryNovelList("c", MakeSection("c", COMMON, MakeNovels({3, 1}), 63));
    EXPECT_EQ(Ids(*home.GetCategoryNovelList("c")), (std::vector<int>{3, 1}));
}

TEST_F(HomeDataTest, AnswerWithoutStoriesStillCreatesTheListAndAdvances) {
    home.GetCategoryNovelPage("empty");
    home.SetCategoryNovelList("empty", MakeSection("empty", COMMON, {}, 0));
    // An empty list and a null one mean different things: the category was answered and has no
    // stories, or nothing is cached for it.
    ASSERT_NE(home.GetCategoryNovelList("empty"), nullptr);
    EXPECT_TRUE(home.GetCategoryNovelList("empty")->empty());
    EXPECT_TRUE(home.GetCategoryNovelPage("empty").isCompleted);
}

TEST_F(HomeDataTest, StoryIndexKeepsTheFirstRecordOfAnId) {
    auto first = MakeNovel(5, "first");
    auto second = MakeNovel(5, "second");
    home.AddNovel(first);
    // A later record with a known id does not replace the first, so pointers handed out earlier
    // stay the indexed ones. A null record is ignored.
    home.AddNovel(second);
    home.AddNovel(nullptr);
    EXPECT_EQ(home.GetNovelById("5"), first);
    EXPECT_EQ(home.GetNovelById("6"), nullptr);
    // The show tag is refreshed on the way in.
    EXPECT_EQ(second->showTag, ShowTagType::None);
}

TEST_F(HomeDataTest, ClearingACategoryDropsOnlyWhatIsAsked) {
    home.GetCategoryNovelPage("c");
    // With 40 stories there are two pages, so this answer moves the index to 2 and leaves the
    // category incomplete.
    home.SetCategoryNovelList("c", MakeSection("c", COMMON, MakeNovels({1}), 40));
    home.ClearCategoryNovelDic("c");
    EXPECT_EQ(home.GetCategoryNovelList("c"), nullptr);
    // Dropping the list leaves the paging position, so a caller that wants to start again from
    // page 1 has to clear the page state as well.
    EXPECT_EQ(home.GetCategoryNovelPage("c").index, 2);
    home.ClearCategoryNovelPageDic("c");
    EXPECT_EQ(home.GetCategoryNovelPage("c").index, 1);
    EXPECT_EQ(home.GetCategoryNovelPageNum(), 21);
}

TEST(HomeDataSort, SectionOrderIsTagThenWeightThenIdDescending) {
    struct Row {
        int id;
        ShowTagType tag;
        int weight;
    };
    const std::vector<Row> rows = {
        {1, ShowTagType::None, 0},       {2, ShowTagType::Free, 5},  {3, ShowTagType::NewBook, 9},
        {4, ShowTagType::NewChapter, 1}, {5, ShowTagType::Free, 5},  {6, ShowTagType::Free, 2},
        {7, ShowTagType::NewBook, 9},    {8, ShowTagType::None, -1},
    };
    std::vector<NovelPtr> list;
    for (const auto& r : rows) {
        auto n = MakeNovel(r.id);
        n->showTag = r.tag;
        n->weight = r.weight;
        list.push_back(n);
    }
    list.push_back(nullptr);
    // Tags come in the order NewBook, NewChapter, Free, None. Within a tag the smaller weight goes
    // first, so 6 with weight 2 precedes 5 and 2 with weight 5, and equal weights put the higher
    // id first, as with 7 before 3. The null entry must not upset the comparison.
    HomeData::SortNovelList(list);
    EXPECT_EQ(Ids(list), (std::vector<int>{7, 3, 4, 6, 5, 2, 8, 1}));
}

// --- Limited-free pruning -----------------------------------------------------

NovelPtr FreeFor(int id, int seconds) {
    auto n = MakeNovel(id);
    // The seconds are measured against deviceOnlineTime, which the tests below set by hand instead
    // of running the clock.
    n->timeRemaining = seconds;
    return n;
}

TEST_F(HomeDataTest, LimitedFreeSectionLosesExpiredStoriesAndGoesWhenEmpty) {
    home.SetNovelLists(HomeAnswer(
        1'000, {MakeSection("limited", LIMITED, {FreeFor(1, 100), FreeFor(2, 5), FreeFor(3, 1'000)}),
                MakeSection("weekly", WEEKLY, {FreeFor(4, 1)})}));
    // Home sections get no paging state by themselves, so one is created here to make its removal
    // visible later.
    home.GetCategoryNovelPage("limited");
    // Story 1 has 100 - 99 = 1 s left and story 3 has 901, while the 5 s of story 2 are long over.
    home.deviceOnlineTime = 99;  // stories 1 and 3 have time left
    home.UpdateLimitFreeCategoryItem();
    ASSERT_NE(home.GetCategoryNovelList("limited"), nullptr);
    EXPECT_EQ(Ids(*home.GetCategoryNovelList("limited")), (std::vector<int>{1, 3}));

    // Story 3 now has 1'000 - 1'000 = 0 s left, and zero already counts as expired. With its last
    // story gone the section is dropped together with its paging state.
    home.deviceOnlineTime = 1'000;
    home.UpdateLimitFreeCategoryItem();
    EXPECT_EQ(home.GetCategoryNovelList("limited"), nullptr);
    EXPECT_EQ(home.categoryNovelPageDic.count("limited"), 0u);
    // Other sections are left alone.
    EXPECT_EQ(Ids(*home.GetCategoryNovelList("weekly")), (std::vector<int>{4}));
}

TEST_F(HomeDataTest, RefreshingAllListsKeepsAnEmptiedLimitedListAndSortsTheWeeklyOne) {
    auto newBook = MakeNovel(10);
    newBook->isNew = 1;
    home.SetNovelLists(
        HomeAnswer(1'000, {MakeSection("limited", LIMITED, {FreeFor(1, 5)}),
                           MakeSection("weekly", WEEKLY, {MakeNovel(11), newBook, FreeFor(12, 50)})}));
    home.deviceOnlineTime = 10;
    // Unlike UpdateLimitFreeCategoryItem, this refresh leaves the emptied limited list in place,
    // so the lookup gives an empty list and not null.
    home.UpdateCategoryNovelDic();
    ASSERT_NE(home.GetCategoryNovelList("limited"), nullptr);
    EXPECT_TRUE(home.GetCategoryNovelList("limited")->empty());
    // The new book 10 comes first, then 12, which still has 50 - 10 = 40 s free, then the untagged
    // 11.
    EXPECT_EQ(Ids(*home.GetCategoryNovelList("weekly")), (std::vector<int>{10, 12, 11}));
}

// --- Recent books -------------------------------------------------------------

TEST_F(HomeDataTest, RecentIdsLoadFromTheListOrTheLastReadStory) {
    struct Case {
        const char* list;
        const char* lastReading;  // nullptr: absent
        std::vector<std::string> ids;
    };
    // A stored list wins over the last-read story, so the 9 beside "3,1,2" is ignored. With no
    // list the last-read id becomes the single entry, unless it is -1. The split keeps empty
    // pieces, so "5,,6" gives three entries.
    const std::vector<Case> cases = {
        {"3,1,2", "9", {"3", "1", "2"}},   {"", "7", {"7"}},      {"", "-1", {}}, {"", nullptr, {}},
        {"5,,6", nullptr, {"5", "", "6"}}, {"4", nullptr, {"4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        LocalStorage::SetString(LocalStorageKeys::NOVEL_LAST_READ_ID_LIST, c.list);
        LocalStorage::SetString(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_ID,
                                c.lastReading ? c.lastReading : "");
        // Loading replaces the ids of the previous case, so both keys have to be written before
        // this call.
        home.InitLastReadNovelIdList();
        EXPECT_EQ(home.GetLastReadNovelIdList(), c.ids);
    }
}

TEST_F(HomeDataTest, OpeningAStoryMovesItToTheFrontAndSaves) {
    struct Case {
        const char* before;
        int opened;
        const char* after;
    };
    // An id already in the list is moved and not repeated: opening 2 in 3,1,2 gives 2,3,1. An
    // unknown id is put in front of the rest.
    const std::vector<Case> cases = {
        {"3,1,2", 3, "3,1,2"},
        {"3,1,2", 2, "2,3,1"},
        {"3,1,2", 8, "8,3,1,2"},
        {"", 8, "8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " + " + std::to_string(c.opened));
        LocalStorage::SetString(LocalStorageKeys::NOVEL_LAST_READ_ID_LIST, c.before);
        home.InitLastReadNovelIdList();
        // Cleared after the setup has written the key, so that an entry found below can come only
        // from the call under test.
        LocalStorage::ClearUploadData();
        home.AddLastReadNovelIdList(c.opened);
        EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::NOVEL_LAST_READ_ID_LIST), c.after);
        // The key is written (and journalled) even when the order did not change.
        EXPECT_EQ(LocalStorage::GetUploadData().count(LocalStorageKeys::NOVEL_LAST_READ_ID_LIST), 1u);
    }
}

TEST_F(HomeDataTest, RecentBooksHoldAtMostFifty) {
    for (int id = 1; id <= 51; ++id) {
        // The story is indexed before it is opened, because opening takes its record from the
        // index. Without this the id list would grow while the record list stayed empty.
        home.AddNovel(MakeNovel(id));
        home.AddLastReadNovelIdList(id);
    }
    const auto& ids = home.GetLastReadNovelIdList();
    ASSERT_EQ(ids.size(), 50u);
    EXPECT_EQ(ids.front(), "51");
    EXPECT_EQ(ids.back(), "2");  // the oldest, 1, was dropped
    // The record list is cut along with the id list, so both end with story 2.
    ASSERT_EQ(home.GetLastReadNovelList().size(), 50u);
    EXPECT_EQ(home.GetLastReadNovelList().front()->id, 51);
    EXPECT_EQ(home.GetLastReadNovelList().back()->id, 2);
}

TEST_F(HomeDataTest, OpeningMovesTheFetchedRecordOrInsertsTheIndexedOne) {
    home.AddLastReadNovelList(MakeNovels({1, 2, 3}));
    // The fetched record of story 3 is moved from the back to the front, with no second copy left
    // behind.
    home.AddLastReadNovelIdList(3);
    EXPECT_EQ(Ids(home.GetLastReadNovelList()), (std::vector<int>{3, 1, 2}));
    // Neither fetched nor indexed: only the id list changes.
    home.AddLastReadNovelIdList(40);
    EXPECT_EQ(Ids(home.GetLastReadNovelList()), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(home.GetLastReadNovelIdList().front(), "40");
    // Indexed but not fetched: the indexed record comes first.
    auto indexed = MakeNovel(41);
    // Adding to the index alone does not touch the recent records. The record enters that list
    // when the story is opened on the next line.
    home.AddNovel(indexed);
    home.AddLastReadNovelIdList(41);
    EXPECT_EQ(home.GetLastReadNovelList().front(), indexed);
}

TEST_F(HomeDataTest, FetchedRecentRecordsFollowTheAnswerAndSkipKnownIds) {
    home.AddLastReadNovelList(MakeNovels({5, 6}));
    // 6 was there before the call; the answer's own repeat of 7 is not compared.
    home.AddLastReadNovelList(MakeNovels({7, 6, 7, 8}));
    // New records go behind the existing 5 and 6 in the order of the answer: 6 is skipped, and
    // both 7s stay because neither was in the list before the call.
    EXPECT_EQ(Ids(home.GetLastReadNovelList()), (std::vector<int>{5, 6, 7, 7, 8}));
    // Fetched recent records also enter the story index, so they can be looked up by id.
    EXPECT_NE(home.GetNovelById("8"), nullptr);
}

TEST_F(HomeDataTest, ReplacedLocalDataReloadsRecentBooks) {
    struct Case {
        bool isReEnter;
        int events;
    };
    // When a restart follows, the data is still reloaded but listeners get no events.
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.isReEnter ? "restart follows" : "no restart");
        int listEvents = 0;
        std::vector<int> progressIds;
        auto& bus = engine::EventBus::Inst();
        bus.Register<MyNovelsListChangeEvent>(this, [&](const MyNovelsListChangeEvent&) { ++listEvents; });
        bus.Register<ReadProgressUpdateEvent>(
            this, [&](const ReadProgressUpdateEvent& e) { progressIds.push_back(e.novelId); });
        // This record, the load flag and the counters stand for the old state that the event has
        // to clear.
        home.AddLastReadNovelList(MakeNovels({1}));
        home.isMyNovelListLoadEnd = true;
        home.userOnlineTime = 50;
        home.deviceOnlineTime = 50;
        // Written before the event is sent, since the handler reloads the ids from storage.
        LocalStorage::SetString(LocalStorageKeys::NOVEL_LAST_READ_ID_LIST, "9,8");

        GameDataChangeEvent e;
        e.isReEnter = c.isReEnter;
        bus.Send(e);

        EXPECT_TRUE(home.GetLastReadNovelList().empty());
        EXPECT_EQ(home.GetLastReadNovelIdList(), (std::vector<std::string>{"9", "8"}));
        EXPECT_FALSE(home.isMyNovelListLoadEnd);
        EXPECT_EQ(home.userOnlineTime, 0);
        // The user's count restarts with the replaced data, but the device count goes on because
        // the server time is built on it.
        EXPECT_EQ(home.deviceOnlineTime, 50);
        EXPECT_EQ(listEvents, c.events);
        // The expected progress event carries -1 as its novelId, and with a restart ahead the
        // vector stays empty.
        EXPECT_EQ(progressIds, c.events ? std::vector<int>{-1} : std::vector<int>{});
        // The handlers capture variables local to this loop pass by reference. Left registered,
        // they would be called in the next pass with those variables gone.
        bus.UnregisterAll(this);
    }
}

}  // namespace
