#pragma once
// Scrolling of a component's content inside its view. Driven by pointer drags
// from the root: a drag past the start threshold takes the pointer (the press
// makes no click); the release throws the content with inertia (deceleration
// rate: velocity kept per 1/60 s), bounces back when pulled past an edge, and
// in page mode settles on a page:
//  - when the throw stays within one page of where the drag started, it moves
//    to the later of the two pages around the target when the target lies more
//    than the forward threshold into it while moving forward (0.3 usually), or
//    more than the backward threshold while moving back (0.7 usually); the
//    fine snap option sets them to t and 1 - t (0.005 and 0.995), so any
//    drag beyond 0.5 % of a page turns it;
//  - longer throws settle on the nearest page (half a page).
// Pull events fire on release while the content is dragged past its top
// (pull-down) or bottom (pull-up) edge by more than the pull threshold
// (finger travel beyond the edge; default any amount, or the pull sensitivity).
// Scroll events fire on each change of position, scroll-end once when the
// content comes to rest after a drag, throw or animated scroll.
// A vertical pane may carry a pull header drawn just above its content and a
// pull footer just below it (or below the view when the content is shorter).
// Locking one at a size keeps that much of it in view: the scroll range grows
// by the size at that edge until it is unlocked (size 0).
#include <functional>
#include <memory>

#include "gui/EventListener.h"
#include "gui/GuiTypes.h"

namespace gui {

class GComponent;
class GTweener;

class ScrollPane {
public:
    ScrollPane(GComponent* owner, ScrollType type);
    ~ScrollPane();
    GComponent* Owner() const { return owner_; }
    ScrollType Type() const { return type_; }

    float PosX() const { return posX_; }
    float PosY() const { return posY_; }
    void SetPosX(float x, bool animated = false);
    void SetPosY(float y, bool animated = false);
    void SetPos(float x, float y, bool animated = false);
    float PercX() const;
    float PercY() const;
    void SetPercX(float p, bool animated = false);
    void SetPercY(float p, bool animated = false);
    float ContentWidth() const { return contentWidth_; }
    float ContentHeight() const { return contentHeight_; }
    void SetContentSize(float w, float h);
    float ViewWidth() const;
    float ViewHeight() const;
    // Largest scroll position on each axis.
    float OverlapWidth() const;
    float OverlapHeight() const;
    bool IsBottomMost() const;
    bool IsRightMost() const;

    void ScrollTop(bool animated = false);
    void ScrollBottom(bool animated = false);
    void ScrollLeft(float ratio = 1, bool animated = false);
    void ScrollRight(float ratio = 1, bool animated = false);
    void ScrollUp(float ratio = 1, bool animated = false);
    void ScrollDown(float ratio = 1, bool animated = false);
    // Scrolls just enough to show a rectangle of the content (setFirst: put it at the start).
    void ScrollToView(const Rect& rect, bool animated = false, bool setFirst = false);
    bool IsChildInView(const Rect& rect) const;

    // Step of ScrollLeft/Right/Up/Down outside page mode.
    float ScrollStep() const { return scrollStep_; }
    void SetScrollStep(float step) { scrollStep_ = step; }
    float DecelerationRate() const { return decelerationRate_; }
    void SetDecelerationRate(float rate) { decelerationRate_ = rate; }
    bool BouncebackEffect() const { return bounce_; }
    void SetBouncebackEffect(bool on) { bounce_ = on; }
    bool TouchEffect() const { return touchEffect_; }
    void SetTouchEffect(bool on) { touchEffect_ = on; }
    bool PageMode() const { return pageMode_; }
    void SetPageMode(bool on) { pageMode_ = on; }
    // Page size (default: the view size).
    Vec2 PageSize() const;
    void SetPageSize(Vec2 size) { pageSize_ = size; }
    // Fine snap: forward threshold t, backward 1 - t (carousels use 0.005).
    void SetPageSnapThreshold(bool enabled, float threshold = 0.005f);
    bool PageSnapEnabled() const { return snapEnabled_; }
    float ForwardThreshold() const;
    float BackwardThreshold() const;
    // Pull events only beyond this many pixels of finger travel past the edge.
    void SetPullSensitivity(bool enabled, float pixels = 250);
    int CurrentPageX() const;
    int CurrentPageY() const;
    void SetCurrentPageX(int page, bool animated = false);
    void SetCurrentPageY(int page, bool animated = false);
    // Finger travel threshold before a press becomes a drag.
    static constexpr float DRAG_START_THRESHOLD = 10;

