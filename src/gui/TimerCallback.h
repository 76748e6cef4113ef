#pragma once
// A timer's callback with an identity. Timers are identified by their callback:
// two callbacks are equal when they were made for the same owner and key, or
// when one is a copy of the other. Starting a timer whose callback equals a
// running one replaces that timer; removing with an equal callback stops it.
#include <functional>
#include <memory>
#include <string>

namespace gui {

class TimerCallback {
public:
    TimerCallback() = default;  // empty: "no callback"
    // Identity from (owner, key): the usual form, e.g. (this, "OnTick").
    TimerCallback(const void* owner, std::string key, std::function<void()> fn);
    // A fresh identity shared only by copies of this object.
    explicit TimerCallback(std::function<void()> fn);

    explicit operator bool() const { return static_cast<bool>(fn_); }
    void operator()() const {
        if (fn_) fn_();
    }
    bool operator==(const TimerCallback& other) const;
    bool operator!=(const TimerCallback& other) const { return !(*this == other); }
    const void* Owner() const { return owner_; }
    const std::string& Key() const { return key_; }

private:
    const void* owner_ = nullptr;
    std::string key_;
    std::shared_ptr<int> token_;  // identity of keyless callbacks
    std::function<void()> fn_;
};

}  // namespace gui
