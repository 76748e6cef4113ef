#pragma once
// A fresh data directory, virtual clock and log capture per test, and a pump
// that runs frames until work on other threads (workers, HTTP) has come back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/MainQueue.h"
#include "engine/Settings.h"
#include "engine/Worker.h"
#include "support/PumpUntil.h"

namespace filestest {

struct CapturedLog {
    std::mutex mutex;
    std::vector<std::pair<engine::LogLevel, std::string>> lines;

    size_t Count(engine::LogLevel level, const std::string& part) {
        std::lock_guard lock(mutex);
        size_t n = 0;
        for (auto& [l, text] : lines)
            if (l == level && text.find(part) != std::string::npos) ++n;
        return n;
    }
    size_t Errors() {
        std::lock_guard lock(mutex);
        size_t n = 0;
        for (auto& line : lines)
            if (line.first == engine::LogLevel::Error) ++n;
        return n;
    }
};

class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetEngineForTests();
        char pattern[] = "/tmp/qm_files_XXXXXX";
        root = mkdtemp(pattern);
        engine::SetDataDir(root + "/data");
        clock = std::make_unique<engine::ScopedVirtualClock>();
        log = std::make_shared<CapturedLog>();
        engine::SetLogSink([log = log](engine::LogLevel level, std::string_view text) {
            std::lock_guard lock(log->mutex);
            log->lines.emplace_back(level, std::string(text));
        });
        engine::SetLogToStderr(false);
    }
    void TearDown() override {
        // Let any worker still running deliver before the directory goes.
        Pump([] { return engine::Worker::Running() == 0; }, 5);
        engine::SetLogSink({});
        engine::SetLogToStderr(true);
        if (HasFailure()) {
            std::lock_guard lock(log->mutex);
            for (auto& [level, text] : log->lines) std::cerr << "  log: " << text << "\n";
        }
        engine::ResetEngineForTests();
        clock.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // Runs frames until `done` holds; gives up after `seconds` of real time (a hung
    // transfer fails the test instead of the suite).
    static bool Pump(const std::function<bool()>& done, double seconds = 20) {
        return qmtest::PumpUntil(done, seconds);
    }

    std::string root;
    std::unique_ptr<engine::ScopedVirtualClock> clock;
    std::shared_ptr<CapturedLog> log;
};

}  // namespace filestest
