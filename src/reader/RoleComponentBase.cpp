/*
 * Holds the layer loading and mirroring that the character views build on. A view clears its
 * layers, shows the spinner, raises loadTick and then starts four loads or empties; each one ends
 * in CountLayer, and the fourth reveals the figure. Results pass through one acceptance test that
 * combines the view's life, the node's state and the derived class's AcceptsLoad. Access to the
 * node goes through NodeAlive, as the view does not own it.
 */
#include "reader/RoleComponentBase.h"

#include <cmath>

#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/GLoader.h"
#include "storage/NovelResCacheMgr.h"
#include "storage/NovelRoleIconResCacheMgr.h"
#include "story/NovelMgr.h"
#include "story/RoleMgr.h"

// The weak reference lets the view notice that the node is gone; with a null node it stays empty
// and NodeAlive is false.
RoleComponentBase::RoleComponentBase(gui::GComponent* node) : node(node) {
    if (node) nodeRef = node->weak_from_this();
}

RoleComponentBase::~RoleComponentBase() = default;

// The scale is computed from the recorded original, not from the current one, so repeated calls do
// not flip the figure back: with 1.5 recorded, a turned role gets -1.5 each time.
void RoleComponentBase::SetReverse(const std::string& roleId) {
    if (!NodeAlive()) return;
    node->SetScaleX(CheckNeedTurn(roleId) ? -originScaleX : originScaleX);
}

bool RoleComponentBase::CheckNeedTurn(const std::string& roleId) const {
    if (RoleMgr::IsLeftRole(roleId)) return false;
    const NovelMgr* novels = Roles().novelMgr;
    const NovelPtr& novel = novels ? novels->GetCurrentNovel() : nullptr;
    return novel && novel->overTurn == 1;
}

// The sign is dropped so that SetReverse alone decides the direction; a node at -0.8 records 0.8.
void RoleComponentBase::RecordNodeOriginScaleX() {
    if (NodeAlive()) originScaleX = std::fabs(node->ScaleX());
}

// The pointer is kept without ownership, so the manager must outlive its use by this view; null
// goes back to the shared one.
void RoleComponentBase::UseRoleMgr(RoleMgr* mgr) {
    roleMgr = mgr;
}

RoleMgr& RoleComponentBase::Roles() const {
    return roleMgr ? *roleMgr : RoleMgr::Inst();
}

bool RoleComponentBase::NodeAlive() const {
    // The order matters: the node is asked whether it is disposed only after the weak reference
    // has shown that it still exists.
    return node && !nodeRef.expired() && !node->IsDisposed();
}

void RoleComponentBase::BindLayers(gui::GComponent* parent, const char* owner) {
    if (!parent) {
        engine::LogError(std::string(owner) + ": the character view has no layer parent");
        return;
    }
    body = parent->GetChild<gui::GLoader>("body");
    face = parent->GetChild<gui::GLoader>("face");
    cloth = parent->GetChild<gui::GLoader>("cloth");
    hair = parent->GetChild<gui::GLoader>("hair");
    rotateIcon = parent->GetChild("rotateIcon");
    if (!rotateIcon) engine::LogError(std::string(owner) + ": the character view has no rotateIcon");
}

void RoleComponentBase::LoadLayer(gui::GLoader* loader, const std::string& path, const std::string& roleId,
                                  Cache cache) {
    if (path.empty()) {
        CountLayer();
        return;
    }
    const int tick = loadTick;
    std::weak_ptr<int> life = alive;
    // Role id and tick are copied at the time of the request and compared when the answer comes.
    // The life check stands first because NodeAlive and AcceptsLoad need a living view.
    auto accepted = [this, life, roleId, tick] {
        return !life.expired() && NodeAlive() && AcceptsLoad(roleId, tick);
    };
    auto success = [this, accepted, loader](ResCacheMgrBase::Texture texture) {
        if (!accepted()) return;
        // An answer without a texture leaves the layer's picture as it is but still counts, so one
        // absent picture does not hold back the other three.
        if (loader && texture) loader->SetTexture(texture);
        CountLayer();
    };
    auto failure = [this, accepted] {
        if (accepted()) CountLayer();
    };
    if (cache == Cache::Icon)
        NovelRoleIconResCacheMgr::Ins().LoadNovelRoleResAsync(path, success, failure);
    else
        NovelResCacheMgr::Ins().LoadNovelRoleResAsync(path, success, failure);
}

void RoleComponentBase::EmptyLayer(gui::GLoader* loader) {
    if (loader && NodeAlive()) loader->SetTexture(nullptr);
    CountLayer();
}

void RoleComponentBase::CountLayer() {
    hadLoadCount += 1;
    // Reports one to three stop here; the fourth goes on. The layers thus appear together and not
    // piece by piece.
    if (hadLoadCount <= 3 || !NodeAlive()) return;
    if (rotateIcon) rotateIcon->SetVisible(false);
    for (gui::GLoader* layer : {body, face, cloth, hair})
        if (layer) layer->SetVisible(true);
}

void RoleComponentBase::EmptyLayers() {
    // The count restarts even when the node is gone. loadTick is left alone, so a caller that
    // begins a new set has to raise it itself.
    hadLoadCount = 0;
    if (!NodeAlive()) return;
    for (gui::GLoader* layer : {body, face, cloth, hair})
        if (layer) layer->SetTexture(nullptr);
    if (rotateIcon) rotateIcon->SetVisible(false);
    for (gui::GLoader* layer : {body, face, cloth, hair})
        if (layer) layer->SetVisible(false);
}

void RoleComponentBase::ShowSpinner() {
    if (NodeAlive() && rotateIcon) rotateIcon->SetVisible(true);
}
