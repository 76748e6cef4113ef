#pragma once
// Worker tasks: Run executes work on a small fixed pool of threads and
// delivers its result on the main thread through the MainQueue. The only
// value shared while a task runs is a ProgressSlot: the worker writes the
// latest value, the main thread reads it (or, for tasks started with a
// progress handler, is handed the latest value once per main-queue drain).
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
// and, when the slot belongs to a task with a progress handler, makes sure one
// hand-over to that handler is queued on the main thread. A hand-over reads
// the latest number when it runs, so a task that stores 20,000 numbers
// between two frames costs the main thread one call, not 20,000. Store may
// be called from several threads; a caller that needs the numbers to move
// only forward stores them in order.
class ProgressSlot {
public:
    ProgressSlot() : shared_(std::make_shared<Shared>()) {}
    void Store(float value);
    // The latest value stored (any thread).
    float Load() const { return shared_->value.load(); }

    // Tests: `observer` sees every number stored in any slot, on the storing
    // thread, until it is replaced or cleared (empty). Set and cleared while
    // no task stores.
    static void ObserveStores(std::function<void(float)> observer);

private:
    friend class Worker;
    // The task's progress handler; owned by the task's delivery, so that it
    // is only ever called and destroyed on the main thread.
    struct Listener {
        std::function<void(float)> fn;
        std::weak_ptr<void> alive;
        bool guarded = false;
        bool delivered = false;  // main thread
        float last = 0.0f;       // main thread: the number handed over last
    };
    struct Shared {
        std::atomic<float> value{0.0f};
        std::atomic<bool> stored{false};
        std::atomic<bool> queued{false};  // a hand-over waits in the main queue
    };
    explicit ProgressSlot(std::weak_ptr<Listener> listener)
        : shared_(std::make_shared<Shared>()), listener_(std::move(listener)) {}
    // Main thread: hands the latest number over, once per change.
    static void HandOver(const std::shared_ptr<Shared>& shared, const std::weak_ptr<Listener>& listener);
    std::shared_ptr<Shared> shared_;
    std::weak_ptr<Listener> listener_;
};

// Work that must run in order, one piece at a time, on the pool: a file that
// a download writes fragment after fragment. Pieces posted (from any thread)
// run after every piece posted before them, never two at once, each on
// whichever pool thread is free; the queue holds a pool thread only while it
// has work. A piece touches only its own data and the queue's; it hands
// results to the main thread through MainQueue. Pieces still queued when the
// pool is shut down are dropped unrun.
class WorkerSerial {
public:
    WorkerSerial();
    void Post(std::function<void()> piece);

private:
    struct State;
    std::shared_ptr<State> state_;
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
    // and nothing else shared. `progress` runs on the main thread with the
    // latest value stored, at most once per main-queue drain and only when it
    // changed; the last value stored reaches it before `done`; nothing
    // reaches it after the owner is gone.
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
               [done = std::move(done), listener = std::move(listener), shared = slot->shared_](T result) {
                   // A hand-over still queued behind this delivery would come too late.
                   ProgressSlot::HandOver(shared, listener);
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
