// The details dialog's clocks and guards: the free-reading countdown, time
// spent in the background, the low-storage check on Play and when a share
// counts.
#include <gtest/gtest.h>

#include <filesystem>

#include "HeldPictureServer.h"
#include "HomeFixtures.h"
#include "engine/EventBus.h"
#include "gui/Controller.h"
#include "gui/GLoader.h"
#include "gui/NTexture.h"
#include "gui/UIPanel.h"
#include "home/HomeData.h"
#include "home/NovelDetailsView.h"
#include "model/AppEvents.h"
#include "model/HomeEvents.h"
#include "platform/SDKInterface.h"
#include "platform/SDKMgr.h"
#include "storage/FileUtil.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/PumpUntil.h"
#include "ui/CommonLoadUtil.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace {

namespace fs = std::filesystem;

// Opens the details dialog on the copied Home layouts and checks it from outside. Open fills the
// view with a story. A test then calls the click handlers directly, sends app events on the bus or
// moves the virtual clock, and reads the outcome from the view's controls, the novel record it
// handed over, or the log. Taps and share requests are counted from log lines, as the difference
// from a count taken before the action, because earlier lines stay in the log. FreeBytes replaces
// the platform bridge to report a chosen amount of free storage.
class FreeBytes : public SDKInterface {
public:
    explicit FreeBytes(int64_t bytes) : bytes_(bytes) {}
    int64_t GetFreeMemory() override { return bytes_; }

private:
    int64_t bytes_;
};

class NovelDetailsViewTest : public uitest::UiTest {
protected:
    // HomeData is one shared object, so a recommendation or reading history left by another test
    // would still be there when the dialog opens. Both are emptied here.
    void SetUp() override {
        UiTest::SetUp();
        fs::copy(engine::AssetsDir() + "/ui/Home", assets.Path() + "/ui/Home", fs::copy_options::recursive);
        ViewFactory::Register<NovelDetailsView>("NovelDetailsView");
        HomeData::Inst().recommendNovel.reset();
        HomeData::Inst().lastReadNovelIdList.clear();
    }
    void TearDown() override {
        // The bridge is held by a process-wide manager, so a FreeBytes put in by a test would go
        // on answering after it. The plain interface replaces it.
        SDKMgr::Inst().UseInterface(std::make_unique<SDKInterface>());
        UiTest::TearDown();
    }
    // An already open dialog is refilled through InitView, not opened again, so loops that don't
    // close it also exercise the refill. Returns null when the view can't be opened; callers
    // assert on that.
    NovelDetailsView* Open(const NovelPtr& novel) {
        if (!UIMgr::Inst().CheckViewOpen("NovelDetailsView")) {
            if (!UIMgr::Inst().OpenView("NovelDetailsView")) return nullptr;
        }
        NovelDetailsView* view = NovelDetailsView::Opened();
        if (view) view->InitView(novel);
        return view;
    }
    // A story in its free window. limitFreeTime is in seconds, and the view writes the countdown
    // back into this same record, which is where the tests read it.
    static NovelPtr FreeStory(int secondsLeft) {
        NovelPtr novel = hometest::MakeNovel(31, "Free");
        novel->novelType = NovelType::Interactive;
        novel->latestChapter = 4;
        novel->limitFreeTime = secondsLeft;
        novel->limitFreeTotalTime = 7200;
        return novel;
    }
    // rfind with position 0 can match only at the very start of the text, which makes it a prefix
    // test. Each comparison adds 0 or 1.
    size_t Lines(const std::string& start) {
        size_t n = 0;
        for (const auto& line : env.Log().Lines()) n += line.text.rfind(start, 0) == 0;
        return n;
    }
    // The blank after the event name keeps a longer name that begins the same way from being
    // counted.
    size_t Tracked(const std::string& event) { return Lines("[Sensors Log] " + event + " "); }
    size_t ShareRequests() {
        size_t n = 0;
        for (const auto& line : env.Log().Lines())
            n += line.text.rfind("Start request:", 0) == 0 &&
                 line.text.find("/updateshare") != std::string::npos;
        return n;
    }
    // The wall clock moves between the two events, so the time away has to be worked out from
    // pause to resume.
    static void Background(engine::VirtualClock& clock, double seconds) {
        engine::EventBus::Inst().Send(OnAppPauseEvent{});
        clock.AdvanceWall(seconds);
        engine::EventBus::Inst().Send(OnAppResumeEvent{});
    }
};

