/*
 * Holds what display objects have in common: place, size, look, tree membership, relations, gears
 * and tweens. Setters such as SetXY and SetSize return early if nothing changed, store the value,
 * ask for a redraw through Invalidate and then tell the group, the parent, the dependents and the
 * listeners. dependents_ holds the objects whose relations follow this one. SetupBeforeAdd reads
 * the object's own properties, while SetupAfterAdd needs the parent, where it looks up groups,
 * targets and controllers by name. Dispose undoes these ties.
 */
#include "gui/GObject.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "gui/DescReader.h"
#include "gui/GComponent.h"
#include "gui/GGroup.h"
#include "gui/GRoot.h"
#include "gui/GTween.h"
#include "gui/Gear.h"
#include "gui/Redraw.h"
#include "gui/Relations.h"
#include "gui/TweenManager.h"
#include "gui/UIPackage.h"

namespace gui {
namespace {
// Source of the object ids: the first object is "o1", the next "o2". Numbers are not given out
// again after an object is gone.
long long g_nextObjectId = 1;
constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;

Vec2 ReadVec(const nlohmann::json& desc, const char* key, Vec2 fallback) {
    float v[2];
    if (!DescReader::Numbers(desc, key, v, 2)) return fallback;
    return {v[0], v[1]};
}
}  // namespace

GObject::GObject() : id_("o" + std::to_string(g_nextObjectId++)) {}

// Repeats part of Dispose for objects dropped without it. Tweens and dependents refer to this
// object by plain pointer, so both must let go before the memory does.
GObject::~GObject() {
    if (TweenManager::HasInst()) TweenManager::Inst().Kill(this, TweenPropType::None, false);
    relations_.reset();
    for (GObject* d : dependents_)
        if (d->relations_) d->relations_->RemoveTarget(this);
}

void GObject::SetXY(float x, float y) {
    if (x == x_ && y == y_) return;
    const float dx = x - x_, dy = y - y_;
    // The new position is stored before anyone is told, so the handlers, relations and listeners
    // below read the new values.
    x_ = x;
    y_ = y;
    Invalidate();
    HandlePositionChanged();
    // While the group is updating its members itself, their moves must not make it recompute its
    // bounds.
    if (group_ && !group_->updating_) group_->UpdateBounds();
    if (parent_) parent_->SetBoundsChangedFlag();
    NotifyRelations(dx, dy, 0, 0, false);
    if (!onPositionChanged.IsEmpty()) onPositionChanged.Call(this);
}

void GObject::SetSize(float w, float h) {
    // Negative sizes become 0 before the comparison, so setting -5 on an object 0 wide and high
    // changes nothing.
    w = std::max(0.0f, w);
    h = std::max(0.0f, h);
    if (w == width_ && h == height_) return;
    const float oldW = width_, oldH = height_;
    width_ = w;
    height_ = h;
    Invalidate();
    HandleSizeChanged();
    if (group_ && !group_->updating_) group_->UpdateBounds();
    if (parent_) parent_->SetBoundsChangedFlag();
    // Does not go through NotifyRelations, which passes the current size as the old one. Growing
    // from 100 to 150 wide must report a change of 50 together with the old width 100.
    if (!dependents_.empty()) {
        auto deps = dependents_;
        for (GObject* d : deps)
            if (d->relations_) d->relations_->OnTargetChanged(this, 0, 0, w - oldW, h - oldH, oldW, oldH);
    }
    if (!onSizeChanged.IsEmpty()) onSizeChanged.Call(this);
}

void GObject::NotifyRelations(float dx, float dy, float dw, float dh, bool) {
    if (dependents_.empty()) return;
    // Works on a copy, because a dependent reacting to the change may add or remove relations and
    // so alter dependents_ during the loop.
    auto deps = dependents_;
    for (GObject* d : deps)
        if (d->relations_) d->relations_->OnTargetChanged(this, dx, dy, dw, dh, width_, height_);
}

// The pivot is a fraction of the size: (0.5, 0.5) is the centre. With asAnchor, x_ and y_ give the
// place of the pivot instead of the top-left corner.
void GObject::SetPivot(float px, float py, bool asAnchor) {
    pivotX_ = px;
    pivotY_ = py;
    pivotAsAnchor_ = asAnchor;
    Invalidate();
}

void GObject::SetScale(float sx, float sy) {
    if (sx == scaleX_ && sy == scaleY_) return;
    scaleX_ = sx;
    scaleY_ = sy;
    Invalidate();
}

void GObject::SetRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    Invalidate();
}

