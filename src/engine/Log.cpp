#include "engine/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::function<void(LogLevel, std::string_view)> sink;
    bool toStderr = true;
    std::deque<std::string> recent;  // the log viewer's lines, as written
};

constexpr size_t RECENT_LINES = 200;

LogState& State() {
    static LogState* state = new LogState();  // outlives static destructors that still log
    return *state;
}

// A sink that logs would deadlock; such lines are dropped instead.
thread_local bool insideLog = false;

const char* LevelTag(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

std::string TimeStamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
    return buf;
}

}  // namespace

void Log(LogLevel level, std::string_view message) {
    if (insideLog) return;
    insideLog = true;
    LogState& s = State();
    {
        std::lock_guard lock(s.mutex);
        const char* tag = LevelTag(level);
        if (s.toStderr) {
            std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
        }
        if (s.file) {
            const std::string stamp = TimeStamp();
            std::fprintf(s.file, "%s [%s] %.*s\n", stamp.c_str(), tag, static_cast<int>(message.size()),
                         message.data());
            std::fflush(s.file);
        }
        if (s.sink) s.sink(level, message);
        s.recent.push_back("[" + std::string(tag) + "] " + std::string(message));
        if (s.recent.size() > RECENT_LINES) s.recent.pop_front();
    }
    insideLog = false;
}

void LogInfo(std::string_view message) {
    Log(LogLevel::Info, message);
}
void LogWarning(std::string_view message) {
    Log(LogLevel::Warning, message);
}
void LogError(std::string_view message) {
    Log(LogLevel::Error, message);
}

void SetLogFile(const std::string& path) {
    LogState& s = State();
    std::FILE* opened = nullptr;
    if (!path.empty()) {
        opened = std::fopen(path.c_str(), "a");
    }
    {
        std::lock_guard lock(s.mutex);
        if (s.file) std::fclose(s.file);
        s.file = opened;
    }
    if (!path.empty() && !opened) LogError("log: cannot open log file " + path);
}

void SetLogSink(std::function<void(LogLevel, std::string_view)> sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

std::vector<std::string> RecentLogLines() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return {s.recent.begin(), s.recent.end()};
}

void SetLogToStderr(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = enabled;
}

}  // namespace engine
