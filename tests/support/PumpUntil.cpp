#include "support/PumpUntil.h"

#include <chrono>
#include <thread>

#include "engine/Loop.h"
#include "engine/MainQueue.h"

namespace qmtest {

bool PumpUntil(const std::function<bool()>& condition, double realSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (engine::MainQueue::Pending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine::RunFrames(1);
    }
    return true;
}

}  // namespace qmtest
