#pragma once
// A call that a lower layer makes into a higher one. The lower layer declares
// the slot with the call's signature; the owner of the behaviour fills it at
// start-up. Until an owner has filled it a call does nothing (a slot with a
// result answers the result type's default) and logs a warning, once per
// slot, so a missing owner shows in the log instead of failing silently.
// Filling again replaces the function. Main thread only.
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/Log.h"

namespace engine {

template <class Signature>
class CallSlot;

template <class R, class... Args>
class CallSlot<R(Args...)> {
public:
    using Function = std::function<R(Args...)>;

    // name: how the log names the slot ("AudioMgr::currentStoryDir").
    explicit CallSlot(const char* name) : name_(name) {}
    CallSlot(const CallSlot&) = delete;
    CallSlot& operator=(const CallSlot&) = delete;

    void Fill(Function function) {
        function_ = std::move(function);
        warned_ = false;
    }
    // Empties the slot; the next call warns again.
    void Clear() { Fill(nullptr); }
    bool Filled() const { return static_cast<bool>(function_); }
    const char* Name() const { return name_; }

    R operator()(Args... args) const {
        if (function_) return function_(std::forward<Args>(args)...);
        if (!warned_) {
            warned_ = true;
            LogWarning(std::string(name_) + ": no owner filled this slot, the call does nothing");
        }
        if constexpr (!std::is_void_v<R>) return R{};
    }

private:
    const char* name_;
    Function function_;
    mutable bool warned_ = false;
};

}  // namespace engine
