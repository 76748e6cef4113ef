/*
 * Feeds presses, moves, releases, typed text and backspace to the root and checks which object
 * receives them. The tests build small trees under the shared root and drive them in two ways:
 * straight through the root's pointer and text methods, or through TestDriver, which finds an
 * object and taps it. Handlers count or record what arrives, and those results are compared.
 * Stacking order and the order of calls decide the outcome, so steps within a test cannot be
 * swapped freely.
 */
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "gui/GButton.h"
#include "gui/GComboBox.h"
#include "gui/GGraph.h"
#include "gui/GList.h"
#include "gui/GRoot.h"
#include "gui/GTextInput.h"
#include "gui/TestDriver.h"
#include "gui/UIConfig.h"

using namespace gui;

namespace {

// The box comes back without a parent: the caller adds it, and the order of adding decides what
// covers what. DrawRect is what gives it its size.
std::shared_ptr<GGraph> Box(const char* name, float x, float y, float w, float h) {
    auto g = std::make_shared<GGraph>();
    g->SetName(name);
    g->DrawRect(w, h, 0, {}, {200, 200, 200, 255});
    g->SetXY(x, y);
    return g;
}

class InputTest : public guitest::GuiTest {
protected:
    GRoot& root = GRoot::Inst();
    // GoogleTest builds a new fixture for each test, so both counters start at 0.
    int clicksA = 0, clicksB = 0;

