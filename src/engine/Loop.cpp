#include "engine/Loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include "engine/Clock.h"
#include "engine/DelayedCall.h"
#include "engine/EventBus.h"
#include "engine/FrameCounter.h"
#include "engine/GameObject.h"
#include "engine/MainQueue.h"
#include "engine/Routine.h"
#include "engine/Worker.h"

namespace engine {
namespace {

constexpr double TIME_EPSILON = 1e-9;
// A frame that took longer than this (debugger, suspended laptop) counts as this long,
// so timers do not fire in a burst afterwards.
constexpr double MAX_REAL_DELTA = 0.25;
// The longest idle sleep: a safety net for a wake source that cannot wake the loop by itself.
constexpr double MAX_IDLE_SLEEP = 0.5;
constexpr double NEVER = std::numeric_limits<double>::infinity();
// A stepped loop looks for posted work at least this often without a wake-up.
constexpr auto STEPPED_POLL = std::chrono::milliseconds(4);

struct WakeState {
    std::mutex mutex;
    std::condition_variable cv;
    bool woken = false;
};

WakeState& Waker() {
    static WakeState* state = new WakeState();  // other threads may wake during exit
    return *state;
}

}  // namespace

void Loop::Wake() {
    WakeState& w = Waker();
    {
        std::lock_guard lock(w.mutex);
        w.woken = true;
    }
    w.cv.notify_all();
}

void Loop::RunSteppedFrame() {
    if (owedFrames_ > 0) {
        --owedFrames_;
        RunFrame(FrameLength());
        return;
    }
    WakeState& w = Waker();
    {
        std::unique_lock lock(w.mutex);
        w.cv.wait_for(lock, STEPPED_POLL, [&] { return w.woken; });
        w.woken = false;
    }
    RunFrame(0);
}

int Loop::AddFrameHook(Hook h, DueIn dueIn) {
    const int id = nextHookId_++;
    hooks_.push_back({id, std::move(h), std::move(dueIn)});
    return id;
}

double Loop::SecondsToNextWork() const {
    if (quit_ || MainQueue::Pending() > 0) return 0;
    double next = std::min(Routines::SecondsToNextStep(), DelayedCalls::SecondsToNext());
    for (const auto& h : hooks_) {
        if (next <= 0) break;
        if (h.fn && h.dueIn) next = std::min(next, h.dueIn());
    }
    return std::max(0.0, next);
}

double Loop::Sleep(double seconds) {
    using steady = std::chrono::steady_clock;
    const auto start = steady::now();
    ++idleWaits_;
    if (wait_)
        wait_(seconds);
    else
        MainQueue::WaitForPost(seconds);
    return std::chrono::duration<double>(steady::now() - start).count();
}

void Loop::RemoveFrameHook(int id) {
    for (auto& h : hooks_)
        if (h.id == id) h.fn = nullptr;  // erased after the hook pass, so removal during a hook is safe
}

void Loop::RunFrame(double deltaSeconds) {
    if (deltaSeconds < 0) deltaSeconds = FrameLength();
    const auto began = std::chrono::steady_clock::now();
    FrameCounter::Advance();
    Clock::Get().BeginFrame(deltaSeconds);

    if (input_) input_();
    MainQueue::Drain();
    Scene::RunPendingHooks();
    Scene::UpdateAll();
    Routines::Step();
    DelayedCalls::Step();

    // Hooks added during the pass start next frame; removed ones are skipped.
    const int lastId = nextHookId_ - 1;
    for (size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].id > lastId) break;
        if (!hooks_[i].fn) continue;
        Hook fn = hooks_[i].fn;  // the hook may remove itself
        fn();
    }
    std::erase_if(hooks_, [](const FrameHook& h) { return !h.fn; });

    Scene::DestroyMarked();
    if (render_) render_();
    if (observer_) observer_(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
}

int Loop::Run(long maxFrames, double maxSeconds) {
    using steady = std::chrono::steady_clock;
    const double startTime = Clock::Get().FrameTime();
    long frames = 0;
    auto nextFrameAt = steady::now();
    auto lastFrameAt = steady::now();
    bool first = true;
    // Bounded runs (tests, benchmarks, --frames, --seconds) count frames, so they never sleep.
    const bool mayIdle = idleWait_ && maxFrames < 0 && maxSeconds < 0;
    double slept = 0;  // since the last frame; counted in full, unlike a stall
    while (!quit_) {
        if (maxFrames >= 0 && frames >= maxFrames) break;
        if (maxSeconds >= 0 && Clock::Get().FrameTime() - startTime + TIME_EPSILON >= maxSeconds) break;
        if (stepped_) {
            RunSteppedFrame();
        } else if (virtual_) {
            RunFrame(FrameLength());
        } else {
            std::this_thread::sleep_until(nextFrameAt);
            const auto now = steady::now();
            double delta = first ? FrameLength() : std::chrono::duration<double>(now - lastFrameAt).count();
            delta = std::clamp(delta - slept, 1e-6, MAX_REAL_DELTA) + slept;
            slept = 0;
            lastFrameAt = now;
            first = false;
            nextFrameAt +=
                std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(FrameLength()));
            // After a long stall, start pacing again from now instead of catching up.
            if (nextFrameAt < now) nextFrameAt = now;
            RunFrame(delta);
            if (mayIdle && !quit_) {
                // Frame time now stands at this frame's start; what is due is measured from there.
                const double worked = std::chrono::duration<double>(steady::now() - now).count();
                const double due = SecondsToNextWork() - worked;
                if (due > FrameLength()) {
                    slept = Sleep(std::min(due, MAX_IDLE_SLEEP));
                    nextFrameAt = steady::now();
                }
            }
        }
        ++frames;
    }
    const int code = quit_ ? exitCode_ : 0;
    quit_ = false;
    exitCode_ = 0;
    return code;
}

void Loop::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    Scene::NotifyPause(paused);
}

bool RunFramesUntil(const std::function<bool()>& condition, long maxFrames) {
    for (long i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        Loop::Inst().RunFrame();
    }
    return condition();
}

void RunFrames(long count) {
    for (long i = 0; i < count; ++i) Loop::Inst().RunFrame();
}

void RunSeconds(double seconds) {
    Loop& loop = Loop::Inst();
    const long frames = static_cast<long>(std::ceil(seconds * loop.TargetFrameRate() - TIME_EPSILON));
    RunFrames(frames);
}

void ResetEngineForTests() {
    // First, so that no task of the case that ends delivers into the next one.
    Worker::Shutdown();
    Scene::Clear();
    Routines::Clear();
    DelayedCalls::Clear();
    MainQueue::Clear();
    // Loop (frame hooks), EventBus, Settings and Preferences are singletons and go here.
    SingletonRegistry::ResetAll();
}

}  // namespace engine
