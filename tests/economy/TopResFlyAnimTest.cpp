// The currency fly animation: the question to the balance widgets, at most
// ten icons per flight, the whole amount floating up, one overlay for both
// currencies, one callback, and an overlay that goes mid-flight.
#include <gtest/gtest.h>

#include "EconomyTestSupport.h"
#include "economy/TopResFlyAnimMgr.h"
#include "economy/TopResFlyAnimView.h"
#include "gui/GRoot.h"
#include "gui/GTextField.h"
#include "gui/UIObjectFactory.h"
#include "model/AppEvents.h"

namespace economytest {
namespace {

// A balance widget as the top bar has one: an icon and a balance text on the root.
struct Widget {
    // Both objects are shared with the response events, so the receiver gets the very icon and
    // text that the tests later inspect.
    std::shared_ptr<gui::GObject> icon;
    std::shared_ptr<gui::GObject> text;

    Widget(gui::Vec2 at, int owner) : owner_(owner) {
        icon = gui::UIObjectFactory::NewObject("graph");
        icon->SetSize(48, 48);
        icon->SetXY(at.x, at.y);
        text = gui::UIObjectFactory::NewObject("text");
        text->SetSize(120, 48);
        // The icon is 48 wide, so an offset of 56 leaves a gap of 8 before the text.
        text->SetXY(at.x + 56, at.y);
        text->SetText("30");
        gui::GRoot::Inst().AddChild(icon);
        gui::GRoot::Inst().AddChild(text);
        auto& bus = engine::EventBus::Inst();
        bus.Register<ShowDiamondFlyAnim_Get_Node_Event>(
            this, [this](const ShowDiamondFlyAnim_Get_Node_Event&) {
                // The answer is sent from inside the handler of the question. The tests expect the
                // overlay right after a request, with no frame run, so an answer put off to a
                // later frame would come too late.
                engine::EventBus::Inst().Send(
                    ShowDiamondFlyAnim_Response_Node_Event{icon, text, TokenLocation::Home});
            });
        bus.Register<ShowTicketFlyAnim_Get_Node_Event>(this, [this](const ShowTicketFlyAnim_Get_Node_Event&) {
            engine::EventBus::Inst().Send(
                ShowTicketFlyAnim_Response_Node_Event{icon, text, TokenLocation::Read});
        });
    }
    // The handlers capture this object, so they must leave the bus before it dies. The root has
    // its own hold on the two children, and they would stay on screen if they were not removed.
    ~Widget() {
        engine::EventBus::Inst().UnregisterAll(this);
        icon->RemoveFromParent();
        text->RemoveFromParent();
    }
    int owner_;
};

// Counts how often the overlay opens and closes, which shows whether two flights shared one
// overlay or a second one came and went unseen between two checks.
class TopResFlyAnimTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        auto& bus = engine::EventBus::Inst();
        bus.Register<OnViewOpenedEvent>(this, [this](const OnViewOpenedEvent& e) {
            // The event is common to all views, hence the filter by name.
            if (e.viewName == "TopResFlyAnimView") ++overlaysOpened;
        });
        bus.Register<OnViewClosedEvent>(this, [this](const OnViewClosedEvent& e) {
            if (e.viewName == "TopResFlyAnimView") ++overlaysClosed;
        });
    }
    static TopResFlyAnimMgr& Mgr() { return TopResFlyAnimMgr::Inst(); }
    // Null means that no overlay is open, so a test can check for its absence without fetching a
    // view that is not there.
    static TopResFlyAnimView* Overlay() {
        return UIMgr::Inst().CheckViewOpen("TopResFlyAnimView") ? View<TopResFlyAnimView>("TopResFlyAnimView")
                                                                : nullptr;
    }
    int overlaysOpened = 0;
    int overlaysClosed = 0;
};

