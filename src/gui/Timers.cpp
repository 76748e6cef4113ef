#include "gui/Timers.h"

#include <algorithm>
#include <limits>

#include "engine/Clock.h"
#include "engine/Loop.h"

namespace gui {
namespace {
// Sums of 1/60 drift below the exact value; a firing due within this is due now.
constexpr double TIME_EPSILON = 1e-6;
}  // namespace

Timers::Timers() {
    hookId_ = engine::Loop::Inst().AddFrameHook([this] { Step(engine::Clock::Get().DeltaTime()); },
                                                [this] { return SecondsToNextDue(); });
}

Timers::~Timers() {
    if (engine::Loop::HasInst()) engine::Loop::Inst().RemoveFrameHook(hookId_);
}

Timers::Entry* Timers::Find(const TimerCallback& callback) {
    for (auto& e : entries_)
        if (!e.removed && e.callback == callback) return &e;
    return nullptr;
}

void Timers::Add(float interval, int repeat, TimerCallback callback, float delay) {
    if (!callback) return;
    Entry* e = Find(callback);
    if (!e) {
        entries_.push_back({});
        e = &entries_.back();
    }
    e->callback = std::move(callback);
    e->interval = std::max(0.0f, interval);
    e->nextDue = delay < 0 ? e->interval : delay;
    e->repeat = std::max(0, repeat);
    e->addedFrame = engine::Clock::Get().FrameCount();
    e->removed = false;
}

void Timers::CallLater(TimerCallback callback) {
    Add(0.001f, 1, std::move(callback));
}
void Timers::CallLater(float delay, TimerCallback callback) {
    Add(delay, 1, std::move(callback));
}
void Timers::AddUpdate(TimerCallback callback) {
    Add(0, 0, std::move(callback));
}

bool Timers::Exists(const TimerCallback& callback) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return !e.removed && e.callback == callback; });
}

void Timers::Remove(const TimerCallback& callback) {
    if (!callback && !callback.Owner()) return;
    for (auto& e : entries_)
        if (!e.removed && e.callback == callback) e.removed = true;
    if (!stepping_) std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

void Timers::RemoveOwner(const void* owner) {
    if (!owner) return;
    for (auto& e : entries_)
        if (e.callback.Owner() == owner) e.removed = true;
    if (!stepping_) std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

double Timers::SecondsToNextDue() const {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& e : entries_)
        if (!e.removed) next = std::min(next, std::max(0.0, e.nextDue));
    return next;
}

size_t Timers::Count() const {
    return std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; });
}

void Timers::Step(double delta) {
    if (stepping_) return;
    stepping_ = true;
    const long long frame = engine::Clock::Get().FrameCount();
    // Timers added by callbacks in this pass land at the end and wait for the next frame.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
        if (entries_[i].removed || entries_[i].addedFrame >= frame) continue;
        entries_[i].nextDue -= delta;
        if (entries_[i].nextDue > TIME_EPSILON) continue;
        // Due: fire once this frame, never in a burst to catch up.
        entries_[i].nextDue = std::max(entries_[i].nextDue + entries_[i].interval, 0.0);
        if (entries_[i].nextDue > entries_[i].interval) entries_[i].nextDue = entries_[i].interval;
        bool last = false;
        if (entries_[i].repeat > 0) {
            entries_[i].repeat -= 1;
            if (entries_[i].repeat == 0) last = true;
        }
        TimerCallback cb = entries_[i].callback;
        // A finished timer is gone before its last call, so the callback may start it again.
        if (last) entries_[i].removed = true;
        cb();
    }
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    stepping_ = false;
}

}  // namespace gui
