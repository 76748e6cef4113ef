#include "gui/GComponent.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "gui/Controller.h"
#include "gui/DescReader.h"
#include "gui/GGroup.h"
#include "gui/Painter.h"
#include "gui/ScrollPane.h"
#include "gui/Transition.h"
#include "gui/UIPackage.h"

namespace gui {
namespace {
// How the logs name a child of an authored component.
std::string ChildLabel(const nlohmann::json& desc) {
    auto it = desc.find("name");
    return it != desc.end() && it->is_string() ? it->get<std::string>() : std::string("(unnamed)");
}

std::string Demangle(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && name) ? name : type.name();
    std::free(name);
    if (out.rfind("gui::", 0) == 0) out.erase(0, 5);
    return out;
}
}  // namespace

GComponent::GComponent() = default;

GComponent::~GComponent() {
    for (auto& c : children_) c->SetParentInternal(nullptr);
}

GObject* GComponent::AddChild(std::shared_ptr<GObject> child) {
    if (!child) return nullptr;
    const int index = child->Parent() == this ? NumChildren() - 1 : NumChildren();
    return AddChildAt(std::move(child), index);
}

int GComponent::SortedInsertIndex(int order, int requested) const {
    const int n = NumChildren();
    if (order == 0) {
        int firstSorted = n;
        for (int i = 0; i < n; ++i)
            if (children_[i]->SortingOrder() > 0) {
                firstSorted = i;
                break;
            }
        return std::clamp(requested, 0, firstSorted);
    }
    for (int i = 0; i < n; ++i)
        if (children_[i]->SortingOrder() > order) return i;
    return n;
}

GObject* GComponent::AddChildAt(std::shared_ptr<GObject> child, int index) {
    if (!child || child.get() == this) return nullptr;
    GObject* raw = child.get();
    if (raw->Parent() == this) {
        SetChildIndex(raw, index);
        return raw;
    }
    if (raw->Parent()) raw->Parent()->RemoveChild(raw);
    const int at = SortedInsertIndex(raw->SortingOrder(), index);
    children_.insert(children_.begin() + at, std::move(child));
    raw->SetParentInternal(this);
    SetBoundsChangedFlag();
    if (OnStage()) raw->HandleStageChanged(true);
    return raw;
}

std::shared_ptr<GObject> GComponent::RemoveChild(GObject* child, bool dispose) {
    const int index = GetChildIndex(child);
    if (index < 0) return nullptr;
    return RemoveChildAt(index, dispose);
}

std::shared_ptr<GObject> GComponent::RemoveChildAt(int index, bool dispose) {
    if (index < 0 || index >= NumChildren()) return nullptr;
    std::shared_ptr<GObject> child = children_[index];
    children_.erase(children_.begin() + index);
    child->SetParentInternal(nullptr);
    SetBoundsChangedFlag();
    if (child->OnStage()) child->HandleStageChanged(false);
    if (dispose) child->Dispose();
    return child;
}

void GComponent::RemoveChildren(int begin, int end, bool dispose) {
    if (end < 0 || end >= NumChildren()) end = NumChildren() - 1;
    for (int i = end; i >= begin && i < NumChildren(); --i) RemoveChildAt(i, dispose);
}

GObject* GComponent::GetChildAt(int index) const {
    if (index < 0 || index >= NumChildren()) return nullptr;
    return children_[index].get();
}

GObject* GComponent::GetChild(const std::string& name) const {
    for (auto& c : children_)
        if (c->Name() == name) return c.get();
    return nullptr;
}

GObject* GComponent::GetChildByPath(const std::string& path) const {
    const GComponent* com = this;
    GObject* obj = nullptr;
    size_t start = 0;
    while (true) {
        const size_t dot = path.find('.', start);
        const std::string part =
            path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!com) return nullptr;
        obj = com->GetChild(part);
        if (!obj) return nullptr;
        if (dot == std::string::npos) return obj;
        com = dynamic_cast<GComponent*>(obj);
        start = dot + 1;
    }
}

GObject* GComponent::GetChildById(const std::string& id) const {
    for (auto& c : children_)
        if (c->Id() == id) return c.get();
    return nullptr;
}