    // Boxes "a" (x 0..100) and "b" (x 200..300) on the root, each counting its clicks.
    void AddClickCountingBoxes() {
        auto a = Box("a", 0, 0, 100, 100);
        auto b = Box("b", 200, 0, 100, 100);
        root.AddChild(a);
        root.AddChild(b);
        a->onClick.Add([this] { ++clicksA; });
        b->onClick.Add([this] { ++clicksB; });
    }
};

// Points are in root coordinates while children are placed within the panel, so (150, 150) is (50,
// 50) inside it. The settings at the end build on each other, so their order matters.
TEST_F(InputTest, HitTestingThroughTouchableOpaqueVisibleAndClipping) {
    // A panel at (100,100) 300x300 with a button-sized box and an untouchable cover.
    auto panel = std::make_shared<GComponent>();
    panel->SetName("panel");
    panel->SetXY(100, 100);
    panel->SetSize(300, 300);
    root.AddChild(panel);
    auto under = Box("under", 0, 0, 100, 100);
    auto cover = Box("cover", 0, 0, 100, 100);
    cover->SetTouchable(false);
    // Shares its place with low and is added after it, so it would win the hit if visibility were
    // ignored.
    auto hidden = Box("hidden", 150, 0, 100, 100);
    auto low = Box("low", 150, 0, 100, 100);
    panel->AddChild(under);
    panel->AddChild(low);
    panel->AddChild(hidden);
    panel->AddChild(cover);
    hidden->SetVisible(false);
    auto outside = Box("outside", 400, 0, 50, 50);  // beyond the panel's 300 px
    panel->AddChild(outside);

    struct Case {
        Vec2 point;
        GObject* expected;
        const char* why;
    };
    // Less the panel's offset of 100, the second point is (200, 50), within both low and hidden;
    // the third is (150, 250), below the boxes; the fourth is (420, 20), within outside's x range
    // of 400 to 450.
    Case cases[] = {
        {{150, 150}, under.get(), "an untouchable cover lets the press through"},
        {{300, 150}, low.get(), "a hidden object is never hit"},
        {{250, 350}, nullptr, "a non-opaque component is hit only through its children"},
        {{520, 120}, outside.get(), "without clipping children outside the component are hit"},
        {{50, 50}, nullptr, "nothing there"},
    };
    for (const Case& c : cases) EXPECT_EQ(root.HitTestAt(c.point), c.expected) << c.why;

    panel->SetOpaque(true);
    EXPECT_EQ(root.HitTestAt({250, 350}), panel.get()) << "an opaque component catches its empty area";
    // The panel ends at x 400 in root coordinates, so clipping cuts off the point at 520 that hit
    // a child before.
    panel->SetupOverflow(OverflowType::Hidden);
    EXPECT_EQ(root.HitTestAt({520, 120}), nullptr) << "clipped children are not hit outside the view";
    panel->SetTouchable(false);
    EXPECT_EQ(root.HitTestAt({150, 150}), nullptr)
        << "an untouchable component hides its children from input";
}

TEST_F(InputTest, HitTestFollowsScaleRotationAndScrolling) {
    auto box = Box("box", 100, 100, 100, 50);
    root.AddChild(box);
    // Rotation and scale work around the pivot, here the box's centre at (150, 125).
    box->SetPivot(0.5f, 0.5f);
    box->SetRotation(90);  // now spans x 125..175, y 75..175
    EXPECT_EQ(root.HitTestAt({150, 80}), box.get());
    // This point lies in the unrotated box (x 100..200, y 100..150), so a hit test that ignored
    // the rotation would find it.
    EXPECT_EQ(root.HitTestAt({110, 125}), nullptr);
    box->SetRotation(0);
    box->SetScale(2, 2);  // around its centre: x 50..250, y 75..175
    EXPECT_EQ(root.HitTestAt({60, 90}), box.get());
    // At scale 2 the top left corner stands at (50, 75), so the local point is (60 - 50) / 2 = 5
    // and (90 - 75) / 2 = 7.5.
    const Vec2 local = box->GlobalToLocal({60, 90});
    EXPECT_NEAR(local.x, 5, 1e-3);
    EXPECT_NEAR(local.y, 7.5, 1e-3);
}

TEST_F(InputTest, ClickNeedsTheReleaseOverThePressedObject) {
    AddClickCountingBoxes();
    // Pressed on "a" and released on "b": the sum shows that neither of them takes the click.
    root.OnPointerDown({50, 50});
    root.OnPointerUp({250, 50});
    EXPECT_EQ(clicksA + clicksB, 0);
    root.OnPointerDown({50, 50});
    // A move of 10 pixels each way stays within "a" and must not cancel the click.
    root.OnPointerMove({60, 60});
    root.OnPointerUp({60, 60});
    EXPECT_EQ(clicksA, 1);
}

TEST_F(InputTest, EventsBubbleFromTheTargetToItsAncestorsUntilStopped) {
    auto outer = std::make_shared<GComponent>();
    outer->SetSize(300, 300);
    auto inner = Box("inner", 10, 10, 50, 50);
    outer->AddChild(inner);
    root.AddChild(outer);
    std::vector<std::string> order;
    inner->onClick.Add([&](EventContext& e) {
        order.push_back("inner");
        EXPECT_EQ(e.initiator, inner.get());
    });
    // On the way up, sender becomes the object whose handler runs, while initiator stays the
    // tapped one.
    outer->onClick.Add([&](EventContext& e) {
        order.push_back("outer");
        EXPECT_EQ(e.sender, outer.get());
        EXPECT_EQ(e.initiator, inner.get());
    });
    ASSERT_TRUE(TestDriver::Tap(inner.get()));
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "outer"}));
    order.clear();
    // Set replaces the handler added above; with Add both would run and "inner" would be recorded
    // twice.
    inner->onClick.Set([&](EventContext& e) {
        order.push_back("inner");
        e.StopPropagation();
    });
    ASSERT_TRUE(TestDriver::Tap(inner.get()));
    EXPECT_EQ(order, (std::vector<std::string>{"inner"}));
}

TEST_F(InputTest, HandlersMayDisposeWhatWasTapped) {
    auto box = Box("box", 0, 0, 100, 100);
    root.AddChild(box);
    int clicks = 0;
    // A raw pointer keeps no reference, so the test must not touch the box through it after the
    // tap.
    GObject* raw = box.get();
    box->onClick.Add([&] {
        ++clicks;
        raw->Dispose();
    });
    box.reset();  // the root holds the last reference
    // The box is disposed while its own click is still being delivered, so the dispatch has to
    // cope with its target leaving the root.
    ASSERT_TRUE(TestDriver::Tap(raw));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(root.NumChildren(), 0);
}

