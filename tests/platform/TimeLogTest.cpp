/*
 * Drives the static TimeLog through app, reader, launch and section timing and checks what reaches
 * the captured log. Tests move the test clock by hand with Pass, so the expected durations are
 * exact. TimeLog keeps its state between calls in statics, so the fixture resets it before and
 * after each test. Events are counted by name in the log lines, and durations are matched as text
 * in milliseconds.
 */
#include <gtest/gtest.h>

#include "platform/TimeLog.h"
#include "support/TestEnv.h"

namespace {

class TimeLogTest : public qmtest::EngineTest {
protected:
    void SetUp() override { TimeLog::ResetForTests(); }
    void TearDown() override { TimeLog::ResetForTests(); }
    size_t Sent(const std::string& name) {
        // The space after the name keeps a longer event name with the same beginning from being
        // counted. A line with both prefixes still counts once.
        size_t n = 0;
        for (const auto& line : env.Log().Lines())
            if (line.text.find("[Sensors Log] " + name + " ") != std::string::npos ||
                line.text.find("[DataPointMgr Track] " + name + " ") != std::string::npos)
                ++n;
        return n;
    }
    // Wall time passes as the device clock sees it.
    void Pass(double seconds) { env.Clock().AdvanceWall(seconds); }
};

TEST_F(TimeLogTest, LongReadingThenBackgroundReportsReadingMarketingAndUseTime) {
    TimeLog::ResumeApp();
    TimeLog::OpenReadingPage();
    Pass(25 * 60);
    TimeLog::PauseApp();
    EXPECT_EQ(Sent("reading_duration"), 1u) << env.Log().Dump();
    EXPECT_EQ(Sent("read_duartion_more_than_20min"), 1u);
    EXPECT_EQ(Sent("app_use_time"), 1u);
    EXPECT_TRUE(env.Log().Contains("\"duration\":1500000.0"));

    // The background period is no reading; coming back starts a new period.
    Pass(600);
    TimeLog::ResumeApp();
    EXPECT_TRUE(env.Log().Contains("重置reading_duration"));
    Pass(60);
    // Drops the first period's lines, so the counts below belong to the second period alone: 60 s,
    // which is under 20 minutes.
    env.Log().Clear();
    TimeLog::PauseApp();
    EXPECT_EQ(Sent("reading_duration"), 1u);
    EXPECT_EQ(Sent("read_duartion_more_than_20min"), 0u);
    EXPECT_TRUE(env.Log().Contains("\"duration\":60000.0")) << env.Log().Dump();
}

TEST_F(TimeLogTest, LeavingTheReaderReportsOnceAndAPauseWithoutResumeReportsNothing) {
    TimeLog::ResumeApp();
    TimeLog::OpenReadingPage();
    Pass(30);
    TimeLog::QuitReadingPage();
    Pass(30);
    TimeLog::PauseApp();
    TimeLog::PauseApp();
    EXPECT_EQ(Sent("reading_duration"), 1u);
    EXPECT_EQ(Sent("app_use_time"), 1u);
    // 30 s in the reader plus 30 s after it make 60 s of app use.
    EXPECT_TRUE(env.Log().Contains("\"duration\":60000.0"));
}

TEST_F(TimeLogTest, LaunchIsReportedOncePerProcess) {
    TimeLog::EndLaunch();  // no start yet: nothing
    EXPECT_EQ(Sent("app_launch_time"), 0u);
    TimeLog::StartLaunch();
    Pass(2.5);
    TimeLog::EndLaunch();
    // A restart runs the sequence again.
    TimeLog::StartLaunch();
    Pass(1);
    TimeLog::EndLaunch();
    EXPECT_EQ(Sent("app_launch_time"), 1u);
    EXPECT_TRUE(env.Log().Contains("\"duration\":2500.0"));
    EXPECT_FALSE(TimeLog::isAppStart);
}

TEST_F(TimeLogTest, SectionsDoNotNest) {
    EXPECT_EQ(TimeLog::EndSection(), 0.0);
    TimeLog::BeginSection();
    Pass(1);
    TimeLog::BeginSection();
    Pass(0.25);
    // The second begin replaces the first, so this is 250 ms and not 1250. Ending uses the start
    // up, so another end returns 0.
    EXPECT_DOUBLE_EQ(TimeLog::EndSection(), 250.0);
    EXPECT_EQ(TimeLog::EndSection(), 0.0);
}

}  // namespace
