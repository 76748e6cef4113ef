// The automation flags exist only in a build with the debug tools; a release
// build refuses them as unknown options, like any flag it does not have.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/MainOptions.h"

namespace {

// Puts a program name in slot 0, as main receives it, so the tests list only the flags. The vector
// is taken by value, so the insert leaves a caller's list unchanged: {"--stepped-clock"} is parsed
// with an argc of 2.
engine::Result<MainOptions> Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quillmoor");
    return ParseMainOptions(static_cast<int>(args.size()), args.data());
}

#if QM_DEBUG_TOOLS

TEST(MainOptionsTest, TheAutomationPortAndTheSteppedClockAreRead) {
    auto parsed = Parse({"--headless", "--automation-port", "0", "--stepped-clock"});
    ASSERT_TRUE(parsed) << parsed.Err().message;
    EXPECT_EQ(parsed.Value().automationPort, 0);
    EXPECT_TRUE(parsed.Value().steppedClock);
    // The value may also be joined to the flag with an equals sign. This second parse leaves out
    // the stepped clock, which must then stay false.
    auto inline_ = Parse({"--automation-port=4711"});
    ASSERT_TRUE(inline_);
    EXPECT_EQ(inline_.Value().automationPort, 4711);
    EXPECT_FALSE(inline_.Value().steppedClock);
    EXPECT_NE(MainUsage().find("--automation-port"), std::string::npos);
}

TEST(MainOptionsTest, AutomationFlagsThatCannotWorkAreRefused) {
    struct Case {
        std::vector<const char*> args;
        const char* says;
    };
    // Each text is only a fragment of the expected message. Minus one is refused as not being a
    // whole number, while 65536 is read as a number and fails on the range.
    const std::vector<Case> cases = {
        {{"--automation-port", "65536"}, "0 to 65535"},
        {{"--automation-port", "-1"}, "whole number"},
        {{"--automation-port", "x"}, "whole number"},
        {{"--automation-port"}, "needs a value"},
        {{"--stepped-clock"}, "needs --automation-port"},
        {{"--automation-port", "0", "--stepped-clock", "--frames", "10"}, "does not go with"},
        {{"--automation-port", "0", "--stepped-clock=1"}, "takes no value"},
    };
    for (const auto& c : cases) {
        auto parsed = Parse(c.args);
        ASSERT_FALSE(parsed) << c.says;
        EXPECT_NE(parsed.Err().message.find(c.says), std::string::npos) << parsed.Err().message;
    }
}

#else

TEST(MainOptionsTest, AReleaseBuildRefusesTheAutomationFlagsAsUnknown) {
    for (const char* flag : {"--automation-port", "--stepped-clock"}) {
        // The message must name the flag and not the "0" behind it.
        auto parsed = Parse({flag, "0"});
        ASSERT_FALSE(parsed) << flag;
        EXPECT_EQ(parsed.Err().message, std::string("unknown option ") + flag);
        EXPECT_EQ(MainUsage().find(flag), std::string::npos) << flag;
    }
}

#endif

}  // namespace
