/*
 * Draws a still character figure for a role id, without a chat line to drive it. Both InitRole
 * forms go through Begin, which empties the view, records the role and opens a new generation, and
 * then start the four layers from the stage cache. One form takes the pictures from the role's
 * configuration, the other from names given by the caller. The stored roleId decides whether a
 * late result is accepted.
 */
#include "reader/RoleSubComponent.h"

#include "gui/GLoader.h"
#include "gui/GRoot.h"
#include "story/RoleMgr.h"
#include "story/StoryFiles.h"

RoleSubComponent::RoleSubComponent(gui::GComponent* node) : RoleComponentBase(node) {
    BindLayers(node, "RoleSubComponent");
    Adapative();
    RecordNodeOriginScaleX();
}

RoleSubComponent::~RoleSubComponent() {
    // Must happen before roleId is destroyed, since AcceptsLoad reads it for late results.
    alive.reset();
}

// Width and height both follow from the root's height, so the figure keeps its proportions on
// narrow and wide screens alike.
void RoleSubComponent::Adapative() {
    const float rootHeight = gui::GRoot::Inst().Height();
    for (gui::GLoader* layer : {body, face, cloth, hair})
        if (layer) layer->SetSize(rootHeight * WIDTH_SHARE, rootHeight * HEIGHT_SHARE);
}

// Recycle comes first because it clears roleId and the layer count; the tick is raised before the
// caller starts any load, so the loads carry the new number.
void RoleSubComponent::Begin(const std::string& id) {
    Recycle();
    roleId = id;
    ShowSpinner();
    loadTick += 1;
    SetReverse(id);
}

// The face is the neutral one whatever the chat says; the chat supplies only the cloth id and may
// be null, which passes an empty id.
void RoleSubComponent::InitRole(const std::string& id, const ChapterChatPtr& chat) {
    Begin(id);
    const RoleMgr& roles = Roles();
    const std::optional<NovelRole> role = roles.GetRoleConfigById(id);
    if (!role || role->body.empty())
        EmptyLayer(body);
    else
        LoadLayer(body, roles.GetBodyPath(id, *role), id, Cache::Stage);
    if (role)
        LoadLayer(face, roles.GetFacePath(id, *role, "neutral"), id, Cache::Stage);
    else
        EmptyLayer(face);
    if (!role || role->cloth.empty())
        EmptyLayer(cloth);
    else
        LoadLayer(cloth, roles.GetClothPath(id, *role, chat ? chat->clothId : std::string()), id,
                  Cache::Stage);
    if (!role || role->hair.empty())
        EmptyLayer(hair);
    else
        LoadLayer(hair, roles.GetHairPath(id, *role), id, Cache::Stage);
}

// Skips the role configuration, so a look can be shown that differs from the configured one. With
// the directory "d" and the body "b.png" the path is "d/body/b.png".
void RoleSubComponent::InitRole(const std::string& id, const std::string& bodyRes,
                                const std::string& clothRes, const std::string& hairRes,
                                const std::string& faceRes) {
    Begin(id);
    const std::string dir = Roles().GetRoleResDir(id);
    // A directory or name that would leave its folder loads nothing; the layer then reports as failed.
    auto path = [&dir](const char* layer, const std::string& name) {
        return dir.empty() || !StoryFiles::IsSafePathPart(name) ? std::string() : dir + layer + name;
    };
    LoadLayer(body, path("/body/", bodyRes), id, Cache::Stage);
    LoadLayer(face, path("/face/", faceRes), id, Cache::Stage);
    LoadLayer(cloth, path("/cloth/", clothRes), id, Cache::Stage);
    LoadLayer(hair, path("/hair/", hairRes), id, Cache::Stage);
}

void RoleSubComponent::Recycle() {
    // The empty id makes AcceptsLoad refuse results still under way, although loadTick has not
    // changed.
    roleId.clear();
    EmptyLayers();
}

bool RoleSubComponent::AcceptsLoad(const std::string& id, int tick) const {
    return !roleId.empty() && roleId == id && tick == loadTick;
}
