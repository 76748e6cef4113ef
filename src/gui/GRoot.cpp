#include "gui/GRoot.h"

#include <algorithm>

#include "gui/GButton.h"
#include "gui/GGraph.h"
#include "gui/GList.h"
#include "gui/GRichTextField.h"
#include "gui/GTextInput.h"
#include "gui/Redraw.h"
#include "gui/ScrollPane.h"
#include "gui/UIConfig.h"
#include "gui/UIPackage.h"

namespace gui {

GRoot::GRoot() {
    SetSize(UIConfig::Inst().designWidth, UIConfig::Inst().designHeight);
    GComponent::HandleStageChanged(true);  // the root is the stage
}

GRoot::~GRoot() = default;

// --- popups and the modal wait --------------------------------------------------

void GRoot::ShowPopup(std::shared_ptr<GObject> popup, GObject* target) {
    if (!popup) return;
    HidePopup(popup.get());
    popup->SetSortingOrder(POPUP_ORDER);
    float x = 0, y = 0;
    if (target) {
        const Rect r = target->LocalToGlobal(Rect{0, 0, target->Width(), target->Height()});
        x = r.x;
        y = r.Bottom();
        if (y + popup->Height() > Height() && r.y - popup->Height() >= 0) y = r.y - popup->Height();
    } else {
        x = lastPoint_.x;
        y = lastPoint_.y;
        if (y + popup->Height() > Height()) y = std::max(0.0f, Height() - popup->Height());
    }
    x = std::clamp(x, 0.0f, std::max(0.0f, Width() - popup->Width()));
    popup->SetXY(x, y);
    Popup entry;
    entry.obj = popup;
    if (target) {
        entry.target = target->weak_from_this();
        entry.targetRaw = target;
    }
    popups_.push_back(entry);
    AddChild(std::move(popup));
}

void GRoot::HidePopup(GObject* popup) {
    auto copy = popups_;
    for (auto& p : copy) {
        if (popup && p.obj.get() != popup) continue;
        std::erase_if(popups_, [&](const Popup& q) { return q.obj == p.obj; });
        if (p.obj->Parent() == this) RemoveChild(p.obj.get());
    }
}

void GRoot::TogglePopup(std::shared_ptr<GObject> popup, GObject* target) {
    for (auto& p : popups_)
        if (p.obj == popup) {
            HidePopup(popup.get());
            return;
        }
    ShowPopup(std::move(popup), target);
}

void GRoot::ClosePopupsOutside(GObject* hit) {
    if (popups_.empty()) return;
    auto copy = popups_;
    for (auto& p : copy) {
        const bool inside =
            hit && (hit == p.obj.get() || (dynamic_cast<GComponent*>(p.obj.get()) &&
                                           static_cast<GComponent*>(p.obj.get())->IsAncestorOf(hit)));
        // A press on the popup's own opener is left to the opener (it toggles the popup).
        GObject* target = p.target.expired() ? nullptr : p.targetRaw;
        const bool onTarget = hit && target &&
                              (hit == target || (dynamic_cast<GComponent*>(target) &&
                                                 static_cast<GComponent*>(target)->IsAncestorOf(hit)));
        if (!inside && !onTarget) HidePopup(p.obj.get());
    }
}

void GRoot::ShowModalWait() {
    if (!modalWait_) {
        const std::string url = UIConfig::Inst().globalModalWaiting;
        if (!url.empty()) modalWait_ = UIPackage::CreateObjectFromURL(url);
        if (!modalWait_) {
            // Without an authored wait an invisible cover still blocks input.
            auto cover = std::make_shared<GGraph>();
            cover->DrawRect(Width(), Height(), 0, {}, {0, 0, 0, 0});
            modalWait_ = cover;
        }
        modalWait_->SetSortingOrder(MODAL_WAIT_ORDER);
        if (auto* com = dynamic_cast<GComponent*>(modalWait_.get())) com->SetOpaque(true);
    }
    modalWait_->SetSize(Width(), Height());
    modalWait_->SetXY(0, 0);
    if (modalWait_->Parent() != this) AddChild(modalWait_);
    modalWaitShown_ = true;
}

void GRoot::CloseModalWait() {
    if (modalWait_ && modalWait_->Parent() == this) RemoveChild(modalWait_.get());
    modalWaitShown_ = false;
}

// --- input ---------------------------------------------------------------------------

GObject* GRoot::HitTestAt(Vec2 point) {
    if (modalWaitShown_ && modalWait_) return modalWait_.get();
    EnsureBoundsCorrect();
    return HitTest(point);
}

void GRoot::SetFocus(GTextInput* input) {
    GTextInput* old = FocusedInput();
    if (old == input) return;
    focus_ = input;
    Redraw::Mark();  // the caret moves with the focus
    focusWeak_ = input ? input->weak_from_this() : std::weak_ptr<GObject>();
    if (old) old->onFocusOut.Call(old);
    if (input) input->onFocusIn.Call(input);
}

std::vector<std::shared_ptr<GObject>> GRoot::LiveChain() const {
    std::vector<std::shared_ptr<GObject>> out;
    for (auto& w : press_.chain)
        if (auto o = w.lock(); o && !o->IsDisposed()) out.push_back(std::move(o));
    return out;
}

void GRoot::Bubble(EventListener GObject::*listener, Vec2 point, int touchId) {
    auto chain = LiveChain();
    GObject* initiator = chain.empty() ? nullptr : chain.front().get();
    EventContext context;
    context.initiator = initiator;
    context.position = point;
    context.touchId = touchId;
    for (auto& obj : chain) {
        context.sender = obj.get();
        (obj.get()->*listener).Call(context);
        if (context.Stopped()) return;
    }
    context.sender = this;
    (this->*listener).Call(context);
}

void GRoot::DispatchClick(Vec2 point, int touchId) {
    auto chain = LiveChain();
    if (chain.empty()) return;
    GObject* initiator = chain.front().get();
    EventContext context;
    context.initiator = initiator;
    context.position = point;
    context.touchId = touchId;
    if (auto* rich = dynamic_cast<GRichTextField*>(initiator)) {
        const std::string link = rich->LinkAt(rich->GlobalToLocal(point));
        if (!link.empty()) {
            EventContext linkContext = context;
            linkContext.sender = rich;
            linkContext.data = link;
            rich->onClickLink.Call(linkContext);
        }
    }
    for (auto& obj : chain) {
        if (obj->IsDisposed()) continue;
        context.sender = obj.get();
        if (auto* button = dynamic_cast<GButton*>(obj.get())) button->HandleClick();
        obj->onClick.Call(context);
        if (context.Stopped()) return;
        if (auto* list = dynamic_cast<GList*>(obj->Parent()); list && !obj->IsDisposed()) {
            list->HandleItemClick(obj.get(), context);
            if (context.Stopped()) return;
        }
    }
    context.sender = this;
    onClick.Call(context);
}

void GRoot::OnPointerDown(Vec2 point, int touchId) {
    if (press_.active && (touchId != press_.touchId || !UIConfig::Inst().multiTouch)) return;
    lastPoint_ = point;
    if (modalWaitShown_) return;  // the modal wait swallows all input
    GObject* hit = HitTestAt(point);
    ClosePopupsOutside(hit);
    // Closing a popup may have removed what was hit.
    if (hit && hit != this && !hit->OnStage()) hit = HitTestAt(point);
    SetFocus(dynamic_cast<GTextInput*>(hit));

    press_ = Press{};
    press_.active = true;
    press_.touchId = touchId;
    press_.start = point;
    for (GObject* o = hit; o && o != this; o = o->Parent()) {
        press_.chain.push_back(o->weak_from_this());
        if (auto* com = dynamic_cast<GComponent*>(o); com && com->GetScrollPane())
            press_.panes.push_back(com->GetScrollPane());
    }
    press_.target = press_.chain.empty() ? std::weak_ptr<GObject>() : press_.chain.front();
    for (ScrollPane* pane : press_.panes) pane->OnPointerDown(point);
    for (auto& obj : LiveChain())
        if (auto* b = dynamic_cast<GButton*>(obj.get())) b->HandlePress(true);
    Bubble(&GObject::onTouchBegin, point, touchId);
}

void GRoot::OnPointerMove(Vec2 point, int touchId) {
    if (!press_.active || touchId != press_.touchId) {
        if (!press_.active) lastPoint_ = point;
        return;
    }
    lastPoint_ = point;
    if (!press_.pane) {
        const float dx = point.x - press_.start.x, dy = point.y - press_.start.y;
        for (ScrollPane* pane : press_.panes) {
            if (!pane->WantsDrag(dx, dy)) continue;
            press_.pane = pane;
            press_.dragged = true;
            for (auto& obj : LiveChain())
                if (auto* b = dynamic_cast<GButton*>(obj.get())) b->HandlePress(false);
            // The other panes under the press let go.
            for (ScrollPane* other : press_.panes)
                if (other != pane) other->OnPointerUp(point);
            break;
        }
    }
    if (press_.pane) press_.pane->OnPointerMove(point);
    Bubble(&GObject::onTouchMove, point, touchId);
}

void GRoot::OnPointerUp(Vec2 point, int touchId) {
    if (!press_.active || touchId != press_.touchId) return;
    lastPoint_ = point;
    Press press = press_;
    if (press.pane) {
        press.pane->OnPointerUp(point);
    } else {
        for (ScrollPane* pane : press.panes) pane->OnPointerUp(point);
    }
    for (auto& obj : LiveChain())
        if (auto* b = dynamic_cast<GButton*>(obj.get())) b->HandlePress(false);
    Bubble(&GObject::onTouchEnd, point, touchId);
    if (!press.dragged && !modalWaitShown_) {
        auto target = press.target.lock();
        GObject* hitUp = HitTestAt(point);
        auto* targetCom = dynamic_cast<GComponent*>(target.get());
        if (target && !target->IsDisposed() && hitUp &&
            (hitUp == target.get() || (targetCom && targetCom->IsAncestorOf(hitUp))))
            DispatchClick(point, touchId);
    }
    press_ = Press{};
}

void GRoot::OnMouseWheel(Vec2 point, float delta) {
    if (modalWaitShown_) return;
    for (GObject* o = HitTestAt(point); o && o != this; o = o->Parent()) {
        auto* com = dynamic_cast<GComponent*>(o);
        if (!com || !com->GetScrollPane()) continue;
        ScrollPane* pane = com->GetScrollPane();
        if (pane->Type() == ScrollType::Horizontal)
            pane->SetPosX(pane->PosX() + delta, true);
        else
            pane->SetPosY(pane->PosY() + delta, true);
        return;
    }
}

void GRoot::OnTextInput(const std::string& utf8) {
    if (GTextInput* input = FocusedInput()) input->InsertText(utf8);
}

void GRoot::OnBackspace() {
    if (GTextInput* input = FocusedInput()) input->DeleteLastGlyph();
}

void GRoot::Reset() {
    popups_.clear();
    CloseModalWait();
    modalWait_.reset();
    SetFocus(nullptr);
    press_ = Press{};
    RemoveChildren(0, -1, false);
}

}  // namespace gui
