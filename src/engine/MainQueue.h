#pragma once
// Callbacks that other threads hand to the main thread; the loop drains the
// queue once per frame, in the order they were posted. A post into an empty
// queue wakes a loop that sleeps between frames.
#include <functional>

namespace engine {

class MainQueue {
public:
    // Thread-safe.
    static void Post(std::function<void()> fn);
    // Runs every callback posted before the call (main thread). Returns how many ran.
    static int Drain();
    static size_t Pending();
    // Drops every pending callback (test reset).
    static void Clear();
    // Blocks until something is pending or `seconds` pass; returns whether something is.
    static bool WaitForPost(double seconds);
    // Called (from the posting thread) when a post finds the queue empty, so a loop
    // asleep in another wait (a window's event wait) wakes too. nullptr: none.
    static void SetWakeHook(void (*wake)());
};

}  // namespace engine
