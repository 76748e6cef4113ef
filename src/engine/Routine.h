#pragma once
// Resumable routines on C++20 coroutines, resumed only by the main loop.
//
//   engine::Routine Load() {
//       co_await engine::NextFrame{};
//       co_await engine::WaitSeconds{0.8};
//       co_await engine::WaitUntil{[this] { return done; }};  // tested once per frame, no time-out
//       co_await Other();                                      // runs Other to its end first
//   }
//   engine::Routines::Start(this, Load());
//
// GCC 12 miscompiles a co_await on a temporary awaitable that owns something
// with a destructor (a WaitUntil whose lambda captures a shared_ptr, say):
// build it as a named local and `co_await std::move(wait)`.
//
// A routine started on an owner is stopped (its frame destroyed, never resumed
// again) by Routines::StopAll(owner) or Routines::Stop(id).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct NextFrame {};
struct WaitSeconds {
    double seconds;
};
struct WaitUntil {
    std::function<bool()> condition;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // What the routine waits for before its next resumption.
    enum class WaitKind { None, Frame, Seconds, Condition, Child };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double resumeAt = 0;  // frame time, for Seconds
        std::function<bool()> condition;
        Handle child;   // for Child
        Handle parent;  // set on a child while its parent awaits it
        bool finished = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            finished = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(Routine&& child);
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    Handle Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return static_cast<bool>(handle_); }

private:
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

using RoutineId = uint64_t;

class Routines {
public:
    // Runs the routine up to its first wait at once, then once per frame in
    // the loop's routine phase. Returns 0 if it finished at once.
    static RoutineId Start(const void* owner, Routine routine);
    static void Stop(RoutineId id);
    static void StopAll(const void* owner);
    static bool IsRunning(RoutineId id);
    static size_t Count();
    // One step of every routine whose wait is over (the loop calls it).
    static void Step();
    // Frame-time seconds until some routine may go on: a timed wait's remainder;
    // 0 for a routine that waits for a frame, a condition or a child (tested each frame).
    static double SecondsToNextStep();
    // Destroys every routine (test reset).
    static void Clear();
};

}  // namespace engine
