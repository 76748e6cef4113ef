#include "main/MainOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

struct Flag {
    const char* name;
    const char* valueName;  // nullptr: the flag takes no value
    const char* help;
    // Applies the value; returns an error text, empty when fine.
    std::function<std::string(MainOptions&, const std::string&)> apply;
};

std::string ParseCount(const std::string& text, long& out) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || errno != 0 || *end != '\0' || v < 0) return "expects a whole number of 0 or more";
    out = static_cast<long>(v);
    return {};
}

std::string ParseSeconds(const std::string& text, double& out) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0)
        return "expects seconds of 0 or more";
    out = v;
    return {};
}

const std::vector<Flag>& Flags() {
    static const std::vector<Flag> flags = {
        {"--headless", nullptr, "run without a window",
         [](MainOptions& o, const std::string&) {
             o.headless = true;
             return std::string();
         }},
        {"--frames", "N", "run N frames of virtual time as fast as possible, then exit",
         [](MainOptions& o, const std::string& v) { return ParseCount(v, o.frames); }},
        {"--seconds", "S", "run S seconds of virtual time as fast as possible, then exit",
         [](MainOptions& o, const std::string& v) { return ParseSeconds(v, o.seconds); }},
        {"--wall-seconds", "S", "run at the normal pace for S real seconds, then exit",
         [](MainOptions& o, const std::string& v) { return ParseSeconds(v, o.wallSeconds); }},
        {"--data-dir", "DIR", "keep the app's data in DIR",
         [](MainOptions& o, const std::string& v) {
             o.dataDir = v;
             return v.empty() ? std::string("expects a directory") : std::string();
         }},
        {"--log", "FILE", "write the log to FILE (default: quillmoor.log in the data directory)",
         [](MainOptions& o, const std::string& v) {
             o.logFile = v;
             return v.empty() ? std::string("expects a file") : std::string();
         }},
        {"--screenshot", "PATH", "write a PNG of the screen to PATH after the run's last frame",
         [](MainOptions& o, const std::string& v) {
             o.screenshot = v;
             return v.empty() ? std::string("expects a file") : std::string();
         }},
#if QM_DEBUG_TOOLS
        {"--automation-port", "N", "let outside test drivers operate the app on 127.0.0.1:N (0: a free port)",
         [](MainOptions& o, const std::string& v) {
             if (std::string err = ParseCount(v, o.automationPort); !err.empty()) return err;
             return o.automationPort > 65535 ? std::string("expects a port of 0 to 65535") : std::string();
         }},
        {"--stepped-clock", nullptr, "with --automation-port: time moves only when the driver advances it",
         [](MainOptions& o, const std::string&) {
             o.steppedClock = true;
             return std::string();
         }},
#endif
        {"--frame-log", "FILE",
         "write one line per frame to FILE: ms since start, the frame's work in ms, 1 if it drew, 1 once "
         "home "
         "was drawn, the main thread's processor ms",
         [](MainOptions& o, const std::string& v) {
             o.frameLog = v;
             return v.empty() ? std::string("expects a file") : std::string();
         }},
        {"--help", nullptr, "show this help (also -h)",
         [](MainOptions& o, const std::string&) {
             o.help = true;
             return std::string();
         }},
    };
    return flags;
}

}  // namespace

engine::Result<MainOptions> ParseMainOptions(int argc, const char* const* argv) {
    MainOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h") arg = "--help";
        std::string value;
        bool inlineValue = false;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            inlineValue = true;
        }
        const Flag* flag = nullptr;
        for (const auto& f : Flags())
            if (arg == f.name) flag = &f;
        if (!flag) return engine::Error{2, "unknown option " + arg};
        if (flag->valueName && !inlineValue) {
            if (i + 1 >= argc) return engine::Error{2, arg + " needs a value (" + flag->valueName + ")"};
            value = argv[++i];
        } else if (!flag->valueName && inlineValue) {
            return engine::Error{2, arg + " takes no value"};
        }
        if (std::string err = flag->apply(options, value); !err.empty())
            return engine::Error{2, arg + " " + err + ", not \"" + value + "\""};
    }
    if (options.wallSeconds >= 0 && options.Bounded())
        return engine::Error{2,
                             "--wall-seconds runs in real time; it does not go with --frames or --seconds"};
    if (options.steppedClock && options.automationPort < 0)
        return engine::Error{2, "--stepped-clock is for a driver; it needs --automation-port"};
    if (options.steppedClock && (options.Bounded() || options.wallSeconds >= 0))
        return engine::Error{2, "--stepped-clock does not go with --frames, --seconds or --wall-seconds"};
    return options;
}

std::string MainUsage() {
    std::string text = "usage: quillmoor [options]\n";
    for (const auto& f : Flags()) {
        std::string left = std::string("  ") + f.name + (f.valueName ? std::string(" ") + f.valueName : "");
        if (left.size() < 20) left.resize(20, ' ');
        text += left + " " + f.help + "\n";
    }
    return text;
}
