#pragma once
// The app as a user starts it, in-process and headless: the start scene on the
// virtual clock of a fresh engine, pointed at a development service on a free
// loopback port. The sample content is generated once per build; each test
// gets its own service state and data directory. "A new process" resets every
// engine and app state but keeps the data directory, as a second launch does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DevService.h"
#include "support/TempDir.h"
#include "support/TestEnv.h"

namespace e2e {

class AppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts the service (options on top of the suite's content and this test's state).
    void StartService(devservice::ServiceOptions extra = {});
    // Builds the start scene; start-up begins on the next frames.
    void LaunchApp();
    // Forgets every engine and app state, keeping the data directory.
    void NewProcess();

    // qmtest::PumpUntil with the longer bound a whole start-up needs.
    bool PumpUntil(const std::function<bool()>& condition, double realSeconds = 30);
    // Start-up opened the home window.
    bool ReachedHome() const;
    // Requests the app sent whose URL contains `part`.
    size_t Requests(const std::string& part) const;
    // Analytics events of that name sent so far.
    size_t Tracked(const std::string& eventName) const;
    // The start-up progress reported on the bus since launch.
    const std::vector<float>& Progress() const { return *progress; }

    static std::string ContentDir();

    std::unique_ptr<qmtest::TestEnv> env;
    std::unique_ptr<qmtest::TempDir> state;
    std::unique_ptr<devservice::DevService> service;
    std::shared_ptr<std::vector<float>> progress = std::make_shared<std::vector<float>>();

private:
    void PrepareApp();
    std::string dataDir;
};

}  // namespace e2e
