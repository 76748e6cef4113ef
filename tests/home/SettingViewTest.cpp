// The settings screen: the audio switches, the entries it opens and the
// hidden six-swipe unlock of the developer switch.
#include <gtest/gtest.h>

#include "MyPageFixture.h"
#include "engine/EventBus.h"
#include "gui/GButton.h"
#include "model/DevtoolsEvents.h"

namespace {

using mypagetest::MyPageTest;
using K = SwipeKind;

// Both the direct swipes and the screen drags start here. Ends are given as offsets from it, with
// y growing downwards.
constexpr gui::Vec2 CENTRE{375, 600};

// The end of a swipe from CENTRE that matches exactly the kinds it should.
gui::Vec2 EndOf(K kind) {
    switch (kind) {
        case K::Right:
            return {CENTRE.x + 200, CENTRE.y - 50};  // right and up: kind 1 only
        case K::Down:
            return {CENTRE.x, CENTRE.y + 200};  // straight down: kind 2 only
        case K::DownLeft:
            // A diagonal matches more than its own kind: this end also counts as Down, and the
            // DownRight end counts as Right and Down too. A step accepts a swipe that matches its
            // kind, whatever else the swipe matches.
            return {CENTRE.x - 150, CENTRE.y + 150};
        case K::DownRight:
            return {CENTRE.x + 150, CENTRE.y + 150};
    }
    // A value outside the four kinds gives a swipe of zero length, which matches no kind.
    return CENTRE;
}

// Matches needs no open view, so this test runs without the fixture. One unit of movement is
// enough for a match, while no movement along a needed axis fails it. For example, (+1, +1) is
// Right, Down and DownRight at once, but (+1, 0) is Right alone.
TEST(SwipeKinds, ComparisonsAreStrict) {
    struct Case {
        gui::Vec2 end;
        bool right, down, downLeft, downRight;
    } cases[] = {
        {{CENTRE.x + 1, CENTRE.y}, true, false, false, false},
        {{CENTRE.x, CENTRE.y + 1}, false, true, false, false},
        {{CENTRE.x - 1, CENTRE.y + 1}, false, true, true, false},
        {{CENTRE.x + 1, CENTRE.y + 1}, true, true, false, true},
        {CENTRE, false, false, false, false},  // zero length matches nothing
        {{CENTRE.x - 1, CENTRE.y - 1}, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SettingView::Matches(K::Right, CENTRE, c.end), c.right);
        EXPECT_EQ(SettingView::Matches(K::Down, CENTRE, c.end), c.down);
        EXPECT_EQ(SettingView::Matches(K::DownLeft, CENTRE, c.end), c.downLeft);
        EXPECT_EQ(SettingView::Matches(K::DownRight, CENTRE, c.end), c.downRight);
    }
}

class SettingViewTest : public MyPageTest {
protected:
    void SetUp() override {
        MyPageTest::SetUp();
        // The test object is the key of the registration, and TearDown removes it by the same key.
        // The lambda captures this, so it must not stay registered once the test object is gone.
        engine::EventBus::Inst().Register<GmSwitchOnEvent>(this,
                                                           [this](const GmSwitchOnEvent&) { ++gmEvents; });
    }
    void TearDown() override {
        engine::EventBus::Inst().Unregister<GmSwitchOnEvent>(this);
        MyPageTest::TearDown();
    }
    SettingView* Open() {
        // Returns null when the view does not open, so callers assert the result before using it.
        if (!UIMgr::Inst().OpenView("SettingView")) return nullptr;
        env.RunSeconds(0.5);
        return View<SettingView>("SettingView");
    }
    void Close() {
        UIMgr::Inst().CloseView("SettingView");
        // The frames let the closing finish before a test opens the view again.
        env.RunFrames(2);
    }
    // One swipe from CENTRE by the view's own touch handlers.
    static bool Swipe(SettingView* view, gui::Vec2 end) {
        // The start has to be recorded first, because CheckHandle is given the end alone and
        // judges the swipe from that start.
        view->OnViewBeginTouch(CENTRE);
        return view->CheckHandle(end);
    }
    static bool DevButtonsShown(SettingView* view) {
        return view->gmBtn->Visible() && view->closeGmBtn->Visible() && view->openLogBtn->Visible();
    }
    // This is not the negation of DevButtonsShown: if the three buttons disagree, both helpers
    // return false, so a half-updated screen fails whichever one is expected.
    static bool DevButtonsHidden(SettingView* view) {
        return !view->gmBtn->Visible() && !view->closeGmBtn->Visible() && !view->openLogBtn->Visible();
    }
    int gmEvents = 0;
};

// Each case plays its swipes on a newly opened view and checks the step reached, the stored
// switch, the event count and the buttons. A finished run sets the step back to 0, so a seventh
// swipe that matches step 1 leaves it at 1 without a second event. A zero-length swipe after one
// good step takes it from 1 back to 0.
TEST_F(SettingViewTest, SwipeRuns) {
    const auto& seq = SettingView::UNLOCK_SEQUENCE;
    // A kind none of whose matches is step 6 or step 1 (straight up-left).
    const gui::Vec2 miss{CENTRE.x - 100, CENTRE.y - 100};
    struct Case {
        const char* name;
        std::vector<gui::Vec2> swipes;
        int index;  // the step the next swipe must match
        bool unlocked;
    } cases[] = {
        {"six",
         {EndOf(seq[0]), EndOf(seq[1]), EndOf(seq[2]), EndOf(seq[3]), EndOf(seq[4]), EndOf(seq[5])},
         0,
         true},
        {"five then a miss",
         {EndOf(seq[0]), EndOf(seq[1]), EndOf(seq[2]), EndOf(seq[3]), EndOf(seq[4]), miss},
         0,
         false},
        // Step 6 is "down"; straight right fails it but is itself step 1.
        {"a miss that matches step one",
         {EndOf(seq[0]), EndOf(seq[1]), EndOf(seq[2]), EndOf(seq[3]), EndOf(seq[4]), EndOf(K::Right)},
         1,
         false},
        {"zero length", {EndOf(seq[0]), CENTRE}, 0, false},
        {"a seventh",
         {EndOf(seq[0]), EndOf(seq[1]), EndOf(seq[2]), EndOf(seq[3]), EndOf(seq[4]), EndOf(seq[5]),
          EndOf(seq[0])},
         1,
         true},
    };
    // The third case needs step 1 to be Right and step 6 to be a kind that EndOf(Right) fails.
    // That end lies 50 above the start, so it is not Down, yet it counts as the first step of a
    // new run. If the sequence changes, the cases have to be worked out again.
    ASSERT_EQ(seq[0], K::Right) << "the table's cases are written for this sequence";
    ASSERT_EQ(seq[5], K::Down);
    for (const Case& c : cases) {
        // The switch is stored and outlasts the view, so a case that unlocked it would affect the
        // next one. It is cleared before Open because a view opened with the switch on shows the
        // buttons straight away.
        LocalStorage::SetBool(LocalStorageKeys::GM_SWITCH_ON, false);
        gmEvents = 0;
        SettingView* view = Open();
        ASSERT_TRUE(view && view->gmBtn) << c.name;
        EXPECT_TRUE(DevButtonsHidden(view)) << c.name;
        for (const gui::Vec2& end : c.swipes) Swipe(view, end);
        EXPECT_EQ(view->handleIndex, c.index) << c.name;
        EXPECT_EQ(LocalStorage::GetBool(LocalStorageKeys::GM_SWITCH_ON, false), c.unlocked) << c.name;
        EXPECT_EQ(gmEvents, c.unlocked ? 1 : 0) << c.name;
        EXPECT_EQ(DevButtonsShown(view), c.unlocked) << c.name;
        Close();
    }
}

// Here the swipes go through the screen's touch input instead of direct calls to the handlers, so
// the wiring between the two is tested as well.
TEST_F(SettingViewTest, SixDragsOnTheScreenShowTheDeveloperButtonsAndTheyStay) {
    SettingView* view = Open();
    ASSERT_TRUE(view);
    for (K kind : SettingView::UNLOCK_SEQUENCE) {
        const gui::Vec2 end = EndOf(kind);
        gui::TestDriver::DragAt(CENTRE, end);
        env.RunFrames(1);
    }
    EXPECT_TRUE(DevButtonsShown(view));
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::GM_SWITCH_ON, false));
    Close();
    view = Open();
    ASSERT_TRUE(view);
    EXPECT_TRUE(DevButtonsShown(view)) << "reopened: shown without a gesture";
    EXPECT_EQ(view->handleIndex, 0);

    ASSERT_TRUE(gui::TestDriver::Tap("SettingView/closeGmBtn"));
    env.RunFrames(2);
    EXPECT_EQ(TextOf("AlertMessageView/titleTxt"), SettingView::CLOSE_GM_TITLE);
    EXPECT_EQ(TextOf("AlertMessageView/contentTxt"), SettingView::CLOSE_GM_CONTENT);
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::GM_SWITCH_ON, false)) << "nothing before YES";
    ASSERT_TRUE(ConfirmAlert());
    // The default passed is the opposite of the value expected. A key that was missing altogether
    // would return true and fail the check, so false must really have been stored.
    EXPECT_FALSE(LocalStorage::GetBool(LocalStorageKeys::GM_SWITCH_ON, true));
    EXPECT_TRUE(DevButtonsHidden(view));
}

