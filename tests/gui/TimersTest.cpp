/*
 * Checks when timers fire, how many times, and which calls replace or remove them. A timer is
 * identified by its callback's owner and key, so tests start, replace and stop timers by building
 * equal callbacks anew. Most tests step a virtual clock at 60 frames a second, which makes the
 * firing counts exact. The last one switches to the real clock and runs the real loop to see that
 * it sleeps between timers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/Clock.h"
#include "engine/Loop.h"
#include "gui/Timers.h"
#include "support/TestEnv.h"

using gui::TimerCallback;
using gui::Timers;

namespace {

class TimersTest : public qmtest::EngineTest {
protected:
    int fired = 0;
    // With the defaults, two calls give equal callbacks, the fixture being the owner, so a second
    // Add replaces the first timer. Tests that want separate timers pass another key or owner.
    TimerCallback Counter(const void* owner = nullptr, const std::string& key = "tick") {
        return TimerCallback(owner ? owner : this, key, [this] { ++fired; });
    }
};

TEST_F(TimersTest, OneShotFiresOnceAfterItsDelay) {
    Timers::Inst().CallLater(0.5f, Counter());
    // Half a second is 30 frames, so the timer is still waiting after 29 and fires on the next.
    env.RunFrames(29);
    EXPECT_EQ(fired, 0);
    env.RunFrames(1);
    EXPECT_EQ(fired, 1);
    env.RunSeconds(2);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(Timers::Inst().Count(), 0u);
}

TEST_F(TimersTest, CallLaterRunsOnTheNextFrameNotTheCurrentOne) {
    Timers::Inst().CallLater(Counter());
    EXPECT_EQ(fired, 0);
    env.RunFrames(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimersTest, StartingTheSameCallbackAgainReplacesTheTimer) {
    Timers::Inst().Add(1.0f, 0, Counter());
    env.RunSeconds(0.5);
    // Same owner and key: a new timer counted from now, not a second one.
    Timers::Inst().Add(1.0f, 0, Counter());
    EXPECT_EQ(Timers::Inst().Count(), 1u);
    env.RunSeconds(0.9);
    // 1.4 s have passed since the first Add. The old timer would have fired at 1.0, so 0 proves
    // that it is gone; the new one is due at 1.5.
    EXPECT_EQ(fired, 0);
    env.RunSeconds(0.1);
    EXPECT_EQ(fired, 1);
    env.RunSeconds(3);
    EXPECT_EQ(fired, 4);
}

TEST_F(TimersTest, DifferentKeysOrOwnersAreDifferentTimers) {
    int other = 0;
    Timers::Inst().Add(0.1f, 1, Counter(this, "a"));
    Timers::Inst().Add(0.1f, 1, Counter(this, "b"));
    // Shares its key with the first timer, so only the owner tells the two apart.
    Timers::Inst().Add(0.1f, 1, TimerCallback(&other, "a", [&] { ++other; }));
    EXPECT_EQ(Timers::Inst().Count(), 3u);
    env.RunSeconds(0.2);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(other, 1);
}

// Firings come at 0.1 and 0.2. The callback given to Remove has a null function, which shows that
// only owner and key are compared.
TEST_F(TimersTest, RemovingWithAnEqualCallbackStopsIt) {
    Timers::Inst().Add(0.1f, 0, Counter());
    env.RunSeconds(0.25);
    EXPECT_EQ(fired, 2);
    // A fresh object for the same (owner, key) identifies the same timer.
    Timers::Inst().Remove(TimerCallback(this, "tick", nullptr));
    env.RunSeconds(1);
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(Timers::Inst().Exists(Counter()));
}

// Without a key, a callback equals its own copies but not another one built from the same code,
// and two empty ones are not equal either. Removing the copy therefore stops the first timer and
// leaves the second, which gives the single firing.
TEST_F(TimersTest, KeylessCallbacksAreEqualOnlyToTheirCopies) {
    TimerCallback a([this] { ++fired; });
    TimerCallback copy = a;
    TimerCallback b([this] { ++fired; });
    EXPECT_TRUE(a == copy);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(TimerCallback() == TimerCallback());
    Timers::Inst().Add(0.1f, 0, a);
    Timers::Inst().Add(0.1f, 0, b);
    Timers::Inst().Remove(copy);
    env.RunSeconds(0.1);
    EXPECT_EQ(fired, 1);
}

// About 167 intervals fit in one frame, but missed ones are dropped instead of made up: 10 frames
// give 10 firings and another second adds 60.
TEST_F(TimersTest, SubFrameIntervalFiresOncePerFrame) {
    Timers::Inst().Add(0.0001f, 0, Counter());
    env.RunFrames(10);
    EXPECT_EQ(fired, 10);
    env.RunSeconds(1);
    EXPECT_EQ(fired, 70);
}

TEST(TimersTable, RepeatCountAndInitialDelay) {
    struct Case {
        float interval;
        int repeat;
        float delay;
        double runFor;
        int expected;
    };
    // A repeat of 0 means no limit, and a delay of -1 means the first firing waits one interval.
    // With a delay of 0 the first firing comes on frame 1, yet the second is due at 1.0 and not at
    // 1.0 plus a frame, because intervals count from the scheduled time; the last two rows pin
    // this down.
    const Case cases[] = {
        {0.5f, 3, -1, 10, 3},           // three firings, then gone
        {0.5f, 3, -1, 1.0, 2},          // at 0.5 and 1.0
        {0.5f, 0, 2.0f, 2.0, 1},        // first firing after the delay
        {0.5f, 0, 2.0f, 3.0, 3},        // then every interval: 2.0, 2.5, 3.0
        {1.0f, 1, 0.0f, 1.0 / 60, 1},   // no delay: the next frame
        {1.0f, 2, 0.0f, 59.0 / 60, 1},  // then an interval after the scheduled start
        {1.0f, 2, 0.0f, 1.0, 2},
    };
    for (const Case& c : cases) {
        // A new environment for each row starts the clock and the timers afresh.
        qmtest::TestEnv local;
        int n = 0;
        Timers::Inst().Add(c.interval, c.repeat, TimerCallback(&n, "t", [&] { ++n; }), c.delay);
        local.RunSeconds(c.runFor);
        EXPECT_EQ(n, c.expected) << "interval " << c.interval << " repeat " << c.repeat << " delay "
                                 << c.delay << " after " << c.runFor;
    }
}

// If the inner timer ran in the frame that added it, a callback that keeps rescheduling itself
// could hold that frame forever.
TEST_F(TimersTest, ATimerAddedDuringAFrameFirstRunsInTheNextFrame) {
    long addedAt = -1, firedAt = -1;
    Timers::Inst().CallLater(TimerCallback(this, "outer", [&] {
        addedAt = static_cast<long>(engine::Clock::Get().FrameCount());
        Timers::Inst().CallLater(TimerCallback(
            this, "inner", [&] { firedAt = static_cast<long>(engine::Clock::Get().FrameCount()); }));
    }));
    env.RunFrames(3);
    ASSERT_GE(addedAt, 0);
    EXPECT_EQ(firedAt, addedAt + 1);
}

TEST_F(TimersTest, ALastFiringMayStartItselfAgain) {
    // Declared first and assigned after, because the lambda refers to the variable it is stored
    // in.
    TimerCallback cb;
    cb = TimerCallback(this, "again", [&] {
        ++fired;
        // The one-shot timer is on its last firing when it adds an equal one. Clearing the
        // finished timer must not take the new one with it, or the count would stop at 1.
        if (fired < 3) Timers::Inst().CallLater(0.1f, cb);
    });
    Timers::Inst().CallLater(0.1f, cb);
    env.RunSeconds(1);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(Timers::Inst().Count(), 0u);
}

// Both timers are due in the same frame and the first removes the second before its turn. Timers
// already due must therefore be checked again before they run.
TEST_F(TimersTest, ACallbackMayRemoveOtherTimersWhileTimersRun) {
    int second = 0;
    TimerCallback other(this, "other", [&] { ++second; });
    Timers::Inst().Add(0.1f, 0, TimerCallback(this, "first", [&] {
                           ++fired;
                           Timers::Inst().Remove(other);
                       }));
    Timers::Inst().Add(0.1f, 0, other);
    env.RunSeconds(0.5);
    // A lower bound, so the result does not hang on whether the firing due at exactly 0.5 s is
    // included.
    EXPECT_GE(fired, 4);
    EXPECT_EQ(second, 0);
}

TEST_F(TimersTest, RemoveOwnerStopsEveryTimerOfThatOwner) {
    int mine = 0;
    Timers::Inst().Add(0.1f, 0, TimerCallback(&mine, "a", [&] { ++mine; }));
    Timers::Inst().Add(0.1f, 0, TimerCallback(&mine, "b", [&] { ++mine; }));
    Timers::Inst().Add(0.1f, 0, Counter());
    Timers::Inst().RemoveOwner(&mine);
    env.RunSeconds(0.1);
    EXPECT_EQ(mine, 0);
    EXPECT_EQ(fired, 1);
}

}  // namespace

namespace {

// On the real clock an idle loop sleeps until the next timer is due, and the
// timer fires then, not earlier and not a frame-paced spin later.
TEST_F(TimersTest, AnIdleLoopSleepsUntilTheNextTimerThenFiresIt) {
    // From here on time is wall time, so the checks below use margins instead of exact values.
    engine::Clock::Install(std::make_unique<engine::RealClock>());
    engine::Loop::Inst().SetVirtual(false);
    const auto start = std::chrono::steady_clock::now();
    double firedAt = -1;
    Timers::Inst().Add(
        0.25f, 2, TimerCallback(this, "tick", [&] {
            // The second firing, due at 0.5 s, ends the loop; without Quit, Run would not return.
            if (++fired < 2) return;
            firedAt = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            engine::Loop::Inst().Quit(0);
        }));
    // Read after the new clock is installed, so both counts come from the same clock.
    const int64_t before = engine::Clock::Get().FrameCount();
    engine::Loop::Inst().Run();
    EXPECT_EQ(fired, 2);
    EXPECT_GE(firedAt, 0.5 - 0.02);
    EXPECT_LT(firedAt, 0.5 + 1.0);
    // One sleep is expected before each of the two firings.
    EXPECT_GE(engine::Loop::Inst().IdleWaits(), 2);
    EXPECT_LE(engine::Clock::Get().FrameCount() - before, 10) << "30 frames would be a spin at 60 a second";
}

}  // namespace
