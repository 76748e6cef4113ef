#pragma once
// The base of every UI object: name, placement (position, size, pivot, scale,
// rotation), look (alpha, visible, grayed), input (touchable) and user data.
// Objects live in a tree: a GComponent owns its children (shared pointers);
// everyone else holds plain pointers, valid while the object is in the tree
// or otherwise kept alive. Dispose() removes an object from the tree, kills
// its tweens and drops its listeners; it is safe inside its own handlers.
// Positions are the top-left corner in the parent's coordinates (or the pivot
// when the pivot is an anchor); root coordinates are design pixels.
#include <any>
#include <array>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "gui/EventListener.h"
#include "gui/GTweener.h"
#include "gui/GuiTypes.h"

namespace gui {

class GComponent;
class GGroup;
class GearBase;
class Controller;
class Relations;
class Painter;
struct PackageItem;
enum class RelationType;

enum class GearType { Display, XY, Size, Look, Color, Text, Icon, Count };

class GObject : public std::enable_shared_from_this<GObject> {
public:
    GObject();
    virtual ~GObject();
    GObject(const GObject&) = delete;
    GObject& operator=(const GObject&) = delete;

    // Readable type name for logs and the test driver's tree dump.
    virtual const char* TypeName() const { return "GObject"; }
    // Unique for the process ("o17").
    const std::string& Id() const { return id_; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    float X() const { return x_; }
    float Y() const { return y_; }
    Vec2 Position() const { return {x_, y_}; }
    void SetX(float x) { SetXY(x, y_); }
    void SetY(float y) { SetXY(x_, y); }
    void SetXY(float x, float y);
    void SetPosition(Vec2 p) { SetXY(p.x, p.y); }

    float Width() const { return width_; }
    float Height() const { return height_; }
    Vec2 Size() const { return {width_, height_}; }
    void SetWidth(float w) { SetSize(w, height_); }
    void SetHeight(float h) { SetSize(width_, h); }
    void SetSize(float w, float h);
    // Size as authored in the package (before relations or code changed it).
    Vec2 SourceSize() const { return sourceSize_; }
    // Size scaled (what the object covers in its parent, ignoring rotation).
    float ActualWidth() const { return width_ * scaleX_; }
    float ActualHeight() const { return height_ * scaleY_; }

    float PivotX() const { return pivotX_; }
    float PivotY() const { return pivotY_; }
    bool PivotAsAnchor() const { return pivotAsAnchor_; }
    // Normalised pivot (0..1 of the size) for scale and rotation.
    void SetPivot(float px, float py, bool asAnchor = false);

    float ScaleX() const { return scaleX_; }
    float ScaleY() const { return scaleY_; }
    void SetScale(float sx, float sy);
    void SetScaleX(float sx) { SetScale(sx, scaleY_); }
    void SetScaleY(float sy) { SetScale(scaleX_, sy); }
    // Degrees, clockwise.
    float Rotation() const { return rotation_; }
    void SetRotation(float degrees);
    float Alpha() const { return alpha_; }
    void SetAlpha(float alpha);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // Visible after groups and gears: what is drawn and hit.
    bool InternalVisible() const;
    bool Touchable() const { return touchable_; }
    void SetTouchable(bool touchable) { touchable_ = touchable; }
    bool Grayed() const { return grayed_; }
    void SetGrayed(bool grayed);
    // Disabled objects are grayed and untouchable.
    bool Enabled() const { return !grayed_ && touchable_; }
    void SetEnabled(bool enabled);
    // Children with a sorting order above 0 are kept after the others, ascending.
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);

    // Free user data.
    std::any data;

    GComponent* Parent() const { return parent_; }
    GGroup* Group() const { return group_; }
    void SetGroup(GGroup* group);
    bool OnStage() const;
    // Something this object draws changed: the display draws again, when the object is on the
    // stage and nothing above it is hidden. `ownLook`: its own visibility or alpha changed, so
    // it counts even when that change hid it.
    void Invalidate(bool ownLook = false) const;
    // The chain of names from the root ("HomeView/tabs/btnStore").
    std::string NamePath() const;

    // Text and icon of objects that have them (text fields, buttons, loaders, labels).
    virtual std::string Text() const { return {}; }
    virtual void SetText(const std::string& text) {}
    virtual std::string Icon() const { return {}; }
    virtual void SetIcon(const std::string& url) {}
    // Colour of objects that have one (images, graphs, loaders: tint; text fields: text colour).
    virtual Color GetColor() const { return {}; }
    virtual void SetColor(Color color) {}

