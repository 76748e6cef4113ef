/*
 * Draws a small head portrait of a chat's speaker from the icon cache. InitRole empties the icon,
 * starts a new generation and loads or empties each of the four layers; the base class reveals
 * them once all have reported. The chat held here decides which late results still count, so Clear
 * shuts them out by dropping it.
 */
#include "reader/RoleIconComponent.h"

#include "engine/Log.h"
#include "gui/GComponent.h"
#include "story/RoleMgr.h"

RoleIconComponent::RoleIconComponent(gui::GComponent* node) : RoleComponentBase(node) {
    auto* mask = node ? node->GetChild<gui::GComponent>("headIconMask") : nullptr;
    auto* role = mask ? mask->GetChild<gui::GComponent>("role") : nullptr;
    // Only logged: BindLayers then leaves the layer pointers null, and later loads still count
    // without drawing.
    if (!role) engine::LogError("RoleIconComponent: the icon has no headIconMask/role");
    BindLayers(role, "RoleIconComponent");
    RecordNodeOriginScaleX();
}

RoleIconComponent::~RoleIconComponent() {
    // Done here and not left to the base class, because AcceptsLoad reads chat, which is destroyed
    // before the base part.
    alive.reset();
}

void RoleIconComponent::InitRole(const ChapterChatPtr& line) {
    Clear();
    chat = line;
    if (!chat) return;
    const std::string roleId = chat->roleId;
    const RoleMgr& roles = Roles();
    const std::optional<NovelRole> role = roles.GetRoleConfigById(roleId);
    ShowSpinner();
    // Comes before the first load so that all four carry the new number; answers to an earlier
    // InitRole, even for the same role, then fail the tick test.
    loadTick += 1;
    SetReverse(roleId);
    if (!role || role->body.empty())
        EmptyLayer(body);
    else
        LoadLayer(body, roles.GetBodyPath(roleId, *role), roleId, Cache::Icon);
    // Written into the chat itself, so whoever else reads that chat finds "neutral" too.
    if (chat->faceId.empty()) chat->faceId = "neutral";
    if (role)
        LoadLayer(face, roles.GetFacePath(roleId, *role, chat->faceId), roleId, Cache::Icon);
    else
        EmptyLayer(face);
    if (!role || role->cloth.empty())
        EmptyLayer(cloth);
    else
        LoadLayer(cloth, roles.GetClothPath(roleId, *role, chat->clothId), roleId, Cache::Icon);
    if (!role || role->hair.empty())
        EmptyLayer(hair);
    else
        LoadLayer(hair, roles.GetHairPath(roleId, *role), roleId, Cache::Icon);
}

void RoleIconComponent::Clear() {
    chat = nullptr;
    EmptyLayers();
}

bool RoleIconComponent::AcceptsLoad(const std::string& roleId, int tick) const {
    return chat && chat->roleId == roleId && tick == loadTick;
}
