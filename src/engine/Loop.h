#pragma once
// The main loop: one thread, 60 frames per second. Order of work in a frame:
//   1. input (the backend's input hook)
//   2. queued main-thread callbacks (MainQueue)
//   3. pending creation and start hooks, then Update of active scene objects
//   4. routines
//   5. delayed calls
//   6. frame hooks (UI timers and tweens register here)
//   7. end-of-frame destruction
//   8. render hook
// In virtual mode each frame advances the installed clock by exactly 1/60 s
// and frames run as fast as possible; otherwise frames are paced by wall time.
// An unbounded real-time Run sleeps between frames while nothing is due: no
// queued callback, routine, delayed call or frame hook wants the next frame.
// It wakes for input (the wait hook), a post to MainQueue from any thread, or
// the earliest due time, so an idle app uses no processor.
// Stepped mode (outside drivers) lets no time pass by itself: between the
// frames a driver asks for, frames of no length run only to hand over posted
// work and input, each after a wake-up or a few milliseconds of waiting.
#include <functional>
#include <string>
#include <vector>

#include "engine/Singleton.h"

namespace engine {

class Loop : public Singleton<Loop> {
public:
    using Hook = std::function<void()>;

    void SetTargetFrameRate(int fps) { fps_ = fps; }
    int TargetFrameRate() const { return fps_; }
    double FrameLength() const { return 1.0 / fps_; }

    void SetVirtual(bool on) { virtual_ = on; }
    bool Virtual() const { return virtual_; }

    void SetStepped(bool on) { stepped_ = on; }
    bool Stepped() const { return stepped_; }
    // Stepped mode: `count` more frames of one frame length, run as fast as possible.
    void StepFrames(long count) { owedFrames_ += count; }
    long OwedFrames() const { return owedFrames_; }
    // Any thread: a stepped loop waiting for work looks again at once (call after posting to MainQueue).
    static void Wake();

    void SetInputHook(Hook h) { input_ = std::move(h); }
    void SetRenderHook(Hook h) { render_ = std::move(h); }
    // Seconds until a frame hook next needs a frame: 0 for the next frame,
    // infinity when it only reacts to frames other work brings.
    using DueIn = std::function<double()>;
    // Frame hooks run in registration order in phase 6; returns an id for RemoveFrameHook.
    int AddFrameHook(Hook h, DueIn dueIn = nullptr);
    void RemoveFrameHook(int id);

    // Blocks until an input event arrives or `seconds` pass (a window's event wait).
    // Without one an idle loop waits on MainQueue alone.
    using WaitHook = std::function<void(double seconds)>;
    void SetWaitHook(WaitHook h) { wait_ = std::move(h); }
    // Whether an unbounded real-time Run may sleep between frames (default on).
    void SetIdleWait(bool on) { idleWait_ = on; }
    bool IdleWait() const { return idleWait_; }
    // Seconds of frame time until the loop next has work (0: the next frame).
    double SecondsToNextWork() const;
    // Called at the end of each frame with the seconds the frame's work took (benchmarks).
    void SetFrameObserver(std::function<void(double seconds)> fn) { observer_ = std::move(fn); }
    // How many times Run went to sleep between frames.
    long IdleWaits() const { return idleWaits_; }

    // Runs one frame of `deltaSeconds` (default: one frame length; 0 lets no time pass).
    void RunFrame(double deltaSeconds = -1);
    // Runs until Quit, or until maxFrames frames / maxSeconds of frame time have run
    // (a negative value means no limit). Returns the exit code given to Quit (0 otherwise).
    int Run(long maxFrames = -1, double maxSeconds = -1);
    void Quit(int code = 0) {
        quit_ = true;
        exitCode_ = code;
    }
    bool Quitting() const { return quit_; }

    // Sends the pause or resume notification to every scene object.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

private:
    friend class Singleton<Loop>;
    Loop() = default;
    int fps_ = 60;
    bool virtual_ = false;
    bool stepped_ = false;
    long owedFrames_ = 0;
    bool quit_ = false;
    bool paused_ = false;
    int exitCode_ = 0;
    bool idleWait_ = true;
    long idleWaits_ = 0;
    Hook input_, render_;
    WaitHook wait_;
    std::function<void(double)> observer_;
    struct FrameHook {
        int id;
        Hook fn;
        DueIn dueIn;
    };
    // Sleeps up to `seconds` unless woken; returns the seconds slept.
    double Sleep(double seconds);
    std::vector<FrameHook> hooks_;
    int nextHookId_ = 1;

    void RunSteppedFrame();
};

// Runs frames on the installed clock until `condition` holds or `maxFrames`
// have run (tests). Returns whether the condition held.
bool RunFramesUntil(const std::function<bool()>& condition, long maxFrames = 6000);
void RunFrames(long count);
void RunSeconds(double seconds);

// Joins the worker pool, then destroys all engine state (scene, routines,
// delayed calls, queue, bus, singletons) so a test starts clean.
void ResetEngineForTests();

}  // namespace engine
