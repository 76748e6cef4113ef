#include <gtest/gtest.h>

#include <set>

#include "GuiTestSupport.h"
#include "gui/GButton.h"
#include "gui/GList.h"
#include "gui/GTextField.h"
#include "gui/ScrollPane.h"
#include "gui/TestDriver.h"

using namespace gui;

namespace {

// Rows of two heights, a column list 600 high and a horizontal page list 500 wide.
const std::map<std::string, std::string> LIST_PACKAGE = {
    {"package.json", R"({"name": "Lists"})"},
    {"Row.json", R"({"size": [400, 100], "children": [{"type": "text", "name": "title", "text": ""}]})"},
    {"TallRow.json", R"({"size": [400, 250], "children": [{"type": "text", "name": "title", "text": ""}]})"},
    {"Page.json", R"({"size": [500, 300], "children": [{"type": "text", "name": "title", "text": ""}]})"},
    {"Cell.json", R"({"size": [100, 100]})"},
    {"LoopGrid.json", R"({"size": [250, 150], "children": [
        {"type": "list", "name": "grid", "xy": [0, 0], "size": [250, 150], "layout": "flowHorizontal",
         "defaultItem": "Cell", "columnGap": 10, "lineGap": 10}
    ]})"},
    {"Screen.json", R"({"size": [750, 1334], "children": [
        {"type": "list", "name": "column", "xy": [0, 0], "size": [400, 600], "defaultItem": "Row", "lineGap": 10},
        {"type": "list", "name": "pages", "xy": [0, 700], "size": [500, 300], "layout": "row",
         "defaultItem": "Page", "pageMode": true, "scroll": "horizontal"},
        {"type": "list", "name": "grid", "xy": [500, 0], "size": [250, 400], "layout": "flowHorizontal",
         "defaultItem": "Cell", "columnGap": 10, "lineGap": 10},
        {"type": "list", "name": "fixed", "xy": [0, 1100], "size": [750, 200], "layout": "row",
         "defaultItem": "ui://Base/Button", "columnGap": 5, "items": [{"title": "A"}, {"title": "B"}, {"title": "C"}]}
    ]})"},
};

class GListTest : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_NE(guitest::AddPackageFiles(env.DataDir(), "Lists", LIST_PACKAGE), nullptr);
        screen = Show("ui://Lists/Screen");
        ASSERT_NE(screen, nullptr);
        column = screen->GetChild<GList>("column");
        pages = screen->GetChild<GList>("pages");
        ASSERT_NE(column, nullptr);
        ASSERT_NE(pages, nullptr);
    }
    // Renderer that writes the index into the cell's title and records the call.
    GList::ItemRenderer Recorder(std::vector<int>& calls, std::set<GObject*>& cells) {
        return [&calls, &cells](int index, GObject* item) {
            calls.push_back(index);
            cells.insert(item);
            item->As<GComponent>()->GetChild("title")->SetText(std::to_string(index));
        };
    }
    GComponent* screen = nullptr;
    GList* column = nullptr;
    GList* pages = nullptr;
};

TEST_F(GListTest, VirtualListMakesOnlyVisibleCellsAndReusesThem) {
    std::vector<int> calls;
    std::set<GObject*> cells;
    column->SetVirtual();
    column->itemRenderer = Recorder(calls, cells);
    column->SetNumItems(1000);
    // 600 px of view, rows of 100 with gaps of 10: rows 0..5 are (partly) visible.
    EXPECT_EQ(column->NumChildren(), 6);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FLOAT_EQ(column->GetScrollPane()->ContentHeight(), 1000 * 110 - 10);

    column->GetScrollPane()->SetPosY(110 * 500);
    EXPECT_EQ(column->ChildIndexToItemIndex(0), 500);
    EXPECT_EQ(column->GetChildAt(0)->Text(), "");  // cells are components; their title shows the index
    EXPECT_EQ(column->GetChildAt(0)->As<GComponent>()->GetChild("title")->Text(), "500");
    column->GetScrollPane()->ScrollBottom();
    EXPECT_EQ(column->ChildIndexToItemIndex(column->NumChildren() - 1), 999);
    // However far it scrolled, only a handful of cell objects were ever made.
    EXPECT_LE(cells.size(), 8u);
    EXPECT_EQ(column->ItemIndexToChildIndex(999), column->NumChildren() - 1);
    EXPECT_EQ(column->ItemIndexToChildIndex(3), -1);
}

TEST_F(GListTest, SettingTheCountAgainRendersTheVisibleCellsAfresh) {
    std::vector<int> calls;
    std::set<GObject*> cells;
    column->SetVirtual();
    column->itemRenderer = Recorder(calls, cells);
    column->SetNumItems(3);
    calls.clear();
    column->SetNumItems(3);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));
    column->SetNumItems(0);
    EXPECT_EQ(column->NumChildren(), 0);
}

