#pragma once
// One running tween. Made by GTween::To (or an object's Tween* helpers) and
// owned by the tween manager: the pointer stays valid until the tween has
// completed or been killed (its complete callback is the last moment to use it).
#include <any>
#include <functional>
#include <memory>

#include "gui/EaseType.h"
#include "gui/GuiTypes.h"

namespace gui {

class GObject;
class GPath;

// A tweened value: up to four floats (x, y, z, w) and a double `d`.
struct TweenValue {
    float x = 0, y = 0, z = 0, w = 0;
    double d = 0;
    Vec2 Vec() const { return {x, y}; }
    Color ToColor() const;
    static TweenValue FromVec(Vec2 v) { return {v.x, v.y, 0, 0, 0}; }
    static TweenValue FromColor(Color c);
};

// The object property a tween writes each step.
enum class TweenPropType {
    None,
    X,
    Y,
    Position,
    Width,
    Height,
    Size,
    ScaleX,
    ScaleY,
    Scale,
    Rotation,
    Alpha,
    Progress,
    Color
};

class GTweener {
public:
    using Callback = std::function<void(GTweener&)>;

    GTweener* SetDelay(float seconds);
    GTweener* SetDuration(float seconds);
    GTweener* SetEase(EaseType ease);
    // `times` extra runs (-1: endless); yoyo runs every other one backwards.
    GTweener* SetRepeat(int times, bool yoyo = false);
    // Identity for GTween::Kill / IsTweening; no property is written.
    GTweener* SetTarget(const void* target);
    // Writes `prop` of the object each step (and identifies the tween by the object).
    GTweener* SetTarget(GObject* target, TweenPropType prop);
    // Moves along the path: the value is the point at the eased progress.
    GTweener* SetPath(std::shared_ptr<GPath> path);
    GTweener* SetUserData(std::any data);
    GTweener* OnStart(Callback cb);
    GTweener* OnUpdate(Callback cb);
    GTweener* OnComplete(Callback cb);
    GTweener* OnComplete(std::function<void()> cb);

    // Stops the tween; with `complete` it jumps to the end value and runs the complete callback.
    void Kill(bool complete = false);

    const TweenValue& StartValue() const { return start_; }
    const TweenValue& EndValue() const { return end_; }
    const TweenValue& Value() const { return value_; }
    const TweenValue& DeltaValue() const { return delta_; }
    float Duration() const { return duration_; }
    float Delay() const { return delay_; }
    EaseType Ease() const { return ease_; }
    const void* Target() const { return target_; }
    TweenPropType PropType() const { return prop_; }
    const std::any& UserData() const { return userData_; }
    bool Completed() const { return ended_; }
    // Position in the current run, 0..1 (before easing).
    float NormalizedTime() const { return normalized_; }

private:
    friend class TweenManager;
    friend class GTween;
    void Update(double delta);
    void Apply(float eased);
    void Finish(bool runCallback);
    void WriteTarget();

    TweenValue start_, end_, value_, delta_;
    int valueSize_ = 1;
    bool isDouble_ = false;
    float delay_ = 0;
    float duration_ = 0;
    EaseType ease_ = EaseType::QuadOut;
    int repeat_ = 0;
    bool yoyo_ = false;
    const void* target_ = nullptr;
    GObject* object_ = nullptr;
    TweenPropType prop_ = TweenPropType::None;
    std::shared_ptr<GPath> path_;
    std::any userData_;
    Callback onStart_, onUpdate_, onComplete_;
    double elapsed_ = 0;
    float normalized_ = 0;
    bool started_ = false;
    bool ended_ = false;
    bool killed_ = false;
    long long addedFrame_ = 0;
};

}  // namespace gui
