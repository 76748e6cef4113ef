/*
 * Decides whether debug commands may run, from two process-wide flags: the build flag, which
 * counts only together with a debug app version, and a password flag that starts false in each
 * process. PasswordMatches only compares, so its caller must follow a match with MarkPasswordGiven
 * before CommandsAllowed changes.
 */
#include "devtools/GmGate.h"

#include <cctype>

#include "engine/Hash.h"
#include "engine/Settings.h"
#include "platform/SDKMgr.h"

namespace {

bool toolsBuilt = QM_DEBUG_TOOLS != 0;
// The panel's password was given in this run; never stored.
bool passwordGiven = false;

constexpr const char* DIGEST_PREFIX = "sha256:";

// The length must be exactly 7 + 64 = 71 characters; "sha256:" with a shorter tail is therefore
// compared as plain text.
bool IsDigestForm(const std::string& setting) {
    const std::string prefix = DIGEST_PREFIX;
    if (setting.size() != prefix.size() + 64 || setting.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < setting.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(setting[i]))) return false;
    return true;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool GmGate::ToolsBuilt() {
    return toolsBuilt;
}

void GmGate::SetToolsBuiltForTest(bool built) {
    toolsBuilt = built;
}

bool GmGate::CommandsAtOnce(bool built, const std::string& appVersion) {
    return built && SDKMgr::IsDebugVersion(appVersion);
}

bool GmGate::CommandsAtOnce() {
    return ToolsBuilt() && SDKMgr::Inst().IsDebug();
}

bool GmGate::CommandsAllowed() {
    return CommandsAtOnce() || passwordGiven;
}

void GmGate::MarkPasswordGiven() {
    passwordGiven = true;
}

void GmGate::ResetForTest() {
    passwordGiven = false;
}

bool GmGate::PasswordMatches(const std::string& setting, const std::string& typed) {
    // Without this, an empty setting and an empty entry would compare equal and count as a match.
    if (setting.empty() || typed.empty()) return false;
    if (IsDigestForm(setting)) {
        // IsDigestForm accepts both hex cases, so the stored digits are folded before the exact
        // comparison.
        const std::string wanted = Lower(setting.substr(std::char_traits<char>::length(DIGEST_PREFIX)));
        return engine::ConstantTimeEquals(engine::Sha256Hex(typed), wanted);
    }
    return engine::ConstantTimeEquals(typed, setting);
}

bool GmGate::PasswordMatches(const std::string& typed) {
    return PasswordMatches(engine::Settings::Inst().GetString("debug.password"), typed);
}
