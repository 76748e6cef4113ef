#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "gui/Controller.h"
#include "gui/GButton.h"
#include "gui/GComponent.h"
#include "gui/GRoot.h"
#include "gui/GTween.h"
#include "gui/Gear.h"
#include "gui/TestDriver.h"

using namespace gui;

namespace {

// A component whose children follow the page of controller "c1" ("a", "b", "c").
const char* GEARED = R"({
  "size": [400, 400],
  "controllers": [{"name": "c1", "pages": ["a", "b", "c"], "selected": 0},
                  {"name": "tabControl", "pages": [{"id": "0", "name": "stories"}, {"id": "1", "name": "novels"}]}],
  "children": [
    {"type": "graph", "name": "onlyB", "size": [10, 10], "gears": {"display": {"controller": "c1", "pages": ["b"]}}},
    {"type": "graph", "name": "mover", "xy": [5, 5], "size": [10, 10],
     "gears": {"xy": {"controller": "c1", "values": {"b": [100, 50], "c": [200, 80]}}}},
    {"type": "graph", "name": "looker", "size": [10, 10],
     "gears": {"look": {"controller": "c1", "values": {"c": {"alpha": 0.5, "grayed": true, "touchable": false}}}}},
    {"type": "text", "name": "label", "text": "first",
     "gears": {"text": {"controller": "c1", "values": {"b": "second", "c": "third"}}}},
    {"type": "graph", "name": "tinted", "size": [10, 10], "fillColor": "#FFFFFF",
     "gears": {"color": {"controller": "c1", "values": {"c": "#FF0000"}}}},
    {"type": "graph", "name": "slider", "xy": [0, 300], "size": [10, 10],
     "gears": {"xy": {"controller": "c1", "tween": true, "duration": 0.5, "values": {"b": [300, 300]}}}},
    {"src": "ui://Base/Button", "name": "tab0", "xy": [0, 200], "controller": "tabControl", "page": "0"},
    {"src": "ui://Base/Button", "name": "tab1", "xy": [200, 200], "controller": "tabControl", "page": "1"}
  ]
})";

class ControllerGearTest : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_NE(
            guitest::AddPackageFiles(env.DataDir(), "Gears",
                                     {{"package.json", R"({"name": "Gears"})"}, {"Geared.json", GEARED}}),
            nullptr);
        com = Show("ui://Gears/Geared");
        ASSERT_NE(com, nullptr);
        c1 = com->GetController("c1");
        ASSERT_NE(c1, nullptr);
    }
    GComponent* com = nullptr;
    Controller* c1 = nullptr;
};

TEST_F(ControllerGearTest, PagesDriveEveryKindOfGear) {
    struct Expect {
        const char* page;
        bool onlyBVisible;
        Vec2 moverXY;
        float lookerAlpha;
        bool lookerGrayed, lookerTouchable;
        const char* label;
        Color tint;
    };
    const Color white{255, 255, 255, 255}, red{255, 0, 0, 255};
    const Expect table[] = {
        {"a", false, {5, 5}, 1, false, true, "first", white},
        {"b", true, {100, 50}, 1, false, true, "second", white},
        {"c", false, {200, 80}, 0.5f, true, false, "third", red},
        {"a", false, {5, 5}, 1, false, true, "first", white},  // back to the defaults
    };
    for (const Expect& e : table) {
        c1->SetSelectedPage(e.page);
        EXPECT_EQ(com->GetChild("onlyB")->InternalVisible(), e.onlyBVisible) << e.page;
        EXPECT_EQ(com->GetChild("mover")->Position(), e.moverXY) << e.page;
        EXPECT_FLOAT_EQ(com->GetChild("looker")->Alpha(), e.lookerAlpha) << e.page;
        EXPECT_EQ(com->GetChild("looker")->Grayed(), e.lookerGrayed) << e.page;
        EXPECT_EQ(com->GetChild("looker")->Touchable(), e.lookerTouchable) << e.page;
        EXPECT_EQ(com->GetChild("label")->Text(), e.label) << e.page;
        EXPECT_EQ(com->GetChild("tinted")->GetColor(), e.tint) << e.page;
    }
}

