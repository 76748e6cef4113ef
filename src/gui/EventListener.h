#pragma once
// Listeners of one kind of event on one object. Handlers may add or remove
// listeners (their own included) and dispose objects while an event is being
// delivered: delivery works on a snapshot and skips handlers removed meanwhile.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiTypes.h"

namespace gui {

class GObject;

// What an event carries to its handlers.
struct EventContext {
    GObject* sender = nullptr;     // the object whose listener runs
    GObject* initiator = nullptr;  // the object the event started at (bubbling)
    std::any data;                 // a clicked list item (GObject*), a link id (std::string), ...
    Vec2 position;                 // pointer position in root coordinates, for input events
    int touchId = 0;
    bool isDefaultPrevented = false;

    void StopPropagation() { stopped_ = true; }
    bool Stopped() const { return stopped_; }
    void PreventDefault() { isDefaultPrevented = true; }
    // The clicked list item of an item click, or nullptr.
    GObject* DataObject() const;
    std::string DataString() const;

private:
    bool stopped_ = false;
};

using EventCallback = std::function<void(EventContext&)>;

class EventListener {
public:
    // Adds a handler; returns its id. An owner lets RemoveOwner drop every handler it added.
    int Add(EventCallback cb, const void* owner = nullptr);
    // Convenience for handlers that need no context.
    int Add(std::function<void()> cb, const void* owner = nullptr);
    void Remove(int id);
    void RemoveOwner(const void* owner);
    // Removes every handler, then adds this one ("replace the tap handler").
    int Set(EventCallback cb);
    int Set(std::function<void()> cb);
    void Clear();
    bool IsEmpty() const;
    size_t Count() const;

    // Runs the handlers in the order they were added.
    void Call(EventContext& context) const;
    void Call(GObject* sender) const;

private:
    struct Entry {
        int id;
        const void* owner;
        std::shared_ptr<EventCallback> fn;  // reset when removed
    };
    std::vector<Entry> entries_;
    int nextId_ = 1;
};

}  // namespace gui
