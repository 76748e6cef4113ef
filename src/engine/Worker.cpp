#include "engine/Worker.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

std::atomic<int> running{0};

struct Pool {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    std::vector<std::thread> threads;
    int generation = 0;  // a thread serves the generation it was started for
    bool exitHookSet = false;

    void Loop(int served) {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this, served] { return generation != served || !tasks.empty(); });
                if (generation != served) return;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
        }
    }
};

// Never destroyed: the pool must stay usable until it is joined, whatever the
// order of static destruction.
Pool& ThePool() {
    static Pool* pool = new Pool();
    return *pool;
}

}  // namespace

void Worker::Submit(std::function<void()> task) {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    if (pool.threads.empty()) {
        const int served = pool.generation;
        for (int i = 0; i < POOL_SIZE; ++i) pool.threads.emplace_back([&pool, served] { pool.Loop(served); });
        // A process that ends without shutting the engine down still joins
        // the pool before the statics made before it are destroyed.
        if (!pool.exitHookSet) {
            pool.exitHookSet = true;
            std::atexit([] { Worker::Shutdown(); });
        }
    }
    pool.tasks.push_back(std::move(task));
    pool.wake.notify_one();
}

void Worker::Shutdown() {
    Pool& pool = ThePool();
    std::vector<std::thread> threads;
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(pool.mutex);
        ++pool.generation;
        threads.swap(pool.threads);
        dropped.swap(pool.tasks);
    }
    pool.wake.notify_all();
    for (auto& thread : threads) thread.join();
    // Destroyed here, on the calling thread; their tickets count them as finished.
    dropped.clear();
}

namespace {
std::atomic<bool> observing{false};
std::function<void(float)>& StoreObserver() {
    static auto* observer = new std::function<void(float)>();
    return *observer;
}
}  // namespace

void ProgressSlot::ObserveStores(std::function<void(float)> observer) {
    StoreObserver() = std::move(observer);
    observing.store(static_cast<bool>(StoreObserver()));
}

void ProgressSlot::Store(float value) {
    if (observing.load()) StoreObserver()(value);
    shared_->value.store(value);
    shared_->stored.store(true);
    if (listener_.expired()) return;
    // One hand-over in the queue at a time; it reads the latest number when it runs.
    if (shared_->queued.exchange(true)) return;
    MainQueue::Post([shared = shared_, listener = listener_] { HandOver(shared, listener); });
}

void ProgressSlot::HandOver(const std::shared_ptr<Shared>& shared, const std::weak_ptr<Listener>& listener) {
    // Cleared before the read: a number stored after it queues a hand-over of its own.
    shared->queued.store(false);
    if (!shared->stored.load()) return;
    const float value = shared->value.load();
    auto l = listener.lock();
    if (!l || (l->guarded && l->alive.expired())) return;
    if (l->delivered && l->last == value) return;
    l->delivered = true;
    l->last = value;
    if (l->fn) l->fn(value);
}

struct WorkerSerial::State {
    std::mutex mutex;
    std::deque<std::function<void()>> pieces;
    bool draining = false;  // a pool task is taking pieces off the queue
};

WorkerSerial::WorkerSerial() : state_(std::make_shared<State>()) {}

void WorkerSerial::Post(std::function<void()> piece) {
    {
        std::lock_guard lock(state_->mutex);
        state_->pieces.push_back(std::move(piece));
        if (state_->draining) return;
        state_->draining = true;
    }
    Worker::Run<bool>(
        [state = state_] {
            for (;;) {
                std::function<void()> next;
                {
                    std::lock_guard lock(state->mutex);
                    if (state->pieces.empty()) {
                        state->draining = false;
                        return true;
                    }
                    next = std::move(state->pieces.front());
                    state->pieces.pop_front();
                }
                next();
            }
        },
        nullptr);
}

int Worker::Running() {
    return running.load();
}
void Worker::Started() {
    running.fetch_add(1);
}
void Worker::Finished() {
    running.fetch_sub(1);
}

}  // namespace engine
