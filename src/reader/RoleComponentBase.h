#pragma once
// What every character view shares: the UI node it draws into, its
// horizontal mirroring, and the four stacked layers (body, face, cloth, hair)
// with the spinner shown while they load.
//
// Model: a set of loads is one generation (loadTick). Each load carries its
// generation and the role id it was made for; a result for another role or an
// older generation, or one that arrives after the node was disposed or the
// view destroyed, is dropped uncounted. When all four layers have reported
// (a failure reports too), the spinner hides and the layers show together.
//
// Mirroring: every role but the leading one is drawn with its horizontal
// scale negated when the story's overTurn is 1. The story, its roles and the
// image directory come from one role manager (RoleMgr::Inst() unless the
// owner hands in its own with UseRoleMgr).
// Main thread only.
#include <memory>
#include <string>

namespace gui {
class GComponent;
class GLoader;
class GObject;
class NTexture;
}  // namespace gui
class RoleMgr;

class RoleComponentBase {
public:
    explicit RoleComponentBase(gui::GComponent* node = nullptr);
    virtual ~RoleComponentBase();
    RoleComponentBase(const RoleComponentBase&) = delete;
    RoleComponentBase& operator=(const RoleComponentBase&) = delete;

    gui::GComponent* node = nullptr;
    // The absolute horizontal scale of node when the view was bound.
    float originScaleX = 1;

    gui::GLoader* body = nullptr;
    gui::GLoader* face = nullptr;
    gui::GLoader* cloth = nullptr;
    gui::GLoader* hair = nullptr;
    gui::GObject* rotateIcon = nullptr;
    // Layers reported since the last clearing, 0 to 4.
    int hadLoadCount = 0;
    // Raised by one for every new set of loads.
    int loadTick = 0;

    // Mirrors node for a role that needs it, else shows it the right way round.
    virtual void SetReverse(const std::string& roleId);
    // True for every role but the leading one while the story's overTurn is 1.
    bool CheckNeedTurn(const std::string& roleId) const;
    void RecordNodeOriginScaleX();

    // The role manager (and through it the story) this view draws from.
    void UseRoleMgr(RoleMgr* mgr);
    RoleMgr& Roles() const;

    // node exists and was not disposed.
    bool NodeAlive() const;

protected:
    enum class Cache { Stage, Icon };

    // Binds the four layers and the spinner, children of parent.
    void BindLayers(gui::GComponent* parent, const char* owner);
    // Loads one layer through a cache for roleId in the current generation; an
    // empty path (no such picture, or a name refused by the role manager) reports at once.
    void LoadLayer(gui::GLoader* loader, const std::string& path, const std::string& roleId, Cache cache);
    // Empties a layer that has nothing to show and counts it as reported.
    void EmptyLayer(gui::GLoader* loader);
    // Whether a result for roleId of generation tick still belongs to this view.
    virtual bool AcceptsLoad(const std::string& roleId, int tick) const = 0;
    // Counts a reported layer; the fourth shows them all and hides the spinner.
    void CountLayer();
    // Empties the four textures and hides them and the spinner.
    void EmptyLayers();
    void ShowSpinner();

    // Expires with the view, so late answers of the caches find nothing to touch.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

private:
    std::weak_ptr<gui::GObject> nodeRef;
    RoleMgr* roleMgr = nullptr;
};
