// The Category tab against a loopback service whose answers the test lets
// go one by one: the pre-load, the build, tab taps, jumps, retries and pulls.
#include <gtest/gtest.h>

#include <filesystem>

#include "DrawerFixtures.h"
#include "HomeFixtures.h"
#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "engine/Settings.h"
#include "gui/Controller.h"
#include "gui/GButton.h"
#include "gui/GList.h"
#include "gui/ScrollPane.h"
#include "gui/UIPanel.h"
#include "home/BaseTokenBar.h"
#include "home/CategoryView.h"
#include "home/HomeData.h"
#include "home/HomeView.h"
#include "home/NovelListView.h"
#include "home/StoryView.h"
#include "model/HomeEvents.h"
#include "net/NetConfig.h"
#include "platform/SDKMgr.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace {

namespace fs = std::filesystem;
using hometest::GatedService;
using nettest::PumpUntil;

// Counts asked for with this path are running totals for one test, so a test that has already
// caused two requests waits for a third with AwaitSent(3).
constexpr const char* PAGES = "/brindle/category/listcategorynovel";

class CategoryViewTest : public uitest::UiTest {
protected:
    GatedService service;
    hometest::BridgeLog bridge;
    HomeData& home = HomeData::Inst();
    // How many stories the service claims per category. A page holds 21, so All (30) and Mystery
    // (25) have a second page, while Romance (5) and Drama (3) are complete after the first.
    std::map<std::string, int> totals{{"All", 30}, {"Romance", 5}, {"Mystery", 25}, {"Drama", 3}};

    void SetUp() override {
        UiTest::SetUp();
        fs::copy(engine::AssetsDir() + "/ui/Home", assets.Path() + "/ui/Home", fs::copy_options::recursive);
        ViewFactory::Register<HomeView>("HomeView");
        ViewFactory::Register<StoryView>("StoryView");
        ViewFactory::Register<CategoryView>("CategoryView");
        ViewFactory::Register<BaseTokenBar>("BaseTokenBar");
        SDKMgr::Inst().UseInterface(std::make_unique<hometest::RecordingBridge>(&bridge));
        HomeData::FillSlots();
        home.Init();
        // 0 opens HomeView with the Category tab not yet built. Tests that need the tab built at
        // once set this to 1 before OpenView, as a later change would miss the opening.
        home.TabIndex = 0;
        // This order gives the index used by Tap and by JumpToCategoryTabEvent: 0 All, 1 Romance,
        // 2 Mystery, 3 Drama.
        for (const char* name : {"All", "Romance", "Mystery", "Drama"})
            home.categoryList.list.push_back({1, name});
        LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
        NetConfig::ResetForTests();
        engine::Settings::Inst().Set("server.url.production", service.http.Url());
        NetConfig::Init();
        service.Hold(PAGES);
        // The handler captures the fixture, not copies of its values, so a test can still change
        // totals or failing after SetUp and have the following requests answered accordingly.
        service.Answer(PAGES, [this](const GatedService::Request& r) {
            const std::string category = r.params.at("category");
            if (category == failing) return std::string("DROP");
            // The starts lie far enough apart that numbers counted up from them do not overlap:
            // 1..30 for All (1..63 when a test raises its total), 100..104 for Romance, 200..224
            // for Mystery, 300..302 for Drama.
            const int first = category == "All"       ? 1
                              : category == "Romance" ? 100
                              : category == "Mystery" ? 200
                                                      : 300;
            return GatedService::Page(r, totals.at(category), first);
        });
    }
    void TearDown() override {
        NetConfig::ResetForTests();
        UiTest::TearDown();
    }
    // Looked up afresh on each call, so no pointer outlives a closed HomeView. The result is null
    // while the view is not open.
    CategoryView* View() {
        gui::UIPanel* panel = UIMgr::Inst().GetView("HomeView");
        return panel ? panel->Owner().GetComponent<CategoryView>() : nullptr;
    }
    // Null until CategoryView has its novel list. The tests dereference it unchecked, so they call
    // it only once the tab is built.
    NovelListView* List() { return View() && View()->novelListView ? View()->novelListView.get() : nullptr; }
    // Waits for an exact total, not for "at least": a surplus request makes the count jump past
    // the target and the wait fails.
    void AwaitSent(size_t count) {
        ASSERT_TRUE(PumpUntil([&] { return service.Count(PAGES) == count; }));
    }
    std::string CategoryOf(size_t n) { return service.Seen()[n].params.at("category"); }
    // Calls the click handler directly and takes the child index as the category index, which fits
    // as long as the tab list shows its children from the first item on.
    void Tap(int index) { View()->OnTitleTabClick(View()->tabList->GetChildAt(index)); }
    // Name of the category whose requests are answered with a drop. Empty means that none fails,
    // since no category here has an empty name.
    std::string failing;
};

