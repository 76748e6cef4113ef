#include "engine/Worker.h"

namespace engine {
namespace {
std::atomic<int> running{0};
}

void ProgressSlot::Store(float value) {
    value_->store(value);
    if (listener_.expired()) return;
    MainQueue::Post([listener = listener_, value] {
        auto l = listener.lock();
        if (!l || (l->guarded && l->alive.expired())) return;
        if (l->fn) l->fn(value);
    });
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
