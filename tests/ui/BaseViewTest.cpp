#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "gui/GComponent.h"
#include "gui/Timers.h"
#include "gui/UIPanel.h"
#include "ui/BaseView.h"
#include "ui/ViewFactory.h"

namespace {

class TimedView : public BaseView {
public:
    int fired = 0;
    gui::TimerCallback LaterCallback() {
        return gui::TimerCallback(this, "Later", [this] { ++fired; });
    }
    void Later(float delay) { CallLater(delay, LaterCallback()); }
};

class BaseViewTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ViewFactory::Register<TimedView>("TimedView");
        assets.Write("ui/Fit/package.json", R"({"name": "Fit"})");
        assets.Write("ui/Fit/Screen.json", R"({"type": "component", "size": [750, 1334], "children": [
            {"type": "graph", "name": "fitComponent", "xy": [0, 0], "size": [750, 100]},
            {"type": "graph", "name": "bottomFitComponent", "xy": [0, 1274], "size": [750, 60]}]})");
        WriteTemplate("Timed", "Fit", "Screen", R"([{"class": "TimedView"}])");
    }
    TimedView* Open() {
        gui::UIPanel* panel = UIMgr::Inst().OpenView("Timed");
        return panel ? panel->Owner().GetComponent<TimedView>() : nullptr;
    }
};

TEST_F(BaseViewTest, TheDesktopHasNoUnsafeAreaToFit) {
    TimedView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_FLOAT_EQ(view->ui->GetChild("fitComponent")->Height(), 0.0f);
    EXPECT_FLOAT_EQ(view->ui->GetChild("bottomFitComponent")->Height(), 60.0f);
}

TEST_F(BaseViewTest, StartingATimerAgainReplacesItAndRemovingItStopsIt) {
    TimedView* view = Open();
    ASSERT_NE(view, nullptr);
    view->Later(1.0f);
    env.RunSeconds(0.6);
    view->Later(1.0f);  // counted from now
    env.RunSeconds(0.6);
    EXPECT_EQ(view->fired, 0);
    env.RunSeconds(0.6);
    EXPECT_EQ(view->fired, 1);

    view->Later(0.5f);
    view->RemoveTimer(view->LaterCallback());  // an equal callback, made anew
    view->RemoveTimer(gui::TimerCallback());   // none given: nothing happens
    env.RunSeconds(1);
    EXPECT_EQ(view->fired, 1);
    EXPECT_TRUE(view->cbList.empty());
}

TEST_F(BaseViewTest, ATemplateNamingAnUnknownClassOpensWithoutIt) {
    WriteTemplate("Unknown", "Fit", "Screen", R"([{"class": "NoSuchView"}])");
    gui::UIPanel* panel = UIMgr::Inst().OpenView("Unknown");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(env.Log().Contains("no class NoSuchView is registered"));
}

}  // namespace
