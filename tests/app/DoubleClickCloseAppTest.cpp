/*
 * Presses the back key on the handler directly and moves the test clock between presses. One press
 * raises a counter, a second within two seconds quits the loop, and a counter left alone falls
 * back to zero. Each test ends with its quitting press, if it has one, because the loop stays
 * quitting.
 */
#include <gtest/gtest.h>

#include "app/DoubleClickCloseApp.h"
#include "engine/GameObject.h"
#include "engine/Loop.h"
#include "platform/TimeLog.h"
#include "support/TestEnv.h"

namespace {

class DoubleClickCloseAppTest : public qmtest::EngineTest {
protected:
    void SetUp() override {
        TimeLog::ResetForTests();
        engine::GameObject* object = engine::Scene::Create("DoubleClickCloseApp");
        handler = object->AddComponent<DoubleClickCloseApp>();
        env.RunFrames(1);
    }
    void TearDown() override {
        // The hook is static, so a lambda left here would still answer in the next test.
        DoubleClickCloseApp::backKeyDown = nullptr;
        TimeLog::ResetForTests();
    }
    DoubleClickCloseApp* handler = nullptr;
};

TEST_F(DoubleClickCloseAppTest, SecondPressWithinTwoSecondsQuitsLaterOneOnlyToastsAgain) {
    struct Case {
        double gap;
        bool quits;
    } cases[] = {{2.5, false}, {1.5, true}};  // quitting last: the loop stays quitting
    for (const auto& c : cases) {
        handler->OnBackPressed();
        EXPECT_EQ(handler->backPressedCount, 1);
        // After 2.5 s the first press has expired, so the second counts as a new first one and
        // leaves 1. After 1.5 s it completes the pair, which quits and leaves 0.
        env.RunSeconds(c.gap);
        handler->OnBackPressed();
        EXPECT_EQ(engine::Loop::Inst().Quitting(), c.quits) << c.gap;
        EXPECT_EQ(handler->backPressedCount, c.quits ? 0 : 1) << c.gap;
        if (!c.quits) {
            // The reset after the second press still comes 2 s later.
            env.RunSeconds(2.1);
            EXPECT_EQ(handler->backPressedCount, 0);
        }
        handler->backPressedCount = 0;
    }
}

TEST_F(DoubleClickCloseAppTest, TheDesktopIgnoresTheBackKey) {
    // The key reads as down on each of the ten frames.
    DoubleClickCloseApp::backKeyDown = [] { return true; };
    env.RunFrames(10);
    EXPECT_EQ(handler->backPressedCount, 0);
    EXPECT_FALSE(engine::Loop::Inst().Quitting());
}

TEST_F(DoubleClickCloseAppTest, QuittingReportsTheUseTimeFirst) {
    TimeLog::ResumeApp();
    env.Clock().AdvanceWall(30);
    handler->OnBackPressed();
    handler->OnBackPressed();
    EXPECT_TRUE(env.Log().Contains("[Sensors Log] app_use_time"));
    EXPECT_TRUE(engine::Loop::Inst().Quitting());
}

}  // namespace
