#include "engine/MainQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace engine {
namespace {

struct QueueState {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> items;
    std::atomic<void (*)()> wake{nullptr};
};

QueueState& State() {
    static QueueState* state = new QueueState();  // worker threads may post during exit
    return *state;
}

}  // namespace

void MainQueue::Post(std::function<void()> fn) {
    if (!fn) return;
    QueueState& s = State();
    bool wasEmpty = false;
    {
        std::lock_guard lock(s.mutex);
        wasEmpty = s.items.empty();
        s.items.push_back(std::move(fn));
    }
    // One wake per batch: a stream of posts between two frames wakes the loop once.
    if (!wasEmpty) return;
    s.posted.notify_all();
    if (auto* wake = s.wake.load()) wake();
}

bool MainQueue::WaitForPost(double seconds) {
    QueueState& s = State();
    std::unique_lock lock(s.mutex);
    if (seconds > 0)
        s.posted.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return !s.items.empty(); });
    return !s.items.empty();
}

void MainQueue::SetWakeHook(void (*wake)()) {
    State().wake.store(wake);
}

int MainQueue::Drain() {
    // Only what was posted before the call runs now; callbacks posted while
    // draining wait for the next frame, so a self-reposting callback cannot spin.
    std::deque<std::function<void()>> batch;
    {
        QueueState& s = State();
        std::lock_guard lock(s.mutex);
        batch.swap(s.items);
    }
    int ran = 0;
    for (auto& fn : batch) {
        fn();
        ++ran;
    }
    return ran;
}

size_t MainQueue::Pending() {
    QueueState& s = State();
    std::lock_guard lock(s.mutex);
    return s.items.size();
}

void MainQueue::Clear() {
    std::deque<std::function<void()>> dropped;
    {
        QueueState& s = State();
        std::lock_guard lock(s.mutex);
        dropped.swap(s.items);
    }
}

}  // namespace engine
