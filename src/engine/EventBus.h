#pragma once
// Typed events delivered at once, on the sender's thread, to the handlers
// registered for the event's type. Handlers are registered per owner (any
// pointer) and removed by owner. Registering or unregistering from inside a
// handler is safe: a handler added during delivery is not called for that
// event, one removed during delivery is not called afterwards.
#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

#include "engine/Singleton.h"

namespace engine {

class EventBus : public Singleton<EventBus> {
public:
    template <class E>
    void Register(const void* owner, std::function<void(const E&)> handler) {
        AddHandler(std::type_index(typeid(E)), owner,
                   [h = std::move(handler)](const void* e) { h(*static_cast<const E*>(e)); });
    }
    template <class E>
    void Unregister(const void* owner) {
        RemoveHandlers(std::type_index(typeid(E)), owner);
    }
    void UnregisterAll(const void* owner);

    template <class E>
    void Send(const E& event) {
        Dispatch(std::type_index(typeid(E)), &event);
    }
    template <class E>
    size_t HandlerCount() const {
        return CountHandlers(std::type_index(typeid(E)));
    }

private:
    friend class Singleton<EventBus>;
    EventBus() = default;
    struct Entry {
        std::type_index type;
        const void* owner;
        std::function<void(const void*)> fn;
        uint64_t id;
        bool removed = false;
    };
    void AddHandler(std::type_index type, const void* owner, std::function<void(const void*)> fn);
    void RemoveHandlers(std::type_index type, const void* owner);
    void Dispatch(std::type_index type, const void* event);
    size_t CountHandlers(std::type_index type) const;
    void Compact();

    std::vector<std::shared_ptr<Entry>> entries_;
    uint64_t nextId_ = 1;
    int dispatchDepth_ = 0;
};

}  // namespace engine
