#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/EventBus.h"
#include "gui/GComponent.h"
#include "gui/GRoot.h"
#include "gui/Timers.h"
#include "gui/UIPackage.h"
#include "gui/UIPanel.h"
#include "ui/BaseView.h"
#include "ui/UIMgr.h"
#include "ui/ViewFactory.h"

namespace {

// Records its lifecycle; starts a repeating timer that must die with it.
class ProbeView : public BaseView {
public:
    static inline int created = 0, removed = 0, ticks = 0;
    void AddEvent() override { ++created; }
    void RemoveEvent() override { ++removed; }
    void StartTicking() {
        StartTimer(0.1f, 0, gui::TimerCallback(this, "Tick", [] { ++ticks; }));
    }
    // A one-shot due in the next frame.
    void TickSoon() {
        CallLater(gui::TimerCallback(this, "Soon", [] { ++ticks; }));
    }
};

class UIMgrTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ProbeView::created = ProbeView::removed = ProbeView::ticks = 0;
        ViewFactory::Register<ProbeView>("ProbeView");
        WritePackage("P1", {"A", "B"});
        WritePackage("P2", {"C", "D"});
        const char* probe = R"([{"class": "ProbeView"}])";
        WriteTemplate("A", "P1", "A", probe);
        WriteTemplate("B", "P1", "B", probe);
        WriteTemplate("C", "P2", "C", probe);
        WriteTemplate("D", "P2", "D", probe);
        WriteTemplate("HomeView", "P1", "A", probe);
        assets.Write("Prefabs/NoPanel.json", R"({"components": [{"class": "ProbeView"}]})");
        auto& bus = engine::EventBus::Inst();
        bus.Register<OnViewOpenedEvent>(this,
                                        [this](const OnViewOpenedEvent& e) { opened.push_back(e.viewName); });
        bus.Register<OnViewClosedEvent>(this,
                                        [this](const OnViewClosedEvent& e) { closed.push_back(e.viewName); });
    }
    static std::string Name(gui::UIPanel* panel) { return panel ? panel->Owner().Name() : "none"; }
    static int Order(const std::string& view) {
        gui::UIPanel* panel = UIMgr::Inst().GetView(view);
        return panel ? panel->SortingOrder() : -1;
    }
    std::vector<std::string> opened, closed;
};

TEST_F(UIMgrTest, OrdersAndCurrentViewFollowOpenAndCloseSequences) {
    struct Step {
        char op;  // 'o'pen or 'c'lose
        const char* view;
    };
    struct Case {
        std::vector<Step> steps;
        std::vector<std::pair<std::string, int>> orders;
        const char* current;
        const char* previous;
    } cases[] = {
        {{{'o', "A"}, {'o', "B"}, {'o', "C"}}, {{"A", 0}, {"B", 1}, {"C", 2}}, "C", "B"},
        {{{'o', "A"}, {'o', "B"}, {'o', "C"}, {'c', "C"}}, {{"A", 0}, {"B", 1}}, "B", "A"},
        {{{'o', "A"}, {'o', "B"}, {'o', "C"}, {'c', "C"}, {'o', "D"}},
         {{"A", 0}, {"B", 1}, {"D", 2}},
         "D",
         "B"},
        {{{'o', "A"}, {'o', "B"}, {'o', "C"}, {'c', "A"}, {'o', "D"}, {'c', "D"}},
         {{"B", 1}, {"C", 2}},
         "C",
         "B"},
        {{{'o', "A"}, {'c', "A"}}, {}, "none", "none"},
        {{{'o', "A"}, {'o', "B"}, {'c', "A"}}, {{"B", 1}}, "B", "none"},
        {{{'o', "A"}, {'c', "Z"}}, {{"A", 0}}, "A", "none"},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& s : c.steps) {
            trace += std::string(1, s.op) + s.view + " ";
            if (s.op == 'o')
                UIMgr::Inst().OpenView(s.view);
            else
                UIMgr::Inst().CloseView(std::string(s.view));
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(UIMgr::Inst().GetViewCount(), static_cast<int>(c.orders.size()));
        for (const auto& [view, order] : c.orders) EXPECT_EQ(Order(view), order) << view;
        EXPECT_EQ(Name(UIMgr::Inst().GetCurUiPanel()), c.current);
        EXPECT_EQ(Name(UIMgr::Inst().GetPreUiPanel()), c.previous);
        UIMgr::Inst().CloseAllView();
        env.RunFrames(1);
    }
}

TEST_F(UIMgrTest, ReopeningAnOpenViewOnlyMakesItCurrent) {
    UIMgr::Inst().OpenView("HomeView");
    UIMgr::Inst().OpenView("B");
    gui::UIPanel* again = UIMgr::Inst().OpenView("HomeView");
    EXPECT_EQ(again, UIMgr::Inst().GetView("HomeView"));
    EXPECT_EQ(opened, (std::vector<std::string>{"HomeView", "B"}));
    EXPECT_EQ(Order("HomeView"), 0);
    EXPECT_EQ(Name(UIMgr::Inst().GetCurUiPanel()), "HomeView");
    EXPECT_EQ(Name(UIMgr::Inst().GetPreUiPanel()), "HomeView");  // set when B opened above it
    EXPECT_EQ(ProbeView::created, 2);
}