TEST_F(CategoryViewTest, ThePreloadIsJoinedWhenTheTabOpensAndTheIndicatorStaysAtLeast03s) {
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    AwaitSent(1);
    EXPECT_EQ(CategoryOf(0), "All");
    EXPECT_FALSE(View()->isInit);
    View()->tabControl->SetSelectedIndex(1);
    ASSERT_TRUE(View()->isInit);
    // Taken right after the build, because the least time of the indicator is measured from there.
    const double start = engine::Clock::Get().FrameTime();
    env.RunFrames(2);
    EXPECT_EQ(service.Count(PAGES), 1u) << "the build joined the pre-load";
    EXPECT_TRUE(List()->loading->Visible());
    service.Release(0);
    ASSERT_TRUE(PumpUntil([&] { return home.GetCategoryNovelList("All") != nullptr; }));
    // Virtual time runs on while the loopback answers: kept up to 0.3 s after the build.
    const double took = engine::Clock::Get().FrameTime() - start;
    // An answer that took 0.1 s leads to a check that the indicator is still up, then to a run of
    // 0.3 - 0.1 + 0.05 = 0.25 s, ending just past the limit. From 0.28 s on the check is left out,
    // as it would fall too close to the edge.
    if (took < 0.28) {
        EXPECT_TRUE(List()->loading->Visible()) << "kept up for the least time of a build";
        env.RunSeconds(0.3 - took + 0.05);
    }
    EXPECT_FALSE(List()->loading->Visible());
    EXPECT_EQ(List()->novelList->NumItems(), 21);
    EXPECT_EQ(List()->footerController->SelectedIndex(), 0);
}

TEST_F(CategoryViewTest, ALateAnswerOfTheCategoryLeftChangesNothing) {
    home.TabIndex = 1;
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    AwaitSent(1);
    Tap(1);  // Romance, while All still loads
    AwaitSent(2);
    EXPECT_EQ(CategoryOf(1), "Romance");
    service.Release(0);  // All's late answer
    ASSERT_TRUE(PumpUntil([&] { return home.GetCategoryNovelList("All") != nullptr; }));
    // Longer than the 0.3 s least time, so an indicator still visible afterwards can only be due
    // to the pending Romance request.
    env.RunSeconds(0.5);
    EXPECT_TRUE(List()->loading->Visible()) << "Romance is still loading";
    EXPECT_EQ(List()->novelList->NumItems(), 0);
    service.Release(1);
    ASSERT_TRUE(PumpUntil([&] { return List()->novelList->NumItems() == 5; }));
    EXPECT_FALSE(List()->loading->Visible());
    // Back to All: shown from the cache at once, without a request.
    Tap(0);
    EXPECT_EQ(List()->novelList->NumItems(), 21);
    EXPECT_EQ(service.Count(PAGES), 2u);
    // All has more pages: its footer is idle; Romance (5 of 5) shows the all-loaded footer.
    EXPECT_EQ(List()->footerController->SelectedIndex(), 0);
    Tap(1);
    EXPECT_EQ(List()->footerController->SelectedIndex(), 2);
    // Pulling up on a complete category asks for nothing.
    List()->OnPullUpToRefresh();
    env.RunSeconds(0.2);
    EXPECT_EQ(service.Count(PAGES), 2u);
    EXPECT_EQ(List()->footerController->SelectedIndex(), 2);
    // From the complete Romance to the unloaded Drama: its footer idle, not all-loaded.
    Tap(3);
    EXPECT_EQ(List()->footerController->SelectedIndex(), 0);
}

