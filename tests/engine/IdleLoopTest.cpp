// The real-time loop's sleep between frames: it wakes for each kind of work
// at the time the work is due, and bounded or virtual runs never sleep.
// Times are asserted only loosely (a shared machine); what is checked is that
// the loop slept, woke for the work, and ran it no earlier than due.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Clock.h"
#include "engine/DelayedCall.h"
#include "engine/Loop.h"
#include "engine/MainQueue.h"
#include "engine/Routine.h"
#include "engine/Worker.h"
#include "support/TestEnv.h"

using namespace engine;

namespace {

using steady = std::chrono::steady_clock;
constexpr double DUE = 0.2;  // seconds until the work of each case

double SecondsSince(steady::time_point t) {
    return std::chrono::duration<double>(steady::now() - t).count();
}

class IdleLoopTest : public qmtest::EngineTest {
public:
    void SetUp() override {
        Clock::Install(std::make_unique<RealClock>());
        Loop::Inst().SetVirtual(false);
    }
    void TearDown() override {
        if (poster.joinable()) poster.join();
    }
    // Runs the loop unbounded until the work quits it; returns the frames run.
    long RunUntilQuit() {
        const int64_t before = Clock::Get().FrameCount();
        start = steady::now();
        Loop::Inst().Run();
        return static_cast<long>(Clock::Get().FrameCount() - before);
    }
    static void QuitAt(double* at, steady::time_point start) {
        *at = SecondsSince(start);
        Loop::Inst().Quit(0);
    }

    steady::time_point start = steady::now();
    double ranAt = -1;
    std::thread poster;
};

struct WakeCase {
    std::string name;
    // Arranges work due DUE seconds from now that records when it ran and quits the loop.
    std::function<void(IdleLoopTest&)> arrange;
};

class IdleLoopWakeTest : public IdleLoopTest, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(IdleLoopWakeTest, SleepsUntilTheWorkIsDueThenRunsIt) {
    GetParam().arrange(*this);
    const long frames = RunUntilQuit();
    EXPECT_GE(ranAt, DUE - 0.02) << "ran before it was due";
    EXPECT_LT(ranAt, DUE + 1.0) << "the loop did not wake for it";
    EXPECT_GE(Loop::Inst().IdleWaits(), 1);
    // Spinning at 60 frames a second would take 12 frames; asleep it takes a handful.
    EXPECT_LE(frames, 6);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, IdleLoopWakeTest,
    ::testing::Values(WakeCase{"PostFromAnotherThread",
                               [](IdleLoopTest& t) {
                                   t.poster = std::thread([&t] {
                                       std::this_thread::sleep_for(std::chrono::duration<double>(DUE));
                                       MainQueue::Post([&t] { IdleLoopTest::QuitAt(&t.ranAt, t.start); });
                                   });
                               }},
                      WakeCase{"WorkerResult",
                               [](IdleLoopTest& t) {
                                   Worker::Run<int>(
                                       [] {
                                           std::this_thread::sleep_for(std::chrono::duration<double>(DUE));
                                           return 1;
                                       },
                                       [&t](int) { IdleLoopTest::QuitAt(&t.ranAt, t.start); });
                               }},
                      WakeCase{"DelayedCall",
                               [](IdleLoopTest& t) {
                                   DelayedCalls::Call(nullptr, DUE,
                                                      [&t] { IdleLoopTest::QuitAt(&t.ranAt, t.start); });
                               }},
                      WakeCase{"RoutineWaitingSeconds",
                               [](IdleLoopTest& t) {
                                   auto routine = [](IdleLoopTest* test) -> Routine {
                                       co_await WaitSeconds{DUE};
                                       IdleLoopTest::QuitAt(&test->ranAt, test->start);
                                   };
                                   Routines::Start(nullptr, routine(&t));
                               }},
                      WakeCase{"FrameHookWithADueTime",
                               [](IdleLoopTest& t) {
                                   const double at = Clock::Get().MonotonicSeconds() + DUE;
                                   Loop::Inst().AddFrameHook(
                                       [&t, at] {
                                           if (Clock::Get().MonotonicSeconds() >= at)
                                               IdleLoopTest::QuitAt(&t.ranAt, t.start);
                                       },
                                       [at] { return std::max(0.0, at - Clock::Get().MonotonicSeconds()); });
                               }}),
    [](const ::testing::TestParamInfo<WakeCase>& info) { return info.param.name; });

// A window's event wait stands in for input: the loop sleeps in it, and the
// frame after it returns reads the event.
TEST_F(IdleLoopTest, InputEndsTheSleepAndIsReadInTheNextFrame) {
    std::mutex m;
    std::condition_variable cv;
    bool event = false;
    int waits = 0;
    Loop& loop = Loop::Inst();
    loop.SetWaitHook([&](double seconds) {
        std::unique_lock lock(m);
        ++waits;
        cv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return event; });
    });
    loop.SetInputHook([&] {
        std::lock_guard lock(m);
        if (event) QuitAt(&ranAt, start);
    });
    poster = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(DUE));
        std::lock_guard lock(m);
        event = true;
        cv.notify_all();
    });
    const long frames = RunUntilQuit();
    EXPECT_GE(waits, 1);
    EXPECT_GE(ranAt, DUE - 0.02);
    EXPECT_LT(ranAt, DUE + 1.0);
    EXPECT_LE(frames, 6);
    loop.SetWaitHook(nullptr);
    loop.SetInputHook(nullptr);
}

