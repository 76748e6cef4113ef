/*
 * Drives two scrolling lists, one free vertical column and one horizontal row of pages, and checks
 * where their panes come to rest and which events they raise. SetUp builds the screen from an
 * in-memory package and hands both panes to the tests. Input arrives either as simulated finger
 * drags or as direct calls on a pane, and the frames run afterwards carry out the throw, the page
 * snap or the bounce. Positions are therefore read twice in some tests: right after the drag, and
 * again once enough time has passed for the pane to settle.
 */
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "gui/GList.h"
#include "gui/ScrollPane.h"
#include "gui/TestDriver.h"

using namespace gui;

namespace {

// A Page has the size of the pages list, so page n rests at n * 500 and the last of six at 2500.
// The rows are taller in sum than the column, which leaves it something to scroll.
const std::map<std::string, std::string> SCROLL_PACKAGE = {
    {"package.json", R"({"name": "Scroll"})"},
    {"Row.json", R"({"size": [400, 100]})"},
    {"Page.json", R"({"size": [500, 300]})"},
    {"Screen.json", R"({"size": [750, 1334], "children": [
        {"type": "list", "name": "column", "xy": [0, 0], "size": [400, 600], "defaultItem": "Row"},
        {"type": "list", "name": "pages", "xy": [0, 700], "size": [500, 300], "layout": "row",
         "defaultItem": "Page", "pageMode": true, "scroll": "horizontal", "decelerationRate": 0.5}
    ]})"},
};

class ScrollPaneTest : public guitest::GuiTest {
protected:
    // The package has to be registered before its URL can be shown, and the asserts end the setup
    // before a null pointer is used. Items are added here because without them neither list would
    // have anything to scroll.
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_NE(guitest::AddPackageFiles(env.DataDir(), "Scroll", SCROLL_PACKAGE), nullptr);
        screen = Show("ui://Scroll/Screen");
        ASSERT_NE(screen, nullptr);
        column = screen->GetChild<GList>("column");
        pages = screen->GetChild<GList>("pages");
        pages->SetNumItems(6);
        column->SetNumItems(10);
        pagePane = pages->GetScrollPane();
        columnPane = column->GetScrollPane();
    }
    // A horizontal drag across the page list, from its middle.
    void DragPages(float dx) { TestDriver::DragAt({250, 850}, {250 + dx, 850}, 5); }
    // A positive dy moves the finger down and pulls the content towards its top; a negative one
    // raises PosY.
    void DragColumn(float dy) { TestDriver::DragAt({200, 300}, {200, 300 + dy}, 5); }
    GComponent* screen = nullptr;
    GList* column = nullptr;
    GList* pages = nullptr;
    ScrollPane* pagePane = nullptr;
    ScrollPane* columnPane = nullptr;
};

TEST_F(ScrollPaneTest, PageAlignmentThresholds) {
    struct Case {
        bool fineSnap;
        float moved;  // target minus the drag's start (page 2 at 1000), pixels
        float expected;
    };
    // Worked for a page of 500: 140 forward is 0.28 of a page, under 0.3, and stays; 160 is 0.32
    // and turns. Backwards the fraction counts from the page before: -140 leaves 860, 0.72 of the
    // way from 500 to 1000, above 0.7, so it returns to 1000, while -160 leaves 0.68 and goes to
    // 500. Moved by 700 the target is 1700, or 3.4 pages, which rounds to page 3 at 1500.
    const Case cases[] = {
        // Fine snap: 0.005 of a page forward, 0.995 backward.
        {true, 3, 1500},
        {true, 2, 1000},
        {true, -3, 500},
        {true, -2, 1000},
        // The usual 0.3 and 0.7.
        {false, 140, 1000},
        {false, 160, 1500},
        {false, -140, 1000},
        {false, -160, 500},
        {true, 140, 1500},
        {true, -140, 500},
        // Beyond one page: the nearest page, either way.
        {true, 700, 1500},
        {true, 800, 2000},
        {false, -700, 500},
        {false, 1600, 2500},
        // Never past the content.
        {true, 2000, 2500},
        {true, -1400, 0},
    };
    for (const Case& c : cases) {
        // The 0.005 is passed in the usual rows too, where it must have no effect while the flag
        // is off.
        pagePane->SetPageSnapThreshold(c.fineSnap, 0.005f);
        EXPECT_FLOAT_EQ(pagePane->SettleTarget(1000 + c.moved, 0, 1000, true), c.expected)
            << (c.fineSnap ? "fine" : "usual") << " moved " << c.moved;
    }
    // These read the state left by the last row, so that row has to be one with fine snap.
    EXPECT_FLOAT_EQ(pagePane->ForwardThreshold(), 0.005f);
    EXPECT_FLOAT_EQ(pagePane->BackwardThreshold(), 0.995f);
}