TEST_F(TopResFlyAnimTest, FifteenHundredDiamondsFlyAsTenIconsToTheWidgetAndFloatTheWholeAmount) {
    Widget bar({600, 40}, 1);
    int finished = 0;
    Mgr().ShowAnimByCount(1500, 0, [&] { ++finished; });
    TopResFlyAnimView* overlay = Overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(Mgr().isShowingDiamondAnim);
    ASSERT_EQ(overlay->Icons().size(), 10u);
    for (const auto& icon : overlay->Icons()) {
        // A lone currency starts around the point (375, 667), and the icons scatter by up to 100
        // either way: x from 275 up to but not including 475, y from 567 up to 767.
        EXPECT_GE(icon->X(), 375 - 100);
        EXPECT_LT(icon->X(), 375 + 100);
        EXPECT_GE(icon->Y(), 667 - 100);
        EXPECT_LT(icon->Y(), 667 + 100);
    }
    // The checks follow one timeline: at 0.73 seconds the icons have landed and the amount is
    // still hidden, at 0.78 it shows, at 0.98 the balance pulses, and by 1.98 the callback has
    // run.
    env.RunSeconds(0.73);
    for (const auto& icon : overlay->Icons()) {
        EXPECT_FALSE(icon->Visible()) << "hidden on arrival";
        EXPECT_NEAR(icon->X(), 600, 0.5);
        EXPECT_NEAR(icon->Y(), 40, 0.5);
    }
    EXPECT_FALSE(overlay->diamondTxt->Visible());
    env.RunSeconds(0.05);
    EXPECT_TRUE(overlay->diamondTxt->Visible());
    EXPECT_EQ(overlay->diamondTxt->Text(), "+1500");
    env.RunSeconds(0.2);
    EXPECT_GT(bar.text->ScaleX(), 1.0f) << "the balance pulses";
    EXPECT_EQ(finished, 0);
    env.RunSeconds(1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(Mgr().isShowingDiamondAnim);
    // The overlay is looked up one frame after the callback, which leaves time for its removal.
    env.RunFrames(1);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(overlaysClosed, 1);
    EXPECT_FLOAT_EQ(bar.text->ScaleX(), 1.0f);
}

TEST_F(TopResFlyAnimTest, BothCurrenciesStartBesideEachOtherShareOneOverlayAndEndOnce) {
    Widget bar({600, 40}, 1);
    int finished = 0;
    Mgr().ShowAnimByCount(20, 5, [&] { ++finished; });
    // With two currencies the starts move to either side of the 375 used by a lone one, diamonds
    // to the right and tickets to the left, at the same height.
    EXPECT_EQ(Mgr().diamondStartScreenPos, (gui::Vec2{562, 667}));
    EXPECT_EQ(Mgr().ticketStartScreenPos, (gui::Vec2{187, 667}));
    ASSERT_NE(Overlay(), nullptr);
    // The limit of ten holds for each currency by itself: 20 diamonds give 10 icons and 5 tickets
    // give 5, so 15 in all.
    EXPECT_EQ(Overlay()->Icons().size(), 15u);
    // This counts the two currencies in flight, not their icons.
    EXPECT_EQ(Overlay()->count, 2);
    env.RunSeconds(2);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(overlaysOpened, 1);
    EXPECT_EQ(overlaysClosed, 1);
    EXPECT_FALSE(Mgr().isShowingDiamondAnim || Mgr().isShowingTicketAnim);
}

TEST_F(TopResFlyAnimTest, ASecondRequestOfACurrencyInFlightIsDroppedAndTheOtherCurrencyJoins) {
    Widget bar({600, 40}, 1);
    int first = 0, second = 0;
    Mgr().ShowAnimByCount(3, 0, [&] { ++first; });
    env.RunSeconds(0.2);
    Mgr().ShowAnimByCount(4, 0, [&] { ++second; });  // its callback replaces the kept one
    EXPECT_EQ(Overlay()->Icons().size(), 3u);
    // This call brings its own start point and no callback. Its 2 icons join the 3 already flying,
    // while the refused request for 4 diamonds added none.
    Mgr().ShowTicketFlyAnim({100, 100}, 2);
    EXPECT_EQ(Overlay()->Icons().size(), 5u);
    EXPECT_EQ(overlaysOpened, 1);
    env.RunSeconds(2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(overlaysClosed, 1);
}

TEST_F(TopResFlyAnimTest, OnlyTheFirstWidgetToAnswerIsTheTarget) {
    // Both widgets answer the question, and this one registered first. The icons must land at its
    // height of 40 and not at 1200, and its text alone may pulse.
    Widget top({600, 40}, 1);
    Widget other({40, 1200}, 2);
    Mgr().ShowDiamondFlyAnim({0, 0}, 2);
    env.RunSeconds(0.73);
    for (const auto& icon : Overlay()->Icons()) EXPECT_NEAR(icon->Y(), 40, 0.5);
    env.RunSeconds(0.3);
    EXPECT_GT(top.text->ScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(other.text->ScaleX(), 1.0f);
}

TEST_F(TopResFlyAnimTest, WithoutAWidgetNothingFliesAndTheCallbackWaitsForALaterFlight) {
    int finished = 0;
    Mgr().ShowAnimByCount(10, 0, [&] { ++finished; });
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_FALSE(Mgr().isShowingDiamondAnim);
    env.RunSeconds(2);
    EXPECT_EQ(finished, 0);
    Widget bar({600, 40}, 1);
    // This flight passes no callback of its own, so the one that runs at its end is the one kept
    // from the request that found no widget.
    Mgr().ShowTicketFlyAnim({0, 0}, 1);
    env.RunSeconds(2);
    EXPECT_EQ(finished, 1);
    // Adding 10 makes the source visible: if this callback ran, the total would be 11 and not 1.
    Mgr().ShowAnimByCount(0, 0, [&] { finished += 10; });
    env.RunSeconds(2);
    EXPECT_EQ(finished, 1) << "nothing to show keeps no callback";
}

TEST_F(TopResFlyAnimTest, AnOverlayGoneMidFlightLeavesNoFlightBehindAndRunsTheCallbackOnce) {
    Widget bar({600, 40}, 1);
    int finished = 0;
    Mgr().ShowAnimByCount(20, 5, [&] { ++finished; });
    // At 0.3 seconds the icons are still on their way, well before the landing seen at 0.73.
    env.RunSeconds(0.3);
    UIMgr::Inst().CloseAllView();
    env.RunFrames(2);
    EXPECT_FALSE(Mgr().isShowingDiamondAnim);
    EXPECT_FALSE(Mgr().isShowingTicketAnim);
    EXPECT_EQ(finished, 1);
    // Waits past the time the flight would have ended, so a leftover step that ran the callback
    // again or left the balance scaled would show.
    env.RunSeconds(2);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(bar.text->ScaleX(), 1.0f);
    // The next gain flies as usual.
    Mgr().ShowAnimByCount(2, 0, [&] { finished += 10; });
    ASSERT_NE(Overlay(), nullptr);
    env.RunSeconds(2);
    // 1 from the broken flight plus 10 from the new one; a second run of the old callback would
    // give another sum.
    EXPECT_EQ(finished, 11);
}

TEST_F(TopResFlyAnimTest, ARequestByCountsTellsWhetherAFlightOfItStarted) {
    EXPECT_FALSE(Mgr().ShowAnimByCount(0, 0, nullptr)) << "nothing to show";
    // This has to come before the widget is built, since its point is that nobody answers.
    EXPECT_FALSE(Mgr().ShowAnimByCount(0, 1, nullptr)) << "no widget answered";
    Widget bar({600, 40}, 1);
    EXPECT_TRUE(Mgr().ShowAnimByCount(0, 1, nullptr));
    EXPECT_FALSE(Mgr().ShowAnimByCount(0, 2, nullptr)) << "tickets are in flight already";
    // One started currency is enough for true, although the tickets in the same request are
    // refused.
    EXPECT_TRUE(Mgr().ShowAnimByCount(3, 2, nullptr)) << "the diamonds start";
    // Lets both flights end while the widget they aim at still exists.
    env.RunSeconds(2);
}

}  // namespace
}  // namespace economytest