// Three seconds are run down in steps: after 0.9 s still 3, after 1.1 s 2, after 3.1 s 0. Another
// 3 s must not take it below zero.
TEST_F(NovelDetailsViewTest, TheFreeCountdownTicksEverySecondAndEndsAtZero) {
    std::vector<int> tagUpdates;
    engine::EventBus::Inst().Register<NovelTagUpdateEvent>(
        this, [&](const NovelTagUpdateEvent& e) { tagUpdates.push_back(e.novelId); });
    NovelPtr novel = FreeStory(3);
    // A day pass is set so that the hidden button at the end is checked on a story that has one.
    novel->dayPass = 1;
    NovelDetailsView* view = Open(novel);
    ASSERT_TRUE(view && view->playTimeTxt && view->playState && view->ticketOffTimeTagCom);
    EXPECT_EQ(view->playState->SelectedIndex(), 1);
    EXPECT_TRUE(view->ticketOffTimeTagCom->Visible());
    const std::string start = view->playTimeTxt->Text();
    env.RunSeconds(0.9);
    EXPECT_EQ(novel->limitFreeTime, 3) << "no tick before a second";
    env.RunSeconds(0.2);
    EXPECT_EQ(novel->limitFreeTime, 2);
    EXPECT_NE(view->playTimeTxt->Text(), start);
    env.RunSeconds(2.0);
    EXPECT_EQ(novel->limitFreeTime, 0);
    EXPECT_EQ(view->playState->SelectedIndex(), 0) << "the free window ended";
    EXPECT_FALSE(view->ticketOffTimeTagCom->Visible());
    // Comparing whole vectors checks both things at once: a second event or another story's id
    // would fail it.
    EXPECT_EQ(tagUpdates, std::vector<int>{31}) << "the cells are told once";
    ASSERT_TRUE(view->dayPassBtn);
    EXPECT_FALSE(view->dayPassBtn->Visible()) << "the day pass stays hidden while the dialog is open";
    env.RunSeconds(3.0);
    EXPECT_EQ(novel->limitFreeTime, 0) << "the countdown stopped";
    engine::EventBus::Inst().Unregister<NovelTagUpdateEvent>(this);
}

// The time away is subtracted in one go on resume: 150 - 100 leaves 50, and 50 - 100 leaves -50,
// which is kept and not raised to zero. The dialog stays open between cases, so each new story
// also replaces the last one's countdown.
TEST_F(NovelDetailsViewTest, TimeInTheBackgroundComesOffTheFreeWindow) {
    struct Case {
        int left;
        double away;
        int wantLeft;  // below zero: the window ended
        int wantState;
    } cases[] = {
        {150, 100, 50, 1},
        {50, 100, -50, 0},
        {100, 0.4, 100, 1},  // a blink in the background rounds to nothing
    };
    for (const Case& c : cases) {
        NovelPtr novel = FreeStory(c.left);
        NovelDetailsView* view = Open(novel);
        ASSERT_TRUE(view && view->playState);
        Background(env.Clock(), c.away);
        EXPECT_EQ(novel->limitFreeTime, c.wantLeft) << c.left << " left, " << c.away << " s away";
        EXPECT_EQ(view->playState->SelectedIndex(), c.wantState)
            << c.left << " left, " << c.away << " s away";
        env.RunFrames(1);
    }
}

