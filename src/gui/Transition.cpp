#include "gui/Transition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "gui/DescReader.h"
#include "gui/GComponent.h"
#include "gui/GMovieClip.h"
#include "gui/Timers.h"

namespace gui {
namespace {
constexpr float NOT_SET = std::numeric_limits<float>::quiet_NaN();

float Pick(float authored, float current) {
    return std::isnan(authored) ? current : authored;
}

TransitionActionType ParseType(const std::string& name, bool& ok) {
    ok = true;
    if (name == "xy") return TransitionActionType::XY;
    if (name == "size") return TransitionActionType::Size;
    if (name == "scale") return TransitionActionType::Scale;
    if (name == "pivot") return TransitionActionType::Pivot;
    if (name == "alpha") return TransitionActionType::Alpha;
    if (name == "rotation") return TransitionActionType::Rotation;
    if (name == "color") return TransitionActionType::Color;
    if (name == "visible") return TransitionActionType::Visible;
    if (name == "animation") return TransitionActionType::Animation;
    if (name == "text") return TransitionActionType::Text;
    if (name == "icon") return TransitionActionType::Icon;
    ok = false;
    return TransitionActionType::XY;
}

// Reads a value: [x, y] (null keeps the current axis), a number, or a colour text.
TweenValue ReadValue(const nlohmann::json& v) {
    TweenValue out{NOT_SET, NOT_SET, NOT_SET, NOT_SET, 0};
    if (v.is_number()) {
        out.x = v.get<float>();
    } else if (v.is_array()) {
        float* axes[4] = {&out.x, &out.y, &out.z, &out.w};
        for (size_t i = 0; i < v.size() && i < 4; ++i)
            if (v[i].is_number()) *axes[i] = v[i].get<float>();
    } else if (v.is_string()) {
        Color c;
        if (Color::Parse(v.get<std::string>(), c)) out = TweenValue::FromColor(c);
    }
    return out;
}
}  // namespace

Transition::Transition(GComponent* owner) : owner_(owner) {
    timer_ = TimerCallback(this, "Transition.Frame", [this] { OnFrame(engine::Clock::Get().DeltaTime()); });
}

namespace {
int boundedPlaying = 0;
}  // namespace

int Transition::BoundedPlayingCount() {
    return boundedPlaying;
}

void Transition::SetCounted(bool counted) {
    if (counted == counted_) return;
    counted_ = counted;
    boundedPlaying += counted ? 1 : -1;
}

Transition::~Transition() {
    SetCounted(false);
    if (Timers::HasInst()) Timers::Inst().Remove(timer_);
}

float Transition::TotalDuration() const {
    float d = 0;
    for (auto& i : items_) d = std::max(d, i.time + (i.tween ? i.duration : 0));
    return d;
}

void Transition::AddItem(const Item& item) {
    items_.push_back(item);
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.time < b.time; });
}

void Transition::Play(std::function<void()> onComplete, int times, float delay) {
    Start(false, std::move(onComplete), times, delay);
}

void Transition::PlayReverse(std::function<void()> onComplete, int times, float delay) {
    Start(true, std::move(onComplete), times, delay);
}

void Transition::SetAutoPlay(bool autoPlay, int times, float delay) {
    autoPlay_ = autoPlay;
    autoPlayTimes_ = times;
    autoPlayDelay_ = delay;
    if (autoPlay_ && owner_ && owner_->OnStage() && !playing_) Play(nullptr, times, delay);
}

void Transition::OnOwnerStage(bool onStage) {
    if (onStage && autoPlay_ && !playing_) Play(nullptr, autoPlayTimes_, autoPlayDelay_);
}

void Transition::Start(bool reversed, std::function<void()> onComplete, int times, float delay) {
    // A new play replaces a running one (which does not complete).
    Timers::Inst().Remove(timer_);
    playing_ = true;
    reversed_ = reversed;
    timesLeft_ = times == 0 ? 1 : times;
    SetCounted(timesLeft_ > 0);
    delay_ = std::max(0.0f, delay);
    delayLeft_ = delay_;
    onComplete_ = std::move(onComplete);
    Timers::Inst().AddUpdate(timer_);
    if (delayLeft_ <= 0) StartRun();
}

