#include "gui/GTweener.h"

#include <algorithm>
#include <cmath>

#include "gui/GObject.h"
#include "gui/GPath.h"
#include "gui/GProgressBar.h"

namespace gui {

Color TweenValue::ToColor() const {
    auto ch = [](float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    return {ch(x), ch(y), ch(z), ch(w)};
}

TweenValue TweenValue::FromColor(Color c) {
    return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
            static_cast<float>(c.a), 0};
}

GTweener* GTweener::SetDelay(float seconds) {
    delay_ = std::max(0.0f, seconds);
    return this;
}
GTweener* GTweener::SetDuration(float seconds) {
    duration_ = std::max(0.0f, seconds);
    return this;
}
GTweener* GTweener::SetEase(EaseType ease) {
    ease_ = ease;
    return this;
}
GTweener* GTweener::SetRepeat(int times, bool yoyo) {
    repeat_ = times;
    yoyo_ = yoyo;
    return this;
}
GTweener* GTweener::SetTarget(const void* target) {
    target_ = target;
    object_ = nullptr;
    prop_ = TweenPropType::None;
    return this;
}
GTweener* GTweener::SetTarget(GObject* target, TweenPropType prop) {
    target_ = target;
    object_ = target;
    prop_ = prop;
    return this;
}
GTweener* GTweener::SetPath(std::shared_ptr<GPath> path) {
    path_ = std::move(path);
    return this;
}
GTweener* GTweener::SetUserData(std::any data) {
    userData_ = std::move(data);
    return this;
}
GTweener* GTweener::OnStart(Callback cb) {
    onStart_ = std::move(cb);
    return this;
}
GTweener* GTweener::OnUpdate(Callback cb) {
    onUpdate_ = std::move(cb);
    return this;
}
GTweener* GTweener::OnComplete(Callback cb) {
    onComplete_ = std::move(cb);
    return this;
}
GTweener* GTweener::OnComplete(std::function<void()> cb) {
    if (!cb) {
        onComplete_ = nullptr;
        return this;
    }
    onComplete_ = [cb = std::move(cb)](GTweener&) { cb(); };
    return this;
}

void GTweener::Kill(bool complete) {
    if (killed_) return;
    if (complete) {
        if (!started_) {
            started_ = true;
            if (onStart_) onStart_(*this);
        }
        // The end of the last run: the start value when an odd yoyo run ends it.
        const bool endsReversed = yoyo_ && repeat_ > 0 && repeat_ % 2 == 1;
        Apply(endsReversed ? 0.0f : 1.0f);
        Finish(true);
    }
    killed_ = true;
}

void GTweener::Apply(float eased) {
    const TweenValue old = value_;
    if (path_) {
        const Vec2 p = path_->PointAt(eased);
        value_.x = p.x;
        value_.y = p.y;
    } else {
        value_.x = start_.x + (end_.x - start_.x) * eased;
        value_.y = start_.y + (end_.y - start_.y) * eased;
        value_.z = start_.z + (end_.z - start_.z) * eased;
        value_.w = start_.w + (end_.w - start_.w) * eased;
        value_.d = start_.d + (end_.d - start_.d) * eased;
    }
    delta_ = {value_.x - old.x, value_.y - old.y, value_.z - old.z, value_.w - old.w, value_.d - old.d};
    WriteTarget();
    if (onUpdate_) onUpdate_(*this);
}

void GTweener::WriteTarget() {
    if (!object_ || object_->IsDisposed()) return;
    GObject* o = object_;
    switch (prop_) {
        case TweenPropType::None:
            break;
        case TweenPropType::X:
            o->SetX(value_.x);
            break;
        case TweenPropType::Y:
            o->SetY(value_.x);
            break;
        case TweenPropType::Position:
            o->SetXY(value_.x, value_.y);
            break;
        case TweenPropType::Width:
            o->SetWidth(value_.x);
            break;
        case TweenPropType::Height:
            o->SetHeight(value_.x);
            break;
        case TweenPropType::Size:
            o->SetSize(value_.x, value_.y);
            break;
        case TweenPropType::ScaleX:
            o->SetScaleX(value_.x);
            break;
        case TweenPropType::ScaleY:
            o->SetScaleY(value_.x);
            break;
        case TweenPropType::Scale:
            o->SetScale(value_.x, value_.y);
            break;
        case TweenPropType::Rotation:
            o->SetRotation(value_.x);
            break;
        case TweenPropType::Alpha:
            o->SetAlpha(value_.x);
            break;
        case TweenPropType::Progress:
            if (auto* bar = dynamic_cast<GProgressBar*>(o)) bar->Update(isDouble_ ? value_.d : value_.x);
            break;
        case TweenPropType::Color:
            o->SetColor(value_.ToColor());
            break;
    }
}

void GTweener::Finish(bool runCallback) {
    ended_ = true;
    killed_ = true;
    if (runCallback && onComplete_) {
        Callback cb = onComplete_;
        cb(*this);
    }
}

void GTweener::Update(double delta) {
    if (killed_) return;
    elapsed_ += delta;
    if (elapsed_ + 1e-9 < delay_) return;
    if (!started_) {
        started_ = true;
        value_ = start_;
        if (onStart_) onStart_(*this);
        if (killed_) return;
    }
    const double t = elapsed_ - delay_;
    if (duration_ <= 0) {
        Apply(1);
        Finish(true);
        return;
    }
    long run = static_cast<long>(std::floor((t + 1e-7) / duration_));
    double inRun = t - run * static_cast<double>(duration_);
    bool done = false;
    if (repeat_ >= 0 && run > repeat_) {
        run = repeat_;
        inRun = duration_;
        done = true;
    } else if (repeat_ >= 0 && run == repeat_ && inRun >= duration_ - 1e-7) {
        inRun = duration_;
        done = true;
    }
    if (inRun < 1e-7 && run > 0 && !done) inRun = 0;
    float ratio = static_cast<float>(std::clamp(inRun / duration_, 0.0, 1.0));
    if (yoyo_ && run % 2 == 1) ratio = 1 - ratio;
    normalized_ = ratio;
    Apply(gui::Ease(ease_, ratio));
    if (done && !killed_) Finish(true);
}

}  // namespace gui
