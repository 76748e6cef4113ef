#pragma once
// Who may use the debug panel's commands. Outside a build with the debug
// tools, the panel always asks for its password; the password is only the
// setting "debug.password" (plain, or "sha256:" + 64 hex digits; the shipped
// settings hold only the digest), and an empty or missing setting unlocks
// nothing. The other testers' tools (the readers' debug corner, the log
// viewer) work only where the commands do: at once, or after the password
// was given in this run. The typed text is never logged or reported.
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

    // The commands work now: at once, or the password was given in this run.
    static bool CommandsAllowed();
    // The panel took its password (for this run only).
    static void MarkPasswordGiven();
    static void ResetForTest();

    // The typed text against a stored setting value, compared in constant time.
    static bool PasswordMatches(const std::string& setting, const std::string& typed);
    // Against the current "debug.password" setting.
    static bool PasswordMatches(const std::string& typed);
};