TEST_F(InputTest, ModalWaitSwallowsEveryTapUntilClosed) {
    // Set before the wait is shown, because the pane is made from this address.
    UIConfig::Inst().globalModalWaiting = "ui://Base/ModalWaitCom";
    auto box = Box("box", 0, 0, 100, 100);
    root.AddChild(box);
    int clicks = 0;
    box->onClick.Add([&] { ++clicks; });
    root.ShowModalWait();
    EXPECT_TRUE(root.ModalWaiting());
    EXPECT_EQ(root.ModalWaitPane()->ResourceURL(), "ui://Base/ModalWaitCom");
    EXPECT_FALSE(TestDriver::Tap(box.get()));
    // The driver has already refused the tap, so the events also go straight to the root, to show
    // that the pane itself stops them.
    root.OnPointerDown({50, 50});
    root.OnPointerUp({50, 50});
    EXPECT_EQ(clicks, 0);
    // The wait stays above views added later.
    auto later = Box("later", 0, 0, 100, 100);
    // A high order puts this view above ordinary children, yet the wait must remain the last
    // child, which is the topmost.
    later->SetSortingOrder(500);
    root.AddChild(later);
    EXPECT_EQ(root.GetChildAt(root.NumChildren() - 1), root.ModalWaitPane());
    root.CloseModalWait();
    EXPECT_TRUE(TestDriver::Tap(box.get()) == false);  // now covered by "later"
    later->Dispose();
    EXPECT_TRUE(TestDriver::Tap(box.get()));
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, SortingOrderPutsLayersAboveEarlierChildren) {
    auto top = Box("top", 0, 0, 100, 100);
    // Order counts before time of adding: "plain" is added last without an order and still ends up
    // lowest.
    top->SetSortingOrder(101);
    auto mid = Box("mid", 0, 0, 100, 100);
    mid->SetSortingOrder(2);
    auto plain = Box("plain", 0, 0, 100, 100);
    root.AddChild(top);
    root.AddChild(mid);
    root.AddChild(plain);
    std::vector<std::string> names;
    for (auto& c : root.Children()) names.push_back(c->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"plain", "mid", "top"}));
    EXPECT_EQ(root.HitTestAt({50, 50}), top.get());
    // Changing the order of a child already in the root moves it at once: 1 is below the 2 of
    // "mid", which now covers it.
    top->SetSortingOrder(1);
    EXPECT_EQ(root.HitTestAt({50, 50}), mid.get());
}

TEST_F(InputTest, OnlyTheFirstPointerIsFollowedWithMultiTouchOff) {
    AddClickCountingBoxes();
    root.OnPointerDown({50, 50}, 0);
    // Pointer 1 must press and release while pointer 0 is still down; one after the other, each
    // would be a first pointer and could click.
    root.OnPointerDown({250, 50}, 1);
    root.OnPointerUp({250, 50}, 1);
    root.OnPointerUp({50, 50}, 0);
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 0);
}

TEST_F(InputTest, ComboBoxPopupChoosesAValue) {
    auto combo = std::dynamic_pointer_cast<GComboBox>(UIPackage::CreateObjectFromURL("ui://Base/ComboBox"));
    ASSERT_NE(combo, nullptr);
    combo->SetName("combo");
    combo->SetXY(100, 100);
    root.AddChild(combo);
    combo->SetItems({"Chapter 1", "Chapter 3", "Chapter 4"});
    combo->SetValues({"1", "3", "4"});
    int changes = 0;
    combo->onChanged.Add([&] { ++changes; });
    // Values and items match by position: "3" is at index 1, which shows "Chapter 3". Setting it
    // from code raises no onChanged; the user's choice below does.
    combo->SetValue("3");
    EXPECT_EQ(combo->SelectedIndex(), 1);
    EXPECT_EQ(combo->GetChild("title")->Text(), "Chapter 3");
    EXPECT_EQ(changes, 0);

    ASSERT_TRUE(TestDriver::Tap(combo.get()));
    ASSERT_TRUE(combo->DropdownShown());
    GList* list = combo->DropdownList();
    ASSERT_EQ(list->NumChildren(), 3);
    EXPECT_EQ(list->GetChildAt(2)->Text(), "Chapter 4");
    EXPECT_GE(list->Parent()->Y(), combo->Y() + combo->Height());  // below the box
    ASSERT_TRUE(TestDriver::Tap(list->GetChildAt(2)));
    EXPECT_FALSE(combo->DropdownShown());
    EXPECT_EQ(combo->Value(), "4");
    EXPECT_EQ(changes, 1);

    // A press elsewhere closes the popup without a change; a tap on the box toggles it.
    ASSERT_TRUE(TestDriver::Tap(combo.get()));
    // Far from both the box and its popup, so the press counts as one elsewhere.
    root.OnPointerDown({700, 1300});
    root.OnPointerUp({700, 1300});
    EXPECT_FALSE(combo->DropdownShown());
    ASSERT_TRUE(TestDriver::Tap(combo.get()));
    ASSERT_TRUE(TestDriver::Tap(combo.get()));
    EXPECT_FALSE(combo->DropdownShown());
    EXPECT_EQ(changes, 1);
    // No entry has the value "2", so the selection is emptied instead of staying at "4".
    combo->SetValue("2");
    EXPECT_EQ(combo->SelectedIndex(), -1);
    EXPECT_EQ(combo->Value(), "");
}

