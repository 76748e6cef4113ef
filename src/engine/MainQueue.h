#pragma once
// Callbacks that other threads hand to the main thread; the loop drains the
// queue once per frame, in the order they were posted.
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
};

}  // namespace engine
