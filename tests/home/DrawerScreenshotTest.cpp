// The drawer, the Category and Novels tabs, the clear-cache screen and the
// weekly view as a user sees them, drawn offscreen at the design size. Each
// main part must show on the picture, not a blank patch. QM_SCREENSHOT_DIR,
// when set, keeps a copy.
#include <gtest/gtest.h>

#include "HomeWindowFixture.h"
#include "engine/EventBus.h"
#include "gui/FontManager.h"
#include "gui/GButton.h"
#include "gui/GList.h"
#include "gui/UIPanel.h"
#include "home/BaseTokenBar.h"
#include "home/CategoryView.h"
#include "home/ClearCacheView.h"
#include "home/HomeData.h"
#include "home/HomeDrawerView.h"
#include "home/HomeView.h"
#include "home/NovelMoreView.h"
#include "home/NovelView.h"
#include "home/StoryView.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/PumpUntil.h"
#include "support/Screenshot.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace {

using qmtest::Pixel;

// Each test fills HomeData, opens the view, lets it settle for some time, takes one picture and
// then measures fixed areas of it in design pixels. The counts are loose lower bounds, enough to
// tell drawn content from an empty area without comparing pictures exactly.
class DrawerScreenshotTest : public hometest::HomeWindowFixture {
protected:
    void SetUp() override {
        HomeWindowFixture::SetUp();
        UsePackages({"Clear", "More"});
        ViewFactory::Register<CategoryView>("CategoryView");
        ViewFactory::Register<NovelView>("NovelView");
        ViewFactory::Register<HomeDrawerView>("HomeDrawerView");
        ViewFactory::Register<ClearCacheView>("ClearCacheView");
        ViewFactory::Register<NovelMoreView>("NovelMoreView");
        // A failed ASSERT in SetUp keeps the test body from running, so no picture is judged
        // without a font or a drawing target.
        ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
        ASSERT_TRUE(shot.Open());
        // HomeData is shared by the whole process, so lists left by an earlier test are dropped
        // before a test puts in its own.
        HomeData& data = HomeData::Inst();
        data.categoryNovelPageDic.clear();
        data.novelBannerList.reset();
        data.chatNovelLists.reset();
        data.categoryList = {};
        LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
    }
    // Ids run up from firstId while the titles count from 1: Stories(4, 300) gives ids 300 to 303
    // titled 1 to 4. Every story is a separate object, so a test can change one without touching
    // the others.
    static std::vector<NovelPtr> Stories(int count, int firstId) {
        std::vector<NovelPtr> list;
        for (int i = 0; i < count; ++i) {
            NovelPtr novel =
                hometest::MakeNovel(firstId + i, "Lanterns over the Moor " + std::to_string(i + 1));
            novel->category = "Romance,Mystery";
            novel->introduction =
                "A keeper of the moor finds a letter under the heather and follows it into the fog, "
                "where every choice opens another road.";
            novel->latestChapter = 5;
            list.push_back(novel);
        }
        return list;
    }
    // At, Colours, Bright and Amber read from `shot`, so they describe the last picture taken;
    // call this first and again after any change on screen.
    void Shoot(const std::string& name) { shot.Take(env.DataDir(), name); }
    Pixel At(int x, int y) const { return shot.At(x, y); }
    int Colours(int x, int y, int w, int h) const { return shot.Colours(x, y, w, h); }
    int Bright(int x, int y, int w, int h, int level = 200) const { return shot.Bright(x, y, w, h, level); }
    // Pixels of the accent colour (selected tabs, ticks, totals).
    int Amber(int x, int y, int w, int h) const {
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const Pixel p = At(i, j);
                // White passes the red and green limits but fails the blue one, so white text
                // inside a selected tab is not counted.
                n += p.r > 200 && p.g > 140 && p.b < 120;
            }
        return n;
    }
    qmtest::Screenshot shot;
};

