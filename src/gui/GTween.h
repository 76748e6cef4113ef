#pragma once
// Tweens on any numeric value. A tween made during frame N is first stepped in
// frame N+1 (by the engine loop's frame hook, with the engine clock's frame time).
// Tweens without a named ease use QuadOut.
#include "gui/GTweener.h"

namespace gui {

class GTween {
public:
    static GTweener* To(float start, float end, float duration);
    static GTweener* To(Vec2 start, Vec2 end, float duration);
    static GTweener* To(Color start, Color end, float duration);
    static GTweener* ToDouble(double start, double end, float duration);
    // A tween without a value: its complete callback runs after `delay`.
    static GTweener* DelayedCall(float delay);

    static bool IsTweening(const void* target, TweenPropType prop = TweenPropType::None);
    static GTweener* GetTween(const void* target, TweenPropType prop = TweenPropType::None);
    // Kills every tween of the target (of one property when given).
    static void Kill(const void* target, bool complete = false);
    static void Kill(const void* target, TweenPropType prop, bool complete);
    // Number of running tweens (tests, benchmarks).
    static size_t RunningCount();
};

}  // namespace gui