// The limit is 524,288,000 bytes, or 500 * 1024 * 1024. Exactly that much is enough and one byte
// less raises the alert. Zero and negative answers count as unknown and let Play through.
TEST_F(NovelDetailsViewTest, PlayChecksTheFreeStorageFirstAndActsOncePerOpening) {
    struct Case {
        int64_t freeBytes;
        bool alert;
    } cases[] = {
        {524'288'000 - 1, true},
        {1, true},
        {524'288'000, false},
        {0, false},  // unknown: no alert
        {-1, false},
        {4'000'000'000, false},
    };
    for (const Case& c : cases) {
        SDKMgr::Inst().UseInterface(std::make_unique<FreeBytes>(c.freeBytes));
        const size_t plays = Tracked("home_bookdetail_tap_play");
        NovelPtr novel = hometest::MakeNovel(40, "Storage");
        novel->latestChapter = 3;
        NovelDetailsView* view = Open(novel);
        ASSERT_TRUE(view);
        view->OnPlayBtnClick();
        // The second tap must add nothing: one play is tracked when storage suffices, none when
        // the alert stopped it.
        view->OnPlayBtnClick();
        EXPECT_EQ(UIMgr::Inst().CheckViewOpen("AlertMessageView"), c.alert) << c.freeBytes;
        EXPECT_EQ(Tracked("home_bookdetail_tap_play") - plays, c.alert ? 0u : 1u) << c.freeBytes;
        // Both views are closed so that the next case gets a new opening, with the once-only guard
        // on Play unset.
        UIMgr::Inst().CloseView("AlertMessageView");
        UIMgr::Inst().CloseView("NovelDetailsView");
        env.RunSeconds(1);
    }
}

// Four taps give two plays. The first counts, the second is held by the guard, the third counts
// once the loading screen's close event has come, and the fourth is held again. The close events
// are sent by hand, so no loading screen has to be closed here.
TEST_F(NovelDetailsViewTest, PlayActsAgainAfterBackOnTheLoadingScreen) {
    NovelPtr novel = hometest::MakeNovel(41, "Back");
    novel->latestChapter = 3;
    NovelDetailsView* view = Open(novel);
    ASSERT_TRUE(view);
    const size_t plays = Tracked("home_bookdetail_tap_play");
    view->OnPlayBtnClick();
    // Another view closing keeps the guard; the loading screen closing (Back) lifts it.
    engine::EventBus::Inst().Send(OnViewClosedEvent{"AlertMessageView", {}});
    view->OnPlayBtnClick();
    EXPECT_EQ(Tracked("home_bookdetail_tap_play") - plays, 1u);
    engine::EventBus::Inst().Send(OnViewClosedEvent{"NovelLoadingView", {}});
    view->OnPlayBtnClick();
    view->OnPlayBtnClick();
    EXPECT_EQ(Tracked("home_bookdetail_tap_play") - plays, 2u);
}

TEST_F(NovelDetailsViewTest, APictureOfTheStoryShownBeforeArrivingLateIsDropped) {
    hometest::HeldPictureServer backgrounds("bg", "first");
    NovelPtr first = hometest::MakeNovel(51, "First");
    NovelPtr second = hometest::MakeNovel(52, "Second");
    first->latestChapter = second->latestChapter = 3;
    first->bgUrl = backgrounds.Url("first");
    second->bgUrl = backgrounds.Url("second");
    NovelDetailsView* view = Open(first);
    ASSERT_TRUE(view && view->novelIcon);
    // The first picture must already be requested before the story changes, or nothing would be on
    // its way to arrive late.
    ASSERT_TRUE(qmtest::PumpUntil([&] { return backgrounds.WasAsked("first"); }));
    view->InitView(second);
    ASSERT_TRUE(qmtest::PumpUntil([&] { return backgrounds.WasAsked("second"); }));
    backgrounds.Release("second");
    // The layout's own placeholder shows until then.
    auto width = [&] { return view->novelIcon->Texture() ? view->novelIcon->Texture()->Width() : 0; };
    ASSERT_TRUE(qmtest::PumpUntil([&] { return width() == 300; }));
    backgrounds.Release("first");
    // The cache file proves that the late picture really came in. Without this wait the last check
    // could pass just because nothing had arrived yet.
    ASSERT_TRUE(
        qmtest::PumpUntil([&] { return FileUtil::HasFile(CommonLoadUtil::CacheFileOf(first->bgUrl)); }));
    // The condition is never true, so this simply pumps for the full 0.3 s and gives a wrong
    // picture time to show.
    qmtest::PumpUntil([] { return false; }, 0.3);
    EXPECT_EQ(width(), 300) << "the shown story's picture stays";
}

// Tapping share sends nothing by itself; the request follows when the app is paused soon enough.
// For {1, 2} both pauses fall inside the window, yet only the first may count.
TEST_F(NovelDetailsViewTest, AShareCountsWhenTheAppLeavesWithinSixSecondsOncePerTap) {
    struct Case {
        const char* name;
        std::vector<double> pausesAfter;  // seconds after the tap, each a move to the background
        size_t want;
    } cases[] = {
        {"leaves at once", {0.5}, 1},
        {"leaves at 7 s", {7}, 0},
        {"leaves twice in 6 s", {1, 2}, 1},
        {"never leaves", {}, 0},
    };
    for (const Case& c : cases) {
        NovelPtr novel = hometest::MakeNovel(50, "Shared");
        novel->novelType = NovelType::Interactive;
        novel->latestChapter = 3;
        NovelDetailsView* view = Open(novel);
        ASSERT_TRUE(view);
        const size_t before = ShareRequests();
        view->OnShareBtnClick();
        double at = 0;
        for (double t : c.pausesAfter) {
            // The times are measured from the tap, so only the difference is run: {1, 2} runs 1 s
            // and then 1 s more.
            env.RunSeconds(t - at);
            at = t;
            engine::EventBus::Inst().Send(OnAppPauseEvent{});
            engine::EventBus::Inst().Send(OnAppResumeEvent{});
        }
        // Eight seconds outlast the six-second window, so the count is taken when nothing more can
        // be due from this tap.
        env.RunSeconds(8);
        EXPECT_EQ(ShareRequests() - before, c.want) << c.name;
        UIMgr::Inst().CloseView("NovelDetailsView");
        env.RunSeconds(1);
    }
}

}  // namespace

namespace {

// The text is 120 + 1 + 79 = 200 characters. The cut falls inside the second word, so that word
// goes entirely, along with the blank before it, and the dots follow the 120th letter directly.
TEST_F(NovelDetailsViewTest, ALongIntroductionEndsAtTheLastWholeWordWithAnEllipsis) {
    NovelPtr novel = hometest::MakeNovel(60, "Long");
    novel->latestChapter = 2;
    novel->introduction = std::string(120, 'a') + " " + std::string(79, 'b');
    ASSERT_EQ(novel->introduction.size(), 200u);
    NovelDetailsView* view = Open(novel);
    ASSERT_TRUE(view && view->introduce);
    EXPECT_EQ(view->introduce->Text(), std::string(120, 'a') + "...");
    // The same view is filled again, so a short text must also replace the shortened one and get
    // no dots.
    novel->introduction = "Short and whole.";
    view->InitView(novel);
    EXPECT_EQ(view->introduce->Text(), "Short and whole.");
}

}  // namespace