    // Coordinates: local (this object's top-left) to root and back.
    Vec2 LocalToGlobal(Vec2 local) const;
    Vec2 GlobalToLocal(Vec2 global) const;
    Rect LocalToGlobal(const Rect& local) const;
    // Transform from this object's local space to its parent's content space.
    Matrix LocalMatrix() const;
    Matrix GlobalMatrix() const;

    void RemoveFromParent();
    void Dispose();
    bool IsDisposed() const { return disposed_; }
    // Centres the object in its parent (or the root when it has none).
    void Center();
    // Makes the object as large as the root.
    void MakeFullScreen();

    Relations& GetRelations();
    void AddRelation(GObject* target, RelationType type, bool usePercent = false);
    void RemoveRelation(GObject* target, RelationType type);

    GearBase* GetGear(GearType type);
    bool HasGear(GearType type) const { return gears_[static_cast<int>(type)] != nullptr; }
    // The component applies its controllers through this.
    virtual void HandleControllerChanged(Controller* controller);

    // The package item this object was made from, if any ("ui://Pkg/Item").
    const PackageItem* GetPackageItem() const { return packageItem_.get(); }
    std::string ResourceURL() const;

    template <class T>
    T* As() {
        return dynamic_cast<T*>(this);
    }

    // Tween helpers: each kills nothing by itself; call GTween::Kill(obj) to stop earlier ones.
    GTweener* TweenMove(Vec2 end, float duration);
    GTweener* TweenMoveX(float end, float duration);
    GTweener* TweenMoveY(float end, float duration);
    GTweener* TweenScale(Vec2 end, float duration);
    GTweener* TweenScaleX(float end, float duration);
    GTweener* TweenScaleY(float end, float duration);
    GTweener* TweenResize(Vec2 end, float duration);
    GTweener* TweenFade(float end, float duration);
    GTweener* TweenRotate(float end, float duration);

    // Hit test at a point in this object's local coordinates: the top-most
    // touchable object there, or nullptr.
    virtual GObject* HitTest(Vec2 local);
    // Draws the object; `parent` maps its parent's content space to the root.
    virtual void Draw(Painter& painter, const Matrix& parent, float parentAlpha);

    // Built from a package description (UIPackage); the base reads placement and look.
    virtual void SetupBeforeAdd(const nlohmann::json& desc);
    // Relations and gears, once the object is in its parent.
    virtual void SetupAfterAdd(const nlohmann::json& desc);

    EventListener onClick;
    EventListener onTouchBegin;
    EventListener onTouchMove;
    EventListener onTouchEnd;
    EventListener onAddedToStage;
    EventListener onRemovedFromStage;
    EventListener onPositionChanged;
    EventListener onSizeChanged;

protected:
    friend class GComponent;
    friend class GList;
    friend class GGroup;
    friend class Relations;
    friend class UIPackage;
    friend class GearBase;
    friend class GearDisplay;
    virtual void HandleSizeChanged() {}
    virtual void HandlePositionChanged() {}
    virtual void HandleVisibleChanged() {}
    virtual void HandleGrayedChanged() {}
    virtual void HandleDispose() {}
    // Called when the object joins or leaves the tree under the root.
    virtual void HandleStageChanged(bool onStage);
    void SetParentInternal(GComponent* parent);
    std::shared_ptr<GObject> SharedSelf();
    // Shared so objects outlive the removal of their package.
    std::shared_ptr<const PackageItem> packageItem_;
    Vec2 sourceSize_;
    bool underConstruct_ = false;
    // Set by a display gear whose controller is on a page that hides the object.
    bool gearHidden_ = false;

private:
    void NotifyRelations(float dx, float dy, float dw, float dh, bool sizeChanged);

    std::string id_;
    std::string name_;
    float x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    float pivotX_ = 0, pivotY_ = 0;
    bool pivotAsAnchor_ = false;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    float alpha_ = 1;
    bool visible_ = true;
    bool touchable_ = true;
    bool grayed_ = false;
    int sortingOrder_ = 0;
    bool disposed_ = false;
    bool onStage_ = false;
    GComponent* parent_ = nullptr;
    GGroup* group_ = nullptr;
    std::unique_ptr<Relations> relations_;
    // Objects with relations that target this one.
    std::vector<GObject*> dependents_;
    std::array<std::unique_ptr<GearBase>, static_cast<int>(GearType::Count)> gears_;
};

}  // namespace gui
