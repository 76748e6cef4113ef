// One frame of a busy scene: 1 000 scene objects updating, 1 000 pending
// delayed calls (a slice of them firing and re-arming each frame) and 100
// live routines, on the virtual clock.
#include <benchmark/benchmark.h>

#include "engine/Clock.h"
#include "engine/DelayedCall.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Routine.h"

namespace {

class Spinner : public engine::Component {
public:
    void Update() override { angle_ += 0.5f; }

private:
    float angle_ = 0;
};

// A timer that re-arms itself, like the toolkit's interval timers.
void Arm(int index) {
    engine::DelayedCalls::Call(nullptr, 0.1 + (index % 60) / 60.0, [index] { Arm(index); });
}

engine::Routine Waiter(int index) {
    for (;;) {
        switch (index % 3) {
            case 0:
                co_await engine::NextFrame{};
                break;
            case 1:
                co_await engine::WaitSeconds{0.25};
                break;
            default: {
                int polls = 0;
                co_await engine::WaitUntil{[&polls] { return ++polls >= 10; }};
            }
        }
    }
}

void BM_BusyFrame(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const int timers = static_cast<int>(state.range(1));
    const int routines = static_cast<int>(state.range(2));
    engine::SetLogToStderr(false);
    engine::ResetEngineForTests();
    engine::ScopedVirtualClock clock;
    engine::Loop& loop = engine::Loop::Inst();
    loop.SetVirtual(true);
    for (int i = 0; i < objects; ++i) engine::Scene::Create("object")->AddComponent<Spinner>();
    for (int i = 0; i < timers; ++i) Arm(i);
    static int owner = 0;
    for (int i = 0; i < routines; ++i) engine::Routines::Start(&owner, Waiter(i));
    loop.RunFrame();  // creation and start hooks out of the way
    for (auto _ : state) loop.RunFrame();
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    engine::ResetEngineForTests();
}

}  // namespace

BENCHMARK(BM_BusyFrame)->Args({1000, 1000, 100})->Args({100, 100, 10})->Unit(benchmark::kMicrosecond);
