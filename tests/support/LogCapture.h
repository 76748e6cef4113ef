#pragma once
// Collects engine log lines while alive (thread-safe: workers log too).
#include <mutex>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace qmtest {

struct LogLine {
    engine::LogLevel level;
    std::string text;
};

class LogCapture {
public:
    // quiet: keep stderr free of the lines while capturing.
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    // Whether a line of that level contains `part`.
    bool Contains(engine::LogLevel level, const std::string& part) const;
    bool Contains(const std::string& part) const;  // any level
    size_t Count(engine::LogLevel level) const;
    void Clear();
    // Every captured line, one per line, with its level (for failure output).
    std::string Dump() const;

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace qmtest
