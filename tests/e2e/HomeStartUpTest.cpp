// Start-up ending on the home window, end to end: the Stories tab filled from
// the development service's catalogue, the balance bar, and on a first start
// the recommended story's details over it, whose Play opens the story loading
// screen.
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "engine/EventBus.h"
#include "engine/Loop.h"
#include "gui/GList.h"
#include "gui/GTextField.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "home/HomeData.h"
#include "home/NovelDetailsView.h"
#include "home/StoryView.h"
#include "model/AppEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/UIMgr.h"

namespace {

constexpr int RECOMMENDED_ID = 101;

class HomeStartUpTest : public e2e::AppTest {
protected:
    static StoryView* Stories() {
        gui::UIPanel* panel = UIMgr::HasInst() ? UIMgr::Inst().GetView("HomeView") : nullptr;
        return panel ? panel->Owner().GetComponent<StoryView>() : nullptr;
    }
    static bool Open(const std::string& view) {
        return UIMgr::HasInst() && UIMgr::Inst().CheckViewOpen(view);
    }
};

TEST_F(HomeStartUpTest, AFirstStartEndsOnHomeWithTheRecommendedDetailsWhosePlayOpensTheStory) {
    StartService();
    LaunchApp();
    ASSERT_TRUE(PumpUntil([] { return Open("HomeView"); })) << env->Log().Dump();
    ASSERT_TRUE(PumpUntil([] { return NovelDetailsView::Opened() != nullptr; })) << env->Log().Dump();

    // The Stories tab below: one list per catalogue section with stories,
    // the sections coming in one after another.
    StoryView* stories = Stories();
    ASSERT_TRUE(stories && stories->isInit);
    std::vector<std::string> sections;
    for (const NovelList& section : HomeData::Inst().novelListList)
        if (!section.list.empty()) sections.push_back(section.name);
    ASSERT_GT(sections.size(), 1u);
    ASSERT_TRUE(PumpUntil([&] {
        for (const std::string& name : sections)
            if (!stories->novelsItemListDic.count(name)) return false;
        return true;
    })) << gui::TestDriver::DumpTree();
    for (const std::string& name : sections)
        EXPECT_GT(stories->novelsItemListDic[name]->NumItems(), 0) << name;
    // The balance bar and the tabs.
    auto* tickets = gui::TestDriver::Find("HomeView/topToken/tickTxt");
    auto* diamonds = gui::TestDriver::Find("HomeView/topToken/diamondTxt");
    ASSERT_TRUE(tickets && diamonds) << gui::TestDriver::DumpTree();
    EXPECT_FALSE(tickets->Text().empty());
    EXPECT_FALSE(diamonds->Text().empty());
    for (const char* tab : {"storiesBtn", "categoryBtn", "novelsBtn", "myBtn"})
        EXPECT_TRUE(gui::TestDriver::Find(std::string("HomeView/") + tab)) << tab;

    // The recommended story's details, shown once.
    NovelDetailsView* details = NovelDetailsView::Opened();
    ASSERT_TRUE(details->novel);
    EXPECT_EQ(details->novel->id, RECOMMENDED_ID);
    EXPECT_TRUE(details->isRecommend);
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, false));
    EXPECT_EQ(Tracked("newuser_recommend_novel_show"), 1u);
    ASSERT_TRUE(details->title);
    EXPECT_EQ(details->title->Text(), details->novel->title);

    // Play: the story loading screen for that story.
    ASSERT_TRUE(PumpUntil([] { return gui::TestDriver::Find("NovelDetailsView/playBtn") != nullptr; }));
    ASSERT_TRUE(PumpUntil([] { return gui::TestDriver::Tap("NovelDetailsView/playBtn"); }))
        << gui::TestDriver::DumpTree();
    ASSERT_TRUE(PumpUntil([] { return Open("NovelLoadingView"); })) << env->Log().Dump();
    EXPECT_EQ(Tracked("home_bookdetail_tap_play"), 1u);
    EXPECT_EQ(Tracked("newuser_recommend_novel_open"), 1u);
    const auto& recent = HomeData::Inst().GetLastReadNovelIdList();
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(recent.front(), std::to_string(RECOMMENDED_ID));
}

TEST_F(HomeStartUpTest, ASecondStartShowsNoRecommendation) {
    StartService();
    LaunchApp();
    ASSERT_TRUE(PumpUntil([] { return NovelDetailsView::Opened() != nullptr; })) << env->Log().Dump();

    NewProcess();
    LaunchApp();
    ASSERT_TRUE(PumpUntil([] { return Open("HomeView") && Stories() && Stories()->isInit; }))
        << env->Log().Dump();
    // The chain's later steps run on 2 s timers; give it well past them.
    engine::RunFrames(60 * 10);
    EXPECT_EQ(NovelDetailsView::Opened(), nullptr);
    EXPECT_EQ(Tracked("newuser_recommend_novel_show"), 0u);
}

TEST_F(HomeStartUpTest, ClosingTheRecommendationAsksForTheCheckInAndAResumedPushOpensItsStory) {
    StartService();
    LaunchApp();
    ASSERT_TRUE(PumpUntil([] { return NovelDetailsView::Opened() != nullptr; })) << env->Log().Dump();
    EXPECT_EQ(Requests("/brindle/mission/list"), 0u);
    NovelDetailsView::Opened()->OnCloseClick();
    ASSERT_TRUE(PumpUntil([this] { return Requests("/brindle/mission/list") == 1; })) << env->Log().Dump();
    ASSERT_TRUE(PumpUntil([] { return NovelDetailsView::Opened() == nullptr; }));

    // A notification's story while the app was away: its details on return.
    const std::string pushed = "102";
    ASSERT_TRUE(HomeData::Inst().GetNovelById(pushed));
    LocalStorage::SetString(LocalStorageKeys::PUSH_NOVEL_ID, pushed);
    engine::EventBus::Inst().Send(OnAppResumeEvent{});
    ASSERT_TRUE(PumpUntil([] { return NovelDetailsView::Opened() && NovelDetailsView::Opened()->novel; }));
    EXPECT_EQ(NovelDetailsView::Opened()->novel->id, 102);
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::PUSH_NOVEL_ID, ""), "");
}

}  // namespace
