#include "gui/EventListener.h"

#include <algorithm>

#include "gui/GObject.h"

namespace gui {

GObject* EventContext::DataObject() const {
    if (auto p = std::any_cast<GObject*>(&data)) return *p;
    return nullptr;
}

std::string EventContext::DataString() const {
    if (auto p = std::any_cast<std::string>(&data)) return *p;
    return {};
}

int EventListener::Add(EventCallback cb, const void* owner) {
    if (!cb) return 0;
    const int id = nextId_++;
    entries_.push_back({id, owner, std::make_shared<EventCallback>(std::move(cb))});
    return id;
}

int EventListener::Add(std::function<void()> cb, const void* owner) {
    if (!cb) return 0;
    return Add(EventCallback([cb = std::move(cb)](EventContext&) { cb(); }), owner);
}

void EventListener::Remove(int id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->id == id) {
            *it->fn = nullptr;
            entries_.erase(it);
            return;
        }
    }
}

void EventListener::RemoveOwner(const void* owner) {
    if (!owner) return;
    std::erase_if(entries_, [&](Entry& e) {
        if (e.owner != owner) return false;
        *e.fn = nullptr;
        return true;
    });
}

int EventListener::Set(EventCallback cb) {
    Clear();
    return Add(std::move(cb));
}

int EventListener::Set(std::function<void()> cb) {
    Clear();
    return Add(std::move(cb));
}

void EventListener::Clear() {
    for (auto& e : entries_) *e.fn = nullptr;
    entries_.clear();
}

bool EventListener::IsEmpty() const {
    return entries_.empty();
}
size_t EventListener::Count() const {
    return entries_.size();
}

void EventListener::Call(EventContext& context) const {
    if (entries_.empty()) return;
    std::vector<std::shared_ptr<EventCallback>> snapshot;
    snapshot.reserve(entries_.size());
    for (auto& e : entries_) snapshot.push_back(e.fn);
    for (auto& fn : snapshot) {
        if (*fn) {
            // Copy: the handler may remove itself, which clears the stored function.
            EventCallback call = *fn;
            call(context);
        }
    }
}

void EventListener::Call(GObject* sender) const {
    EventContext context;
    context.sender = sender;
    context.initiator = sender;
    Call(context);
}

}  // namespace gui