// Runs the same overtaking twice, once with Mystery's late answer succeeding and once with it
// failing. Neither may touch the list of All that is on screen by then.
TEST_F(CategoryViewTest, AnUnloadedTapOvertakenByALoadedOneLeavesTheLoadedOneShown) {
    home.TabIndex = 1;
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    AwaitSent(1);
    service.Release(0);
    ASSERT_TRUE(PumpUntil([&] { return List()->novelList->NumItems() == 21; }));
    for (const char* outcome : {"success", "failure"}) {
        SCOPED_TRACE(outcome);
        // Serves as a count and as a request number. Requests are numbered from 0, so with one
        // request sent so far the next one, Mystery's, is number 1 and is let go by
        // Release(before).
        const size_t before = service.Count(PAGES);
        failing = std::string(outcome) == "failure" ? "Mystery" : "";
        // The first round leaves Mystery in the cache. Without clearing both its stories and its
        // paging state, the second tap would show it from there and send nothing.
        home.ClearCategoryNovelDic("Mystery");
        home.ClearCategoryNovelPageDic("Mystery");
        Tap(2);  // Mystery, unloaded
        AwaitSent(before + 1);
        Tap(0);  // All, loaded
        EXPECT_FALSE(List()->loading->Visible());
        service.Release(before);
        // A success can be seen in the cache, but a failure leaves no trace to wait for, so that
        // branch just pumps for a fixed time.
        if (failing.empty())
            ASSERT_TRUE(PumpUntil([&] { return home.GetCategoryNovelList("Mystery") != nullptr; }));
        else
            PumpUntil([] { return false; }, 0.3);  // the failed answer arrives meanwhile
        env.RunSeconds(0.5);
        EXPECT_EQ(List()->novelList->NumItems(), 21);
        EXPECT_FALSE(List()->loading->Visible());
        EXPECT_FALSE(List()->retryCmp->Visible());
    }
}

TEST_F(CategoryViewTest, RetryAfterAFailedSwitchLoadsTheCategoryShown) {
    home.TabIndex = 1;
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    AwaitSent(1);
    service.Release(0);
    ASSERT_TRUE(PumpUntil([&] { return List()->novelList->NumItems() == 21; }));
    failing = "Drama";
    Tap(3);
    AwaitSent(2);
    service.Release(1);
    ASSERT_TRUE(PumpUntil([&] { return List()->retryCmp->Visible(); }));
    EXPECT_FALSE(List()->loading->Visible());
    // Must come before the retry is sent, or the repeated request would be dropped as well.
    failing.clear();
    List()->retryCmp->onClick.Call(List()->retryCmp);
    AwaitSent(3);
    // Request 0 was All and request 1 the failed Drama. The retry has to follow the tab now
    // selected, not the category that loaded last.
    EXPECT_EQ(CategoryOf(2), "Drama");
    service.Release(2);
    ASSERT_TRUE(PumpUntil([&] { return List()->novelList->NumItems() == 3; }));
}

