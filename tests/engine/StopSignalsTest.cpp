#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "engine/StopSignals.h"

namespace {

// Each case runs in a child process of its own: the handlers stay there.
class StopSignalsTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

[[noreturn]] void StuckForever() {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST_F(StopSignalsTest, ASignalIsNotedForTheLoopToQuit) {
    for (int signo : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signo);
        EXPECT_EXIT(
            {
                engine::InstallStopSignals(30);
                const bool before = engine::StopRequested();
                raise(signo);
                _exit(!before && engine::StopRequested() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(StopSignalsTest, AMainThreadThatNeverComesBackIsEndedAfterTheGracePeriod) {
    for (int signo : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signo);
        EXPECT_EXIT(
            {
                engine::InstallStopSignals(0.2);
                raise(signo);
                StuckForever();
            },
            ::testing::ExitedWithCode(128 + signo), "still running after the stop signal");
    }
}

TEST_F(StopSignalsTest, ASecondSignalEndsTheProcessAtOnce) {
    EXPECT_EXIT(
        {
            engine::InstallStopSignals(30);
            raise(SIGTERM);
            raise(SIGINT);
            StuckForever();
        },
        ::testing::ExitedWithCode(128 + SIGINT), "");
}

}  // namespace