TEST_F(ScrollPaneTest, InertiaAddsVelocityTimesTheDecelerationSeries) {
    // Page mode would snap the target to a page and hide the few pixels the throw adds.
    pagePane->SetPageMode(false);
    // Rate 0.5 keeps half the speed each frame: the throw adds v/60 in all.
    EXPECT_NEAR(pagePane->SettleTarget(1000, 600, 1000, true), 1010, 0.01);
    // 600 a second is 10 pixels a frame; at 0.9 the series 9 + 8.1 + ... sums to 10 * 0.9 / (1 -
    // 0.9) = 90.
    pagePane->SetDecelerationRate(0.9f);
    EXPECT_NEAR(pagePane->SettleTarget(1000, 600, 1000, true), 1090, 0.01);
}

TEST_F(ScrollPaneTest, SmallSwipeTurnsOnePageWithFineSnap) {
    pagePane->SetPageSnapThreshold(true, 0.005f);
    // Page 1 rests at 500, so there is a page to turn to on either side.
    pagePane->SetCurrentPageX(1);
    int ends = 0;
    pagePane->onScrollEnd.Add([&] { ++ends; });
    DragPages(-15);  // 3 % of a page, finger to the left: forwards
    env.RunSeconds(1.5);
    EXPECT_FLOAT_EQ(pagePane->PosX(), 1000);
    EXPECT_EQ(ends, 1);
    // Going back from 1000 to 985 leaves 0.97 of the page, below the backward threshold of 0.995,
    // so the pane settles on 500.
    DragPages(15);
    env.RunSeconds(1.5);
    EXPECT_FLOAT_EQ(pagePane->PosX(), 500);
    EXPECT_EQ(pagePane->CurrentPageX(), 1);
}

// The same 15 pixels as in the fine snap test are 0.03 of a page here, short of 0.3, so the pane
// returns; 200 pixels are 0.4 and turn it.
TEST_F(ScrollPaneTest, SmallSwipeStaysWithTheUsualThresholds) {
    pagePane->SetCurrentPageX(1);
    DragPages(-15);
    env.RunSeconds(1.5);
    EXPECT_FLOAT_EQ(pagePane->PosX(), 500);
    DragPages(-200);  // 40 %
    env.RunSeconds(1.5);
    EXPECT_FLOAT_EQ(pagePane->PosX(), 1000);
}

TEST_F(ScrollPaneTest, PullDownAndUpFireOnlyBeyondTheSensitivity) {
    struct Case {
        bool sensitivity;
        bool atBottom;
        float drag;
        int downs, ups;
    };
    // Content follows at half speed past an edge, so 400 pixels of finger move it by only about
    // 200. The first row still fires, which shows that the limit of 250 is held against the
    // finger's travel and not the content's.
    const Case cases[] = {
        {true, false, 400, 1, 0},  // 400 px of finger past the top > 250
        {true, false, 200, 0, 0},
        {false, false, 40, 1, 0},  // without the option any pull past the edge counts
        {true, true, -400, 0, 1},
        {true, true, -200, 0, 0},
        {false, false, -100, 0, 0},  // an ordinary scroll is no pull
    };
    for (const Case& c : cases) {
        columnPane->SetPullSensitivity(c.sensitivity, 250);
        int downs = 0, ups = 0;
        const int d = columnPane->onPullDownRelease.Add([&] { ++downs; });
        const int u = columnPane->onPullUpRelease.Add([&] { ++ups; });
        // Starting right at the edge makes the whole drag count as a pull.
        if (c.atBottom)
            columnPane->ScrollBottom();
        else
            columnPane->ScrollTop();
        DragColumn(c.drag);
        // Lets the bounce or throw end, so the next row does not begin with a moving pane.
        env.RunSeconds(1.5);
        EXPECT_EQ(downs, c.downs) << "drag " << c.drag << (c.sensitivity ? " with" : " without")
                                  << " sensitivity";
        EXPECT_EQ(ups, c.ups) << "drag " << c.drag << (c.sensitivity ? " with" : " without")
                              << " sensitivity";
        // The handlers hold references to this pass's counters and must go before the counters do.
        columnPane->onPullDownRelease.Remove(d);
        columnPane->onPullUpRelease.Remove(u);
    }
}