void GObject::SetAlpha(float alpha) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha == alpha_) return;
    alpha_ = alpha;
    // At alpha 0 the object already counts as transparent; a plain Invalidate would stop at it and
    // the old picture would stay on screen.
    Invalidate(true);
}

void GObject::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    Invalidate(true);
    HandleVisibleChanged();
    if (parent_) parent_->SetBoundsChangedFlag();
}

// Covers the object, its gear and its chain of groups, but not its parents; Invalidate walks those
// itself.
bool GObject::InternalVisible() const {
    if (!visible_ || gearHidden_) return false;
    return !group_ || group_->InternalVisible();
}

void GObject::SetGrayed(bool grayed) {
    if (grayed_ == grayed) return;
    grayed_ = grayed;
    Invalidate();
    HandleGrayedChanged();
}

void GObject::SetEnabled(bool enabled) {
    SetGrayed(!enabled);
    // Enabling also makes touchable an object that had been made untouchable separately.
    touchable_ = enabled;
}

void GObject::SetSortingOrder(int order) {
    order = std::max(0, order);
    if (order == sortingOrder_) return;
    const int old = sortingOrder_;
    // Stored before the parent is told; the old value goes along, as it can no longer be read
    // here.
    sortingOrder_ = order;
    Invalidate();
    if (parent_) parent_->ChildSortingOrderChanged(this, old, order);
}

void GObject::SetGroup(GGroup* group) {
    if (group_ == group) return;
    GGroup* old = group_;
    // group_ changes before either group recomputes, so both UpdateBounds calls find the object
    // already in its new place.
    group_ = group;
    Invalidate(true);
    if (old) old->UpdateBounds();
    if (group_) group_->UpdateBounds();
}

// With ownLook the search for a hidden ancestor starts at the parent. Use it when the object's own
// visibility, alpha or group changed: it may be hidden by now, and its disappearance still has to
// be drawn.
void GObject::Invalidate(bool ownLook) const {
    // Changes inside a part of the tree that is off the stage are seen when it joins. An object
    // with no parent may still be drawn by another (a loader's component, a pull header).
    if (!onStage_ && parent_) return;
    // Nor is anything inside a hidden or transparent object drawn (a looping animation of an
    // icon that is hidden costs nothing); showing it again is a change of its own look.
    for (const GObject* o = ownLook ? parent_ : this; o; o = o->parent_)
        if (!o->visible_ || o->gearHidden_ || o->alpha_ <= 0 || (o->group_ && !o->group_->InternalVisible()))
            return;
    Redraw::Mark();
}

bool GObject::OnStage() const {
    return onStage_;
}

// The topmost object is left out, as it has no parent: for root > panel > ok the result is
// "panel/ok", and for an object without a parent it is empty.
std::string GObject::NamePath() const {
    std::vector<const GObject*> chain;
    for (const GObject* o = this; o && o->parent_; o = o->parent_) chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->name_;
    }
    return path;
}

