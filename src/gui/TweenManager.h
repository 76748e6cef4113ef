#pragma once
// Owns the running tweens and steps them from an engine frame hook.
#include <memory>
#include <vector>

#include "engine/Singleton.h"
#include "gui/GTweener.h"

namespace gui {

class TweenManager : public engine::Singleton<TweenManager> {
public:
    ~TweenManager();
    GTweener* Create();
    void Step(double delta);
    bool IsTweening(const void* target, TweenPropType prop) const;
    GTweener* Find(const void* target, TweenPropType prop) const;
    void Kill(const void* target, TweenPropType prop, bool complete);
    size_t RunningCount() const;
    // Running tweens that end by themselves (not repeating for ever).
    size_t BoundedRunningCount() const;

private:
    friend class engine::Singleton<TweenManager>;
    TweenManager();
    std::vector<std::unique_ptr<GTweener>> tweens_;
    int hookId_ = 0;
};

}  // namespace gui
