#include <gtest/gtest.h>

#include <string>

#include "engine/CallSlot.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace {

class CallSlotTest : public qmtest::EngineTest {};

TEST_F(CallSlotTest, AFilledSlotCallsItsOwnerWithTheArgumentsAndAnswersItsResult) {
    engine::CallSlot<int(int, const std::string&)> slot("Test::sum");
    slot.Fill([](int a, const std::string& b) { return a + static_cast<int>(b.size()); });
    EXPECT_TRUE(slot.Filled());
    EXPECT_EQ(slot(2, "abc"), 5);
    slot.Fill([](int a, const std::string&) { return -a; });
    EXPECT_EQ(slot(2, "abc"), -2) << "filling again replaces the owner";
}

TEST_F(CallSlotTest, AnEmptySlotDoesNothingAnswersTheDefaultAndWarnsOnce) {
    qmtest::LogCapture log;
    engine::CallSlot<std::string()> text("Test::text");
    engine::CallSlot<void(int)> action("Test::action");
    EXPECT_EQ(text(), "");
    EXPECT_EQ(text(), "");
    action(1);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u) << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Test::text: no owner filled this slot"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Test::action: no owner filled this slot"));

    // An owner that left again is missed again, and said so once more.
    text.Fill([] { return std::string("filled"); });
    EXPECT_EQ(text(), "filled");
    text.Clear();
    log.Clear();
    EXPECT_EQ(text(), "");
    EXPECT_EQ(text(), "");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u) << log.Dump();
}

}  // namespace