TEST_F(DrawerScreenshotTest, TheDrawerShowsSignInLegalLinksAndSettings) {
    // HomeView is opened first so that there is a window behind the drawer for its mask to dim.
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    env.RunSeconds(0.5);
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeDrawerView"));
    env.RunSeconds(1.0);
    Shoot("home_drawer.png");
    EXPECT_GT(Bright(150, 70, 300, 60), 150) << "the app name";
    // The three buttons stand 96 pixels apart. The high level of 230 leaves little but near-white,
    // and 2000 of the 440 x 60 = 26,400 sampled pixels must reach it.
    for (int y : {904, 1000, 1096})
        EXPECT_GT(Bright(60, y + 10, 440, 60, 230), 2000) << "the sign-in button at " << y;
    // An empty patch of plain background would have a single colour; drawn text adds its own
    // colour and the blended shades at its edges.
    EXPECT_GT(Colours(100, 1194, 420, 70), 4) << "the terms sentence";
    // The menu rows are 100 pixels apart, and the sampled band covers 30 to 70 pixels below the
    // top of each.
    for (int y : {210, 310, 410, 510, 610, 710})
        EXPECT_GT(Bright(110, y + 30, 300, 40, 180), 100) << "menu " << y;
    // The home window shows dimmed beside the panel.
    const Pixel beside = At(700, 700);
    // The three channels add up to at most 765, so a sum below 120 means less than 40 a channel on
    // average.
    EXPECT_LT(beside.r + beside.g + beside.b, 120) << "the mask beside the panel";
}

TEST_F(DrawerScreenshotTest, TheCategoryTabShowsItsTabsAndStoryRows) {
    HomeData& data = HomeData::Inst();
    for (const char* name : {"All", "Romance", "Mystery", "Fantasy", "Drama"})
        data.categoryList.list.push_back({1, name});
    // The stories are put into HomeData before the view opens, under the same "All" key as the
    // first tab.
    NovelList all = hometest::MakeSection("All", 1, Stories(8, 1), 30);
    data.SetCategoryNovelList("All", all);
    // Chosen before HomeView opens, so the window comes up on this tab: 1 is Category, and 2, used
    // in the next test, is Novels.
    data.TabIndex = 1;
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    env.RunSeconds(1.0);
    Shoot("home_category.png");
    EXPECT_GT(Bright(20, 100, 700, 80, 150), 200) << "the category tabs";
    EXPECT_GT(Amber(16, 96, 170, 88), 300) << "the selected first tab";
    // Measured over an area of the same size as the first tab's. Without this, accent colour drawn
    // on both tabs would pass as a selection.
    EXPECT_EQ(Amber(190, 96, 170, 88), 0) << "the second tab is not selected";
    for (int row = 0; row < 3; ++row) {
        // Rows are 250 pixels high: the first starts at 96 + 108 = 204 and the third at 704, with
        // its cover sampled from 720 down to 917.
        const int y = 96 + 108 + row * 250;
        EXPECT_GT(Colours(46, y + 16, 150, 198), 8) << "the cover of row " << row;
        EXPECT_GT(Bright(216, y + 16, 400, 46), 200) << "the title of row " << row;
        EXPECT_GT(Bright(216, y + 66, 400, 90, 150), 150) << "the introduction of row " << row;
    }
    EXPECT_GT(Colours(0, 1210, 750, 124), 8) << "the tab bar";
}

TEST_F(DrawerScreenshotTest, TheNovelsTabShowsBannerEbooksAndChatStories) {
    HomeData& data = HomeData::Inst();
    auto banners = std::make_shared<BannerList>();
    banners->list.push_back({1, "Moor", 1, 1, "3", ""});
    data.SetNovelBannerList(banners);
    auto lists = std::make_shared<TextNovelLists>();
    // The two lists use separate id ranges, from 100 and from 200, so no story belongs to both.
    lists->textNovel.list = Stories(4, 100);
    lists->chatNovel.list = Stories(3, 200);
    data.SetChatNovelList(lists);
    data.TabIndex = 2;
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    env.RunSeconds(1.0);
    Shoot("home_novels.png");
    EXPECT_GT(Colours(30, 106, 690, 320), 8) << "the banner";
    EXPECT_GT(Bright(30, 96 + 414, 300, 60), 150) << "the E-BOOK header";
    // Covers are 238 pixels apart. The third ends at 506 + 210 = 716, inside the 750-pixel width,
    // so three whole covers can be checked although the list has four stories.
    for (int x : {30, 268, 506})
        EXPECT_GT(Colours(x, 96 + 414 + 76, 210, 280), 8) << "the e-book cover at " << x;
    EXPECT_GT(Bright(30, 96 + 908, 500, 60), 150) << "the chat header";
    EXPECT_GT(Colours(46, 96 + 1000, 150, 100), 8) << "the first chat row";
}