// Maps local points into the parent's content space, with rotation and scale taken around the
// pivot.
Matrix GObject::LocalMatrix() const {
    const float px = pivotX_ * width_, py = pivotY_ * height_;
    float left = x_, top = y_;
    if (pivotAsAnchor_) {
        left -= px;
        top -= py;
    }
    // translate(top-left + pivot) * rotate * scale * translate(-pivot)
    const float rad = rotation_ * DEG_TO_RAD;
    const float cs = std::cos(rad), sn = std::sin(rad);
    Matrix m;
    m.a = cs * scaleX_;
    m.b = sn * scaleX_;
    m.c = -sn * scaleY_;
    m.d = cs * scaleY_;
    // The offset keeps the pivot in place. Example: 100x50 at (10, 20), pivot (0.5, 0.5), scale 2,
    // no rotation: tx = 10 + 50 - 100 = -40 and ty = 20 + 25 - 50 = -5. The centre (50, 25) then
    // lands on (60, 45), just where it is at scale 1.
    m.tx = left + px - (m.a * px + m.c * py);
    m.ty = top + py - (m.b * px + m.d * py);
    return m;
}

Matrix GObject::GlobalMatrix() const {
    if (!parent_) return LocalMatrix();
    // The parent's content offset lies between the two matrices: it moves the children but is not
    // part of the parent's own matrix.
    const Vec2 off = parent_->ContentOffset();
    return parent_->GlobalMatrix() * Matrix{1, 0, 0, 1, off.x, off.y} * LocalMatrix();
}

Vec2 GObject::LocalToGlobal(Vec2 local) const {
    return GlobalMatrix().Apply(local);
}
Vec2 GObject::GlobalToLocal(Vec2 global) const {
    return GlobalMatrix().Inverse().Apply(global);
}
Rect GObject::LocalToGlobal(const Rect& local) const {
    return GlobalMatrix().Bounds(local);
}

// Gives null when no shared_ptr owns the object, as well as during its construction and
// destruction.
std::shared_ptr<GObject> GObject::SharedSelf() {
    return weak_from_this().lock();
}

void GObject::RemoveFromParent() {
    if (parent_) parent_->RemoveChild(this);
}

void GObject::Dispose() {
    if (disposed_) return;
    // Set before anything else, so a Dispose call coming back from one of the steps below returns
    // at once.
    disposed_ = true;
    auto keep = SharedSelf();  // removal from the parent may drop the last owner
    if (TweenManager::HasInst()) TweenManager::Inst().Kill(this, TweenPropType::None, false);
    HandleDispose();
    if (relations_) relations_->Clear();
    // RemoveTarget runs on the other objects and may reach back into dependents_, hence the copy.
    auto deps = dependents_;
    for (GObject* d : deps)
        if (d->relations_) d->relations_->RemoveTarget(this);
    dependents_.clear();
    if (group_) SetGroup(nullptr);
    RemoveFromParent();
    // Listeners are cleared last, so events raised by the steps above are still delivered.
    onClick.Clear();
    onTouchBegin.Clear();
    onTouchMove.Clear();
    onTouchEnd.Clear();
    onAddedToStage.Clear();
    onRemovedFromStage.Clear();
    onPositionChanged.Clear();
    onSizeChanged.Clear();
}

void GObject::Center() {
    float pw, ph;
    if (parent_) {
        pw = parent_->Width();
        ph = parent_->Height();
    } else {
        pw = GRoot::Inst().Width();
        ph = GRoot::Inst().Height();
    }
    // Rounds down to whole units: a width of 50 in a parent of 101 gives 25.5, so x is 25. The
    // unscaled size is used.
    SetXY(std::floor((pw - width_) / 2), std::floor((ph - height_) / 2));
}

void GObject::MakeFullScreen() {
    SetSize(GRoot::Inst().Width(), GRoot::Inst().Height());
}

// The relations are created on first use. RemoveRelation checks the pointer instead, so that
// removing nothing creates nothing.
Relations& GObject::GetRelations() {
    if (!relations_) relations_ = std::make_unique<Relations>(this);
    return *relations_;
}

void GObject::AddRelation(GObject* target, RelationType type, bool usePercent) {
    GetRelations().Add(target, type, usePercent);
}

void GObject::RemoveRelation(GObject* target, RelationType type) {
    if (relations_) relations_->Remove(target, type);
}

