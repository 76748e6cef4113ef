#pragma once
// Engine delayed calls: run a function once after a delay in frame time.
#include <cstdint>
#include <functional>

namespace engine {

using DelayedCallId = uint64_t;

class DelayedCalls {
public:
    static DelayedCallId Call(const void* owner, double seconds, std::function<void()> fn);
    static void Cancel(DelayedCallId id);
    static void CancelAll(const void* owner);
    static bool Pending(DelayedCallId id);
    // Runs every call whose time has come (the loop calls it).
    static void Step();
    // Frame-time seconds until the earliest call is due (infinity when none is pending).
    static double SecondsToNext();
    static void Clear();
};

}  // namespace engine