TEST_F(InputTest, TextInputTakesFocusOnTapAndTypedText) {
    auto input = std::make_shared<GTextInput>();
    input->SetName("nameInputTxt");
    input->SetSize(300, 60);
    // The limit counts characters, not bytes: "Aurél" takes 6 bytes in UTF-8 and still fits.
    input->SetMaxLength(5);
    input->SetPromptText("Your name");
    root.AddChild(input);
    int changes = 0;
    input->onChanged.Add([&] { ++changes; });
    ASSERT_TRUE(TestDriver::Tap(input.get()));
    EXPECT_TRUE(input->Focused());
    root.OnTextInput("Aurélie");  // 7 glyphs, 5 allowed
    EXPECT_EQ(input->Text(), "Aurél");
    root.OnBackspace();
    EXPECT_EQ(input->Text(), "Auré");
    // One change for the whole typed string and one for the backspace, not one for each character.
    EXPECT_EQ(changes, 2);
    // A press on empty ground takes the focus away, and text typed after it reaches no input.
    root.OnPointerDown({700, 1300});
    root.OnPointerUp({700, 1300});
    EXPECT_FALSE(input->Focused());
    root.OnTextInput("x");
    EXPECT_EQ(input->Text(), "Auré");
    // The driver finds the input by name, so no tap is needed first; the added character brings
    // the text to exactly 5.
    EXPECT_TRUE(TestDriver::TypeText("nameInputTxt", "!"));
    EXPECT_EQ(input->Text(), "Auré!");
}

TEST_F(InputTest, DriverFindsByNamePathAndDumpsTheVisibleTree) {
    auto view = std::make_shared<GComponent>();
    view->SetName("HomeView");
    view->SetSize(750, 1334);
    auto tabs = std::make_shared<GComponent>();
    tabs->SetName("tabs");
    tabs->SetSize(750, 100);
    auto store = std::dynamic_pointer_cast<GButton>(UIPackage::CreateObjectFromURL("ui://Base/Button"));
    store->SetName("btnStore");
    store->SetTitle("Store");
    tabs->AddChild(store);
    auto deep = std::make_shared<GComponent>();
    deep->SetName("holder");
    deep->SetSize(750, 1334);
    deep->AddChild(tabs);
    view->AddChild(deep);
    root.AddChild(view);

    EXPECT_EQ(TestDriver::Find("HomeView/tabs/btnStore"), store.get());  // "holder" is searched through
    EXPECT_EQ(TestDriver::Find("HomeView/btnMissing"), nullptr);
    int taps = 0;
    store->onClick.Add([&] { ++taps; });
    EXPECT_TRUE(TestDriver::Tap("HomeView/tabs/btnStore"));
    EXPECT_EQ(taps, 1);
    const std::string dump = TestDriver::DumpTree();
    EXPECT_NE(dump.find("GButton 'btnStore'"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"Store\""), std::string::npos) << dump;
    // Hiding the button takes it out of the path search and the dump alike, so a tap by path fails
    // too.
    store->SetVisible(false);
    EXPECT_EQ(TestDriver::Find("HomeView/tabs/btnStore"), nullptr);
    EXPECT_EQ(TestDriver::DumpTree().find("btnStore"), std::string::npos);
    EXPECT_FALSE(TestDriver::Tap("HomeView/tabs/btnStore"));
}

}  // namespace
