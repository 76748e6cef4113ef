#pragma once
// Frames on the virtual clock until a condition holds, bounded in real time.
// Loopback answers, workers and child processes take real time, which a loaded
// machine stretches: while nothing is queued for the main thread each frame
// also lets a millisecond pass, so virtual time does not race far ahead.
#include <functional>

namespace qmtest {

// Whether the condition held before `realSeconds` of real time passed.
bool PumpUntil(const std::function<bool()>& condition, double realSeconds = 20);

}  // namespace qmtest