TEST_F(SettingViewTest, MusicTwiceReturnsToItsFirstValue) {
    SettingView* view = Open();
    ASSERT_TRUE(view && view->musicBtn && view->soundBtn);
    EXPECT_TRUE(view->musicBtn->Selected()) << "music is on when never stored";
    ASSERT_TRUE(gui::TestDriver::Tap("SettingView/musicBtn"));
    EXPECT_FALSE(view->musicBtn->Selected());
    EXPECT_FALSE(LocalStorage::GetBool(LocalStorageKeys::MUSIC, true));
    ASSERT_TRUE(gui::TestDriver::Tap("SettingView/musicBtn"));
    EXPECT_TRUE(view->musicBtn->Selected());
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::MUSIC, false));
    // The event carries the state after the tap: the first tap turns music off and reports false,
    // the second reports true.
    const auto taps = TrackedLines("setting_tap_music");
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_NE(taps[0].find(R"("switch":false)"), std::string::npos) << taps[0];
    EXPECT_NE(taps[1].find(R"("switch":true)"), std::string::npos) << taps[1];
    EXPECT_EQ(view->handleIndex, 0) << "a tap is a swipe of zero length";

    ASSERT_TRUE(gui::TestDriver::Tap("SettingView/soundBtn"));
    EXPECT_FALSE(view->soundBtn->Selected());
    EXPECT_EQ(Tracked("setting_tab_sound"), 1u);
}

