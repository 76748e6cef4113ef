#include "gui/TimerCallback.h"

namespace gui {

TimerCallback::TimerCallback(const void* owner, std::string key, std::function<void()> fn)
    : owner_(owner), key_(std::move(key)), fn_(std::move(fn)) {}

TimerCallback::TimerCallback(std::function<void()> fn)
    : token_(std::make_shared<int>(0)), fn_(std::move(fn)) {}

bool TimerCallback::operator==(const TimerCallback& other) const {
    if (token_ || other.token_) return token_ == other.token_;
    if (!owner_ && key_.empty()) return false;  // an empty callback equals nothing
    return owner_ == other.owner_ && key_ == other.key_;
}

}  // namespace gui
