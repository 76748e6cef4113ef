/*
 * Holds the scroll position of one component and moves it by finger, by throw or by code. A press
 * stops the running tween, moves write the position directly, and the release picks a resting
 * place and tweens to it. Scroll calls from code end in SetPos, which clamps to the range and then
 * jumps or tweens. Both paths share a single tween, so a new movement replaces the old one. The
 * range depends on the content size, so the owner is asked to correct its bounds before the range
 * is read.
 */
#include "gui/ScrollPane.h"

#include <algorithm>
#include <cmath>

#include "engine/Clock.h"
#include "gui/GComponent.h"
#include "gui/GTween.h"
#include "gui/UIConfig.h"

namespace gui {
namespace {
constexpr float FRAME = 1.0f / 60.0f;
constexpr float CODE_SCROLL_DURATION = 0.5f;
constexpr float SETTLE_MIN_DURATION = 0.3f;
constexpr float SETTLE_MAX_DURATION = 1.0f;
// Resistance of content pulled past an edge: it follows the finger at half speed.
constexpr float OVERSHOOT_FACTOR = 0.5f;
// A finger that rested this long before lifting throws nothing.
constexpr double REST_BEFORE_RELEASE = 0.1;
// Why a pane moves: code asked for it, or a release settles.
constexpr int CODE = 0;
constexpr int SETTLE = 1;
}  // namespace

// The configured values are copied once, here; without a UIConfig the defaults in the class stay.
ScrollPane::ScrollPane(GComponent* owner, ScrollType type) : owner_(owner), type_(type) {
    if (UIConfig::HasInst()) {
        bounce_ = UIConfig::Inst().bouncebackEffect;
        decelerationRate_ = UIConfig::Inst().defaultScrollDecelerationRate;
    }
}

// The tween's callbacks hold this pointer, so the tween must not outlive the pane. Header and
// footer are not children of the owner, so they are disposed here.
ScrollPane::~ScrollPane() {
    if (tween_ && GTween::IsTweening(this)) GTween::Kill(this, false);
    tween_ = nullptr;
    if (header_) header_->Dispose();
    if (footer_) footer_->Dispose();
}

void ScrollPane::SetHeader(std::shared_ptr<GComponent> header) {
    if (header_) header_->Dispose();
    header_ = std::move(header);
    owner_->Invalidate();
}

void ScrollPane::SetFooter(std::shared_ptr<GComponent> footer) {
    if (footer_) footer_->Dispose();
    footer_ = std::move(footer);
    owner_->Invalidate();
}

float ScrollPane::FooterY() const {
    Refresh();
    return std::max(contentHeight_, ViewHeight());
}

// The lock is stored before ClampY, which reads it through MinY. Locking 60 scrolls to -60;
// unlocking clamps -60 back to 0. During a drag only the range changes, and the release settles
// into it.
void ScrollPane::LockHeader(float size) {
    size = std::max(0.0f, size);
    if (size == headerLock_) return;
    headerLock_ = size;
    if (dragging_) return;
    const float y = size > 0 ? -size : ClampY(TargetPos().y);
    if (y != TargetPos().y) TweenTo(TargetPos().x, y, SETTLE_MIN_DURATION, CODE);
}

void ScrollPane::LockFooter(float size) {
    size = std::max(0.0f, size);
    if (size == footerLock_) return;
    footerLock_ = size;
    if (dragging_) return;
    // Content of 500 in a view of 300 with a lock of 40 goes to 200 + 40 = 240; unlocking clamps
    // back to 200.
    const float y = size > 0 ? MaxY() : ClampY(TargetPos().y);
    if (y != TargetPos().y) TweenTo(TargetPos().x, y, SETTLE_MIN_DURATION, CODE);
}

void ScrollPane::Refresh() const {
    owner_->EnsureBoundsCorrect();
}

float ScrollPane::ViewWidth() const {
    return owner_->ViewWidth();
}
float ScrollPane::ViewHeight() const {
    return owner_->ViewHeight();
}
float ScrollPane::OverlapWidth() const {
    Refresh();
    return std::max(0.0f, contentWidth_ - ViewWidth());
}
float ScrollPane::OverlapHeight() const {
    Refresh();
    return std::max(0.0f, contentHeight_ - ViewHeight());
}
// Half a pixel short still counts, and so does resting content that fits the view. Space locked
// for the footer is left out.
bool ScrollPane::IsBottomMost() const {
    return posY_ >= OverlapHeight() - 0.5f;
}
bool ScrollPane::IsRightMost() const {
    return posX_ >= OverlapWidth() - 0.5f;
}

float ScrollPane::ClampX(float x) const {
    return std::clamp(x, 0.0f, OverlapWidth());
}
float ScrollPane::ClampY(float y) const {
    return std::clamp(y, MinY(), std::max(MinY(), MaxY()));
}

// Content that fits gives 0 instead of a division by zero. While content is pulled past an edge
// the result lies outside 0 to 1.
float ScrollPane::PercX() const {
    const float o = OverlapWidth();
    return o > 0 ? posX_ / o : 0;
}
float ScrollPane::PercY() const {
    const float o = OverlapHeight();
    return o > 0 ? posY_ / o : 0;
}
void ScrollPane::SetPercX(float p, bool animated) {
    SetPosX(OverlapWidth() * std::clamp(p, 0.0f, 1.0f), animated);
}
void ScrollPane::SetPercY(float p, bool animated) {
    SetPosY(OverlapHeight() * std::clamp(p, 0.0f, 1.0f), animated);
}

// Brings a resting position back inside the new range, worked out from w and h directly because
// OverlapWidth would ask the owner for its bounds again. A drag or tween is left to run on.
void ScrollPane::SetContentSize(float w, float h) {
    contentWidth_ = w;
    contentHeight_ = h;
    if (!dragging_ && !tween_) {
        const float x = std::clamp(posX_, 0.0f, std::max(0.0f, w - ViewWidth()));
        const float y =
            std::clamp(posY_, MinY(), std::max(MinY(), std::max(0.0f, h - ViewHeight()) + footerLock_));
        if (x != posX_ || y != posY_) {
            posX_ = x;
            posY_ = y;
            ApplyPos();
        }
    }
}

void ScrollPane::OnOwnerSizeChanged() {
    owner_->SetBoundsChangedFlag();
}

void ScrollPane::ApplyPos(bool fireScroll) {
    owner_->Invalidate();
    if (fireScroll) onScroll.Call(owner_);
}

// tween_ is cleared before Kill, so code that runs from there sees a resting pane and cannot kill
// twice.
void ScrollPane::KillTween() {
    if (!tween_) return;
    GTweener* t = tween_;
    tween_ = nullptr;
    t->Kill(false);
}

// An axis that the pane does not scroll keeps its position, whatever is passed.
void ScrollPane::SetPos(float x, float y, bool animated) {
    Refresh();
    KillTween();
    x = type_ == ScrollType::Vertical ? posX_ : ClampX(x);
    y = type_ == ScrollType::Horizontal ? posY_ : ClampY(y);
    if (animated) {
        TweenTo(x, y, CODE_SCROLL_DURATION, CODE);
        return;
    }
    if (x == posX_ && y == posY_) return;
    posX_ = x;
    posY_ = y;
    ApplyPos();
}

Vec2 ScrollPane::TargetPos() const {
    return tween_ ? tweenTarget_ : Vec2{posX_, posY_};
}

Vec2 ScrollPane::StepOf(float ratio) const {
    if (!pageMode_) return {scrollStep_ * ratio, scrollStep_ * ratio};
    const Vec2 page = PageSize();
    return {page.x * ratio, page.y * ratio};
}

// The other axis gets its target, not its current value, so an animated scroll there still reaches
// its end, at once if this call is not animated.
void ScrollPane::SetPosX(float x, bool animated) {
    SetPos(x, TargetPos().y, animated);
}
void ScrollPane::SetPosY(float y, bool animated) {
    SetPos(TargetPos().x, y, animated);
}

void ScrollPane::ScrollTop(bool animated) {
    SetPosY(0, animated);
}
void ScrollPane::ScrollBottom(bool animated) {
    SetPosY(OverlapHeight(), animated);
}

// Steps count from the target, so quick repeats add up: two animated steps of 25 to the right from
// 0 end at 50.
void ScrollPane::ScrollLeft(float ratio, bool animated) {
    SetPosX(TargetPos().x - StepOf(ratio).x, animated);
}
void ScrollPane::ScrollRight(float ratio, bool animated) {
    SetPosX(TargetPos().x + StepOf(ratio).x, animated);
}
void ScrollPane::ScrollUp(float ratio, bool animated) {
    SetPosY(TargetPos().y - StepOf(ratio).y, animated);
}
void ScrollPane::ScrollDown(float ratio, bool animated) {
    SetPosY(TargetPos().y + StepOf(ratio).y, animated);
}

void ScrollPane::ScrollToView(const Rect& rect, bool animated, bool setFirst) {
    Refresh();
    const Vec2 target = TargetPos();
    float x = target.x, y = target.y;
    if (type_ != ScrollType::Horizontal) {
        // A rectangle larger than the view cannot fit, so its start wins. View of 100 at 0,
        // rectangle from 130 to 170: the bottom is out, so y becomes 170 - 100 = 70.
        if (setFirst || rect.y < y || rect.height > ViewHeight())
            y = rect.y;
        else if (rect.Bottom() > y + ViewHeight())
            y = rect.Bottom() - ViewHeight();
    }
    if (type_ != ScrollType::Vertical) {
        if (setFirst || rect.x < x || rect.width > ViewWidth())
            x = rect.x;
        else if (rect.Right() > x + ViewWidth())
            x = rect.Right() - ViewWidth();
    }
    if (pageMode_) {
        const Vec2 page = PageSize();
        // Rounds to the nearest page: 70 with pages of 100 gives floor(1.2) = 1, so 100.
        if (page.x > 0) x = std::floor(x / page.x + 0.5f) * page.x;
        if (page.y > 0) y = std::floor(y / page.y + 0.5f) * page.y;
    }
    SetPos(x, y, animated);
}

bool ScrollPane::IsChildInView(const Rect& rect) const {
    const Rect view{posX_, posY_, ViewWidth(), ViewHeight()};
    // Partly visible along the scrolling axis is enough; merely touching the edge is not.
    if (type_ == ScrollType::Vertical) return rect.Bottom() > view.y && rect.y < view.Bottom();
    if (type_ == ScrollType::Horizontal) return rect.Right() > view.x && rect.x < view.Right();
    return rect.Overlaps(view);
}

Vec2 ScrollPane::PageSize() const {
    return {pageSize_.x > 0 ? pageSize_.x : ViewWidth(), pageSize_.y > 0 ? pageSize_.y : ViewHeight()};
}

void ScrollPane::SetPageSnapThreshold(bool enabled, float threshold) {
    snapEnabled_ = enabled;
    snapThreshold_ = std::clamp(threshold, 0.0f, 1.0f);
}

float ScrollPane::ForwardThreshold() const {
    return snapEnabled_ ? snapThreshold_ : 0.3f;
}
float ScrollPane::BackwardThreshold() const {
    return snapEnabled_ ? 1 - snapThreshold_ : 0.7f;
}

void ScrollPane::SetPullSensitivity(bool enabled, float pixels) {
    pullSensitivity_ = enabled;
    pullPixels_ = pixels;
}

int ScrollPane::CurrentPageX() const {
    const float w = PageSize().x;
    return w > 0 ? static_cast<int>(std::floor(posX_ / w + 0.5f)) : 0;
}
int ScrollPane::CurrentPageY() const {
    const float h = PageSize().y;
    return h > 0 ? static_cast<int>(std::floor(posY_ / h + 0.5f)) : 0;
}
void ScrollPane::SetCurrentPageX(int page, bool animated) {
    SetPosX(page * PageSize().x, animated);
}
void ScrollPane::SetCurrentPageY(int page, bool animated) {
    SetPosY(page * PageSize().y, animated);
}

// Later moves and the release are ignored until the next press. Nothing settles, so content pulled
// past an edge stays there.
void ScrollPane::CancelDragging() {
    KillTween();
    pressed_ = false;
    dragging_ = false;
}

float ScrollPane::AlignToPage(float pos, float dragStart, float target, bool horizontal) const {
    const float page = horizontal ? PageSize().x : PageSize().y;
    if (page <= 0) return target;
    const float delta = target - dragStart;
    // Pages of 100, drag from 100, usual thresholds: a target of 135 is 0.35 into its page, above
    // 0.3, and goes to 200, while 125 returns to 100. Moving back, 65 is not above 0.7 and goes to
    // 0, while 75 returns to 100.
    if (std::fabs(delta) <= page) {
        const float pages = target / page;
        const float k = std::floor(pages);
        const float frac = pages - k;
        const float threshold = delta >= 0 ? ForwardThreshold() : BackwardThreshold();
        return (frac > threshold ? k + 1 : k) * page;
    }
    return std::floor(target / page + 0.5f) * page;
}

// At 1200 px/s and rate 0.967 the throw covers 1200 / 60 * 0.967 / 0.033, about 586 px. The rate
// stops at 0.999 because 1 would divide by zero. Clamping comes after page alignment, so a last
// page that is not full rests at the end of the range.
float ScrollPane::SettleTarget(float pos, float velocity, float dragStart, bool horizontal) const {
    const float rate = std::clamp(decelerationRate_, 0.0f, 0.999f);
    // Velocity kept per frame is `rate`: the throw covers v * frame * rate / (1 - rate).
    float target = pos + velocity * FRAME * rate / (1 - rate);
    if (pageMode_) target = AlignToPage(pos, dragStart, target, horizontal);
    return horizontal ? ClampX(target) : ClampY(target);
}

void ScrollPane::TweenTo(float x, float y, float duration, int reason) {
    KillTween();
    if (std::fabs(x - posX_) < 0.5f && std::fabs(y - posY_) < 0.5f) {
        const bool moved = x != posX_ || y != posY_;
        posX_ = x;
        posY_ = y;
        if (moved) ApplyPos();
        // A release comes to rest here; a scroll asked by code that has nowhere to go ends nothing.
        if (reason == SETTLE) FireScrollEnd();
        return;
    }
    tweenTarget_ = {x, y};
    // SetTarget(this) is what lets the destructor find the tween.
    tween_ = GTween::To(Vec2{posX_, posY_}, Vec2{x, y}, duration)
                 ->SetEase(EaseType::CubicOut)
                 ->SetTarget(this)
                 ->OnUpdate([this](GTweener& t) {
                     posX_ = t.Value().x;
                     posY_ = t.Value().y;
                     ApplyPos();
                 })
                 ->OnComplete([this] {
                     // Cleared before the event, so a listener sees the pane at rest and can start
                     // a new scroll.
                     tween_ = nullptr;
                     FireScrollEnd();
                 });
}

void ScrollPane::FireScrollEnd() {
    onScrollEnd.Call(owner_);
}

// On a one-axis pane that axis must also lead: (6, 12) starts a vertical drag, (14, 12) does not.
bool ScrollPane::WantsDrag(float dx, float dy) const {
    if (!touchEffect_) return false;
    const float ax = std::fabs(dx), ay = std::fabs(dy);
    switch (type_) {
        case ScrollType::Vertical:
            return ay >= DRAG_START_THRESHOLD && ay >= ax;
        case ScrollType::Horizontal:
            return ax >= DRAG_START_THRESHOLD && ax >= ay;
        case ScrollType::Both:
            return std::max(ax, ay) >= DRAG_START_THRESHOLD;
    }
    return false;
}

void ScrollPane::OnPointerDown(Vec2 point) {
    Refresh();
    KillTween();  // a press stops a throw where it is
    pressed_ = true;
    dragging_ = false;
    pressPoint_ = point;
    pressPos_ = {posX_, posY_};
    rawPos_ = pressPos_;
    lastPoint_ = point;
    lastMoveTime_ = engine::Clock::Get().FrameTime();
    velocity_ = {};
}

bool ScrollPane::OnPointerMove(Vec2 point) {
    if (!pressed_) return false;
    const float dx = point.x - pressPoint_.x, dy = point.y - pressPoint_.y;
    if (!dragging_) {
        if (!WantsDrag(dx, dy)) return false;
        dragging_ = true;
    }
    const double now = engine::Clock::Get().FrameTime();
    const double dt = now - lastMoveTime_;
    // The velocity is the content's, opposite to the finger: 20 px up in 1/60 s gives +1200. A
    // move with an unchanged time leaves lastPoint_ alone, so the next one covers the whole
    // distance.
    if (dt > 1e-6) {
        velocity_ = {static_cast<float>(-(point.x - lastPoint_.x) / dt),
                     static_cast<float>(-(point.y - lastPoint_.y) / dt)};
        lastPoint_ = point;
        lastMoveTime_ = now;
    }
    // A raw position of -40 with the edge at 0 shows -20 with bounce and 0 without. rawPos_ keeps
    // the -40 for the pull test at release.
    auto follow = [&](float raw, float low, float overlap) {
        if (raw < low) return bounce_ ? low + (raw - low) * OVERSHOOT_FACTOR : low;
        if (raw > overlap) return bounce_ ? overlap + (raw - overlap) * OVERSHOOT_FACTOR : overlap;
        return raw;
    };
    if (type_ != ScrollType::Vertical) {
        rawPos_.x = pressPos_.x - dx;
        posX_ = follow(rawPos_.x, 0, OverlapWidth());
    }
    if (type_ != ScrollType::Horizontal) {
        rawPos_.y = pressPos_.y - dy;
        posY_ = follow(rawPos_.y, MinY(), std::max(MinY(), MaxY()));
    }
    ApplyPos();
    return true;
}

void ScrollPane::OnPointerUp(Vec2 point) {
    if (!pressed_) return;
    pressed_ = false;
    const bool wasDragging = dragging_;
    dragging_ = false;
    // In page mode no movement counts as forward: a throw stopped at 135 with pages of 100 and
    // usual thresholds goes on to 200. A pane already in place fires no scroll end.
    if (!wasDragging) {
        // A press that stopped a throw: settle from here.
        const float x = type_ == ScrollType::Vertical ? posX_ : SettleTarget(posX_, 0, posX_, true);
        const float y = type_ == ScrollType::Horizontal ? posY_ : SettleTarget(posY_, 0, posY_, false);
        if (x != posX_ || y != posY_) TweenTo(x, y, SETTLE_MIN_DURATION, SETTLE);
        return;
    }
    if (engine::Clock::Get().FrameTime() - lastMoveTime_ > REST_BEFORE_RELEASE) velocity_ = {};
    const bool horizontal = type_ == ScrollType::Horizontal;
    const float raw = horizontal ? rawPos_.x : rawPos_.y;
    const float overlap = horizontal ? OverlapWidth() : OverlapHeight();
    const float threshold = pullSensitivity_ ? pullPixels_ : 0;
    // Measured on the finger's travel, not the halved display, and from the plain edges without
    // locks. Both flags are taken before TweenTo, which can already run listeners.
    const bool pulledDown = -raw > threshold && raw < 0;
    const bool pulledUp = raw - overlap > threshold && raw > overlap;

    const float x =
        type_ == ScrollType::Vertical ? posX_ : SettleTarget(posX_, velocity_.x, pressPos_.x, true);
    const float y =
        type_ == ScrollType::Horizontal ? posY_ : SettleTarget(posY_, velocity_.y, pressPos_.y, false);
    const float distance = std::hypot(x - posX_, y - posY_);
    const float speed = std::hypot(velocity_.x, velocity_.y);
    float duration = SETTLE_MIN_DURATION;
    // A cubic ease-out starts at speed 3 * distance / duration, so the tween takes over at the
    // release speed unless the limits cut in: 200 px at 1200 px/s takes 0.5 s.
    if (speed > 1) duration = std::clamp(3 * distance / speed, SETTLE_MIN_DURATION, SETTLE_MAX_DURATION);
    TweenTo(x, y, duration, SETTLE);
    // Fired after the tween has started, so a listener that calls LockHeader replaces it; in the
    // other order this settle would overrule the lock.
    if (pulledDown) onPullDownRelease.Call(owner_);
    if (pulledUp) onPullUpRelease.Call(owner_);
}

}  // namespace gui
