// The drawer, the Category and Novels tabs, the clear-cache screen and the
// weekly view, end to end against the development service on the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "AppHarness.h"
#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "engine/Preferences.h"
#include "gui/Controller.h"
#include "gui/GButton.h"
#include "gui/GList.h"
#include "gui/ScrollPane.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "home/CategoryView.h"
#include "home/ClearCacheView.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "home/NovelItem.h"
#include "home/NovelListView.h"
#include "home/NovelMoreView.h"
#include "home/NovelView.h"
#include "home/StoryView.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/PathUtil.h"
#include "story/ChatNovelMgr.h"
#include "story/NovelMgr.h"
#include "ui/UIMgr.h"

namespace {

namespace fs = std::filesystem;

// 2026-01-04 10:00 UTC, a Sunday.
constexpr double SUNDAY = 1'767'484'800 + 10 * 3600;

// Each test runs a complete start-up up to the home window and then looks at the live view objects
// there. Conditions are polled with PumpUntil, since the data comes from the development service.
class CatalogueScreensTest : public e2e::AppTest {
protected:
    // The order matters: the service must exist before a fault can be set on it, and both the
    // fault and the stored flag must be in place before LaunchApp begins start-up. A rule with an
    // empty path means no fault.
    void StartIntoHome(devservice::FaultRule fault = {}) {
        StartService();
        LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
        if (!fault.path.empty()) service->Faults().Set(fault);
        LaunchApp();
        // HasInst is asked first because polling begins with the first frames, when the manager
        // need not exist yet.
        ASSERT_TRUE(PumpUntil([] { return UIMgr::HasInst() && UIMgr::Inst().CheckViewOpen("HomeView"); }))
            << env->Log().Dump();
        // The start-up chain ends on the day's check-in: put it away.
        ASSERT_TRUE(PumpUntil([] { return Open("DailyCheckInView"); })) << env->Log().Dump();
        // The check-in window lies over home, so it is closed before any test taps a control
        // there.
        UIMgr::Inst().CloseView("DailyCheckInView");
        env->RunFrames(2);
    }
    // The tab views are components on the owner of the HomeView panel. The result is null while
    // home is not open, whereas Tabs uses it unchecked and so needs home to be open.
    template <class T>
    static T* Tab() {
        gui::UIPanel* panel = UIMgr::HasInst() ? UIMgr::Inst().GetView("HomeView") : nullptr;
        return panel ? panel->Owner().GetComponent<T>() : nullptr;
    }
    static gui::Controller* Tabs() { return Tab<CategoryView>()->tabControl; }
    static bool Open(const std::string& view) {
        return UIMgr::HasInst() && UIMgr::Inst().CheckViewOpen(view);
    }
    // Installs a story the way Play does, then leaves it as the reader's return does.
    void Install(const NovelPtr& novel, const std::string& reader) {
        // Both managers are cleared whichever reader was opened, so one helper serves interactive
        // and chat stories. A failed ASSERT ends just this helper; the calling test goes on.
        NovelMgr::Inst().OpenNovelLoading(novel);
        ASSERT_TRUE(PumpUntil([&] { return Open(reader); })) << env->Log().Dump();
        UIMgr::Inst().CloseView(reader);
        NovelMgr::Inst().ClearDataAndRes();
        ChatNovelMgr::Inst().ClearDataAndRes();
        env->RunFrames(2);
    }
    // Uses the app's own rule, CacheDeletion::BelongsTo, to decide which entries belong to a
    // story. The iterator throws if the books directory is missing, so a story must have been
    // installed first.
    static std::vector<std::string> Entries(int id) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(PathUtil::DataPath() + "books")) {
            const std::string name = e.path().filename().string();
            if (CacheDeletion::BelongsTo(name, id)) names.push_back(name);
        }
        return names;
    }
};

