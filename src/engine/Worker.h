#pragma once
// One-task worker threads: Run executes work on a new thread and delivers its
// result on the main thread through the MainQueue. The only value shared while
// it runs is a ProgressSlot: the worker writes the latest value, the main
// thread reads it.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "engine/MainQueue.h"

namespace engine {

class ProgressSlot {
public:
    void Store(float value) { value_.store(value, std::memory_order_relaxed); }
    float Load() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<float> value_{0.0f};
};

class Worker {
public:
    // `done` runs on the main thread with the work's result. If `alive` is given
    // and has expired by then, `done` is skipped (its owner was destroyed).
    template <class T>
    static void Run(std::function<T()> work, std::function<void(T)> done,
                    std::weak_ptr<void> alive = {}) {
        bool guarded = !alive.expired();
        // Counts the task as finished when its delivery runs, or when the
        // delivery is dropped unrun (a queue cleared between tests).
        auto ticket = std::make_shared<Ticket>();
        std::thread([work = std::move(work), done = std::move(done), alive, guarded, ticket = std::move(ticket)]() mutable {
            auto result = std::make_shared<T>(work());
            MainQueue::Post([done = std::move(done), result, alive, guarded, ticket = std::move(ticket)]() {
                ticket->Finish();
                if (guarded && alive.expired()) return;
                if (done) done(std::move(*result));
            });
        }).detach();
    }
    // Tasks started whose result has not been delivered yet.
    static int Running();

private:
    static void Started();
    static void Finished();
    struct Ticket {
        Ticket() { Started(); }
        ~Ticket() { Finish(); }
        void Finish() {
            if (!finished.exchange(true)) Finished();
        }
        std::atomic<bool> finished{false};
    };
};

}  // namespace engine
