#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Loop.h"
#include "engine/Routine.h"
#include "support/TestEnv.h"

using namespace engine;

namespace {

using RoutineTest = qmtest::EngineTest;

// Frame count at which each step of a routine ran.
struct Trace {
    std::vector<int64_t> at;
    void Mark() { at.push_back(Clock::Get().FrameCount()); }
};

TEST_F(RoutineTest, EachWaitResumesAtTheRightFrame) {
    struct Case {
        const char* name;
        std::function<Routine(Trace&, bool&)> make;
        std::vector<int64_t> want;  // frames of the marks: before the wait, after it
    };
    const std::vector<Case> cases = {
        {"next frame",
         [](Trace& t, bool&) -> Routine {
             t.Mark();
             co_await NextFrame{};
             t.Mark();
         },
         {0, 1}},
        {"half a second is 30 frames",
         [](Trace& t, bool&) -> Routine {
             t.Mark();
             co_await WaitSeconds{0.5};
             t.Mark();
         },
         {0, 30}},
        {"zero seconds still yields one frame",
         [](Trace& t, bool&) -> Routine {
             t.Mark();
             co_await WaitSeconds{0};
             t.Mark();
         },
         {0, 1}},
        {"condition already true is seen on the next frame",
         [](Trace& t, bool&) -> Routine {
             t.Mark();
             co_await WaitUntil{[] { return true; }};
             t.Mark();
         },
         {0, 1}},
        {"condition set by frame 5",
         [](Trace& t, bool& flag) -> Routine {
             t.Mark();
             co_await WaitUntil{[&flag] { return flag; }};
             t.Mark();
         },
         {0, 5}},
    };
    for (const Case& c : cases) {
        ResetEngineForTests();
        ScopedVirtualClock clock;
        Trace trace;
        bool flag = false;
        Loop::Inst().SetInputHook([&] { flag = Clock::Get().FrameCount() >= 5; });  // before routines
        Routines::Start(this, c.make(trace, flag));
        RunFrames(40);
        EXPECT_EQ(trace.at, c.want) << c.name;
        EXPECT_EQ(Routines::Count(), 0u) << c.name;
    }
}

TEST_F(RoutineTest, ConditionIsTestedOncePerFrameWithoutTimeOut) {
    int tests = 0;
    bool done = false;
    auto r = [&]() -> Routine {
        co_await WaitUntil{[&] {
            ++tests;
            return false;
        }};
        done = true;
    };
    const RoutineId id = Routines::Start(this, r());
    RunFrames(600);  // ten seconds: no time-out
    EXPECT_EQ(tests, 600);
    EXPECT_FALSE(done);
    EXPECT_TRUE(Routines::IsRunning(id));
}

TEST_F(RoutineTest, AwaitedChildRunsToItsEndFirstAndStepsInTheSameFrame) {
    std::vector<std::string> log;
    auto mark = [&](const std::string& what) {
        log.push_back(what + "@" + std::to_string(Clock::Get().FrameCount()));
    };
    std::function<Routine(int)> child = [&](int depth) -> Routine {
        mark("child" + std::to_string(depth) + " begins");
        co_await NextFrame{};
        if (depth < 2) co_await child(depth + 1);
        mark("child" + std::to_string(depth) + " ends");
    };
    auto parent = [&]() -> Routine {
        mark("parent begins");
        co_await child(1);
        mark("parent resumes");
        co_await NextFrame{};
        mark("parent ends");
    };
    Routines::Start(this, parent());
    RunFrames(5);
    const std::vector<std::string> want = {"parent begins@0", "child1 begins@0", "child2 begins@1",
                                           "child2 ends@2",   "child1 ends@2",   "parent resumes@2",
                                           "parent ends@3"};
    EXPECT_EQ(log, want);
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(RoutineTest, AwaitingAnEmptyOrFinishedRoutineContinuesAtOnce) {
    int steps = 0;
    auto instant = []() -> Routine { co_return; };
    auto r = [&]() -> Routine {
        co_await Routine{};
        ++steps;
        co_await instant();
        ++steps;
    };
    EXPECT_EQ(Routines::Start(this, r()), 0u) << "finished during Start";
    EXPECT_EQ(steps, 2);
}

TEST_F(RoutineTest, StopAllStopsOnlyThatOwnersRoutinesAndTheirChildren) {
    int a = 0, b = 0, childSteps = 0;
    int ownerA = 0, ownerB = 0;
    auto child = [&]() -> Routine {
        for (;;) {
            ++childSteps;
            co_await NextFrame{};
        }
    };
    auto counting = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    };
    auto withChild = [&]() -> Routine { co_await child(); };
    Routines::Start(&ownerA, counting(a));
    Routines::Start(&ownerA, withChild());
    const RoutineId kept = Routines::Start(&ownerB, counting(b));
    RunFrames(3);
    EXPECT_EQ(Routines::Count(), 3u);
    Routines::StopAll(&ownerA);
    RunFrames(3);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(childSteps, 4);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(Routines::Count(), 1u);
    EXPECT_TRUE(Routines::IsRunning(kept));
    Routines::Stop(kept);
    EXPECT_FALSE(Routines::IsRunning(kept));
}

TEST_F(RoutineTest, RoutineMayStopItselfOrStartAnotherWhileRunning) {
    int owner = 0;
    int afterStop = 0, started = 0;
    auto other = [&]() -> Routine {
        ++started;
        co_await NextFrame{};
        ++started;
    };
    auto self = [&]() -> Routine {
        co_await NextFrame{};
        Routines::Start(&owner, other());  // first step now, next step next frame
        Routines::StopAll(&owner);         // stops both; this frame ends at its next wait
        co_await NextFrame{};
        ++afterStop;
    };
    Routines::Start(&owner, self());
    RunFrames(4);
    EXPECT_EQ(afterStop, 0);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(RoutineTest, RoutineStartedInAFrameDoesNotStepAgainInThatFrame) {
    std::vector<int64_t> at;
    auto r = [&]() -> Routine {
        at.push_back(Clock::Get().FrameCount());
        co_await NextFrame{};
        at.push_back(Clock::Get().FrameCount());
    };
    int hook = 0;
    hook = Loop::Inst().AddFrameHook([&] {
        Routines::Start(this, r());
        Loop::Inst().RemoveFrameHook(hook);
    });
    RunFrames(3);
    EXPECT_EQ(at, (std::vector<int64_t>{1, 2}));
}

TEST_F(RoutineTest, StoppingDestroysTheFrameAndItsLocals) {
    struct Sentinel {
        bool* alive;
        ~Sentinel() { *alive = false; }
    };
    bool parentLocal = true, childLocal = true;
    auto child = [&]() -> Routine {
        Sentinel s{&childLocal};
        co_await WaitUntil{[] { return false; }};
    };
    auto parent = [&]() -> Routine {
        Sentinel s{&parentLocal};
        co_await child();
    };
    const RoutineId id = Routines::Start(this, parent());
    RunFrames(2);
    EXPECT_TRUE(parentLocal && childLocal);
    Routines::Stop(id);
    EXPECT_FALSE(parentLocal);
    EXPECT_FALSE(childLocal);
}

}  // namespace