TEST_F(DrawerScreenshotTest, TheClearCacheScreenShowsARowSelectedAndItsTotal) {
    ASSERT_TRUE(UIMgr::Inst().OpenView("ClearCacheView"));
    env.RunSeconds(1.0);
    gui::UIPanel* panel = UIMgr::Inst().GetView("ClearCacheView");
    ASSERT_TRUE(panel);
    ClearCacheView* view = panel->Owner().GetComponent<ClearCacheView>();
    ASSERT_TRUE(view);
    // The scan of the empty data directory answers first; the rows are the test's own.
    ASSERT_TRUE(qmtest::PumpUntil([&] { return view->novelList.has_value(); }));
    // Made after the view's own scan has answered; an answer that came later could replace these
    // rows in the middle of the test.
    std::vector<NovelPtr> installed = Stories(4, 300);
    for (size_t i = 0; i < installed.size(); ++i) {
        // Sizes grow by 1.5 MiB a row: 1.5, 3, 4.5 and 6 MiB. With the second row selected, the
        // selected size is 3 MiB.
        installed[i]->localNovelDir.size = static_cast<int64_t>(1536 * 1024 * (i + 1));
        installed[i]->localNovelDir.modeTime = std::chrono::system_clock::from_time_t(1'767'000'000);
    }
    view->InitView(installed);
    env.RunFrames(2);
    // Sent after InitView, with the very pointer the view was given, so the selection refers to a
    // story in its list.
    engine::EventBus::Inst().Send(SelectNovelEvent{true, installed[1]});
    // Setting the same count again has the list render its rows with the new selection before the
    // picture is taken.
    view->list->SetNumItems(4);
    env.RunSeconds(0.5);
    Shoot("clear_cache.png");
    EXPECT_GT(Bright(200, 40, 350, 60), 200) << "the title";
    for (int row = 0; row < 4; ++row) {
        const int y = 170 + row * 216;
        EXPECT_GT(Colours(46, y + 16, 126, 168), 8) << "the cover of row " << row;
        EXPECT_GT(Bright(192, y + 22, 400, 46), 200) << "the title of row " << row;
    }
    // Rows are 216 pixels high, so the second starts at 170 + 216 = 386. The sampled point is
    // (656, 472), 10 pixels inside the tick's corner.
    const Pixel tick = At(646 + 10, 170 + 216 + 76 + 10);
    // The same limits as in Amber, applied to one pixel.
    EXPECT_TRUE(tick.r > 200 && tick.g > 140 && tick.b < 120) << "the second row's tick";
    EXPECT_GT(Amber(250, 1200, 230, 84), 100) << "the total";
    EXPECT_GT(Bright(500, 1200, 220, 84), 200) << "the delete button";
}

TEST_F(DrawerScreenshotTest, TheWeeklyViewShowsTheDayButtonsAndTodaysStories) {
    // A Wednesday.
    env.Clock().SetWallTime(1'767'225'600 + 6 * 86400.0);
    std::vector<NovelPtr> weekly = Stories(6, 400);
    // Five stories list Wednesday among their days and the last one has Monday alone, so today's
    // list has more than the three rows checked below.
    for (auto& n : weekly) n->updateTime = "Wednesday,Saturday";
    weekly[5]->updateTime = "Monday";
    HomeData::Inst().SetCategoryNovelList("Weekly Update", hometest::MakeSection("Weekly Update", 4, weekly));
    // Marks the section as fully loaded, with no further page to come.
    HomeData::Inst().GetCategoryNovelPage("Weekly Update").isCompleted = true;
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    ASSERT_TRUE(UIMgr::Inst().OpenView("NovelMoreView"));
    NovelMoreView* view = NovelMoreView::Opened();
    ASSERT_TRUE(view);
    view->InitView("Weekly Update", NovelType::Interactive, nullptr, CategoryShowType::Weekly_Update);
    env.RunSeconds(1.0);
    Shoot("weekly_view.png");
    ASSERT_TRUE(view->weeklyView);
    EXPECT_EQ(view->weeklyView->curDay, 2);
    EXPECT_GT(Bright(200, 40, 350, 60), 200) << "the title";
    EXPECT_GT(Bright(39, 140, 672, 64, 150), 300) << "the day buttons";
    // Day buttons are 96 pixels apart, so the third starts at 39 + 192 = 231. The sampled point
    // (241, 172) lies near its left edge, away from the middle of the button.
    const Pixel wednesday = At(39 + 2 * 96 + 10, 130 + 42);
    EXPECT_TRUE(wednesday.r > 200 && wednesday.g > 140 && wednesday.b < 120) << "Wednesday selected";
    for (int row = 0; row < 3; ++row) {
        // These rows are 220 pixels high, not the 250 of the Category tab: they start at 240, 460
        // and 680.
        const int y = 230 + 10 + row * 220;
        EXPECT_GT(Colours(46, y + 16, 150, 198), 8) << "the cover of row " << row;
        EXPECT_GT(Bright(216, y + 16, 400, 46), 200) << "the title of row " << row;
    }
}

}  // namespace
