#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/DelayedCall.h"
#include "engine/Loop.h"
#include "support/TestEnv.h"

using namespace engine;

namespace {

using DelayedCallTest = qmtest::EngineTest;

TEST_F(DelayedCallTest, RunsOnceWhenItsFrameTimeComes) {
    struct Case {
        double delay;
        int64_t wantFrame;
    };
    const Case cases[] = {{0, 1}, {1.0 / 60, 1}, {0.5, 30}, {2.0, 120}, {0.51, 31}, {-1, 1}};
    for (const Case& c : cases) {
        ResetEngineForTests();
        ScopedVirtualClock clock;
        std::vector<int64_t> at;
        const DelayedCallId id =
            DelayedCalls::Call(nullptr, c.delay, [&] { at.push_back(Clock::Get().FrameCount()); });
        EXPECT_TRUE(DelayedCalls::Pending(id));
        RunFrames(200);
        EXPECT_EQ(at, std::vector<int64_t>{c.wantFrame}) << "delay " << c.delay;
        EXPECT_FALSE(DelayedCalls::Pending(id));
    }
}

TEST_F(DelayedCallTest, CallsDueTogetherRunInDueThenCreationOrder) {
    std::vector<std::string> order;
    DelayedCalls::Call(nullptr, 0.1, [&] { order.push_back("late"); });
    DelayedCalls::Call(nullptr, 0.05, [&] { order.push_back("early"); });
    DelayedCalls::Call(nullptr, 0.1, [&] { order.push_back("late2"); });
    RunSeconds(1);
    EXPECT_EQ(order, (std::vector<std::string>{"early", "late", "late2"}));
}

TEST_F(DelayedCallTest, CancelByIdOrOwnerIncludingFromAnotherCall) {
    int owner = 0, other = 0;
    std::vector<std::string> ran;
    const DelayedCallId one = DelayedCalls::Call(&other, 1, [&] { ran.push_back("one"); });
    DelayedCalls::Call(&owner, 1, [&] { ran.push_back("owner 1"); });
    DelayedCalls::Call(&owner, 2, [&] { ran.push_back("owner 2"); });
    DelayedCalls::Call(&other, 0.5, [&] { DelayedCalls::CancelAll(&owner); });
    const DelayedCallId victim = DelayedCalls::Call(&other, 3, [&] { ran.push_back("victim"); });
    DelayedCalls::Call(&other, 3, [&] { ran.push_back("canceller"); });
    DelayedCalls::Call(&other, 3, [&] { DelayedCalls::Cancel(victim); });  // created after: runs after victim
    DelayedCalls::Cancel(one);
    DelayedCalls::Cancel(one);  // twice is harmless
    DelayedCalls::Cancel(999999);
    RunSeconds(4);
    EXPECT_EQ(ran, (std::vector<std::string>{"victim", "canceller"}));
}

TEST_F(DelayedCallTest, CallMadeWhileSteppingWaitsForTheNextFrame) {
    std::vector<int64_t> at;
    std::function<void()> again = [&] {
        at.push_back(Clock::Get().FrameCount());
        if (at.size() < 3) DelayedCalls::Call(nullptr, 0, again);
    };
    DelayedCalls::Call(nullptr, 0, again);
    RunFrames(5);
    EXPECT_EQ(at, (std::vector<int64_t>{1, 2, 3}));
}

}  // namespace
