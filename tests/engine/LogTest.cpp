#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

TEST(LogTest, LinesReachFileAndSinkWithTheirLevel) {
    qmtest::TempDir dir;
    qmtest::LogCapture capture;
    SetLogFile(dir.File("app.log"));
    LogInfo("Start request: /homepage");
    LogWarning("slow");
    LogError("[ZipUtility.UnZip]: broken");
    SetLogFile("");
    LogInfo("after close");

    const std::string file = qmtest::TempDir::Read(dir.File("app.log"));
    EXPECT_NE(file.find("[info] Start request: /homepage\n"), std::string::npos) << file;
    EXPECT_NE(file.find("[warning] slow\n"), std::string::npos);
    EXPECT_NE(file.find("[error] [ZipUtility.UnZip]: broken\n"), std::string::npos);
    EXPECT_EQ(file.find("after close"), std::string::npos);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "[ZipUtility.UnZip]: broken"));
    EXPECT_EQ(capture.Count(LogLevel::Info), 2u);
}

TEST(LogTest, LinesFromManyThreadsAreWrittenWhole) {
    qmtest::TempDir dir;
    qmtest::LogCapture capture;
    SetLogFile(dir.File("threads.log"));
    constexpr int THREADS = 8, LINES = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < LINES; ++i)
                LogInfo("thread " + std::to_string(t) + " line " + std::to_string(i) + " end");
        });
    for (auto& th : threads) th.join();
    SetLogFile("");
    std::istringstream in(qmtest::TempDir::Read(dir.File("threads.log")));
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines)
        ASSERT_NE(line.find("[info] thread "), std::string::npos) << line;
    EXPECT_EQ(lines, THREADS * LINES);
    EXPECT_EQ(capture.Count(LogLevel::Info), size_t(THREADS * LINES));
}

TEST(LogTest, SinkThatLogsDoesNotDeadlock) {
    int calls = 0;
    SetLogToStderr(false);
    SetLogSink([&](LogLevel, std::string_view) {
        ++calls;
        LogError("from inside the sink");
    });
    LogInfo("outer");
    SetLogSink({});
    SetLogToStderr(true);
    EXPECT_EQ(calls, 1);
}

TEST(LogTest, UnopenableLogFileIsReported) {
    qmtest::LogCapture capture;
    SetLogFile("/nonexistent-dir/x/app.log");
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "cannot open log file"));
    SetLogFile("");
}

}  // namespace
