#include "engine/EventBus.h"

#include <algorithm>

namespace engine {

void EventBus::AddHandler(std::type_index type, const void* owner, std::function<void(const void*)> fn) {
    if (!fn) return;
    entries_.push_back(std::make_shared<Entry>(Entry{type, owner, std::move(fn), nextId_++}));
}

void EventBus::RemoveHandlers(std::type_index type, const void* owner) {
    for (auto& e : entries_)
        if (e->type == type && e->owner == owner) e->removed = true;
    Compact();
}

void EventBus::UnregisterAll(const void* owner) {
    for (auto& e : entries_)
        if (e->owner == owner) e->removed = true;
    Compact();
}

void EventBus::Dispatch(std::type_index type, const void* event) {
    // Walk by index over the handlers present when delivery began: handlers
    // added meanwhile sit past `count`, removed ones are flagged and skipped,
    // and the list is only compacted once no delivery is running.
    const size_t count = entries_.size();
    ++dispatchDepth_;
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
        std::shared_ptr<Entry> entry = entries_[i];
        if (entry->removed || entry->type != type) continue;
        entry->fn(event);
    }
    --dispatchDepth_;
    Compact();
}

size_t EventBus::CountHandlers(std::type_index type) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [&](const auto& e) { return !e->removed && e->type == type; }));
}

void EventBus::Compact() {
    if (dispatchDepth_ > 0) return;
    std::erase_if(entries_, [](const auto& e) { return e->removed; });
}

}  // namespace engine
