#pragma once
// Frame time and wall time behind one interface. App code reads time only here,
// so tests can install a VirtualClock and set any day, zone and pace.
#include <cstdint>
#include <memory>

namespace engine {

// A local calendar moment (the clock's time zone applied).
struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4;  // 0 = Sunday
    int millisecond = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds of frame time since the loop started (advances once per frame).
    virtual double FrameTime() const = 0;
    // Length of the current frame in seconds.
    virtual double DeltaTime() const = 0;
    // Frames run so far.
    virtual int64_t FrameCount() const = 0;
    // Wall time, Unix epoch, as fractional seconds (milliseconds precision at least).
    virtual double UnixSecondsPrecise() const = 0;
    // Seconds on a clock that never jumps (unaffected by setting the wall clock or the zone).
    virtual double MonotonicSeconds() const = 0;
    // Like MonotonicSeconds, but it also counts while the system is suspended
    // (CLOCK_BOOTTIME on Linux): for periods that may span a sleep of the machine.
    virtual double BootSeconds() const = 0;
    // Offset of the local zone from UTC in seconds at the given Unix second.
    virtual int64_t UtcOffsetSeconds(int64_t unixSeconds) const = 0;
    // Frame bookkeeping; called by the loop once per frame with the frame's length.
    virtual void BeginFrame(double deltaSeconds) = 0;

    int64_t UnixMillis() const;   // truncated
    int64_t UnixSeconds() const;  // truncated
    LocalDateTime LocalNow() const;
    LocalDateTime ToLocal(int64_t unixSeconds) const;
    // Unix seconds of a local calendar moment.
    int64_t FromLocal(const LocalDateTime& local) const;

    // The installed clock (a RealClock unless a test installed another).
    static Clock& Get();
    static void Install(std::unique_ptr<Clock> clock);
};

// The system clock and zone. Frame time follows the loop's frames.
class RealClock : public Clock {
public:
    double FrameTime() const override { return frameTime_; }
    double DeltaTime() const override { return delta_; }
    int64_t FrameCount() const override { return frames_; }
    double UnixSecondsPrecise() const override;
    double MonotonicSeconds() const override;
    double BootSeconds() const override;
    int64_t UtcOffsetSeconds(int64_t unixSeconds) const override;
    void BeginFrame(double deltaSeconds) override;

private:
    double frameTime_ = 0;
    double delta_ = 0;
    int64_t frames_ = 0;
};

// A clock that moves only when told: wall time advances with frame time.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(double unixSeconds = 1767225600.0 /* 2026-01-01 UTC */, int64_t utcOffset = 0);
    double FrameTime() const override { return frameTime_; }
    double DeltaTime() const override { return delta_; }
    int64_t FrameCount() const override { return frames_; }
    double UnixSecondsPrecise() const override { return wall_; }
    double MonotonicSeconds() const override { return monotonic_; }
    double BootSeconds() const override { return boot_; }
    int64_t UtcOffsetSeconds(int64_t) const override { return utcOffset_; }
    void BeginFrame(double deltaSeconds) override;

    // Sets the wall clock only (a user changing the device clock); monotonic time does not move.
    void SetWallTime(double unixSeconds) { wall_ = unixSeconds; }
    void SetUtcOffset(int64_t seconds) { utcOffset_ = seconds; }
    // Time passes without frames (the app was in the background): wall and monotonic time move.
    void AdvanceWall(double seconds) {
        wall_ += seconds;
        monotonic_ += seconds;
        boot_ += seconds;
    }
    // The machine sleeps: wall and boot time move, the monotonic clock stands still.
    void Suspend(double seconds) {
        wall_ += seconds;
        boot_ += seconds;
    }

private:
    double frameTime_ = 0;
    double delta_ = 0;
    int64_t frames_ = 0;
    double wall_;
    double monotonic_ = 0;
    double boot_ = 0;
    int64_t utcOffset_;
};

// Installs a VirtualClock for the lifetime of the guard (tests); the clock
// installed before comes back afterwards, so guards nest.
class ScopedVirtualClock {
public:
    explicit ScopedVirtualClock(double unixSeconds = 1767225600.0, int64_t utcOffset = 0);
    ~ScopedVirtualClock();
    ScopedVirtualClock(const ScopedVirtualClock&) = delete;
    ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
    VirtualClock& operator*() { return *clock_; }
    VirtualClock* operator->() { return clock_; }

private:
    VirtualClock* clock_;
    std::unique_ptr<Clock> previous_;  // put back when the guard ends
};

}  // namespace engine