int GComponent::GetChildIndex(const GObject* child) const {
    for (int i = 0; i < NumChildren(); ++i)
        if (children_[i].get() == child) return i;
    return -1;
}

void GComponent::SetChildIndex(GObject* child, int index) {
    const int old = GetChildIndex(child);
    if (old < 0) return;
    auto keep = children_[old];
    children_.erase(children_.begin() + old);
    const int at = SortedInsertIndex(child->SortingOrder(), index);
    children_.insert(children_.begin() + at, std::move(keep));
    Invalidate();
}

void GComponent::SwapChildren(GObject* a, GObject* b) {
    const int ia = GetChildIndex(a), ib = GetChildIndex(b);
    if (ia < 0 || ib < 0) return;
    std::swap(children_[ia], children_[ib]);
    Invalidate();
}

std::shared_ptr<GObject> GComponent::ChildShared(const GObject* child) const {
    for (auto& c : children_)
        if (c.get() == child) return c;
    return nullptr;
}

bool GComponent::IsAncestorOf(const GObject* obj) const {
    for (const GObject* p = obj ? obj->Parent() : nullptr; p; p = p->Parent())
        if (p == this) return true;
    return false;
}

bool GComponent::IsChildInView(const GObject* child) const {
    if (!child || child->Parent() != this) return false;
    const Rect r{child->X(), child->Y(), child->ActualWidth(), child->ActualHeight()};
    if (scrollPane_) return scrollPane_->IsChildInView(r);
    if (overflow_ != OverflowType::Visible) {
        const Rect view{0, 0, ViewWidth(), ViewHeight()};
        return r.Overlaps(view) || (r.width == 0 && r.height == 0 && view.Contains({r.x, r.y}));
    }
    return true;
}

void GComponent::ChildSortingOrderChanged(GObject* child, int oldOrder, int newOrder) {
    const int old = GetChildIndex(child);
    if (old < 0) return;
    auto keep = children_[old];
    children_.erase(children_.begin() + old);
    const int at = SortedInsertIndex(newOrder, newOrder == 0 ? NumChildren() : old);
    children_.insert(children_.begin() + at, std::move(keep));
    Invalidate();
}

Controller* GComponent::AddController(std::unique_ptr<Controller> controller) {
    controllers_.push_back(std::move(controller));
    return controllers_.back().get();
}

Controller* GComponent::GetController(const std::string& name) const {
    for (auto& c : controllers_)
        if (c->Name() == name) return c.get();
    return nullptr;
}

Controller* GComponent::GetControllerAt(int index) const {
    if (index < 0 || index >= static_cast<int>(controllers_.size())) return nullptr;
    return controllers_[index].get();
}

void GComponent::RemoveController(Controller* controller) {
    std::erase_if(controllers_, [&](auto& c) { return c.get() == controller; });
}

void GComponent::ApplyController(Controller* controller) {
    auto copy = children_;
    for (auto& c : copy) c->HandleControllerChanged(controller);
}

void GComponent::HandleControllerChanged(Controller* controller) {
    GObject::HandleControllerChanged(controller);
}

Transition* GComponent::GetTransition(const std::string& name) const {
    for (auto& t : transitions_)
        if (t->Name() == name) return t.get();
    return nullptr;
}

Transition* GComponent::AddTransition(std::unique_ptr<Transition> transition) {
    transitions_.push_back(std::move(transition));
    return transitions_.back().get();
}

void GComponent::SetMargin(const Margin& margin) {
    margin_ = margin;
    Invalidate();
    if (scrollPane_) scrollPane_->OnOwnerSizeChanged();
}

void GComponent::SetupOverflow(OverflowType overflow, ScrollType scrollType) {
    overflow_ = overflow;
    Invalidate();
    if (overflow == OverflowType::Scroll) {
        if (!scrollPane_) scrollPane_ = std::make_unique<ScrollPane>(this, scrollType);
    } else {
        scrollPane_.reset();
    }
}

float GComponent::ViewWidth() const {
    return std::max(0.0f, Width() - margin_.left - margin_.right);
}
float GComponent::ViewHeight() const {
    return std::max(0.0f, Height() - margin_.top - margin_.bottom);
}

