// Who may use the debug panel: the build's tools flag with the app version,
// and the password setting in its plain and digest forms.
#include <gtest/gtest.h>

#include "devtools/GmGate.h"
#include "engine/Hash.h"

namespace {

TEST(GmGateTest, CommandsAtOnceNeedTheToolsAndADebugVersion) {
    struct Case {
        bool tools;
        const char* version;
        bool open;
    };
    const Case cases[] = {
        {true, "1.2.3.4", true}, {true, "1.2.3", false},    {true, "1.0.0", false},
        {true, "", false},       {false, "1.2.3.4", false}, {false, "1.2.3", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GmGate::CommandsAtOnce(c.tools, c.version), c.open) << c.tools << " " << c.version;
}

TEST(GmGateTest, PasswordMatchesOnlyTheWholeSettingValue) {
    const std::string digest = "sha256:" + engine::Sha256Hex("915837290");
    std::string upper = digest;
    for (size_t i = 7; i < upper.size(); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
    struct Case {
        std::string setting;
        std::string typed;
        bool ok;
    };
    const Case cases[] = {
        {"", "", false},                   // nothing configured unlocks nothing
        {"", "915837290", false},          //
        {"915837290", "915837290", true},  // plain
        {"915837290", "91583729", false},  // a prefix
        {"915837290", "9158372900", false},
        {"915837290", "", false},
        {"915837290", " 915837290", false},
        {digest, "915837290", true},  // digest form
        {upper, "915837290", true},   // hex digits in either case
        {digest, "915837291", false},
        {digest, digest, false},             // the stored digest itself is no password
        {"sha256:abc", "sha256:abc", true},  // not a digest form: compared as plain text
    };
    for (const Case& c : cases)
        EXPECT_EQ(GmGate::PasswordMatches(c.setting, c.typed), c.ok) << c.setting << " / " << c.typed;
}

TEST(GmGateTest, ConstantTimeEqualsComparesWholeTexts) {
    EXPECT_TRUE(engine::ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(engine::ConstantTimeEquals("abc", "abd"));
    EXPECT_FALSE(engine::ConstantTimeEquals("abc", "ab"));
    EXPECT_FALSE(engine::ConstantTimeEquals(std::string("a\0b", 3), "a"));
    EXPECT_TRUE(engine::ConstantTimeEquals("", ""));
}

}  // namespace