TEST_F(GListTest, PerRowTemplatesComeFromTheItemProvider) {
    column->SetVirtual();
    column->itemProvider = [](int index) { return index % 3 == 0 ? "ui://Lists/TallRow" : ""; };
    std::vector<std::string> urls(20);
    column->itemRenderer = [&](int index, GObject* item) { urls[index] = item->ResourceURL(); };
    column->SetNumItems(20);
    EXPECT_EQ(urls[0], "ui://Lists/TallRow");
    EXPECT_EQ(urls[1], "ui://Lists/Row");
    // Rows 0 (250) + 1 (100) + 2 (100) + 3 (250, starts at 480) are visible in 600 px.
    EXPECT_EQ(column->NumChildren(), 4);
    EXPECT_FLOAT_EQ(column->GetChildAt(3)->Y(), 250 + 10 + 100 + 10 + 100 + 10);
    // Scrolling on hands every row a cell of its own template.
    column->GetScrollPane()->ScrollBottom();
    for (int c = 0; c < column->NumChildren(); ++c) {
        const int index = column->ChildIndexToItemIndex(c);
        EXPECT_EQ(column->GetChildAt(c)->ResourceURL(),
                  index % 3 == 0 ? "ui://Lists/TallRow" : "ui://Lists/Row");
    }
    // 7 tall rows and 13 short ones with 19 gaps.
    EXPECT_FLOAT_EQ(column->GetScrollPane()->ContentHeight(), 7 * 250 + 13 * 100 + 19 * 10);
}

TEST_F(GListTest, ARowReusedForAnotherTemplateIsReplaced) {
    bool tallFirst = false;
    column->SetVirtual();
    column->itemProvider = [&](int index) { return index == 0 && tallFirst ? "ui://Lists/TallRow" : ""; };
    column->SetNumItems(5);
    EXPECT_EQ(column->GetChildAt(0)->ResourceURL(), "ui://Lists/Row");
    tallFirst = true;
    column->SetNumItems(5);
    EXPECT_EQ(column->GetChildAt(0)->ResourceURL(), "ui://Lists/TallRow");
    EXPECT_FLOAT_EQ(column->GetChildAt(1)->Y(), 260);
}

TEST_F(GListTest, LoopingListRepeatsItemsBothWays) {
    pages->SetVirtualAndLoop();
    std::vector<int> calls;
    std::set<GObject*> cells;
    pages->itemRenderer = Recorder(calls, cells);
    pages->SetNumItems(3);
    ScrollPane* pane = pages->GetScrollPane();
    const int first = pages->ChildIndexToItemIndex(pages->GetFirstChildInView());
    EXPECT_EQ(first, 0);
    // One page left of the first item is the last item.
    pane->ScrollLeft(1, false);
    EXPECT_EQ(pages->ChildIndexToItemIndex(pages->GetFirstChildInView()), 2);
    for (int i = 0; i < 7; ++i) pane->ScrollRight(1, false);
    EXPECT_EQ(pages->ChildIndexToItemIndex(pages->GetFirstChildInView()), (2 + 7) % 3);
}

// A scaled cell (a zoom drawn over its place) keeps every cell on the list's
// grid: were the scaled size measured, the zoom would push the cells after it.
TEST_F(GListTest, AScaledCellOfAVirtualListMovesNoOtherCell) {
    pages->SetVirtualAndLoop();
    pages->itemRenderer = [](int, GObject*) {};
    pages->SetNumItems(4);
    ScrollPane* pane = pages->GetScrollPane();
    for (float scale : {1.24f, 0.8f}) {
        pages->GetChildAt(0)->SetScale(scale, scale);
        pane->SetPosX(pane->PosX() + 500);
        pane->SetPosX(pane->PosX() - 500);
        for (int i = 0; i < pages->NumChildren(); ++i) {
            GObject* cell = pages->GetChildAt(i);
            const float step = cell->X() / 500;
            EXPECT_FLOAT_EQ(step, std::round(step))
                << "scale " << scale << ": cell " << i << " at " << cell->X();
        }
        EXPECT_FLOAT_EQ(std::fmod(pane->ContentWidth(), 4 * 500), 0) << "scale " << scale;
    }
}