Vec2 GComponent::ContentOffset() const {
    Vec2 off{margin_.left, margin_.top};
    if (scrollPane_) {
        off.x -= scrollPane_->PosX();
        off.y -= scrollPane_->PosY();
    }
    return off;
}

Rect GComponent::ContentBounds() {
    Rect bounds{0, 0, 0, 0};
    float right = 0, bottom = 0;
    for (auto& c : children_) {
        if (!c->InternalVisible() || dynamic_cast<GGroup*>(c.get())) continue;
        right = std::max(right, c->X() + c->ActualWidth());
        bottom = std::max(bottom, c->Y() + c->ActualHeight());
    }
    bounds.width = right;
    bounds.height = bottom;
    return bounds;
}

void GComponent::SetBoundsChangedFlag() {
    boundsChanged_ = true;
}

void GComponent::EnsureBoundsCorrect() {
    if (!boundsChanged_ || !scrollPane_) return;
    boundsChanged_ = false;
    const Rect b = ContentBounds();
    scrollPane_->SetContentSize(b.Right(), b.Bottom());
}

GObject* GComponent::HitTest(Vec2 local) {
    const bool inside = local.x >= 0 && local.y >= 0 && local.x < Width() && local.y < Height();
    if (overflow_ != OverflowType::Visible && !inside) return nullptr;
    EnsureBoundsCorrect();
    const Vec2 off = ContentOffset();
    const Vec2 content{local.x - off.x, local.y - off.y};
    for (int i = NumChildren() - 1; i >= 0; --i) {
        GObject* c = children_[i].get();
        if (!c->InternalVisible() || !c->Touchable()) continue;
        const Vec2 childLocal = c->LocalMatrix().Inverse().Apply(content);
        if (GObject* hit = c->HitTest(childLocal)) return hit;
    }
    if (inside && (opaque_ || scrollPane_)) return this;
    return nullptr;
}

void GComponent::Draw(Painter& painter, const Matrix& parent, float parentAlpha) {
    EnsureBoundsCorrect();
    const Matrix m = parent * LocalMatrix();
    const float alpha = parentAlpha * Alpha();
    if (alpha <= 0) return;
    const Vec2 off = ContentOffset();
    const Matrix content = m * Matrix{1, 0, 0, 1, off.x, off.y};
    if (overflow_ != OverflowType::Visible) {
        const Rect view{margin_.left, margin_.top, ViewWidth(), ViewHeight()};
        const Rect clip = m.Bounds(view);
        if (!clip.Overlaps(painter.CurrentClip())) return;
        painter.PushClip(clip);
        DrawChildren(painter, content, alpha);
        DrawPullParts(painter, content, alpha);
        painter.PopClip();
    } else {
        DrawChildren(painter, content, alpha);
    }
}

void GComponent::DrawChildren(Painter& painter, const Matrix& content, float alpha) {
    for (size_t i = 0; i < children_.size(); ++i) {
        GObject* c = children_[i].get();
        if (!c->InternalVisible()) continue;
        float a = alpha;
        if (GGroup* g = c->Group()) a *= g->Alpha();
        c->Draw(painter, content, a);
    }
}

void GComponent::DrawPullParts(Painter& painter, const Matrix& content, float alpha) {
    if (!scrollPane_) return;
    if (GComponent* header = scrollPane_->Header(); header && header->Visible()) {
        header->SetXY(header->X(), -header->Height());
        header->Draw(painter, content, alpha);
    }
    if (GComponent* footer = scrollPane_->Footer(); footer && footer->Visible()) {
        footer->SetXY(footer->X(), scrollPane_->FooterY());
        footer->Draw(painter, content, alpha);
    }
}

void GComponent::HandleSizeChanged() {
    if (scrollPane_) scrollPane_->OnOwnerSizeChanged();
}

void GComponent::HandleGrayedChanged() {
    for (auto& c : children_) c->SetGrayed(Grayed());
}

void GComponent::HandleDispose() {
    for (auto& t : transitions_) t->Stop(false, false);
    auto copy = children_;
    for (auto& c : copy) c->Dispose();
    children_.clear();
    scrollPane_.reset();
}

void GComponent::HandleStageChanged(bool onStage) {
    if (OnStage() == onStage) return;
    GObject::HandleStageChanged(onStage);
    auto copy = children_;
    for (auto& c : copy)
        if (c->Parent() == this) c->HandleStageChanged(onStage);
    for (auto& t : transitions_) t->OnOwnerStage(onStage);
}

