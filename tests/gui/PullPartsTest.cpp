// A list's pull header and footer: made from the list's description, kept
// out of its items, and held open by a lock that widens the scroll range.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "gui/GList.h"
#include "gui/ScrollPane.h"
#include "gui/TestDriver.h"

using namespace gui;

namespace {

// A row is 100 high and the list 600, so the number of rows decides whether the content fills the
// view. The header's 80 and the footer's 90 differ, so a check that mixes them up fails.
const std::map<std::string, std::string> PULL_PACKAGE = {
    {"package.json", R"({"name": "Pull"})"},
    {"Row.json", R"({"size": [400, 100]})"},
    {"Head.json", R"({"size": [400, 80], "controllers": [{"name": "c1", "pages": ["idle", "loading"]}]})"},
    {"Foot.json",
     R"({"size": [400, 90], "controllers": [{"name": "c1", "pages": ["idle", "loading", "end"]}]})"},
    {"Screen.json", R"({"size": [750, 1334], "children": [
        {"type": "list", "name": "column", "xy": [0, 0], "size": [400, 600], "defaultItem": "Row",
         "header": "Head", "footer": "Foot"}
    ]})"},
};

class PullPartsTest : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_NE(guitest::AddPackageFiles(env.DataDir(), "Pull", PULL_PACKAGE), nullptr);
        screen = Show("ui://Pull/Screen");
        ASSERT_NE(screen, nullptr);
        column = screen->GetChild<GList>("column");
        // Ten rows of 100 make 1000 of content in a view of 600, so the scroll position runs from
        // 0 to 400. The positions expected in the tests rest on this.
        column->SetNumItems(10);
        pane = column->GetScrollPane();
    }
    GComponent* screen = nullptr;
    GList* column = nullptr;
    ScrollPane* pane = nullptr;
};

TEST_F(PullPartsTest, PartsComeFromTheDescriptionAndStayOutOfTheItems) {
    ASSERT_TRUE(pane->Header() && pane->Footer());
    EXPECT_FLOAT_EQ(pane->Header()->Height(), 80);
    EXPECT_TRUE(pane->Footer()->GetController("c1"));
    EXPECT_EQ(column->NumChildren(), 10);
    // The footer starts where the content ends, 10 * 100 = 1000. Two rows make only 200, and then
    // it sits at the view's lower edge, 600.
    EXPECT_FLOAT_EQ(pane->FooterY(), 1000);
    column->SetNumItems(2);
    EXPECT_FLOAT_EQ(pane->FooterY(), 600) << "below the view when the content is shorter";
}

TEST_F(PullPartsTest, ALockHoldsThePartOpenUntilUnlocked) {
    // The header lies before position 0, so holding its 80 open means -80. The footer's 90 comes
    // on top of the range's end at 400.
    struct Case {
        const char* what;
        bool header;
        float drag;
        float held;  // where the release settles with the part locked
    } cases[] = {
        {"header", true, 400, -80},
        {"footer", false, -400, 400 + 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.header)
            pane->ScrollTop();
        else
            pane->ScrollBottom();
        // Lets the list rest at its end before the drag starts from there.
        env.RunSeconds(1);
        auto lock = [&] {
            if (c.header)
                pane->LockHeader(pane->Header()->Height());
            else
                pane->LockFooter(pane->Footer()->Height());
        };
        // The id takes the handler off again at the end of the case, as it refers to locals of
        // this test.
        const int id = (c.header ? pane->onPullDownRelease : pane->onPullUpRelease).Add(lock);
        TestDriver::DragAt({200, 300}, {200, 300 + c.drag}, 5);
        env.RunSeconds(1.5);
        EXPECT_NEAR(pane->PosY(), c.held, 0.5);
        EXPECT_GT(c.header ? pane->HeaderLockedSize() : pane->FooterLockedSize(), 0);
        if (c.header)
            pane->LockHeader(0);
        else
            pane->LockFooter(0);
        // With nothing locked, the pane settles at the end it was pulled from, 0 or 400.
        env.RunSeconds(1.5);
        EXPECT_NEAR(pane->PosY(), c.header ? 0 : 400, 0.5) << "back inside the content";
        (c.header ? pane->onPullDownRelease : pane->onPullUpRelease).Remove(id);
    }
}

}  // namespace
