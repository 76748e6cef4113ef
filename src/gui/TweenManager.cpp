#include "gui/TweenManager.h"

#include <algorithm>
#include <limits>

#include "engine/Clock.h"
#include "engine/Loop.h"

namespace gui {

TweenManager::TweenManager() {
    // A running tween (delayed ones included) needs every frame.
    hookId_ = engine::Loop::Inst().AddFrameHook(
        [this] { Step(engine::Clock::Get().DeltaTime()); },
        [this] { return tweens_.empty() ? std::numeric_limits<double>::infinity() : 0.0; });
}

TweenManager::~TweenManager() {
    if (engine::Loop::HasInst()) engine::Loop::Inst().RemoveFrameHook(hookId_);
}

GTweener* TweenManager::Create() {
    tweens_.push_back(std::make_unique<GTweener>());
    GTweener* t = tweens_.back().get();
    t->addedFrame_ = engine::Clock::Get().FrameCount();
    return t;
}

void TweenManager::Step(double delta) {
    const long long frame = engine::Clock::Get().FrameCount();
    // Tweens made by callbacks during this pass are appended and wait for the next frame.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count && i < tweens_.size(); ++i) {
        GTweener* t = tweens_[i].get();
        if (t->killed_ || t->addedFrame_ >= frame) continue;
        t->Update(delta);
    }
    std::erase_if(tweens_, [](const std::unique_ptr<GTweener>& t) { return t->killed_; });
}

bool TweenManager::IsTweening(const void* target, TweenPropType prop) const {
    return Find(target, prop) != nullptr;
}

GTweener* TweenManager::Find(const void* target, TweenPropType prop) const {
    if (!target) return nullptr;
    for (auto& t : tweens_)
        if (!t->killed_ && t->target_ == target && (prop == TweenPropType::None || t->prop_ == prop))
            return t.get();
    return nullptr;
}

void TweenManager::Kill(const void* target, TweenPropType prop, bool complete) {
    if (!target) return;
    // Index loop: a complete callback may start new tweens.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        GTweener* t = tweens_[i].get();
        if (!t->killed_ && t->target_ == target && (prop == TweenPropType::None || t->prop_ == prop))
            t->Kill(complete);
    }
}

size_t TweenManager::RunningCount() const {
    return std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return !t->killed_; });
}

size_t TweenManager::BoundedRunningCount() const {
    return std::count_if(tweens_.begin(), tweens_.end(),
                         [](auto& t) { return !t->killed_ && !t->ended_ && t->repeat_ >= 0; });
}

}  // namespace gui
