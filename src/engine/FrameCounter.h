#pragma once
// The loop's own frame index (engine-internal). Unlike Clock::FrameCount it
// never goes back when a test installs another clock, so "not again in the
// frame it suspended" stays true across clock swaps.
#include <cstdint>

namespace engine {

class FrameCounter {
public:
    static uint64_t Current();
    static void Advance();
};

}  // namespace engine