TEST_F(GListTest, LoopingListKeepsRoomAfterAnimatedScrolls) {
    pages->SetVirtualAndLoop();
    pages->SetNumItems(2);
    ScrollPane* pane = pages->GetScrollPane();
    std::vector<int> shown;
    pane->onScrollEnd.Add(
        [&] { shown.push_back(pages->ChildIndexToItemIndex(pages->GetFirstChildInView())); });
    for (int i = 0; i < 12; ++i) {
        pane->ScrollRight(1, true);
        env.RunSeconds(0.6);
    }
    ASSERT_EQ(shown.size(), 12u);
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], static_cast<int>((i + 1) % 2)) << i;
    EXPECT_GT(pane->PosX(), 0);
    EXPECT_LT(pane->PosX(), pane->ContentWidth() - pane->ViewWidth());
}

TEST_F(GListTest, GridFlowsIntoLinesOfAsManyAsFit) {
    GList* grid = screen->GetChild<GList>("grid");
    grid->SetNumItems(5);
    // 250 px wide: two cells of 100 with a gap of 10 per line.
    const Vec2 expected[] = {{0, 0}, {110, 0}, {0, 110}, {110, 110}, {0, 220}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(grid->GetChildAt(i)->Position(), expected[i]) << i;
    grid->SetColumnCount(1);
    EXPECT_EQ(grid->GetChildAt(4)->Position(), (Vec2{0, 440}));
}

TEST_F(GListTest, VirtualGridShowsOnlyTheLinesInView) {
    GList* grid = screen->GetChild<GList>("grid");
    grid->SetVirtual();
    grid->SetNumItems(100);
    // 400 px: lines at 0, 110, 220, 330 -> 4 lines of 2.
    EXPECT_EQ(grid->NumChildren(), 8);
    EXPECT_FLOAT_EQ(grid->GetScrollPane()->ContentHeight(), 50 * 110 - 10);
    grid->ScrollToView(51);
    EXPECT_TRUE(grid->IsChildInView(grid->GetChildAt(grid->ItemIndexToChildIndex(51))));
}

TEST_F(GListTest, FixedListKeepsAuthoredItemsAndResizesToFit) {
    GList* fixed = screen->GetChild<GList>("fixed");
    ASSERT_EQ(fixed->NumChildren(), 3);
    EXPECT_EQ(fixed->GetChildAt(1)->Text(), "B");
    EXPECT_FLOAT_EQ(fixed->GetChildAt(2)->X(), 2 * (240 + 5));
    fixed->ResizeToFit(2);
    EXPECT_FLOAT_EQ(fixed->Width(), 240 + 5 + 240);
    fixed->SetNumItems(1);
    EXPECT_EQ(fixed->NumChildren(), 1);
}

TEST_F(GListTest, ItemClickReportsTheItemAndSelectsIt) {
    GList* fixed = screen->GetChild<GList>("fixed");
    for (int i = 0; i < 3; ++i) fixed->GetChildAt(i)->As<GButton>()->SetMode(ButtonMode::Radio);
    std::vector<int> clicked;
    fixed->onClickItem.Add([&](EventContext& e) { clicked.push_back(fixed->GetChildIndex(e.DataObject())); });
    int cellTaps = 0;
    fixed->GetChildAt(2)->onClick.Add([&] { ++cellTaps; });
    ASSERT_TRUE(TestDriver::Tap(fixed->GetChildAt(2)));
    ASSERT_TRUE(TestDriver::Tap(fixed->GetChildAt(0)));
    EXPECT_EQ(clicked, (std::vector<int>{2, 0}));
    EXPECT_EQ(cellTaps, 1);
    EXPECT_EQ(fixed->SelectedIndex(), 0);
    EXPECT_TRUE(fixed->GetChildAt(0)->As<GButton>()->Selected());
    EXPECT_FALSE(fixed->GetChildAt(2)->As<GButton>()->Selected());
}

TEST_F(GListTest, VirtualItemClickGivesTheItemIndexFromTheChildIndex) {
    column->SetVirtual();
    column->SetNumItems(100);
    column->GetScrollPane()->SetPosY(110 * 40);
    int index = -1;
    column->onClickItem.Add([&](EventContext& e) {
        index = column->ChildIndexToItemIndex(column->GetChildIndex(e.DataObject()));
    });
    ASSERT_TRUE(TestDriver::Tap(column->GetChildAt(1)));
    EXPECT_EQ(index, 41);
}

TEST_F(GListTest, ScrollToViewMovesOnlyAsFarAsNeeded) {
    column->SetVirtual();
    column->SetNumItems(50);
    ScrollPane* pane = column->GetScrollPane();
    column->ScrollToView(3);
    EXPECT_FLOAT_EQ(pane->PosY(), 0);  // already visible
    column->ScrollToView(10);
    EXPECT_FLOAT_EQ(pane->PosY(), 10 * 110 + 100 - 600);  // row 10 at the bottom edge
    column->ScrollToView(20, false, true);
    EXPECT_FLOAT_EQ(pane->PosY(), 20 * 110);
    column->ScrollToView(2);
    EXPECT_FLOAT_EQ(pane->PosY(), 2 * 110);
}

TEST_F(GListTest, ScrollBottomOfAGrowingVirtualListStaysAtTheBottom) {
    column->SetVirtual();
    column->itemProvider = [](int index) { return index % 2 ? "ui://Lists/TallRow" : ""; };
    column->SetNumItems(30);
    column->GetScrollPane()->ScrollBottom();
    column->SetNumItems(31);
    column->GetScrollPane()->ScrollBottom();
    ScrollPane* pane = column->GetScrollPane();
    EXPECT_FLOAT_EQ(pane->PosY(), pane->ContentHeight() - 600);
    EXPECT_EQ(column->ChildIndexToItemIndex(column->NumChildren() - 1), 30);
}

// A paging list loads more rows when its last row is rendered: the count grows
// inside the renderer, which moves the list's item storage.
TEST_F(GListTest, ARendererThatLoadsMoreAtTheLastRowFillsEveryCellInView) {
    column->SetVirtual();
    int loads = 0;
    std::map<GObject*, int> shown;
    column->itemRenderer = [&](int index, GObject* item) {
        shown[item] = index;
        if (index == column->NumItems() - 1 && column->NumItems() < 100) {
            ++loads;
            column->SetNumItems(column->NumItems() + 40);
        }
    };
    column->SetNumItems(6);
    EXPECT_EQ(loads, 1);
    EXPECT_FLOAT_EQ(column->GetScrollPane()->ContentHeight(), 46 * 110 - 10);
    ASSERT_EQ(column->NumChildren(), 6);
    for (int c = 0; c < column->NumChildren(); ++c) {
        GObject* cell = column->GetChildAt(c);
        EXPECT_EQ(column->ChildIndexToItemIndex(c), c);
        EXPECT_EQ(shown[cell], c) << "cell " << c << " shows another row";
        EXPECT_FLOAT_EQ(cell->Y(), c * 110);
    }
    // Scrolled to the new end, the next page loads the same way.
    column->GetScrollPane()->ScrollBottom();
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(column->NumItems(), 86);
    EXPECT_FLOAT_EQ(column->GetScrollPane()->ContentHeight(), 86 * 110 - 10);
}

TEST_F(GListTest, ARendererThatClearsTheListLeavesNoCellOnScreen) {
    column->SetVirtual();
    std::vector<int> calls;
    bool clear = false;
    column->itemRenderer = [&](int index, GObject*) {
        calls.push_back(index);
        if (clear && index == 2) column->SetNumItems(0);
    };
    column->SetNumItems(10);
    ASSERT_EQ(column->NumChildren(), 6);
    clear = true;
    calls.clear();
    column->RefreshVirtualList();
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(column->NumItems(), 0);
    EXPECT_EQ(column->NumChildren(), 0);
    EXPECT_FLOAT_EQ(column->GetScrollPane()->ContentHeight(), 0);
}

TEST_F(GListTest, ARendererThatKeepsChangingTheCountStillEndsItsRefresh) {
    column->SetVirtual();
    int calls = 0;
    column->itemRenderer = [&](int, GObject*) {
        ++calls;
        column->SetNumItems(column->NumItems() == 10 ? 11 : 10);
    };
    column->SetNumItems(10);
    EXPECT_LT(calls, 100);
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "changes the item count on every refresh"));
    // What it shows is placed in order.
    ASSERT_GE(column->NumChildren(), 1);
    for (int c = 0; c < column->NumChildren(); ++c) EXPECT_FLOAT_EQ(column->GetChildAt(c)->Y(), c * 110);
}

// One item in a grid of two columns is half a line per cycle; the looping grid
// still moves into its middle copies so it can scroll both ways.
TEST_F(GListTest, LoopingGridWithFewerItemsThanColumnsHasRoomBothWays) {
    auto* loopGrid = Show("ui://Lists/LoopGrid");
    ASSERT_NE(loopGrid, nullptr);
    GList* grid = loopGrid->GetChild<GList>("grid");
    grid->SetVirtualAndLoop();
    grid->SetNumItems(1);
    ScrollPane* pane = grid->GetScrollPane();
    // Five copies of one cell: three lines, 320 px in a view of 150.
    ASSERT_FLOAT_EQ(pane->ContentHeight(), 320);
    EXPECT_FLOAT_EQ(pane->PosY(), 55);
    pane->SetPosY(0);
    pane->onScrollEnd.Call(grid);
    EXPECT_FLOAT_EQ(pane->PosY(), 55);
}

}  // namespace
