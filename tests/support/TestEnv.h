#pragma once
// A clean engine for one test: state reset, a temporary data directory,
// preferences opened there, a virtual clock, a virtual-mode loop and the log
// captured (printed if the test fails). Use it as a fixture member, or derive
// the fixture from EngineTest.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/Clock.h"
#include "engine/Loop.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace qmtest {

class TestEnv {
public:
    explicit TestEnv(double unixSeconds = 1767225600.0 /* 2026-01-01 UTC */, int64_t utcOffset = 0);
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    const std::string& DataDir() const { return dataDir_.Path(); }
    const TempDir& Dir() const { return dataDir_; }
    engine::VirtualClock& Clock() { return **clock_; }
    LogCapture& Log() { return *log_; }

    void RunFrames(long count);
    void RunSeconds(double seconds);
    // Frames until `condition` holds: `maxFrames` as fast as they run, then
    // paced against real time (PumpUntil) until its bound.
    bool RunUntil(const std::function<bool()>& condition, long maxFrames = 6000);

private:
    TempDir dataDir_;
    std::unique_ptr<LogCapture> log_;
    std::unique_ptr<engine::ScopedVirtualClock> clock_;
};

class EngineTest : public ::testing::Test {
protected:
    TestEnv env;
};

}  // namespace qmtest