TEST_F(UIMgrTest, PackagesLiveWhileAViewUsesThemAndBaseAlways) {
    UIMgr::Inst().OpenView("A");
    UIMgr::Inst().OpenView("B");
    UIMgr::Inst().OpenView("C");
    UIMgr::Inst().OpenView("AlertMessageView");
    EXPECT_TRUE(Loaded("P1") && Loaded("P2"));
    UIMgr::Inst().CloseView(std::string("A"));
    EXPECT_TRUE(Loaded("P1")) << "B still uses it";
    UIMgr::Inst().CloseView(std::string("C"));
    EXPECT_FALSE(Loaded("P2"));
    UIMgr::Inst().CloseView(std::string("B"));
    EXPECT_FALSE(Loaded("P1"));
    UIMgr::Inst().CloseView(std::string("AlertMessageView"));
    EXPECT_TRUE(Loaded("Base")) << "the last view closed keeps Base";
    // A closed package comes back with the next view that needs it.
    ASSERT_NE(UIMgr::Inst().OpenView("D"), nullptr);
    EXPECT_TRUE(Loaded("P2"));
}

TEST_F(UIMgrTest, CloseAllSendsNoEventsUnloadsAndClearsTheModalWait) {
    UIMgr::Inst().OpenView("A");
    UIMgr::Inst().OpenView("C");
    gui::GRoot::Inst().ShowModalWait();
    UIMgr::Inst().CloseAllView();
    EXPECT_TRUE(closed.empty());
    EXPECT_EQ(UIMgr::Inst().GetViewCount(), 0);
    EXPECT_EQ(UIMgr::Inst().GetCurUiPanel(), nullptr);
    EXPECT_FALSE(gui::GRoot::Inst().ModalWaiting());
    EXPECT_FALSE(Loaded("P1") || Loaded("P2"));
    EXPECT_TRUE(Loaded("Base"));
    env.RunFrames(1);
    EXPECT_EQ(ProbeView::removed, 2) << "the destruction hooks ran";
}

TEST_F(UIMgrTest, ClosingDestroysAtTheEndOfTheFrameAndStopsTheViewsTimers) {
    auto* view = UIMgr::Inst().OpenView("A")->Owner().GetComponent<ProbeView>();
    ASSERT_NE(view, nullptr);
    env.RunFrames(1);
    view->StartTicking();
    env.RunSeconds(0.35);
    const int ticksBefore = ProbeView::ticks;
    EXPECT_GE(ticksBefore, 3);
    UIMgr::Inst().CloseView(view);
    EXPECT_EQ(closed, (std::vector<std::string>{"A"}));
    EXPECT_EQ(ProbeView::removed, 0) << "the object lives until the frame ends";
    env.RunFrames(1);
    EXPECT_EQ(ProbeView::removed, 1);
    env.RunSeconds(1);
    EXPECT_EQ(ProbeView::ticks, ticksBefore);
    EXPECT_EQ(gui::Timers::Inst().Count(), 0u);
}

// The object goes at the frame's end and its package at once: a timer due in
// that frame (a home section built late) must not run.
TEST_F(UIMgrTest, ATimerDueInTheFrameAfterTheCloseDoesNotRun) {
    auto* view = UIMgr::Inst().OpenView("C")->Owner().GetComponent<ProbeView>();
    ASSERT_NE(view, nullptr);
    env.RunFrames(1);
    view->TickSoon();
    UIMgr::Inst().CloseView(view);
    EXPECT_FALSE(gui::UIPackage::GetByName("P2")) << "the package went with the view";
    env.RunFrames(2);
    EXPECT_EQ(ProbeView::ticks, 0);
    EXPECT_EQ(ProbeView::removed, 1);
}

TEST_F(UIMgrTest, AViewClosedInTheFrameItOpenedStillRunsItsDestructionHook) {
    UIMgr::Inst().OpenView("A");
    UIMgr::Inst().CloseView(std::string("A"));
    env.RunFrames(2);
    EXPECT_EQ(ProbeView::created, 1);
    EXPECT_EQ(ProbeView::removed, 1);
}

TEST_F(UIMgrTest, TemplatesWithoutPanelOrFileOpenNothing) {
    struct Case {
        const char* view;
        const char* logged;
    } cases[] = {{"NoPanel", "请为界面预设绑定UIPanel"},
                 {"Missing", "no resource resources://Prefabs/Missing"}};
    for (const auto& c : cases) {
        env.Log().Clear();
        EXPECT_EQ(UIMgr::Inst().OpenView(c.view), nullptr);
        EXPECT_TRUE(env.Log().Contains(c.logged)) << env.Log().Dump();
        EXPECT_EQ(UIMgr::Inst().GetViewCount(), 0);
        EXPECT_TRUE(opened.empty());
    }
    env.RunFrames(1);
    EXPECT_EQ(engine::Scene::Find("NoPanel"), nullptr);
}

TEST_F(UIMgrTest, ToastsStackFrom101AndStayOutOfTheTable) {
    UIMgr::Inst().OpenView("A");
    std::vector<gui::UIPanel*> toasts;
    for (int i = 0; i < 3; ++i) toasts.push_back(UIMgr::Inst().OpenToast("C"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(toasts[i]->SortingOrder(), 101 + i);
    EXPECT_EQ(UIMgr::Inst().GetViewCount(), 1);
    EXPECT_EQ(Name(UIMgr::Inst().GetCurUiPanel()), "A");
    UIMgr::Inst().CloseToast(&toasts[0]->Owner());
    EXPECT_EQ(UIMgr::Inst().ToastOrder(), 102);
    EXPECT_TRUE(Loaded("P2")) << "two toasts still show from it";
    EXPECT_EQ(UIMgr::Inst().OpenToast("D")->SortingOrder(), 103)
        << "out-of-order closing can repeat an order";
    EXPECT_TRUE(opened == std::vector<std::string>{"A"});
}

TEST_F(UIMgrTest, CheckViewOpenNeedsAnActiveObject) {
    gui::UIPanel* panel = UIMgr::Inst().OpenView("A");
    EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("A"));
    panel->Owner().SetActive(false);
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("A"));
    UIMgr::Inst().OpenView("A");
    EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("A"));
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("B"));
}

}  // namespace