void Transition::StartRun() {
    runTime_ = 0;
    captured_.assign(items_.size(), {});
    hasCaptured_.assign(items_.size(), false);
    ApplyAt(0);
    // An empty or zero-length transition ends on the next frame.
}

void Transition::OnFrame(double delta) {
    if (!playing_) return;
    if (delayLeft_ > 0) {
        delayLeft_ -= delta;
        if (delayLeft_ > 1e-7) return;
        delta = -delayLeft_;
        delayLeft_ = 0;
        StartRun();
    }
    runTime_ += delta * timeScale_;
    const double total = TotalDuration();
    while (runTime_ + 1e-7 >= total) {
        ApplyAt(total);
        if (timesLeft_ > 0) timesLeft_ -= 1;
        if (timesLeft_ == 0) {
            Complete();
            return;
        }
        const double over = runTime_ - total;
        StartRun();
        runTime_ = std::max(0.0, over);
        if (total <= 0) break;
    }
    ApplyAt(runTime_);
}

void Transition::Complete() {
    playing_ = false;
    SetCounted(false);
    Timers::Inst().Remove(timer_);
    auto cb = std::move(onComplete_);
    onComplete_ = nullptr;
    if (cb) cb();
}

void Transition::Stop(bool setToComplete, bool processCallback) {
    if (!playing_) return;
    if (setToComplete) {
        if (delayLeft_ > 0) StartRun();
        ApplyAt(TotalDuration());
    }
    playing_ = false;
    SetCounted(false);
    if (Timers::HasInst()) Timers::Inst().Remove(timer_);
    auto cb = std::move(onComplete_);
    onComplete_ = nullptr;
    if (processCallback && cb) cb();
}

GObject* Transition::Target(const Item& item) const {
    if (!owner_) return nullptr;
    if (item.targetName.empty()) return owner_;
    return owner_->GetChild(item.targetName);
}

TweenValue Transition::CurrentValue(GObject* t, TransitionActionType type) const {
    switch (type) {
        case TransitionActionType::XY:
            return TweenValue::FromVec(t->Position());
        case TransitionActionType::Size:
            return TweenValue::FromVec(t->Size());
        case TransitionActionType::Scale:
            return TweenValue::FromVec({t->ScaleX(), t->ScaleY()});
        case TransitionActionType::Pivot:
            return TweenValue::FromVec({t->PivotX(), t->PivotY()});
        case TransitionActionType::Alpha:
            return {t->Alpha(), 0, 0, 0, 0};
        case TransitionActionType::Rotation:
            return {t->Rotation(), 0, 0, 0, 0};
        case TransitionActionType::Color:
            return TweenValue::FromColor(t->GetColor());
        default:
            return {};
    }
}

void Transition::ApplyValue(GObject* t, const Item& item, const TweenValue& v) {
    const TweenValue cur = CurrentValue(t, item.type);
    switch (item.type) {
        case TransitionActionType::XY:
            t->SetXY(Pick(v.x, cur.x), Pick(v.y, cur.y));
            break;
        case TransitionActionType::Size:
            t->SetSize(Pick(v.x, cur.x), Pick(v.y, cur.y));
            break;
        case TransitionActionType::Scale:
            t->SetScale(Pick(v.x, cur.x), Pick(v.y, cur.y));
            break;
        case TransitionActionType::Pivot:
            t->SetPivot(Pick(v.x, cur.x), Pick(v.y, cur.y), t->PivotAsAnchor());
            break;
        case TransitionActionType::Alpha:
            t->SetAlpha(Pick(v.x, cur.x));
            break;
        case TransitionActionType::Rotation:
            t->SetRotation(Pick(v.x, cur.x));
            break;
        case TransitionActionType::Color:
            t->SetColor(TweenValue{Pick(v.x, cur.x), Pick(v.y, cur.y), Pick(v.z, cur.z), Pick(v.w, cur.w), 0}
                            .ToColor());
            break;
        case TransitionActionType::Visible:
            t->SetVisible(item.visible);
            break;
        case TransitionActionType::Animation:
            if (auto* mc = dynamic_cast<GMovieClip*>(t)) {
                if (!std::isnan(v.x)) mc->SetCurrentFrame(static_cast<int>(v.x));
                mc->SetPlaying(item.visible);
            }
            break;
        case TransitionActionType::Text:
            t->SetText(item.text);
            break;
        case TransitionActionType::Icon:
            t->SetIcon(item.text);
            break;
    }
}

