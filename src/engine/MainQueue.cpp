#include "engine/MainQueue.h"

#include <deque>
#include <mutex>

namespace engine {
namespace {

struct QueueState {
    std::mutex mutex;
    std::deque<std::function<void()>> items;
};

QueueState& State() {
    static QueueState* state = new QueueState();  // worker threads may post during exit
    return *state;
}

}  // namespace

void MainQueue::Post(std::function<void()> fn) {
    if (!fn) return;
    QueueState& s = State();
    std::lock_guard lock(s.mutex);
    s.items.push_back(std::move(fn));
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
