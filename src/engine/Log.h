#pragma once
// Logging facade: info, warning and error lines to stderr and to the log file.
// Thread-safe; lines from worker threads are written whole.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

void LogInfo(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void Log(LogLevel level, std::string_view message);

// Opens (appends to) the log file; an empty path closes it.
void SetLogFile(const std::string& path);
// Mirrors every line to a sink as well (tests capture log lines with it);
// an empty function removes it.
void SetLogSink(std::function<void(LogLevel, std::string_view)> sink);
// The last 200 lines, oldest first, as "[level] message" (the masked text
// callers logged: nothing more is kept than the log file holds).
std::vector<std::string> RecentLogLines();
// Stops writing to stderr (the log file and the sink still receive lines).
void SetLogToStderr(bool enabled);

}  // namespace engine
