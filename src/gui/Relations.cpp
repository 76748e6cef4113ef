/*
 * Moves and resizes an owner object in step with the targets it is tied to. Adding and removing
 * keep two sides in agreement: the owner's item list, and each target's dependents_ list, which
 * names the owner once however many items share that target. A change of a target arrives in
 * OnTargetChanged, which hands each matching item to Apply, and Apply turns the deltas into a new
 * position and size for the owner.
 */
#include "gui/Relations.h"

#include <algorithm>

#include "gui/GComponent.h"
#include "gui/GObject.h"

namespace gui {

// Clear reaches into each target, so targets must still be alive here or have been taken out with
// RemoveTarget before.
Relations::~Relations() {
    Clear();
}

// A null target, the owner itself and a repeated pair of target and type are ignored; a repeat
// keeps the first usePercent.
void Relations::Add(GObject* target, RelationType type, bool usePercent) {
    if (!target || target == owner_) return;
    for (auto& i : items_)
        if (i.target == target && i.type == type) return;
    // Asked before the push, or Contains would find the new item and the owner would not get
    // listed.
    if (!Contains(target)) target->dependents_.push_back(owner_);
    items_.push_back({target, type, usePercent});
}

void Relations::Remove(GObject* target, RelationType type) {
    std::erase_if(items_, [&](const Item& i) { return i.target == target && i.type == type; });
    // The target goes on naming the owner while an item of another type still ties them.
    if (!Contains(target)) std::erase(target->dependents_, owner_);
}

void Relations::RemoveTarget(GObject* target) {
    std::erase_if(items_, [&](const Item& i) { return i.target == target; });
    std::erase(target->dependents_, owner_);
}

void Relations::Clear() {
    for (auto& i : items_) std::erase(i.target->dependents_, owner_);
    items_.clear();
}

bool Relations::Contains(GObject* target) const {
    return std::any_of(items_.begin(), items_.end(), [&](const Item& i) { return i.target == target; });
}

void Relations::OnTargetChanged(GObject* target, float dx, float dy, float dw, float dh, float oldW,
                                float oldH) {
    // Moving the owner may lead to relations being added or removed, so the loop runs on a copy.
    auto copy = items_;
    for (auto& i : copy)
        if (i.target == target) Apply(i, dx, dy, dw, dh, oldW, oldH);
}

void Relations::Apply(const Item& item, float dx, float dy, float dw, float dh, float oldW, float oldH) {
    GObject* o = owner_;
    // A parent's own position does not move its children's coordinates.
    const bool isParent = item.target == o->Parent();
    if (isParent) {
        dx = 0;
        dy = 0;
    }
    float x = o->X(), y = o->Y(), w = o->Width(), h = o->Height();
    // With percent, edges keep their share of the target's size instead of their distance.
    auto shiftX = [&](float share) {
        // A parent is the origin of the owner's coordinates, so 0 replaces its X. Owner at 50 in a
        // parent growing from 200 to 300: 50 * 100 / 200 adds 25, and 75 of 300 is a quarter
        // again. An old width of 0 takes the plain path, which avoids the division.
        if (item.usePercent && oldW > 0) return dx + (o->X() - (isParent ? 0 : item.target->X())) * dw / oldW;
        return dx + dw * share;
    };
    auto shiftY = [&](float share) {
        if (item.usePercent && oldH > 0) return dy + (o->Y() - (isParent ? 0 : item.target->Y())) * dh / oldH;
        return dy + dh * share;
    };
    switch (item.type) {
        case RelationType::Left_Left:
            x += dx;
            break;
        case RelationType::Left_Center:
            x += shiftX(0.5f);
            break;
        case RelationType::Left_Right:
            x += shiftX(1);
            break;
        case RelationType::Center_Center:
            x += dx + dw / 2;
            break;
        // The size stays, so moving x moves the right edge by the same amount.
        case RelationType::Right_Left:
            x += dx;
            break;
        case RelationType::Right_Center:
            x += dx + dw / 2;
            break;
        case RelationType::Right_Right:
            x += shiftX(1);
            break;
        case RelationType::Top_Top:
            y += dy;
            break;
        case RelationType::Top_Middle:
            y += shiftY(0.5f);
            break;
        case RelationType::Top_Bottom:
            y += shiftY(1);
            break;
        case RelationType::Middle_Middle:
            y += dy + dh / 2;
            break;
        case RelationType::Bottom_Top:
            y += dy;
            break;
        case RelationType::Bottom_Middle:
            y += dy + dh / 2;
            break;
        case RelationType::Bottom_Bottom:
            y += shiftY(1);
            break;
        case RelationType::Width:
            // Owner 40 wide, target growing from 200 to 300: percent adds 40 * 100 / 200 = 20,
            // plain adds the full 100.
            w += item.usePercent && oldW > 0 ? o->Width() * dw / oldW : dw;
            break;
        case RelationType::Height:
            h += item.usePercent && oldH > 0 ? o->Height() * dh / oldH : dh;
            break;
        case RelationType::Size:
            w += item.usePercent && oldW > 0 ? o->Width() * dw / oldW : dw;
            h += item.usePercent && oldH > 0 ? o->Height() * dh / oldH : dh;
            break;
        // x and w change by opposite amounts, so the right edge stays: x 10, w 100 and dx 5 give x
        // 15, w 95, both ending at 110.
        case RelationType::LeftExt_Left:
            x += dx;
            w -= dx;
            break;
        case RelationType::LeftExt_Right:
            x += dx + dw;
            w -= dx + dw;
            break;
        case RelationType::RightExt_Left:
            w += dx;
            break;
        case RelationType::RightExt_Right:
            w += dx + dw;
            break;
        case RelationType::TopExt_Top:
            y += dy;
            h -= dy;
            break;
        case RelationType::TopExt_Bottom:
            y += dy + dh;
            h -= dy + dh;
            break;
        case RelationType::BottomExt_Top:
            h += dy;
            break;
        case RelationType::BottomExt_Bottom:
            h += dy + dh;
            break;
    }
    o->SetXY(x, y);
    o->SetSize(w, h);
}

// Compares the whole string, case included, with one name at a time, so a list with commas matches
// nothing. On failure out keeps its value.
bool Relations::ParseType(const std::string& name, RelationType& out) {
    static const std::pair<const char*, RelationType> NAMES[] = {
        {"left-left", RelationType::Left_Left},
        {"left-center", RelationType::Left_Center},
        {"left-right", RelationType::Left_Right},
        {"center-center", RelationType::Center_Center},
        {"right-left", RelationType::Right_Left},
        {"right-center", RelationType::Right_Center},
        {"right-right", RelationType::Right_Right},
        {"top-top", RelationType::Top_Top},
        {"top-middle", RelationType::Top_Middle},
        {"top-bottom", RelationType::Top_Bottom},
        {"middle-middle", RelationType::Middle_Middle},
        {"bottom-top", RelationType::Bottom_Top},
        {"bottom-middle", RelationType::Bottom_Middle},
        {"bottom-bottom", RelationType::Bottom_Bottom},
        {"width", RelationType::Width},
        {"height", RelationType::Height},
        {"size", RelationType::Size},
        {"leftext-left", RelationType::LeftExt_Left},
        {"leftext-right", RelationType::LeftExt_Right},
        {"rightext-left", RelationType::RightExt_Left},
        {"rightext-right", RelationType::RightExt_Right},
        {"topext-top", RelationType::TopExt_Top},
        {"topext-bottom", RelationType::TopExt_Bottom},
        {"bottomext-top", RelationType::BottomExt_Top},
        {"bottomext-bottom", RelationType::BottomExt_Bottom},
    };
    for (auto& [n, t] : NAMES)
        if (name == n) {
            out = t;
            return true;
        }
    return false;
}

}  // namespace gui
