// The home window's tab areas as a user sees them: a tab change slides the new
// area in and the old one out, and once the slide ends the content area shows
// the new tab alone and passes it every tap. Each area carries a square of its
// own colour so a left-behind area shows on the picture. QM_SCREENSHOT_DIR,
// when set, keeps a copy.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "HomeWindowFixture.h"
#include "gui/Controller.h"
#include "gui/FontManager.h"
#include "gui/GGraph.h"
#include "gui/GRoot.h"
#include "gui/UIPanel.h"
#include "home/CategoryView.h"
#include "home/HomeData.h"
#include "home/HomeView.h"
#include "home/NovelView.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/Screenshot.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace {

using qmtest::Pixel;

constexpr int TABS = 4;
constexpr int CONTENT_TOP = 96;
constexpr int CONTENT_HEIGHT = 1108;
constexpr int MARK = 100;
// Colours no part of the window uses.
constexpr Pixel MARK_COLOURS[TABS] = {{3, 251, 7}, {251, 3, 249}, {5, 7, 253}, {253, 251, 5}};

class HomeTabsTest : public hometest::HomeWindowFixture {
protected:
    void SetUp() override {
        HomeWindowFixture::SetUp();
        ViewFactory::Register<CategoryView>("CategoryView");
        ViewFactory::Register<NovelView>("NovelView");
        ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
        ASSERT_TRUE(shot.Open());
        LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
        std::vector<NovelPtr> list;
        for (int i = 0; i < 6; ++i)
            list.push_back(hometest::MakeNovel(i + 1, "Moor " + std::to_string(i + 1)));
        NovelList section =
            hometest::MakeSection("Popular", static_cast<int>(CategoryShowType::Common), list);
        HomeData::Inst().novelListList.push_back(section);
        HomeData::Inst().SetCategoryNovelList("Popular", section);
    }
    void OpenHome(int tab) {
        HomeData::Inst().TabIndex = tab;
        ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
        gui::UIPanel* panel = UIMgr::Inst().GetView("HomeView");
        ASSERT_TRUE(panel);
        home = panel->Owner().GetComponent<HomeView>();
        ASSERT_TRUE(home && home->tabControl);
        areas = {home->storiesView, home->categoryView, home->novelsView, home->myView};
        for (int i = 0; i < TABS; ++i) {
            ASSERT_TRUE(areas[i]) << i;
            // Each square at its own place, drawn over the area's content.
            auto mark = std::make_shared<gui::GGraph>();
            const Pixel c = MARK_COLOURS[i];
            mark->DrawRect(MARK, MARK, 0, {}, {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255});
            mark->SetXY(40 + i * 170, 400);
            areas[i]->AddChild(mark);
        }
        env.RunSeconds(1.0);
    }
    void Select(int tab) { home->tabControl->SetSelectedIndex(tab); }
    // The tab area an object belongs to, -1 for none.
    int AreaOf(gui::GObject* o) const {
        for (; o; o = o->Parent())
            for (int i = 0; i < TABS; ++i)
                if (o == areas[i]) return i;
        return -1;
    }
    // Tab areas that take a tap somewhere on a grid over the content area.
    std::set<int> TappedAreas() const {
        std::set<int> hit;
        for (int y = CONTENT_TOP + 20; y < CONTENT_TOP + CONTENT_HEIGHT; y += 60)
            for (int x = 10; x < 750; x += 60)
                if (int a = AreaOf(gui::GRoot::Inst().HitTestAt({float(x), float(y)})); a >= 0) hit.insert(a);
        return hit;
    }
    // Whole squares of each tab's colour in the content area of a fresh picture.
    std::vector<int> Marks(const std::string& name) {
        shot.Take(env.DataDir(), name);
        std::vector<int> out;
        for (const Pixel& c : MARK_COLOURS)
            out.push_back(shot.Count(0, CONTENT_TOP, 750, CONTENT_HEIGHT, c, 2) / (MARK * MARK));
        return out;
    }
    void ExpectOnly(int tab, const std::string& name) {
        const std::vector<int> marks = Marks(name);
        for (int i = 0; i < TABS; ++i) EXPECT_EQ(marks[i], i == tab ? 1 : 0) << "tab " << i << " on " << name;
        EXPECT_EQ(areas[tab]->Position(), (gui::Vec2{0, CONTENT_TOP})) << name;
        EXPECT_EQ(TappedAreas(), std::set<int>{tab}) << name;
    }
    HomeView* home = nullptr;
    std::vector<gui::GComponent*> areas;
    qmtest::Screenshot shot;
};

TEST_F(HomeTabsTest, AfterEachChangeOnlyTheNewTabShowsAndTakesTaps) {
    OpenHome(0);
    ExpectOnly(0, "home_tabs_start");
    for (int tab : {2, 1, 3, 0, 3, 2}) {
        Select(tab);
        env.RunSeconds(0.6);
        ExpectOnly(tab, "home_tabs_" + std::to_string(tab));
    }
}

TEST_F(HomeTabsTest, TheRememberedTabShowsAtOnceWithoutASlide) {
    OpenHome(2);
    EXPECT_EQ(home->curSelectedIndex, 2);
    ExpectOnly(2, "home_tabs_remembered");
    EXPECT_FALSE(areas[0]->Visible());
}

TEST_F(HomeTabsTest, DuringASlideTheNewAreaComesInAndTheOldOneTakesNoTaps) {
    OpenHome(0);
    Select(2);
    env.RunSeconds(0.1);
    const float in = areas[2]->X();
    const float out = areas[0]->X();
    EXPECT_GT(in, 0);
    EXPECT_LT(in, 750);
    EXPECT_LT(out, 0);
    EXPECT_GT(out, -750);
    EXPECT_TRUE(areas[0]->Visible()) << "the old tab slides out in view";
    EXPECT_FALSE(TappedAreas().count(0)) << "the area sliding out";
    shot.Take(env.DataDir(), "home_tabs_sliding");
}

TEST_F(HomeTabsTest, AChangeDuringARunningSlideEndsInTheLastTab) {
    struct Case {
        const char* name;
        std::vector<int> tabs;
    } cases[] = {{"onward", {2, 3}}, {"back", {1, 0}}, {"across", {3, 1}}, {"three", {1, 3, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenHome(0);
        for (int tab : c.tabs) {
            Select(tab);
            env.RunSeconds(0.1);
        }
        env.RunSeconds(0.6);
        ExpectOnly(c.tabs.back(), std::string("home_tabs_") + c.name);
        UIMgr::Inst().CloseView("HomeView");
        env.RunFrames(1);
    }
}

}  // namespace