void Transition::ApplyAt(double runTime) {
    const double total = TotalDuration();
    // Backwards: item times are mirrored and tweens run from their end value to their start value.
    std::vector<size_t> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto begin = [&](const Item& it) {
        return reversed_ ? total - it.time - (it.tween ? it.duration : 0) : static_cast<double>(it.time);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return begin(items_[a]) < begin(items_[b]); });
    for (size_t idx : order) {
        Item& item = items_[idx];
        const double start = begin(item);
        if (runTime + 1e-7 < start) continue;
        GObject* target = Target(item);
        if (!target) continue;
        if (!item.tween) {
            ApplyValue(target, item, item.start);
            continue;
        }
        if (!hasCaptured_[idx]) {
            captured_[idx] = CurrentValue(target, item.type);
            hasCaptured_[idx] = true;
        }
        TweenValue from = reversed_ ? item.end : item.start;
        TweenValue to = reversed_ ? item.start : item.end;
        const TweenValue& cap = captured_[idx];
        // A missing value is the target's value when the tween began.
        float* f[4] = {&from.x, &from.y, &from.z, &from.w};
        float* e[4] = {&to.x, &to.y, &to.z, &to.w};
        const float c[4] = {cap.x, cap.y, cap.z, cap.w};
        for (int k = 0; k < 4; ++k) {
            if (std::isnan(*f[k]) && !std::isnan(*e[k])) *f[k] = c[k];
            if (std::isnan(*e[k]) && !std::isnan(*f[k])) *e[k] = c[k];
        }
        const double local =
            item.duration > 0 ? std::clamp((runTime - start) / item.duration, 0.0, 1.0) : 1.0;
        const float eased = Ease(item.ease, static_cast<float>(local));
        TweenValue v;
        v.x = from.x + (to.x - from.x) * eased;
        v.y = from.y + (to.y - from.y) * eased;
        v.z = from.z + (to.z - from.z) * eased;
        v.w = from.w + (to.w - from.w) * eased;
        ApplyValue(target, item, v);
    }
}

void Transition::Setup(const nlohmann::json& desc) {
    if (!desc.is_object()) return;
    name_ = DescReader::String(desc, "name", "");
    autoPlay_ = DescReader::Bool(desc, "autoPlay", false);
    autoPlayTimes_ = DescReader::Int(desc, "autoPlayRepeat", 1);
    autoPlayDelay_ = DescReader::Float(desc, "autoPlayDelay", 0.0f);
    if (const nlohmann::json* items = DescReader::Array(desc, "items")) {
        for (auto& j : *items) {
            if (!j.is_object()) {
                DescReader::Report(
                    "items", "of transition '" + name_ + "' holds an entry that is no object, left out");
                continue;
            }
            bool ok = false;
            Item item;
            item.type = ParseType(DescReader::String(j, "type", ""), ok);
            if (!ok) {
                engine::LogWarning("UI: transition '" + name_ + "' has an item of unknown type");
                continue;
            }
            item.time = DescReader::Float(j, "time", 0.0f);
            item.targetName = DescReader::String(j, "target", "");
            item.visible = DescReader::Bool(j, "visible", DescReader::Bool(j, "playing", true));
            item.text = DescReader::String(j, "text", "");
            if (const nlohmann::json* tw = DescReader::Object(j, "tween")) {
                item.tween = true;
                item.duration = DescReader::Float(*tw, "duration", 0.3f);
                item.ease = ParseEase(DescReader::String(*tw, "ease", "QuadOut"));
                item.start = ReadValue(DescReader::Any(*tw, "start"));
                item.end = ReadValue(DescReader::Any(*tw, "end"));
            } else {
                item.start = ReadValue(DescReader::Any(j, "value"));
                if (item.type == TransitionActionType::Animation && j.contains("frame"))
                    item.start.x = DescReader::Float(j, "frame", 0.0f);
            }
            AddItem(item);
        }
    }
}

}  // namespace gui