TEST_F(CatalogueScreensTest, TheCategoryTabPagesThroughAllAndReloadsTheFirstPage) {
    StartIntoHome();
    ASSERT_TRUE(PumpUntil([] { return HomeData::Inst().GetCategoryNovelList("All") != nullptr; }))
        << "the pre-load of the first category";
    // Taken after the pre-load has arrived. The count must be the same after the tab opens, which
    // proves that the 21 stories came from memory and not from a new request.
    const size_t pages = Requests("/brindle/category/listcategorynovel");
    ASSERT_TRUE(gui::TestDriver::Tap("HomeView/categoryBtn"));
    env->RunFrames(2);
    NovelListView* list = Tab<CategoryView>()->novelListView.get();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->novelList->NumItems(), 21) << "shown at once from the pre-load";
    EXPECT_FALSE(list->loading->Visible());
    EXPECT_EQ(Requests("/brindle/category/listcategorynovel"), pages);

    // Pulled up past the end: the 22nd story and the all-loaded footer.
    gui::ScrollPane* pane = list->novelList->GetScrollPane();
    // The list has to rest at its end first, so that the upward drag pulls beyond it and asks for
    // the next page. That page brings one story: 21 and 1 make 22.
    pane->ScrollBottom();
    env->RunFrames(2);
    ASSERT_TRUE(gui::TestDriver::Drag(list->novelList, 0, -400, 8));
    ASSERT_TRUE(PumpUntil([&] { return list->novelList->NumItems() == 22; })) << env->Log().Dump();
    EXPECT_EQ(list->footerController->SelectedIndex(), 2);
    EXPECT_TRUE(HomeData::Inst().GetCategoryNovelPage("All").isCompleted);

    // Pulled down past the top: page 1 again.
    pane->ScrollTop();
    // One second lets the list settle at the top before the drag pulls it down past the edge.
    env->RunSeconds(1.0);
    ASSERT_TRUE(gui::TestDriver::Drag(list->novelList, 0, 400, 8));
    EXPECT_EQ(list->headerController->SelectedIndex(), 1);
    // Falling from 22 to 21 shows that the reload replaces the list; appending the page would give
    // 43. The header goes from 1 while loading back to 0, and the page state is again that of a
    // first page.
    ASSERT_TRUE(PumpUntil([&] { return list->novelList->NumItems() == 21; })) << env->Log().Dump();
    EXPECT_EQ(list->headerController->SelectedIndex(), 0);
    EXPECT_EQ(HomeData::Inst().GetCategoryNovelPage("All").index, 2);
    EXPECT_FALSE(HomeData::Inst().GetCategoryNovelPage("All").isCompleted);
}

TEST_F(CatalogueScreensTest, TheStoriesGridJumpsToItsCategoryWithItsTabInView) {
    StartIntoHome();
    StoryView* stories = Tab<StoryView>();
    ASSERT_TRUE(stories);
    CategoryItem* mystery = nullptr;
    // The search is repeated in each poll because sections and grids fill as data arrives. It goes
    // from the outer list to each section, then to its "list" grid, and stops once the Mystery
    // item is found.
    ASSERT_TRUE(PumpUntil([&] {
        for (int c = 0; c < stories->allList->NumChildren() && !mystery; ++c)
            if (auto* section = dynamic_cast<gui::GComponent*>(stories->allList->GetChildAt(c)))
                if (auto* grid = section->GetChild<gui::GList>("list"))
                    for (int k = 0; k < grid->NumChildren(); ++k)
                        if (auto* item = dynamic_cast<CategoryItem*>(grid->GetChildAt(k));
                            item && item->category == "Mystery")
                            mystery = item;
        return mystery != nullptr;
    })) << gui::TestDriver::DumpTree();
    // Calls the click handler directly, so the item does not have to be scrolled into view first.
    mystery->onClick.Call(mystery);
    CategoryView* category = Tab<CategoryView>();
    EXPECT_EQ(Tabs()->SelectedIndex(), 1);
    ASSERT_TRUE(category->isInit);
    EXPECT_EQ(category->categoryTabIndex, 2);
    ASSERT_TRUE(PumpUntil([&] { return category->novelListView->novelList->NumItems() > 0; }));
    // The tab strip and the story list each keep an index. Both must be 2, or the stories shown
    // would not belong to the selected tab.
    EXPECT_EQ(category->novelListView->categoryTabIndex, 2);
    const std::vector<NovelPtr>* shown = HomeData::Inst().GetCategoryNovelList("Mystery");
    ASSERT_TRUE(shown);
    EXPECT_EQ(category->novelListView->novelList->NumItems(), static_cast<int>(shown->size()));
    // Stays false if the selected tab has no button among the list's children, so a tab that was
    // selected but not scrolled to fails the test.
    bool selectedInView = false;
    for (int c = 0; c < category->tabList->NumChildren(); ++c) {
        auto* button = dynamic_cast<gui::GButton*>(category->tabList->GetChildAt(c));
        if (button && button->Selected()) {
            // A child's place among the children need not be its item number, so it is converted
            // before being compared with the category index.
            EXPECT_EQ(category->tabList->ChildIndexToItemIndex(c), 2);
            selectedInView = category->tabList->GetScrollPane()->IsChildInView(
                {button->X(), button->Y(), button->Width(), button->Height()});
        }
    }
    EXPECT_TRUE(selectedInView);
    EXPECT_EQ(Requests("category=Mystery"), 1u);
}

