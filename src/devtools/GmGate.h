#pragma once
// Who may use the debug panel's commands. Outside a build with the debug
// tools, the panel always asks for its password; the password is only the
// setting "debug.password" (plain, or "sha256:" + 64 hex digits), and an
// empty or missing setting unlocks nothing.
#include <string>

class GmGate {
public:
    GmGate() = delete;

    // Whether this build carries the debug tools (QM_DEBUG_TOOLS); tests flip it.
    static bool ToolsBuilt();
    static void SetToolsBuiltForTest(bool built);

    // Commands at once: a build with the tools and a debug app version
    // (more than three dot-separated parts).
    static bool CommandsAtOnce(bool toolsBuilt, const std::string& appVersion);
    static bool CommandsAtOnce();

    // The typed text against a stored setting value, compared in constant time.
    static bool PasswordMatches(const std::string& setting, const std::string& typed);
    // Against the current "debug.password" setting.
    static bool PasswordMatches(const std::string& typed);
};
