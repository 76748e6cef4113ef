#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine/Clock.h"
#include "engine/DelayedCall.h"
#include "engine/GameObject.h"
#include "engine/Loop.h"
#include "engine/MainQueue.h"
#include "engine/Routine.h"
#include "support/TestEnv.h"

using namespace engine;

namespace {

using LoopTest = qmtest::EngineTest;

TEST_F(LoopTest, FramePhasesRunInOrder) {
    std::vector<std::string> order;
    struct Doomed : Component {
        std::vector<std::string>* order = nullptr;
        void Start() override { order->push_back("start"); }
        void Update() override {
            order->push_back("update");
            Scene::Destroy(&Owner());
        }
        void OnDestroy() override { order->push_back("destroy"); }
    };
    Loop& loop = Loop::Inst();
    loop.SetInputHook([&] { order.push_back("input"); });
    loop.SetRenderHook([&] { order.push_back("render"); });
    loop.AddFrameHook([&] { order.push_back("frame hook"); });
    MainQueue::Post([&] { order.push_back("queue"); });
    Scene::Create("o")->AddComponent<Doomed>()->order = &order;
    auto routine = [&]() -> Routine {
        co_await NextFrame{};
        order.push_back("routine");
    };
    Routines::Start(nullptr, routine());
    DelayedCalls::Call(nullptr, 0, [&] { order.push_back("delayed"); });
    RunFrames(1);
    const std::vector<std::string> want = {"input",   "queue",      "start",   "update", "routine",
                                           "delayed", "frame hook", "destroy", "render"};
    EXPECT_EQ(order, want);
}

TEST_F(LoopTest, VirtualFramesAdvanceClockBySixtiethOfASecond) {
    VirtualClock& clock = env.Clock();
    const double wall = clock.UnixSecondsPrecise();
    const double mono = clock.MonotonicSeconds();
    RunFrames(60);
    EXPECT_EQ(clock.FrameCount(), 60);
    EXPECT_NEAR(clock.FrameTime(), 1.0, 1e-9);
    EXPECT_NEAR(clock.DeltaTime(), 1.0 / 60, 1e-12);
    EXPECT_NEAR(clock.UnixSecondsPrecise() - wall, 1.0, 1e-6);
    EXPECT_NEAR(clock.MonotonicSeconds() - mono, 1.0, 1e-9);
    RunSeconds(2.5);
    EXPECT_EQ(clock.FrameCount(), 210);
}

TEST_F(LoopTest, RunStopsAtFrameOrTimeLimitOrQuit) {
    struct Case {
        long frames;
        double seconds;
        long quitAtFrame;  // -1: never
        int quitCode;
        int64_t wantFrames;
        int wantCode;
    };
    const Case cases[] = {
        {10, -1, -1, 0, 10, 0},   // frame limit
        {-1, 0.5, -1, 0, 30, 0},  // time limit: 30 frames of 1/60 s
        {5, 10, -1, 0, 5, 0},     // whichever comes first
        {0, -1, -1, 0, 0, 0},     // nothing to run
        {-1, -1, 7, 3, 7, 3},     // no limit: Quit ends it with its code
        {100, -1, 4, 0, 4, 0},
    };
    for (const Case& c : cases) {
        ResetEngineForTests();
        ScopedVirtualClock clock;
        Loop& loop = Loop::Inst();
        loop.SetVirtual(true);
        loop.AddFrameHook([&] {
            if (c.quitAtFrame >= 0 && Clock::Get().FrameCount() == c.quitAtFrame)
                Loop::Inst().Quit(c.quitCode);
        });
        const int code = loop.Run(c.frames, c.seconds);
        EXPECT_EQ(clock->FrameCount(), c.wantFrames) << "frames " << c.frames << " seconds " << c.seconds;
        EXPECT_EQ(code, c.wantCode);
        EXPECT_FALSE(loop.Quitting()) << "a finished run leaves the loop ready to run again";
    }
}

TEST_F(LoopTest, FrameHooksAddedOrRemovedDuringThePassTakeEffectSafely) {
    Loop& loop = Loop::Inst();
    std::vector<std::string> ran;
    int second = 0;
    loop.AddFrameHook([&] {
        ran.push_back("first");
        loop.RemoveFrameHook(second);  // removed before its turn: skipped this frame already
        loop.AddFrameHook([&] { ran.push_back("added"); });
    });
    second = loop.AddFrameHook([&] { ran.push_back("second"); });
    RunFrames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    ran.clear();
    RunFrames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "added"}));
}

TEST_F(LoopTest, RunFramesUntilReportsWhetherConditionHeld) {
    int frames = 0;
    Loop::Inst().AddFrameHook([&] { ++frames; });
    EXPECT_TRUE(RunFramesUntil([&] { return frames >= 3; }, 10));
    EXPECT_EQ(frames, 3);
    EXPECT_FALSE(RunFramesUntil([] { return false; }, 5));
    EXPECT_EQ(frames, 8);
    EXPECT_TRUE(RunFramesUntil([] { return true; }, 0)) << "a condition already true needs no frame";
}

TEST_F(LoopTest, ResetClearsEveryKindOfPendingWork) {
    int ran = 0;
    Scene::Create("o");
    MainQueue::Post([&] { ++ran; });
    DelayedCalls::Call(nullptr, 0, [&] { ++ran; });
    auto r = [&]() -> Routine {
        co_await NextFrame{};
        ++ran;
    };
    Routines::Start(nullptr, r());
    Loop::Inst().AddFrameHook([&] { ++ran; });
    ResetEngineForTests();
    RunFrames(3);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(Scene::Objects().empty());
    EXPECT_EQ(MainQueue::Pending(), 0u);
    EXPECT_EQ(Routines::Count(), 0u);
}

}  // namespace

namespace {

// The stepped loop of outside drivers: frames of no length while nothing is
// asked, exactly the frames StepFrames asked for, and a wake-up from another
// thread that gets posted work handed over at once.
TEST_F(LoopTest, ASteppedLoopLetsTimePassOnlyByTheFramesAskedFor) {
    Loop& loop = Loop::Inst();
    loop.SetStepped(true);
    std::vector<double> deltas;
    loop.AddFrameHook([&] { deltas.push_back(Clock::Get().DeltaTime()); });
    const double start = Clock::Get().FrameTime();
    int ran = 0;
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        MainQueue::Post([&] {
            ++ran;
            Loop::Inst().StepFrames(3);
        });
        Loop::Wake();
    });
    loop.AddFrameHook([&] {
        if (ran == 1 && loop.OwedFrames() == 0 && Clock::Get().FrameTime() > start) loop.Quit(0);
    });
    loop.Run(-1, -1);
    poster.join();
    loop.SetStepped(false);
    EXPECT_NEAR(Clock::Get().FrameTime() - start, 3 * loop.FrameLength(), 1e-9);
    int full = 0;
    for (double d : deltas) {
        EXPECT_TRUE(d == 0 || std::abs(d - loop.FrameLength()) < 1e-12) << d;
        if (d > 0) ++full;
    }
    EXPECT_EQ(full, 3);
    EXPECT_GT(deltas.size(), 3u) << "frames of no length handed the posted work over";
}

}  // namespace