TEST_F(CatalogueScreensTest, TheNovelsTabRetriesOnlyTheBannersAfterABannerFault) {
    StartIntoHome();
    devservice::FaultRule fault;
    fault.path = "/brindle/novel/listbanner";
    fault.status = 500;
    // The fault is used up by the first banner request, so the retry gets a normal answer.
    fault.times = 1;
    service->Faults().Set(fault);
    // Banners may already have been requested during start-up, so the later check is relative: two
    // more, the failed request and the retry. The story list stays at one request because its
    // answer is kept.
    const size_t banners = Requests("/brindle/novel/listbanner");
    ASSERT_TRUE(gui::TestDriver::Tap("HomeView/novelsBtn"));
    NovelView* novels = Tab<NovelView>();
    ASSERT_TRUE(novels);
    ASSERT_TRUE(PumpUntil([&] { return novels->retryCmp->Visible(); })) << env->Log().Dump();
    EXPECT_EQ(Requests("/brindle/textnovel/list"), 1u);
    ASSERT_TRUE(gui::TestDriver::Tap(novels->retryCmp));
    ASSERT_TRUE(PumpUntil([&] { return novels->isInit; })) << env->Log().Dump();
    EXPECT_EQ(Requests("/brindle/textnovel/list"), 1u);
    EXPECT_EQ(Requests("/brindle/novel/listbanner"), banners + 2);
    EXPECT_EQ(novels->allList->NumChildren(), 3);
    EXPECT_EQ(Tracked("stories_homepage_show"), 2u);
}

TEST_F(CatalogueScreensTest, TheDrawersSettingsButtonAsksForSettingsAfterTheSlide) {
    StartIntoHome();
    ASSERT_TRUE(gui::TestDriver::Tap("HomeView/topToken/drawerBtn"));
    ASSERT_TRUE(Open("HomeDrawerView"));
    // Half a second lets the drawer slide in before its button is tapped.
    env->RunSeconds(0.5);
    ASSERT_TRUE(gui::TestDriver::Tap("HomeDrawerView/content/settingBtn")) << gui::TestDriver::DumpTree();
    // Right after the tap nothing may have been asked for yet. The request belongs after the
    // drawer has closed, which the next lines wait for.
    EXPECT_FALSE(env->Log().Contains("HomeDrawerView: no settings screen yet"));
    ASSERT_TRUE(PumpUntil([] { return !Open("HomeDrawerView"); }));
    // Accepts either the log line or an opened SettingView, so the test holds with or without a
    // settings screen.
    EXPECT_TRUE(env->Log().Contains("HomeDrawerView: no settings screen yet") || Open("SettingView"));
}