TEST_F(ControllerGearTest, ChangeEventFiresOncePerRealChangeAndNotWhenSilent) {
    std::vector<std::pair<int, int>> changes;
    c1->onChanged.Add([&](EventContext& e) {
        EXPECT_EQ(e.sender, com);
        changes.emplace_back(c1->PreviousIndex(), c1->SelectedIndex());
    });
    c1->SetSelectedIndex(2);
    c1->SetSelectedIndex(2);  // no change
    c1->SetSelectedIndex(7);  // out of range: ignored
    c1->SetSelectedPage("nope");
    c1->SetSelectedIndexSilently(1);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 2}}));
    // Silent changes still move the gears.
    EXPECT_EQ(com->GetChild("label")->Text(), "second");
}

TEST_F(ControllerGearTest, TweenedGearMovesOverItsDuration) {
    GObject* slider = com->GetChild("slider");
    c1->SetSelectedPage("b");
    EXPECT_EQ(slider->Position(), (Vec2{0, 300}));
    env.RunSeconds(0.25);
    EXPECT_GT(slider->X(), 0);
    EXPECT_LT(slider->X(), 300);
    env.RunSeconds(0.3);
    EXPECT_EQ(slider->Position(), (Vec2{300, 300}));
}

TEST_F(ControllerGearTest, APageSetWithoutTweensStopsTheSlideStillRunning) {
    GObject* slider = com->GetChild("slider");
    c1->SetSelectedPage("b");
    env.RunSeconds(0.2);
    ASSERT_GT(slider->X(), 0);
    GearBase::disableAllTweenEffect = true;
    c1->SetSelectedPage("a");
    GearBase::disableAllTweenEffect = false;
    EXPECT_EQ(slider->Position(), (Vec2{0, 300}));
    env.RunSeconds(0.5);
    EXPECT_EQ(slider->Position(), (Vec2{0, 300})) << "the slide towards b went on";
}

TEST_F(ControllerGearTest, TabButtonsSelectTheirPageAndFollowIt) {
    Controller* tabs = com->GetController("tabControl");
    auto* tab0 = com->GetChild<GButton>("tab0");
    auto* tab1 = com->GetChild<GButton>("tab1");
    EXPECT_TRUE(tab0->Selected());
    EXPECT_FALSE(tab1->Selected());
    int changes = 0;
    tabs->onChanged.Add([&] { ++changes; });
    ASSERT_TRUE(TestDriver::Tap(tab1));
    EXPECT_EQ(tabs->SelectedPageId(), "1");
    EXPECT_TRUE(tab1->Selected());
    EXPECT_FALSE(tab0->Selected());
    EXPECT_EQ(changes, 1);
    // Changing the page by code moves the buttons' selection.
    tabs->SetSelectedIndex(0);
    EXPECT_TRUE(tab0->Selected());
    EXPECT_FALSE(tab1->Selected());
    // Tapping the selected tab again changes nothing.
    ASSERT_TRUE(TestDriver::Tap(tab0));
    EXPECT_EQ(changes, 2);
}

TEST_F(ControllerGearTest, ButtonControllerShowsThePressedLook) {
    auto* tab1 = com->GetChild<GButton>("tab1");
    Controller* look = tab1->GetController("button");
    ASSERT_NE(look, nullptr);
    const Vec2 center = tab1->LocalToGlobal(Vec2{tab1->Width() / 2, tab1->Height() / 2});
    GRoot::Inst().OnPointerDown(center);
    EXPECT_EQ(look->SelectedPage(), "down");
    EXPECT_FLOAT_EQ(tab1->GetChild("bg")->Alpha(), 0.75f);
    GRoot::Inst().OnPointerUp(center);
    // A selected tab keeps the pressed look.
    EXPECT_EQ(look->SelectedPage(), "down");
    auto* tab0 = com->GetChild<GButton>("tab0");
    EXPECT_EQ(tab0->GetController("button")->SelectedPage(), "up");
    tab0->SetEnabled(false);
    EXPECT_EQ(tab0->GetController("button")->SelectedPage(), "disabled");
}

}  // namespace