TEST_F(CategoryViewTest, AJumpBeforeTheTabWasShownBuildsItOnTheCategoryWithOneRequest) {
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    AwaitSent(1);  // the pre-load of All
    engine::EventBus::Inst().Send(JumpToCategoryTabEvent{2});
    ASSERT_TRUE(View()->isInit);
    EXPECT_EQ(View()->tabControl->SelectedIndex(), 1);
    AwaitSent(2);
    // Leaves time for a surplus request to arrive; the count of 2 was already reached, so checking
    // at once would prove little.
    env.RunSeconds(0.1);
    EXPECT_EQ(service.Count(PAGES), 2u) << "the jump that built the tab asks once";
    EXPECT_EQ(CategoryOf(1), "Mystery");
    // Children are mapped to item indexes before comparing, so the check holds whichever child
    // shows Mystery. Exactly that button may be selected; All must have lost its mark.
    for (int c = 0; c < View()->tabList->NumChildren(); ++c) {
        auto* button = dynamic_cast<gui::GButton*>(View()->tabList->GetChildAt(c));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->Selected(), View()->tabList->ChildIndexToItemIndex(c) == 2);
    }
    // Mystery is answered first and the pre-load of All last, so the late answer has a chance to
    // overwrite the list shown.
    service.Release(1);
    service.Release(0);
    ASSERT_TRUE(PumpUntil([&] { return List()->novelList->NumItems() == 21; }));
    // Both categories fill a first page of 21 rows, so the row count alone does not tell them
    // apart. Mystery's 25 stories leave 4 for page 2.
    EXPECT_EQ(home.GetCategoryNovelPage("Mystery").index, 2);
    // A second jump on the built tab shows the category from the cache.
    engine::EventBus::Inst().Send(JumpToCategoryTabEvent{0});
    EXPECT_EQ(List()->categoryTabIndex, 0);
    env.RunSeconds(0.1);
    EXPECT_EQ(service.Count(PAGES), 2u);
}

TEST_F(CategoryViewTest, PullsLockTheirPartAndReloadLeavesTheFirstPage) {
    // Three full pages: after page 2 the list holds 42 of 63, so the footer goes back to idle
    // instead of all-loaded.
    totals["All"] = 63;
    home.TabIndex = 1;
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    AwaitSent(1);
    service.Release(0);
    ASSERT_TRUE(PumpUntil([&] { return List()->novelList->NumItems() == 21; }));
    gui::ScrollPane* pane = List()->novelList->GetScrollPane();
    ASSERT_TRUE(pane && pane->Footer() && pane->Header());
    List()->OnPullUpToRefresh();
    EXPECT_EQ(List()->footerController->SelectedIndex(), 1);
    EXPECT_FLOAT_EQ(pane->FooterLockedSize(), pane->Footer()->Height());
    AwaitSent(2);
    EXPECT_EQ(service.Seen()[1].params.at("page"), "2");
    service.Release(1);
    ASSERT_TRUE(PumpUntil([&] { return List()->novelList->NumItems() == 42; }));
    EXPECT_EQ(pane->FooterLockedSize(), 0);
    EXPECT_EQ(List()->footerController->SelectedIndex(), 0);
    List()->OnPullDownToRefresh();
    EXPECT_EQ(List()->headerController->SelectedIndex(), 1);
    EXPECT_GT(pane->HeaderLockedSize(), 0);
    AwaitSent(3);
    EXPECT_EQ(service.Seen()[2].params.at("page"), "1");
    service.Release(2);
    // The reload replaces the 42 rows by page 1 rather than adding to them.
    ASSERT_TRUE(PumpUntil([&] { return List()->novelList->NumItems() == 21; }));
    EXPECT_EQ(pane->HeaderLockedSize(), 0);
    EXPECT_EQ(List()->headerController->SelectedIndex(), 0);
    EXPECT_EQ(home.GetCategoryNovelPage("All").index, 2);
    // The paging state was set back along with the list, so this pull asks for page 2 again and
    // not for page 3.
    List()->OnPullUpToRefresh();
    AwaitSent(4);
    EXPECT_EQ(service.Seen()[3].params.at("page"), "2");
}

}  // namespace