TEST_F(CatalogueScreensTest, ClearCacheDeletesTheInstalledStoriesAndPlayDownloadsAgain) {
    StartIntoHome();
    NovelPtr interactive = HomeData::Inst().GetNovelById("101");
    ASSERT_TRUE(interactive);
    NovelPtr chat;
    // The callback may run on a later frame and writes to the local variable by reference, so the
    // test waits for it before going on.
    HomeControl::GetTextNovelList([&](std::shared_ptr<TextNovelLists> lists) {
        for (const NovelPtr& novel : lists->chatNovel.list)
            if (novel->id == 201) chat = novel;
    });
    ASSERT_TRUE(PumpUntil([&] { return chat != nullptr; }));
    Install(interactive, "ReadView");
    Install(chat, "ChatReadView");
    ASSERT_FALSE(Entries(101).empty());
    ASSERT_FALSE(Entries(201).empty());
    const std::string progressKey = LocalStorageKeys::GetChapterIndexKey(101);
    // A progress value is planted by hand so that the test can show later that deleting the files
    // leaves it alone.
    LocalStorage::SetString(progressKey, "0");
    const auto keysOf = [](int id) {
        // The prefix runs through "_chapter_", so story 101 does not also match a longer id such
        // as 1011.
        return engine::Preferences::Inst().StringsWithPrefix("meta_novel_" + std::to_string(id) +
                                                             "_chapter_");
    };
    size_t stored101 = 0;
    // Counts non-empty values rather than keys, since a deleted record may remain as a key with
    // empty text.
    for (const auto& [k, v] : keysOf(101)) stored101 += !v.empty();
    // Without this check, the comparison at the end could hold as 0 equals 0.
    ASSERT_GT(stored101, 0u);

    ASSERT_TRUE(UIMgr::Inst().OpenView("ClearCacheView"));
    gui::UIPanel* panel = UIMgr::Inst().GetView("ClearCacheView");
    ClearCacheView* view = panel->Owner().GetComponent<ClearCacheView>();
    ASSERT_TRUE(PumpUntil([&] { return view->novelList.has_value() && view->list->NumItems() == 2; }))
        << env->Log().Dump();
    ASSERT_TRUE(gui::TestDriver::Tap("ClearCacheView/selectCmp"));
    EXPECT_EQ(view->selectFileCnt, 2);
    ASSERT_TRUE(gui::TestDriver::Tap("ClearCacheView/deleteBtn"));
    ASSERT_TRUE(PumpUntil([] { return Open("AlertMessageView"); }));
    // Runs the confirm step directly instead of tapping the alert, which is why the alert is
    // closed by hand afterwards.
    view->DeleteSelected();  // the alert's confirm
    UIMgr::Inst().CloseView("AlertMessageView");
    // The success event serves as the signal that the deletion is done. The two frames after it
    // let the list catch up before it is checked.
    ASSERT_TRUE(PumpUntil([&] { return Tracked("clear_cache_success") == 1; }));
    env->RunFrames(2);
    EXPECT_TRUE(Entries(101).empty());
    EXPECT_TRUE(Entries(201).empty());
    for (int id : {101, 201})
        for (const auto& [k, v] : keysOf(id)) EXPECT_TRUE(v.empty()) << k;
    EXPECT_EQ(LocalStorage::GetString(progressKey), "0") << "reading progress stays";
    EXPECT_EQ(view->list->NumItems(), 0);
    EXPECT_FALSE(fs::exists(PathUtil::DataPath() + "texturecache"));
    UIMgr::Inst().CloseView("ClearCacheView");

    // Play downloads the story again: its files and install records are back.
    Install(interactive, "ReadView");
    EXPECT_FALSE(Entries(101).empty());
    size_t again = 0;
    for (const auto& [k, v] : keysOf(101)) again += !v.empty();
    EXPECT_EQ(again, stored101);
}

TEST_F(CatalogueScreensTest, TheWeeklyViewOpensOnSundayWithTheFerryOnWednesdayAndSaturday) {
    StartIntoHome();
    // The time is set once home is open and before the weekly view is. With an offset of 0 the
    // local day is the UTC day, so it is Sunday whatever zone the machine is in.
    env->Clock().SetWallTime(SUNDAY);
    env->Clock().SetUtcOffset(0);
    StoryView* stories = Tab<StoryView>();
    const std::string weekly = HomeData::Inst().GetWeeklyUpdateCategory();
    ASSERT_FALSE(weekly.empty());
    ASSERT_TRUE(PumpUntil([&] { return stories->novelsItemListDic.count(weekly) > 0; }));
    // The control sits beside the category's list in the same section, so it is reached through
    // the list's parent.
    gui::GObject* more = stories->novelsItemListDic[weekly]->Parent()->GetChild("more");
    ASSERT_TRUE(more);
    EXPECT_FALSE(more->Visible()) << "the control stays hidden";
    more->onClick.Call(more);  // as its hidden handler does
    NovelMoreView* view = NovelMoreView::Opened();
    ASSERT_TRUE(view && view->weeklyView);
    ASSERT_TRUE(PumpUntil([&] { return !view->weeklyNovelDic.empty(); })) << env->Log().Dump();
    env->RunSeconds(0.5);
    WeeklyView& days = *view->weeklyView;
    // Pages count from Monday as 0, so Sunday is 6. The day value, the selected button and the
    // page in view must all agree on it.
    EXPECT_EQ(days.curDay, 6) << "the seventh page";
    EXPECT_TRUE(days.dayBtns[6]->Selected());
    EXPECT_EQ(days.weeklyList->ChildIndexToItemIndex(days.weeklyList->GetFirstChildInView()), 6);
    // A day without an entry counts as not having the story. The two checks for true and the five
    // for false cover the whole week.
    auto has = [&](const std::string& day, int id) {
        auto it = days.weeklyNovelDic.find(day);
        if (it == days.weeklyNovelDic.end()) return false;
        for (const auto& n : it->second)
            if (n->id == id) return true;
        return false;
    };
    EXPECT_TRUE(has("Wednesday", 112));
    EXPECT_TRUE(has("Saturday", 112));
    for (const char* day : {"Monday", "Tuesday", "Thursday", "Friday", "Sunday"})
        EXPECT_FALSE(has(day, 112)) << day;
    EXPECT_EQ(Tracked("home_homesecondpage_show"), 1u);
}

}  // namespace
