#include "gui/GGroup.h"

#include <algorithm>
#include <limits>

#include "gui/GComponent.h"

namespace gui {

std::vector<GObject*> GGroup::Members() const {
    std::vector<GObject*> out;
    if (!Parent()) return out;
    for (auto& c : Parent()->Children())
        if (c->Group() == this) out.push_back(c.get());
    return out;
}

void GGroup::UpdateBounds() {
    if (updating_ || !Parent()) return;
    const auto members = Members();
    if (members.empty()) return;
    float l = std::numeric_limits<float>::max(), t = l, r = std::numeric_limits<float>::lowest(), b = r;
    for (GObject* m : members) {
        l = std::min(l, m->X());
        t = std::min(t, m->Y());
        r = std::max(r, m->X() + m->ActualWidth());
        b = std::max(b, m->Y() + m->ActualHeight());
    }
    updating_ = true;
    SetXY(l, t);
    SetSize(r - l, b - t);
    lastX_ = l;
    lastY_ = t;
    updating_ = false;
}

void GGroup::HandlePositionChanged() {
    if (updating_) {
        lastX_ = X();
        lastY_ = Y();
        return;
    }
    // Moving the group moves its members by the same amount.
    const float dx = X() - lastX_, dy = Y() - lastY_;
    lastX_ = X();
    lastY_ = Y();
    updating_ = true;
    for (GObject* m : Members()) m->SetXY(m->X() + dx, m->Y() + dy);
    updating_ = false;
}

void GGroup::HandleVisibleChanged() {
    if (Parent()) Parent()->SetBoundsChangedFlag();
}

}  // namespace gui