// Creates the gear on first request. The object keeps ownership, and SetupAfterAdd may replace the
// gear in a slot, so do not hold on to the pointer across it.
GearBase* GObject::GetGear(GearType type) {
    auto& slot = gears_[static_cast<int>(type)];
    if (!slot) {
        switch (type) {
            case GearType::Display:
                slot = std::make_unique<GearDisplay>(this);
                break;
            case GearType::XY:
                slot = std::make_unique<GearXY>(this);
                break;
            case GearType::Size:
                slot = std::make_unique<GearSize>(this);
                break;
            case GearType::Look:
                slot = std::make_unique<GearLook>(this);
                break;
            case GearType::Color:
                slot = std::make_unique<GearColor>(this);
                break;
            case GearType::Text:
                slot = std::make_unique<GearText>(this);
                break;
            case GearType::Icon:
                slot = std::make_unique<GearIcon>(this);
                break;
            case GearType::Count:
                return nullptr;
        }
    }
    return slot.get();
}

// Slots stay null until their gear is needed. A controller change reapplies just the gears bound
// to that controller.
void GObject::HandleControllerChanged(Controller* controller) {
    for (auto& g : gears_)
        if (g && g->GetController() == controller) g->Apply();
}

std::string GObject::ResourceURL() const {
    return packageItem_ ? packageItem_->URL() : std::string();
}

// Like the other Tween methods, this reads the start value at the moment of the call. SetTarget
// ties the tween to the object, which is how Dispose and the destructor find it to kill it.
GTweener* GObject::TweenMove(Vec2 end, float duration) {
    return GTween::To(Position(), end, duration)->SetTarget(this, TweenPropType::Position);
}
GTweener* GObject::TweenMoveX(float end, float duration) {
    return GTween::To(x_, end, duration)->SetTarget(this, TweenPropType::X);
}
GTweener* GObject::TweenMoveY(float end, float duration) {
    return GTween::To(y_, end, duration)->SetTarget(this, TweenPropType::Y);
}
GTweener* GObject::TweenScale(Vec2 end, float duration) {
    return GTween::To(Vec2{scaleX_, scaleY_}, end, duration)->SetTarget(this, TweenPropType::Scale);
}
GTweener* GObject::TweenScaleX(float end, float duration) {
    return GTween::To(scaleX_, end, duration)->SetTarget(this, TweenPropType::ScaleX);
}
GTweener* GObject::TweenScaleY(float end, float duration) {
    return GTween::To(scaleY_, end, duration)->SetTarget(this, TweenPropType::ScaleY);
}
GTweener* GObject::TweenResize(Vec2 end, float duration) {
    return GTween::To(Size(), end, duration)->SetTarget(this, TweenPropType::Size);
}
GTweener* GObject::TweenFade(float end, float duration) {
    return GTween::To(alpha_, end, duration)->SetTarget(this, TweenPropType::Alpha);
}
GTweener* GObject::TweenRotate(float end, float duration) {
    return GTween::To(rotation_, end, duration)->SetTarget(this, TweenPropType::Rotation);
}

GObject* GObject::HitTest(Vec2 local) {
    // The right and bottom edges are outside: at width 100, x = 100 misses, so two objects side by
    // side never both claim the shared edge. Visibility and touchable_ are not looked at here.
    if (local.x >= 0 && local.y >= 0 && local.x < width_ && local.y < height_) return this;
    return nullptr;
}

void GObject::Draw(Painter&, const Matrix&, float) {}

// Repeated calls with the same state are ignored, so the events fire once per change, and
// listeners already see the new onStage_. Invalidate would not do here: on leaving, it returns
// early for an object that has a parent.
void GObject::HandleStageChanged(bool onStage) {
    if (onStage_ == onStage) return;
    onStage_ = onStage;
    // Joining or leaving the stage changes what is drawn, whether or not anything else moved.
    Redraw::Mark();
    if (onStage)
        onAddedToStage.Call(this);
    else
        onRemovedFromStage.Call(this);
}

// Sets the back pointer and nothing else; the child list and the stage state are up to the caller.
void GObject::SetParentInternal(GComponent* parent) {
    parent_ = parent;
}

