#include <gtest/gtest.h>

#include "engine/Clock.h"

using namespace engine;

namespace {

TEST(ClockTest, LocalCalendarFollowsTheZone) {
    struct Case {
        int64_t unix;
        int64_t offset;
        LocalDateTime want;  // millisecond unused
    };
    const Case cases[] = {
        {0, 0, {1970, 1, 1, 0, 0, 0, 4, 0}},
        {1767225600, 0, {2026, 1, 1, 0, 0, 0, 4, 0}},
        {1767225600, -3600, {2025, 12, 31, 23, 0, 0, 3, 0}},    // one hour west: still last year
        {1767225599, 3600 * 9, {2026, 1, 1, 8, 59, 59, 4, 0}},  // Tokyo
        {951782400, 0, {2000, 2, 29, 0, 0, 0, 2, 0}},           // leap day of a century year
        {-1, 0, {1969, 12, 31, 23, 59, 59, 3, 0}},
        {4102444800, 19800, {2100, 1, 1, 5, 30, 0, 5, 0}},  // India, half-hour zone
    };
    for (const Case& c : cases) {
        VirtualClock clock(0, c.offset);
        const LocalDateTime got = clock.ToLocal(c.unix);
        EXPECT_EQ(got.year, c.want.year) << c.unix;
        EXPECT_EQ(got.month, c.want.month) << c.unix;
        EXPECT_EQ(got.day, c.want.day) << c.unix;
        EXPECT_EQ(got.hour, c.want.hour) << c.unix;
        EXPECT_EQ(got.minute, c.want.minute) << c.unix;
        EXPECT_EQ(got.second, c.want.second) << c.unix;
        EXPECT_EQ(got.weekday, c.want.weekday) << c.unix;
        EXPECT_EQ(clock.FromLocal(got), c.unix) << "back from local time, " << c.unix;
    }
}

TEST(ClockTest, VirtualClockMovesOnlyWhenTold) {
    VirtualClock clock(1000.25, 0);
    EXPECT_EQ(clock.UnixSeconds(), 1000);
    EXPECT_EQ(clock.UnixMillis(), 1000250);
    clock.BeginFrame(0.5);
    EXPECT_EQ(clock.FrameCount(), 1);
    EXPECT_DOUBLE_EQ(clock.FrameTime(), 0.5);
    EXPECT_DOUBLE_EQ(clock.UnixSecondsPrecise(), 1000.75);
    EXPECT_DOUBLE_EQ(clock.MonotonicSeconds(), 0.5);

    clock.SetWallTime(5000);  // the user changed the device clock
    EXPECT_EQ(clock.UnixSeconds(), 5000);
    EXPECT_DOUBLE_EQ(clock.MonotonicSeconds(), 0.5);
    EXPECT_DOUBLE_EQ(clock.FrameTime(), 0.5);

    clock.AdvanceWall(60);  // a minute in the background: no frames
    EXPECT_EQ(clock.UnixSeconds(), 5060);
    EXPECT_DOUBLE_EQ(clock.MonotonicSeconds(), 60.5);
    EXPECT_EQ(clock.FrameCount(), 1);

    clock.SetWallTime(5060.125);
    clock.SetUtcOffset(-18000);  // 01:24:20 UTC is the evening before, five hours west
    const LocalDateTime local = clock.LocalNow();
    EXPECT_EQ(local.year, 1969);
    EXPECT_EQ(local.month, 12);
    EXPECT_EQ(local.day, 31);
    EXPECT_EQ(local.hour, 20);
    EXPECT_EQ(local.minute, 24);
    EXPECT_EQ(local.second, 20);
    EXPECT_EQ(local.millisecond, 125);
}

TEST(ClockTest, ScopedVirtualClockIsInstalledForItsLifetime) {
    {
        ScopedVirtualClock scoped(1767225600.0, 3600);
        EXPECT_EQ(&Clock::Get(), &*scoped);
        EXPECT_EQ(Clock::Get().UnixSeconds(), 1767225600);
        EXPECT_EQ(Clock::Get().LocalNow().hour, 1);
        scoped->BeginFrame(1.0 / 60);
        EXPECT_EQ(Clock::Get().FrameCount(), 1);
    }
    EXPECT_NE(dynamic_cast<RealClock*>(&Clock::Get()), nullptr);
    {
        ScopedVirtualClock outer(100);
        {
            ScopedVirtualClock inner(200);
            EXPECT_EQ(Clock::Get().UnixSeconds(), 200);
        }
        EXPECT_EQ(&Clock::Get(), &*outer) << "the outer guard's clock comes back";
        EXPECT_EQ(Clock::Get().UnixSeconds(), 100);
    }
    EXPECT_NE(dynamic_cast<RealClock*>(&Clock::Get()), nullptr);
    // The real clock reads the system's time: within a day of the build's era at least.
    EXPECT_GT(Clock::Get().UnixSeconds(), 1700000000);
}

}  // namespace
