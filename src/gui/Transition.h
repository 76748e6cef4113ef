#pragma once
// An animation authored in a package: keyframes on the component's children
// (or the component itself). Each item starts at a time and either sets a
// property at once or tweens it over a duration. Plays forwards or backwards
// (time mirrored: tweens run from their end value to their start value), once,
// a number of times or looping (times -1), with a completion callback that runs
// when the last run ends (not when stopped without completing).
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "gui/EaseType.h"
#include "gui/GTweener.h"
#include "gui/TimerCallback.h"

namespace gui {

class GComponent;
class GObject;

enum class TransitionActionType {
    XY,
    Size,
    Scale,
    Pivot,
    Alpha,
    Rotation,
    Color,
    Visible,
    Animation,
    Text,
    Icon
};

class Transition {
public:
    struct Item {
        float time = 0;
        std::string targetName;  // empty: the owner component
        TransitionActionType type = TransitionActionType::XY;
        bool tween = false;
        float duration = 0;
        EaseType ease = EaseType::QuadOut;
        // Values: start and end for tweens, `start` for instant sets. A missing
        // axis (NaN) keeps the target's current value.
        TweenValue start, end;
        bool visible = true;
        std::string text;
        int repeat = 0;
        bool yoyo = false;
    };

    explicit Transition(GComponent* owner);
    ~Transition();
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    GComponent* Owner() const { return owner_; }

    void Play(std::function<void()> onComplete = nullptr, int times = 1, float delay = 0);
    void PlayReverse(std::function<void()> onComplete = nullptr, int times = 1, float delay = 0);
    // Stops; with setToComplete the targets jump to the run's end state, with
    // processCallback the completion callback runs.
    void Stop(bool setToComplete = true, bool processCallback = false);
    bool Playing() const { return playing_; }
    // Transitions playing a bounded number of runs, over the whole process
    // (drivers wait for 0: looping ones never end by themselves).
    static int BoundedPlayingCount();
    bool Reversed() const { return reversed_; }
    // Seconds of one run.
    float TotalDuration() const;
    bool AutoPlay() const { return autoPlay_; }
    void SetAutoPlay(bool autoPlay, int times = 1, float delay = 0);
    // Time scale of the playing (2: twice as fast).
    void SetTimeScale(float scale) { timeScale_ = scale; }

    void AddItem(const Item& item);
    const std::vector<Item>& Items() const { return items_; }
    void Setup(const nlohmann::json& desc);

    // The owner joined or left the stage (auto play starts, playing stops).
    void OnOwnerStage(bool onStage);

private:
    void Start(bool reversed, std::function<void()> onComplete, int times, float delay);
    void StartRun();
    void OnFrame(double delta);
    // Applies every item that has begun by `runTime` of the current run.
    void ApplyAt(double runTime);
    TweenValue CurrentValue(GObject* target, TransitionActionType type) const;
    void ApplyValue(GObject* target, const Item& item, const TweenValue& value);
    GObject* Target(const Item& item) const;
    void Complete();
    void SetCounted(bool counted);

    GComponent* owner_;
    bool counted_ = false;
    std::string name_;
    std::vector<Item> items_;
    bool playing_ = false;
    bool reversed_ = false;
    int timesLeft_ = 0;
    float delay_ = 0;
    double runTime_ = 0;  // time into the current run (after the delay)
    double delayLeft_ = 0;
    float timeScale_ = 1;
    std::function<void()> onComplete_;
    bool autoPlay_ = false;
    int autoPlayTimes_ = 1;
    float autoPlayDelay_ = 0;
    // Per item, per run: the target's value when a tween without a start value began.
    std::vector<TweenValue> captured_;
    std::vector<bool> hasCaptured_;
    TimerCallback timer_;
};

}  // namespace gui