TEST_F(ScrollPaneTest, ContentPulledPastAnEdgeBouncesBack) {
    int ends = 0;
    columnPane->onScrollEnd.Add([&] { ++ends; });
    TestDriver::DragAt({200, 100}, {200, 400}, 5);
    // Read before the bounce has had time to run: 300 pixels of finger give roughly -150, so -100
    // leaves a margin.
    EXPECT_LT(columnPane->PosY(), -100);  // follows the finger at half speed past the top
    env.RunSeconds(1.5);
    EXPECT_FLOAT_EQ(columnPane->PosY(), 0);
    EXPECT_EQ(ends, 1);
}

TEST_F(ScrollPaneTest, FlickThrowsFurtherThanTheFingerMoved) {
    DragColumn(-150);
    const float atRelease = columnPane->PosY();
    // Inside the content the pane follows the finger one to one.
    EXPECT_NEAR(atRelease, 150, 0.5);
    env.RunSeconds(2);
    EXPECT_GT(columnPane->PosY(), 300);
    EXPECT_LE(columnPane->PosY(), columnPane->OverlapHeight());
}

// Sends the pointer events by hand, since the pause has to fall between the last move and the
// lift. The finger covers the same 150 pixels as in the flick test, but after half a second at
// rest no speed is left to throw with.
TEST_F(ScrollPaneTest, FingerThatRestedBeforeLiftingThrowsNothing) {
    GRoot::Inst().OnPointerDown({200, 300});
    for (int i = 1; i <= 5; ++i) {
        env.RunFrames(1);
        GRoot::Inst().OnPointerMove({200, 300 - 30.0f * i});
    }
    env.RunSeconds(0.5);
    GRoot::Inst().OnPointerUp({200, 150});
    env.RunSeconds(2);
    EXPECT_NEAR(columnPane->PosY(), 150, 0.5);
}

TEST_F(ScrollPaneTest, ScrollEventsFollowAnAnimatedScroll) {
    int scrolls = 0, ends = 0;
    columnPane->onScroll.Add([&] { ++scrolls; });
    columnPane->onScrollEnd.Add([&] { ++ends; });
    columnPane->SetPosY(300, true);
    EXPECT_TRUE(columnPane->IsMoving());
    env.RunSeconds(1);
    EXPECT_FLOAT_EQ(columnPane->PosY(), 300);
    EXPECT_GT(scrolls, 5);
    EXPECT_EQ(ends, 1);
    // Without animation: one scroll event and no end event.
    scrolls = 0;
    // The end count was not reset, so the 1 expected below is still the one from the animated
    // scroll.
    columnPane->SetPosY(100);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(ends, 1);
}

// No frame runs between the two calls, so the position is still 0 at the second. It has to count
// from the first call's target, otherwise the pane would stop at 500.
TEST_F(ScrollPaneTest, RepeatedAnimatedPageTurnsAddUp) {
    pagePane->ScrollRight(1, true);
    pagePane->ScrollRight(1, true);
    env.RunSeconds(1);
    EXPECT_FLOAT_EQ(pagePane->PosX(), 1000);
}

TEST_F(ScrollPaneTest, ADragTakesThePressSoNoClickFollows) {
    int clicks = 0;
    column->GetChildAt(2)->onClick.Add([&] { ++clicks; });
    DragColumn(-60);
    EXPECT_EQ(clicks, 0);
    // The throw has to end first, or the row looked up next could move away from the tap.
    env.RunSeconds(2);
    // A still press is a tap.
    GObject* row = column->GetChildAt(column->GetFirstChildInView() + 1);
    row->onClick.Add([&] { ++clicks; });
    const Vec2 c = row->LocalToGlobal(Vec2{10, 10});
    GRoot::Inst().OnPointerDown(c);
    GRoot::Inst().OnPointerUp(c);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
