#include "engine/Singleton.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}

}  // namespace

void SingletonRegistry::Add(std::function<void()> reset) {
    std::lock_guard lock(RegistryMutex());
    Resets().push_back(std::move(reset));
}

void SingletonRegistry::ResetAll() {
    // A destructor may create (and so register) another singleton; it is
    // picked up by the same loop instead of being left behind.
    for (;;) {
        std::function<void()> reset;
        {
            std::lock_guard lock(RegistryMutex());
            if (Resets().empty()) return;
            reset = std::move(Resets().back());
            Resets().pop_back();
        }
        reset();
    }
}

}  // namespace engine