// Each key missing from the description falls back to the current value, so a partial description
// changes only what it names.
void GObject::SetupBeforeAdd(const nlohmann::json& desc) {
    if (!desc.is_object()) return;
    name_ = DescReader::String(desc, "name", name_);
    const Vec2 xy = ReadVec(desc, "xy", {x_, y_});
    SetXY(xy.x, xy.y);
    const Vec2 size = ReadVec(desc, "size", {width_, height_});
    SetSize(size.x, size.y);
    // Taken from the fields after SetSize, so it holds the size really in effect, with negatives
    // already raised to 0.
    sourceSize_ = {width_, height_};
    const Vec2 pivot = ReadVec(desc, "pivot", {pivotX_, pivotY_});
    SetPivot(pivot.x, pivot.y, DescReader::Bool(desc, "anchor", pivotAsAnchor_));
    const Vec2 scale = ReadVec(desc, "scale", {scaleX_, scaleY_});
    SetScale(scale.x, scale.y);
    SetRotation(DescReader::Float(desc, "rotation", rotation_));
    SetAlpha(DescReader::Float(desc, "alpha", alpha_));
    SetVisible(DescReader::Bool(desc, "visible", visible_));
    SetTouchable(DescReader::Bool(desc, "touchable", touchable_));
    SetGrayed(DescReader::Bool(desc, "grayed", grayed_));
}

// Names are looked up among the parent's children, so the siblings referred to must have been
// added before this runs. A group or target that is not found is skipped.
void GObject::SetupAfterAdd(const nlohmann::json& desc) {
    if (!desc.is_object()) return;
    if (const std::string group = DescReader::String(desc, "group", ""); !group.empty() && parent_) {
        if (auto* g = dynamic_cast<GGroup*>(parent_->GetChild(group))) SetGroup(g);
    }
    if (const nlohmann::json* relations = DescReader::Array(desc, "relations"); relations && parent_) {
        for (auto& r : *relations) {
            if (!r.is_object()) {
                DescReader::Report("relations", "holds an entry that is no object, left out");
                continue;
            }
            const std::string targetName = DescReader::String(r, "target", "");
            // An empty target name means the parent itself.
            GObject* target =
                targetName.empty() ? static_cast<GObject*>(parent_) : parent_->GetChild(targetName);
            if (!target) continue;
            const std::string types = DescReader::String(r, "types", "");
            const bool percent = DescReader::Bool(r, "percent", false);
            size_t start = 0;
            // Splits at commas and drops spaces: "a, b" gives "a" and "b". With no comma left, the
            // rest of the text is the last piece, and start moves past the end, which stops the
            // loop. Empty pieces and names ParseType rejects are passed over.
            while (start <= types.size()) {
                size_t comma = types.find(',', start);
                if (comma == std::string::npos) comma = types.size();
                std::string one = types.substr(start, comma - start);
                one.erase(std::remove(one.begin(), one.end(), ' '), one.end());
                RelationType type;
                if (!one.empty() && Relations::ParseType(one, type)) AddRelation(target, type, percent);
                start = comma + 1;
            }
        }
    }
    if (const nlohmann::json* gears = DescReader::Object(desc, "gears"); gears && parent_) {
        for (auto& [typeName, gearDesc] : gears->items()) {
            if (!gearDesc.is_object()) {
                DescReader::Report("gears." + typeName, "is no object, left out");
                continue;
            }
            GearType type;
            auto gear = GearBase::Create(this, typeName, type);
            // Checked before type is used as an index, since an unknown name yields no gear.
            if (!gear) continue;
            gears_[static_cast<int>(type)] = std::move(gear);
            auto* g = gears_[static_cast<int>(type)].get();
            // The gear gets its values first and its controller second, so that Apply has both.
            // Without a controller it stays in its slot unapplied.
            g->Setup(gearDesc);
            const std::string controllerName = DescReader::String(gearDesc, "controller", "");
            g->SetController(parent_->GetController(controllerName));
            if (g->GetController()) g->Apply();
        }
    }
}

}  // namespace gui