    bool IsDragging() const { return dragging_; }
    // Moving because of a throw or an animated scroll.
    bool IsMoving() const { return tween_ != nullptr; }
    // Stops a throw or animated scroll where it is.
    void CancelDragging();
    // Where the position would settle after a release at `pos` with `velocity`
    // (px/s) from a drag that started at `dragStart` (tests and the release use it).
    float SettleTarget(float pos, float velocity, float dragStart, bool horizontal) const;

    // Input from the root (root coordinates).
    void OnPointerDown(Vec2 point);
    // Returns true once this pane has taken the drag.
    bool OnPointerMove(Vec2 point);
    void OnPointerUp(Vec2 point);
    // Whether a move by (dx, dy) from the press would start a drag here.
    bool WantsDrag(float dx, float dy) const;

    // Pull header and footer (vertical panes); they are drawn by the owner, not its children.
    void SetHeader(std::shared_ptr<GComponent> header);
    void SetFooter(std::shared_ptr<GComponent> footer);
    GComponent* Header() const { return header_.get(); }
    GComponent* Footer() const { return footer_.get(); }
    void LockHeader(float size);
    void LockFooter(float size);
    float HeaderLockedSize() const { return headerLock_; }
    float FooterLockedSize() const { return footerLock_; }
    // Where the footer sits in content coordinates.
    float FooterY() const;

    EventListener onScroll;
    EventListener onScrollEnd;
    EventListener onPullDownRelease;
    EventListener onPullUpRelease;

    // The owner's size or children changed.
    void OnOwnerSizeChanged();

private:
    friend class GList;
    void ApplyPos(bool fireScroll = true);
    float ClampX(float x) const;
    float ClampY(float y) const;
    void TweenTo(float x, float y, float duration, int reason);
    void KillTween();
    void FireScrollEnd();
    // Where the pane is going: the running tween's end, else where it is.
    Vec2 TargetPos() const;
    // One scroll step times ratio on each axis: a page in page mode, else the scroll step.
    Vec2 StepOf(float ratio) const;
    float AlignToPage(float pos, float dragStart, float target, bool horizontal) const;

    GComponent* owner_;
    ScrollType type_;
    float posX_ = 0, posY_ = 0;
    float contentWidth_ = 0, contentHeight_ = 0;
    float scrollStep_ = 25;
    float decelerationRate_ = 0.967f;
    bool bounce_ = true;
    bool touchEffect_ = true;
    bool pageMode_ = false;
    Vec2 pageSize_;
    bool snapEnabled_ = false;
    float snapThreshold_ = 0.005f;
    std::shared_ptr<GComponent> header_;
    std::shared_ptr<GComponent> footer_;
    float headerLock_ = 0;
    float footerLock_ = 0;
    float MinY() const { return -headerLock_; }
    float MaxY() const { return OverlapHeight() + footerLock_; }
    bool pullSensitivity_ = false;
    float pullPixels_ = 250;

    bool pressed_ = false;
    bool dragging_ = false;
    Vec2 pressPoint_;
    Vec2 pressPos_;
    Vec2 lastPoint_;
    double lastMoveTime_ = 0;
    Vec2 velocity_;
    Vec2 rawPos_;  // unconstrained position from the finger
    GTweener* tween_ = nullptr;
    Vec2 tweenTarget_;
    bool needScrollEnd_ = false;
    void Refresh() const;
};

}  // namespace gui
