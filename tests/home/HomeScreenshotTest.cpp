// The home window as a user sees it: the Stories tab and a story's details
// drawn offscreen at the design size. Each main part must show on the
// picture, not a blank patch. QM_SCREENSHOT_DIR, when set, keeps a copy.
#include <gtest/gtest.h>

#include "HomeWindowFixture.h"
#include "gui/FontManager.h"
#include "gui/GList.h"
#include "gui/UIPanel.h"
#include "home/BaseTokenBar.h"
#include "home/HomeData.h"
#include "home/HomeView.h"
#include "home/NovelDetailsView.h"
#include "home/StoryView.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/Screenshot.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace {

using qmtest::Pixel;

// Views are opened as in the app, time runs until they have settled, and Shoot takes the picture
// that At, Colours and Bright then read. A pixel check therefore describes the last picture taken,
// not the live window. Positions are pixels of a 750 by 1334 picture.
class HomeScreenshotTest : public hometest::HomeWindowFixture {
protected:
    void SetUp() override {
        HomeWindowFixture::SetUp();
        // The font is registered before any view opens, because many checks count the bright
        // pixels of drawn text.
        ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
        ASSERT_TRUE(shot.Open());
        // Marks the recommendation as already shown, so its popup cannot cover the window being
        // photographed.
        LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
    }
    // Adds a section whose stories have consecutive ids: a count of 6 from 20 gives 20 to 25.
    // Sections within one test need ranges that do not overlap, as ids identify stories.
    void AddSection(const std::string& name, CategoryShowType type, int count, int firstId) {
        std::vector<NovelPtr> list;
        for (int i = 0; i < count; ++i) {
            NovelPtr novel =
                hometest::MakeNovel(firstId + i, "Story of the Moor " + std::to_string(firstId + i));
            novel->category = "Romance,Mystery";
            novel->latestChapter = 5;
            list.push_back(novel);
        }
        NovelList section = hometest::MakeSection(name, static_cast<int>(type), list);
        HomeData::Inst().novelListList.push_back(section);
        HomeData::Inst().SetCategoryNovelList(name, section);
    }
    void Shoot(const std::string& name) { shot.Take(env.DataDir(), name); }
    Pixel At(int x, int y) const { return shot.At(x, y); }
    int Colours(int x, int y, int w, int h) const { return shot.Colours(x, y, w, h); }
    // Counts the pixels of a rectangle that reach the brightness level; the default suits
    // near-white text and icons.
    int Bright(int x, int y, int w, int h, int level = 200) const { return shot.Bright(x, y, w, h, level); }
    qmtest::Screenshot shot;
};

TEST_F(HomeScreenshotTest, TheStoriesTabShowsItsBarBannerSectionsAndTabs) {
    auto banners = std::make_shared<BannerList>();
    banners->list.push_back({1, "Moor", 1, 1, "3", ""});
    HomeData::Inst().SetStoryBannerList(banners);
    AddSection("Top Stories", CategoryShowType::Rank, 5, 1);
    AddSection("Popular", CategoryShowType::Common, 6, 20);
    // A long title must stay inside its own cell.
    HomeData::Inst().novelListList.front().list[1]->title = "The Very Long Night of the Lantern Keeper";
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    env.RunSeconds(1.0);
    Shoot("home_stories.png");

    // The numbers are x, y, width and height, followed by the least count wanted: more than 40 of
    // these 40 x 40 = 1600 pixels must be bright.
    EXPECT_GT(Bright(30, 30, 40, 40), 40) << "the drawer button";
    EXPECT_GT(Bright(90, 25, 200, 50), 200) << "the app name";
    EXPECT_GT(Bright(346, 20, 180, 55), 100) << "the ticket balance";
    EXPECT_GT(Bright(546, 20, 180, 55), 100) << "the diamond balance";
    EXPECT_GT(Colours(30, 106, 690, 320), 8) << "the banner";
    EXPECT_GT(Bright(30, 525, 300, 45), 200) << "the section header";
    // The cells are 210 wide and start 238 apart, which leaves gaps of 28: from 240 to 268 and
    // from 478 to 506. The strips tested for stray letters, 245 to 265 and 483 to 503, lie inside
    // those gaps.
    for (int x : {30, 268, 506}) {
        EXPECT_GT(Colours(x, 586, 210, 280), 8) << "the cover at " << x;
        EXPECT_GT(Bright(x, 640, 210, 150), 200) << "the default book at " << x;
        EXPECT_GT(Bright(x, 885, 210, 30), 50) << "the title at " << x;
    }
    // A long title shrinks into its cell instead of running over its neighbours.
    EXPECT_EQ(Bright(245, 880, 20, 40), 0) << "the gap between the first two cells";
    EXPECT_EQ(Bright(483, 880, 20, 40), 0) << "the gap between the last two cells";
    // The list row's cover fits its smaller frame: the book sits in its middle.
    EXPECT_GT(Bright(120, 1050, 74, 60), 80) << "the book in the middle of the list row's cover";
    EXPECT_GT(Bright(240, 1000, 300, 40), 200) << "the list row's title";
    // The strip reaches the bottom edge of the picture: 1210 + 124 = 1334.
    EXPECT_GT(Colours(0, 1210, 750, 124), 8) << "the tab bar";
}

