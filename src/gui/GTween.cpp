#include "gui/GTween.h"

#include "gui/TweenManager.h"

namespace gui {

GTweener* GTween::To(float start, float end, float duration) {
    GTweener* t = TweenManager::Inst().Create();
    t->start_.x = start;
    t->end_.x = end;
    t->value_ = t->start_;
    t->valueSize_ = 1;
    t->SetDuration(duration);
    return t;
}

GTweener* GTween::To(Vec2 start, Vec2 end, float duration) {
    GTweener* t = TweenManager::Inst().Create();
    t->start_ = TweenValue::FromVec(start);
    t->end_ = TweenValue::FromVec(end);
    t->value_ = t->start_;
    t->valueSize_ = 2;
    t->SetDuration(duration);
    return t;
}

GTweener* GTween::To(Color start, Color end, float duration) {
    GTweener* t = TweenManager::Inst().Create();
    t->start_ = TweenValue::FromColor(start);
    t->end_ = TweenValue::FromColor(end);
    t->value_ = t->start_;
    t->valueSize_ = 4;
    t->SetDuration(duration);
    return t;
}

GTweener* GTween::ToDouble(double start, double end, float duration) {
    GTweener* t = TweenManager::Inst().Create();
    t->start_.d = start;
    t->end_.d = end;
    t->start_.x = static_cast<float>(start);
    t->end_.x = static_cast<float>(end);
    t->value_ = t->start_;
    t->isDouble_ = true;
    t->SetDuration(duration);
    return t;
}

GTweener* GTween::DelayedCall(float delay) {
    return To(0.0f, 0.0f, 0.0f)->SetDelay(delay);
}

bool GTween::IsTweening(const void* target, TweenPropType prop) {
    return TweenManager::HasInst() && TweenManager::Inst().IsTweening(target, prop);
}

GTweener* GTween::GetTween(const void* target, TweenPropType prop) {
    return TweenManager::HasInst() ? TweenManager::Inst().Find(target, prop) : nullptr;
}

void GTween::Kill(const void* target, bool complete) {
    if (TweenManager::HasInst()) TweenManager::Inst().Kill(target, TweenPropType::None, complete);
}

void GTween::Kill(const void* target, TweenPropType prop, bool complete) {
    if (TweenManager::HasInst()) TweenManager::Inst().Kill(target, prop, complete);
}

size_t GTween::RunningCount() {
    return TweenManager::HasInst() ? TweenManager::Inst().RunningCount() : 0;
}

}  // namespace gui
