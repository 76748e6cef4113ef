// The start scene's automation hook (the driver only in a debug build with
// the tools built in; the hook always removes itself) and the log viewer.
#include <gtest/gtest.h>

#include "GmTestSupport.h"
#include "devtools/AutomationHookMgr.h"
#include "devtools/LogViewerView.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "gui/GTextField.h"

namespace devtoolstest {
namespace {

class AutomationHookTest : public GmTest {};

TEST_F(AutomationHookTest, AddsTheDriverOnlyInADebugBuildAndRemovesItself) {
    struct Case {
        bool tools;
        const char* version;
        bool driver;
    };
    for (const Case& c :
         {Case{true, "1.2.3.4", true}, Case{true, "1.2.3", false}, Case{false, "1.2.3.4", false}}) {
        GmGate::SetToolsBuiltForTest(c.tools);
        engine::Settings::Inst().Set("app.version", c.version);
        engine::GameObject* object = engine::Scene::Create("AutomationHookMgr");
        object->AddComponent<AutomationHookMgr>();
        env.RunFrames(2);
        EXPECT_EQ(object->GetComponent<AutomationHookMgr>(), nullptr) << c.version;
        EXPECT_EQ(object->GetComponent<UiAutomationDriver>() != nullptr, c.driver) << c.tools << c.version;
        env.RunFrames(30);
        EXPECT_EQ(object->GetComponent<UiAutomationDriver>() != nullptr, c.driver) << "stays for the process";
        engine::Scene::Destroy(object);
        env.RunFrames(1);
    }
}

TEST_F(AutomationHookTest, TheDriverSeesAndTapsTheUi) {
    engine::Settings::Inst().Set("app.version", "1.2.3.4");
    engine::GameObject* object = engine::Scene::Create("AutomationHookMgr");
    object->AddComponent<AutomationHookMgr>();
    env.RunFrames(2);
    auto* driver = object->GetComponent<UiAutomationDriver>();
    ASSERT_NE(driver, nullptr);
    UIMgr::Inst().OpenView("GmView");
    env.RunSeconds(0.5);
    EXPECT_NE(driver->DumpTree().find("addDiamond"), std::string::npos);
    EXPECT_TRUE(driver->Tap("GmView/addDiamond"));
    env.RunFrames(1);
    EXPECT_EQ(Player::Inst().DiamondCnt(), 130);
}

class LogViewerTest : public GmTest {};

TEST_F(LogViewerTest, ShowsTheLastTwoHundredLinesAndTellsWhetherItShows) {
    engine::Settings::Inst().Set("app.version", "1.0.0.1");  // a debug build: the tools work at once
    for (int i = 0; i < 250; ++i) engine::LogInfo("line " + std::to_string(i));
    EXPECT_FALSE(LogViewerView::IsShown());
    LogViewerView::Toggle();
    env.RunSeconds(0.5);
    EXPECT_TRUE(LogViewerView::IsShown());
    auto* view = View<LogViewerView>(LogViewerView::VIEW_NAME);
    ASSERT_NE(view, nullptr);
    gui::GTextField* text = view->logTxt;
    ASSERT_NE(text, nullptr);
    const std::string shown = text->Text();
    EXPECT_EQ(shown.find("line 49\n"), std::string::npos) << "older lines are gone";
    EXPECT_NE(shown.find("[info] line 249"), std::string::npos);
    EXPECT_EQ(engine::RecentLogLines().size(), 200u);
    LogViewerView::Toggle();
    env.RunSeconds(0.5);
    EXPECT_FALSE(LogViewerView::IsShown());
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen(LogViewerView::VIEW_NAME));
}

TEST_F(LogViewerTest, InAReleaseBuildTheLogShowsOnlyAfterThePanelsPassword) {
    engine::LogInfo("onPayCallback json is {\"order_id\":\"GPA.1\"}");
    LogViewerView::Toggle();
    env.RunSeconds(0.5);
    auto* view = View<LogViewerView>(LogViewerView::VIEW_NAME);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->logTxt, nullptr);
    EXPECT_EQ(view->logTxt->Text(), "") << "the gesture alone shows no log";
    EXPECT_FALSE(view->logPane->Visible());
    LogViewerView::Toggle();
    env.RunSeconds(0.5);

    // A wrong password opens nothing; the right one opens the log for this run.
    for (const char* typed : {"123", "915837290"}) {
        ASSERT_NE(Open(), nullptr);
        ASSERT_TRUE(gui::TestDriver::TypeText("GmView/passwordTxt", typed));
        ASSERT_TRUE(Tap("GmView/confirmBtn"));
        env.RunFrames(2);
        EXPECT_EQ(GmGate::CommandsAllowed(), std::string(typed) == "915837290") << typed;
        UIMgr::Inst().CloseView("GmView");
        env.RunFrames(2);
    }
    LogViewerView::Toggle();
    env.RunSeconds(0.5);
    view = View<LogViewerView>(LogViewerView::VIEW_NAME);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->logTxt->Text().find("onPayCallback json is"), std::string::npos);
    EXPECT_TRUE(view->logPane->Visible());
}

}  // namespace
}  // namespace devtoolstest