TEST_F(HomeScreenshotTest, TheLimitedFreeBannersCarryAReadableFreeBadge) {
    AddSection("Limited Free", CategoryShowType::Ticket_Free, 2, 40);
    AddSection("Popular", CategoryShowType::Common, 3, 20);
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    env.RunSeconds(1.0);
    gui::UIPanel* panel = UIMgr::Inst().GetView("HomeView");
    StoryView* view = panel ? panel->Owner().GetComponent<StoryView>() : nullptr;
    // A section that got no list gives a null entry here, so this also catches a section that was
    // never built.
    ASSERT_TRUE(view && view->novelsItemListDic["Limited Free"]);
    gui::GList* list = view->novelsItemListDic["Limited Free"];
    ASSERT_GT(list->NumChildren(), 0);
    // A missing or unexpected cell leaves the badge null, so the one assertion below covers both
    // steps.
    auto* cell = dynamic_cast<gui::GComponent*>(list->GetChildAt(0));
    gui::GObject* badge = cell ? cell->GetChild("freeBadge") : nullptr;
    ASSERT_TRUE(badge);
    Shoot("home_limited_free.png");
    // The place is asked from the badge itself, so the check follows the layout without fixed
    // positions.
    const gui::Vec2 at = badge->LocalToGlobal(gui::Vec2{0, 0});
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    const int w = static_cast<int>(badge->Width()), h = static_cast<int>(badge->Height());
    // Keeps the pixel loop within the picture.
    ASSERT_TRUE(x >= 0 && y >= 0 && x + w <= 750 && y + h <= 1334) << x << "," << y;
    int amber = 0, dark = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const Pixel p = At(i, j);
            // The comparison adds 1 or 0. Amber needs red above 200 and dark needs it below 60, so
            // no pixel counts as both.
            amber += p.r > 200 && p.g > 140 && p.b < 120;
            dark += p.r < 60 && p.g < 60 && p.b < 80;
        }
    // Over half of the area must be amber: a badge of 80 by 30 has 2400 pixels and needs more than
    // 1200.
    EXPECT_GT(amber, w * h / 2) << "the badge's amber pill";
    EXPECT_GT(dark, 40) << "the dark letters on it";
}

TEST_F(HomeScreenshotTest, TheDetailsShowCoverTitleTextAndPlay) {
    AddSection("Popular", CategoryShowType::Common, 4, 20);
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    env.RunSeconds(1.0);
    NovelPtr novel = HomeData::Inst().novelListList.front().list.front();
    // Set before InitView receives the story, so the text is there when the view is filled.
    novel->introduction =
        "A keeper of the moor finds a letter under the heather and follows it into the fog.";
    ASSERT_TRUE(UIMgr::Inst().OpenView("NovelDetailsView"));
    NovelDetailsView* view = NovelDetailsView::Opened();
    ASSERT_TRUE(view);
    // The view was opened by name alone and has to be given its story here.
    view->InitView(novel);
    env.RunSeconds(1.0);
    Shoot("home_details.png");

    EXPECT_GT(Colours(30, 80, 690, 480), 8) << "the cover";
    EXPECT_GT(Bright(640, 100, 56, 56), 50) << "the close button";
    EXPECT_GT(Bright(66, 585, 500, 50), 400) << "the title";
    EXPECT_GT(Colours(66, 650, 300, 40), 4) << "the tags";
    // The level is lowered to 150, so text dimmer than the title still counts.
    EXPECT_GT(Bright(66, 705, 580, 60, 150), 300) << "the introduction";
    EXPECT_GT(Colours(66, 910, 200, 36), 2) << "the chapter line";
    EXPECT_GT(Bright(70, 970, 460, 60), 200) << "the like, share and replay buttons";
    // One pixel left of the label, whose area starts at x 320, so the button's own colour is read
    // and not a letter. Strong red and blue with weak green passes, for example 230, 90, 180,
    // while white fails on green.
    const Pixel play = At(260, 1146);
    EXPECT_TRUE(play.r > 180 && play.g < 150 && play.b > 150) << "the pink play button";
    EXPECT_GT(Bright(320, 1120, 110, 50), 150) << "the play label";
}

}  // namespace
