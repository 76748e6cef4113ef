#include "support/LogCapture.h"

namespace qmtest {

LogCapture::LogCapture(bool quiet) {
    engine::SetLogSink([this](engine::LogLevel level, std::string_view text) {
        std::lock_guard lock(mutex_);
        lines_.push_back({level, std::string(text)});
    });
    if (quiet) engine::SetLogToStderr(false);
}

LogCapture::~LogCapture() {
    engine::SetLogSink({});
    engine::SetLogToStderr(true);
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::Contains(engine::LogLevel level, const std::string& part) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.level == level && l.text.find(part) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(const std::string& part) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.text.find(part) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(engine::LogLevel level) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& l : lines_)
        if (l.level == level) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

std::string LogCapture::Dump() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& l : lines_) {
        const char* tag = l.level == engine::LogLevel::Error     ? "error"
                          : l.level == engine::LogLevel::Warning ? "warning"
                                                                 : "info";
        out += std::string("[") + tag + "] " + l.text + "\n";
    }
    return out;
}

}  // namespace qmtest