TEST_F(SettingViewTest, TheEntriesOpenTheirScreensByName) {
    // The switch is set before the view opens, so the developer buttons are visible and can be
    // tapped without the swipes.
    LocalStorage::SetBool(LocalStorageKeys::GM_SWITCH_ON, true);
    // Stand-ins for the screens of the layers above (the developer tools) and beside.
    for (const char* name : {"ClearCacheView", "GmView", SettingView::LOG_VIEWER})
        WriteTemplate(name, "Base", "MaskCom");
    SettingView* view = Open();
    ASSERT_TRUE(view);
    ASSERT_TRUE(gui::TestDriver::Tap("SettingView/itemClear"));
    env.RunFrames(1);
    EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("ClearCacheView"));
    // The opened screen is closed again so that the next tap reaches the settings screen and not
    // the one above it.
    UIMgr::Inst().CloseView("ClearCacheView");
    env.RunFrames(1);
    ASSERT_TRUE(gui::TestDriver::Tap("SettingView/gmBtn"));
    env.RunFrames(1);
    EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("GmView"));
    UIMgr::Inst().CloseView("GmView");
    env.RunFrames(1);
    // The count is taken before the log viewer opens. One more view at the end shows that the
    // second request did not add another viewer.
    const int before = UIMgr::Inst().GetViewCount();
    ASSERT_TRUE(gui::TestDriver::Tap("SettingView/openLogBtn"));
    env.RunFrames(1);
    EXPECT_TRUE(UIMgr::Inst().CheckViewOpen(SettingView::LOG_VIEWER));
    // The handler is called directly, so the request reaches it even though the viewer now lies
    // over the button.
    view->OnClickOpenLogBtn();  // a second request while it shows does nothing
    env.RunFrames(1);
    EXPECT_EQ(UIMgr::Inst().GetViewCount(), before + 1);
}

}  // namespace
