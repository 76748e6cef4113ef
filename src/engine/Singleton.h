#pragma once
// Lazily created singletons, one per class, alive for the process. The registry
// lets tests destroy every instance between cases (newest first).
#include <functional>

namespace engine {

class SingletonRegistry {
public:
    static void Add(std::function<void()> reset);
    // Destroys every created singleton, newest first; the next Inst() makes a new one.
    static void ResetAll();
};

template <class T>
class Singleton {
public:
    static T& Inst() {
        if (!instance_) {
            instance_ = new T();
            SingletonRegistry::Add([] {
                delete instance_;
                instance_ = nullptr;
            });
        }
        return *instance_;
    }
    static bool HasInst() { return instance_ != nullptr; }

protected:
    Singleton() = default;

private:
    static inline T* instance_ = nullptr;
};

}  // namespace engine