// Time asleep is frame time that passed: a delayed call due after a long
// sleep is not held back by the cap on a stalled frame's length.
TEST_F(IdleLoopTest, FrameTimeCountsTheWholeSleep) {
    const double before = Clock::Get().FrameTime();
    double frameTimeAtCall = 0;
    DelayedCalls::Call(nullptr, 0.6, [&] {
        frameTimeAtCall = Clock::Get().FrameTime();
        QuitAt(&ranAt, start);
    });
    RunUntilQuit();
    EXPECT_GE(frameTimeAtCall - before, 0.6 - 1e-6);
    EXPECT_LT(ranAt, 0.6 + 1.0);
}

TEST_F(IdleLoopTest, WorkThatWantsEveryFrameKeepsTheLoopAwake) {
    int frames = 0;
    Loop::Inst().AddFrameHook(
        [&] {
            if (++frames == 20) Loop::Inst().Quit(0);
        },
        [] { return 0.0; });
    RunUntilQuit();
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(Loop::Inst().IdleWaits(), 0);
}

struct BoundCase {
    std::string name;
    long frames;
    double seconds;
    bool isVirtual;
};

class IdleLoopBoundTest : public IdleLoopTest, public ::testing::WithParamInterface<BoundCase> {};

// Bounded runs (--frames, --seconds, benchmarks) and virtual ones count frames: they never sleep.
TEST_P(IdleLoopBoundTest, NeverSleeps) {
    const BoundCase& c = GetParam();
    if (c.isVirtual) {
        Clock::Install(std::make_unique<VirtualClock>());
        Loop::Inst().SetVirtual(true);
    }
    DelayedCalls::Call(nullptr, 30, [] {});  // nothing due for a long time
    const int64_t before = Clock::Get().FrameCount();
    Loop::Inst().Run(c.frames, c.seconds);
    EXPECT_EQ(Loop::Inst().IdleWaits(), 0);
    EXPECT_GE(Clock::Get().FrameCount() - before, 6);
}

INSTANTIATE_TEST_SUITE_P(Runs, IdleLoopBoundTest,
                         ::testing::Values(BoundCase{"RealFrames", 6, -1, false},
                                           BoundCase{"RealSeconds", -1, 0.1, false},
                                           BoundCase{"VirtualFrames", 30, -1, true}),
                         [](const ::testing::TestParamInfo<BoundCase>& info) { return info.param.name; });

TEST_F(IdleLoopTest, VirtualUnboundedRunKeepsRunningFrames) {
    Clock::Install(std::make_unique<VirtualClock>());
    Loop::Inst().SetVirtual(true);
    DelayedCalls::Call(nullptr, 30, [] { Loop::Inst().Quit(0); });
    const auto t0 = steady::now();
    Loop::Inst().Run();
    EXPECT_EQ(Loop::Inst().IdleWaits(), 0);
    EXPECT_NEAR(Clock::Get().FrameTime(), 30, 0.05);
    EXPECT_LT(SecondsSince(t0), 10) << "30 s of virtual time must not take real time";
}

TEST(MainQueueWaitTest, WaitForPostReturnsOnAPostOrWhenTheTimeIsUp) {
    MainQueue::Clear();
    EXPECT_FALSE(MainQueue::WaitForPost(0.01));
    std::thread t([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        MainQueue::Post([] {});
    });
    const auto t0 = steady::now();
    EXPECT_TRUE(MainQueue::WaitForPost(5));
    EXPECT_LT(SecondsSince(t0), 4);
    t.join();
    EXPECT_EQ(MainQueue::Drain(), 1);
}

// A post into an empty queue calls the wake hook once; more posts before the drain do not.
TEST(MainQueueWaitTest, WakeHookRunsOncePerBatch) {
    static std::atomic<int> wakes{0};
    wakes = 0;
    MainQueue::Clear();
    MainQueue::SetWakeHook([] { ++wakes; });
    MainQueue::Post([] {});
    MainQueue::Post([] {});
    EXPECT_EQ(wakes.load(), 1);
    MainQueue::Drain();
    std::thread([] { MainQueue::Post([] {}); }).join();
    EXPECT_EQ(wakes.load(), 2);
    MainQueue::SetWakeHook(nullptr);
    MainQueue::Clear();
}

}  // namespace
