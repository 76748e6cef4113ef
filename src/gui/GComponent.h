#pragma once
// A component: children by name and index in display order (later children
// are drawn above earlier ones; children with a sorting order come last),
// controllers, transitions, an optional scroll pane and clipping.
// An opaque component catches taps on its whole area, also where no child is;
// a non-opaque one is hit only through its children.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "gui/GObject.h"

namespace gui {

class Controller;
class Transition;
class ScrollPane;

class GComponent : public GObject {
public:
    GComponent();
    ~GComponent() override;
    const char* TypeName() const override { return "GComponent"; }

    GObject* AddChild(std::shared_ptr<GObject> child);
    GObject* AddChildAt(std::shared_ptr<GObject> child, int index);
    // Removes and returns the child (nullptr when it is not a child); disposes it when asked.
    std::shared_ptr<GObject> RemoveChild(GObject* child, bool dispose = false);
    std::shared_ptr<GObject> RemoveChildAt(int index, bool dispose = false);
    void RemoveChildren(int begin = 0, int end = -1, bool dispose = false);
    GObject* GetChildAt(int index) const;
    // The first direct child with this name, or nullptr (no log).
    GObject* GetChild(const std::string& name) const;
    // Typed lookup: nullptr with an error log naming this component and the
    // child when it is missing or of another type.
    template <class T>
    T* GetChild(const std::string& name) const {
        GObject* child = GetChild(name);
        T* typed = child ? dynamic_cast<T*>(child) : nullptr;
        if (!typed) LogChildLookupError(name, child, typeid(T));
        return typed;
    }
    // "a.b.c": a child of a child; nullptr when any step is missing.
    GObject* GetChildByPath(const std::string& path) const;
    GObject* GetChildById(const std::string& id) const;
    int GetChildIndex(const GObject* child) const;
    void SetChildIndex(GObject* child, int index);
    void SwapChildren(GObject* a, GObject* b);
    int NumChildren() const { return static_cast<int>(children_.size()); }
    const std::vector<std::shared_ptr<GObject>>& Children() const { return children_; }
    std::shared_ptr<GObject> ChildShared(const GObject* child) const;
    bool IsAncestorOf(const GObject* obj) const;
    // Whether a child is at least partly inside the visible area (the scroll view when scrolling).
    bool IsChildInView(const GObject* child) const;

    Controller* AddController(std::unique_ptr<Controller> controller);
    Controller* GetController(const std::string& name) const;
    Controller* GetControllerAt(int index) const;
    const std::vector<std::unique_ptr<Controller>>& Controllers() const { return controllers_; }
    void RemoveController(Controller* controller);
    // Applies every child's gears that follow this controller.
    void ApplyController(Controller* controller);

    Transition* GetTransition(const std::string& name) const;
    Transition* AddTransition(std::unique_ptr<Transition> transition);
    const std::vector<std::unique_ptr<Transition>>& Transitions() const { return transitions_; }

    bool Opaque() const { return opaque_; }
    void SetOpaque(bool opaque) { opaque_ = opaque; }
    const Margin& GetMargin() const { return margin_; }
    void SetMargin(const Margin& margin);
    OverflowType Overflow() const { return overflow_; }
    // Hidden clips children to the view; Scroll adds a scroll pane.
    void SetupOverflow(OverflowType overflow, ScrollType scrollType = ScrollType::Vertical);
    ScrollPane* GetScrollPane() const { return scrollPane_.get(); }
    // The area children are shown in: size minus margins.
    float ViewWidth() const;
    float ViewHeight() const;
    // Where the content is shown: its origin moves with scrolling.
    Vec2 ContentOffset() const;
    // Bounds of the children in content coordinates (for scroll panes).
    virtual Rect ContentBounds();
    // Recomputes content size for the scroll pane after children moved.
    void SetBoundsChangedFlag();
    void EnsureBoundsCorrect();

    GObject* HitTest(Vec2 local) override;
    void Draw(Painter& painter, const Matrix& parent, float parentAlpha) override;
    void HandleControllerChanged(Controller* controller) override;
    void SetupBeforeAdd(const nlohmann::json& desc) override;

    // Runs once after a package item has been built into this component: the
    // place for extension classes to look up their children.
    virtual void OnConstruct() {}
    // Fills the component from its package description (children, controllers, transitions).
    virtual void ConstructFromDesc(const nlohmann::json& desc);

protected:
    void HandleSizeChanged() override;
    void HandleGrayedChanged() override;
    void HandleDispose() override;
    void HandleStageChanged(bool onStage) override;
    void DrawChildren(Painter& painter, const Matrix& content, float alpha);
    // The scroll pane's pull header and footer, in content coordinates.
    void DrawPullParts(Painter& painter, const Matrix& content, float alpha);
    void LogChildLookupError(const std::string& name, const GObject* found,
                             const std::type_info& wanted) const;
    // Where a child with this sorting order belongs.
    int SortedInsertIndex(int order, int requested) const;
    friend class GObject;
    friend class ScrollPane;
    friend class GList;
    void ChildSortingOrderChanged(GObject* child, int oldOrder, int newOrder);

    std::vector<std::shared_ptr<GObject>> children_;
    std::vector<std::unique_ptr<Controller>> controllers_;
    std::vector<std::unique_ptr<Transition>> transitions_;
    std::unique_ptr<ScrollPane> scrollPane_;
    bool opaque_ = false;
    Margin margin_;
    OverflowType overflow_ = OverflowType::Visible;
    bool boundsChanged_ = false;
};

}  // namespace gui
