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
    // Any thread: a loop waiting for work looks again at once (call after posting to MainQueue).
    static void Wake();

    void SetInputHook(Hook h) { input_ = std::move(h); }
    void SetRenderHook(Hook h) { render_ = std::move(h); }
    // Frame hooks run in registration order in phase 6; returns an id for RemoveFrameHook.
    int AddFrameHook(Hook h);
    void RemoveFrameHook(int id);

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
    Hook input_, render_;
    struct FrameHook {
        int id;
        Hook fn;
    };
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