void GComponent::LogChildLookupError(const std::string& name, const GObject* found,
                                     const std::type_info& wanted) const {
    std::string owner = ResourceURL();
    if (owner.empty()) owner = Name().empty() ? std::string(TypeName()) : Name();
    if (!found)
        engine::LogError("UI: component '" + owner + "' has no child '" + name + "' (wanted " +
                         Demangle(wanted) + ")");
    else
        engine::LogError("UI: child '" + name + "' of component '" + owner + "' is a " + found->TypeName() +
                         ", not a " + Demangle(wanted));
}

void GComponent::SetupBeforeAdd(const nlohmann::json& desc) {
    GObject::SetupBeforeAdd(desc);
}

void GComponent::ConstructFromDesc(const nlohmann::json& desc) {
    if (!desc.is_object()) return;
    underConstruct_ = true;
    if (float size[2]; DescReader::Numbers(desc, "size", size, 2)) {
        SetSize(size[0], size[1]);
        sourceSize_ = Size();
    }
    if (float pivot[2]; DescReader::Numbers(desc, "pivot", pivot, 2))
        SetPivot(pivot[0], pivot[1], DescReader::Bool(desc, "anchor", false));
    // Authored components catch taps on their whole area unless they say otherwise.
    opaque_ = DescReader::Bool(desc, "opaque", true);
    if (float margin[4]; DescReader::Numbers(desc, "margin", margin, 4))
        margin_ = {margin[0], margin[1], margin[2], margin[3]};
    const std::string overflow = DescReader::String(desc, "overflow", "visible");
    if (overflow == "hidden") {
        SetupOverflow(OverflowType::Hidden);
    } else if (overflow == "scroll") {
        const std::string scroll = DescReader::String(desc, "scroll", "vertical");
        const ScrollType type = scroll == "horizontal" ? ScrollType::Horizontal
                                : scroll == "both"     ? ScrollType::Both
                                                       : ScrollType::Vertical;
        SetupOverflow(OverflowType::Scroll, type);
        if (scrollPane_) {
            scrollPane_->SetPageMode(DescReader::Bool(desc, "pageMode", false));
            scrollPane_->SetBouncebackEffect(
                DescReader::Bool(desc, "bounce", scrollPane_->BouncebackEffect()));
            scrollPane_->SetDecelerationRate(
                DescReader::Float(desc, "decelerationRate", scrollPane_->DecelerationRate()));
        }
    }
    if (const nlohmann::json* controllers = DescReader::Array(desc, "controllers")) {
        for (auto& c : *controllers) {
            if (!c.is_object()) {
                DescReader::Report("controllers", "holds an entry that is no object, left out");
                continue;
            }
            auto controller = std::make_unique<Controller>(this);
            controller->Setup(c);
            AddController(std::move(controller));
        }
    }
    const std::string package = packageItem_ ? packageItem_->packageName : std::string();
    std::vector<std::pair<GObject*, const nlohmann::json*>> built;
    if (const nlohmann::json* children = DescReader::Array(desc, "children")) {
        for (auto& childDesc : *children) {
            auto child = UIPackage::CreateChild(childDesc, package);
            if (!child) continue;
            DescReader::Scope scope(ChildLabel(childDesc));
            child->SetupBeforeAdd(childDesc);
            built.emplace_back(AddChild(std::move(child)), &childDesc);
        }
    }
    for (auto& [child, childDesc] : built) {
        DescReader::Scope scope(ChildLabel(*childDesc));
        child->SetupAfterAdd(*childDesc);
    }
    if (const nlohmann::json* transitions = DescReader::Array(desc, "transitions")) {
        for (auto& t : *transitions) {
            if (!t.is_object()) {
                DescReader::Report("transitions", "holds an entry that is no object, left out");
                continue;
            }
            auto transition = std::make_unique<Transition>(this);
            transition->Setup(t);
            AddTransition(std::move(transition));
        }
    }
    for (auto& c : controllers_) ApplyController(c.get());
    SetBoundsChangedFlag();
    underConstruct_ = false;
}

}  // namespace gui
