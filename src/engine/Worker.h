#pragma once
// Worker tasks: Run executes work on a small fixed pool of threads and
// delivers its result on the main thread through the MainQueue. The only
// value shared while a task runs is a ProgressSlot: the worker writes the
// latest value, the main thread reads it (or is handed each value, for tasks
// started with a progress handler).
//
// The pool starts with the first task and is joined by Shutdown (engine
// shutdown and every test reset): tasks running then finish, tasks still
// queued are dropped unrun, so no task outlives the engine and posts into the
// main queue during static destruction. A task's work must touch only its own
// data: its closure is destroyed on the worker.
#include <atomic>
#include <functional>
#include <memory>

#include "engine/MainQueue.h"

namespace engine {

// A progress number crossing from a worker to the main thread. Store is the
// one call a worker task makes on anything it shares: it writes the number
// and, when the slot belongs to a task with a progress handler, queues the
// value for that handler on the main thread.
class ProgressSlot {
public:
    ProgressSlot() : value_(std::make_shared<std::atomic<float>>(0.0f)) {}
    void Store(float value);
    // The latest value stored (any thread).
    float Load() const { return value_->load(); }

private:
    friend class Worker;
    // The task's progress handler; owned by the task's delivery, so that it
    // is only ever called and destroyed on the main thread.
    struct Listener {
        std::function<void(float)> fn;
        std::weak_ptr<void> alive;
        bool guarded = false;
    };
    explicit ProgressSlot(std::weak_ptr<Listener> listener)
        : value_(std::make_shared<std::atomic<float>>(0.0f)), listener_(std::move(listener)) {}
    std::shared_ptr<std::atomic<float>> value_;
    std::weak_ptr<Listener> listener_;
};

class Worker {
public:
    // `done` runs on the main thread with the work's result. If `alive` is given
    // and has expired by then, `done` is skipped (its owner was destroyed).
    template <class T>
    static void Run(std::function<T()> work, std::function<void(T)> done, std::weak_ptr<void> alive = {}) {
        bool guarded = !alive.expired();
        // Counts the task as finished when its delivery runs, or when the task
        // or its delivery is dropped unrun (a shutdown, a queue cleared between tests).
        auto ticket = std::make_shared<Ticket>();
        Submit([work = std::move(work), done = std::move(done), alive, guarded,
                ticket = std::move(ticket)]() mutable {
            auto result = std::make_shared<T>(work());
            MainQueue::Post([done = std::move(done), result, alive, guarded, ticket = std::move(ticket)]() {
                ticket->Finish();
                if (guarded && alive.expired()) return;
                if (done) done(std::move(*result));
            });
        });
    }
    // As Run, for a task that reports progress: `work` gets the task's slot
    // and nothing else shared. Every value it stores reaches `progress` on the
    // main thread, in order, before `done`; none after the owner is gone.
    template <class T>
    static void RunWithProgress(std::function<T(ProgressSlot&)> work, std::function<void(float)> progress,
                                std::function<void(T)> done, std::weak_ptr<void> alive = {}) {
        auto listener = std::make_shared<ProgressSlot::Listener>();
        listener->fn = std::move(progress);
        listener->alive = alive;
        listener->guarded = !alive.expired();
        auto slot =
            std::make_shared<ProgressSlot>(ProgressSlot(std::weak_ptr<ProgressSlot::Listener>(listener)));
        Run<T>([work = std::move(work), slot] { return work(*slot); },
               [done = std::move(done), listener = std::move(listener)](T result) {
                   // The handler is released here, on the main thread, with the delivery.
                   if (done) done(std::move(result));
               },
               std::move(alive));
    }
    // Tasks started whose result has not been delivered yet.
    static int Running();
    // Joins the pool (main thread): running tasks finish, queued ones are
    // dropped. The next Run starts it again.
    static void Shutdown();
    static constexpr int POOL_SIZE = 4;

private:
    static void Submit(std::function<void()> task);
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
