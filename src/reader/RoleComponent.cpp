/*
 * Shows one speaking character on the stage and moves it in and out. InitRole and ForceUpdateRole
 * clear the slot and go through LoadRes, which starts a new generation of four layer loads;
 * UpdateRole swaps the face alone within the current generation. The enter and exit callbacks
 * remember the loadTick they were made under and do nothing once a newer generation has begun.
 * Each callback also holds a weak reference to alive, which it tests before touching the view.
 */
#include "reader/RoleComponent.h"

#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/GLoader.h"
#include "gui/Transition.h"
#include "storage/NovelResCacheMgr.h"
#include "story/RoleMgr.h"

namespace {
const std::string NEUTRAL_FACE = "neutral";
}

RoleComponent::RoleComponent(gui::GComponent* node) : RoleComponent(node, true) {}

RoleComponent::RoleComponent(gui::GComponent* node, bool isLeft) : RoleComponentBase(node) {
    Init(node);
    this->isLeft = isLeft;
}

// alive expires first, so a callback that runs from here on returns at its life check.
RoleComponent::~RoleComponent() {
    alive.reset();
    if (NodeAlive() && flowAnim) flowAnim->Stop(false, false);
}

void RoleComponent::Init(gui::GComponent* slot) {
    if (!slot) {
        engine::LogError("RoleComponent: no slot node");
        return;
    }
    content = slot->GetChild<gui::GComponent>("content");
    BindLayers(content, "RoleComponent");
    flowAnim = content ? content->GetTransition("flow") : nullptr;
    if (gui::GComponent* parent = slot->Parent()) {
        leftEnterAnim = parent->GetTransition("left_role_enter");
        rightEnterAnim = parent->GetTransition("right_role_enter");
    }
    if (!flowAnim || !leftEnterAnim || !rightEnterAnim)
        engine::LogError("RoleComponent: the stage lacks flow, left_role_enter or right_role_enter");
    // Taken while the node still has its designed scale, before SetReverse can negate it or
    // InitRole can set it to 0.
    RecordNodeOriginScaleX();
}

// Besides flipping the node, this picks the right slot's enter transition to suit the direction.
// LoadRes calls it before InitRole asks for EnterAnim, and Exit later reverses the same choice. If
// the parent lacks the wanted transition, the former one stays.
void RoleComponent::SetReverse(const std::string& roleId) {
    RoleComponentBase::SetReverse(roleId);
    if (!NodeAlive() || !node->Parent()) return;
    gui::Transition* picked = node->Parent()->GetTransition(CheckNeedTurn(roleId) ? "right_role_reverse_enter"
                                                                                  : "right_role_enter");
    if (picked) rightEnterAnim = picked;
}

void RoleComponent::InitRole(const ChapterChatPtr& line) {
    ClearRes();
    chat = line;
    if (!chat || !NodeAlive()) return;
    node->SetScale(0, 0);
    node->SetVisible(true);
    LoadRes();
    if (gui::Transition* enter = EnterAnim()) {
        std::weak_ptr<int> life = alive;
        // Read after LoadRes, which raises loadTick. If it goes from 4 to 5 here, 5 is kept; a
        // later InitRole makes it 6, and this enter's end no longer starts the idle loop.
        const int tick = loadTick;
        enter->Play([this, life, tick] {
            // The life check must come first, because the other tests read members of the view.
            if (life.expired() || tick != loadTick || !NodeAlive() || !flowAnim) return;
            flowAnim->Play(nullptr, -1);
        });
    }
}

// Meant for a further line of the same role. The body, cloth and hair are left alone, and loads
// still under way are checked against the new chat's role id, so another role's line would make
// them be dropped.
void RoleComponent::UpdateRole(const ChapterChatPtr& line) {
    chat = line;
    if (!chat || !NodeAlive()) return;
    node->SetVisible(true);
    LoadFaceResSync();
}

// Plays no enter transition. Clearing first resets the layer count and the face id, so all four
// layers are loaded again, and the raised loadTick overtakes an exit in progress.
void RoleComponent::ForceUpdateRole() {
    if (!chat) return;
    ClearRes();
    LoadRes();
}

void RoleComponent::Exit() {
    if (!NodeAlive()) return;
    if (flowAnim) flowAnim->Stop(true, false);
    // Set before the callback is made use of, since without an enter transition it runs at once
    // and resets the flag.
    exiting = true;
    std::weak_ptr<int> life = alive;
    const int tick = loadTick;
    auto done = [this, life, tick] {
        // A figure entered since this exit began: it is not this exit's to clear.
        if (life.expired() || tick != loadTick) return;
        exiting = false;
        ClearRes();
        if (NodeAlive()) node->SetVisible(false);
    };
    if (gui::Transition* enter = EnterAnim())
        enter->PlayReverse(done);
    else
        done();
}

void RoleComponent::ClearRes() {
    currentFaceId.clear();
    EmptyLayers();
}

int RoleComponent::GetChatType() const {
    return chat ? chat->chatType : -1;
}

std::string RoleComponent::GetRoleId() const {
    return chat ? chat->roleId : std::string();
}

bool RoleComponent::GetIsVisible() const {
    return NodeAlive() && node->Visible();
}

bool RoleComponent::AcceptsLoad(const std::string& roleId, int tick) const {
    return chat && chat->roleId == roleId && tick == loadTick;
}

gui::Transition* RoleComponent::EnterAnim() const {
    return isLeft ? leftEnterAnim : rightEnterAnim;
}

// The default is stored in the chat itself, so later comparisons with chat->faceId see "neutral"
// and not an empty id.
const std::string& RoleComponent::ChatFaceId() {
    if (chat->faceId.empty()) chat->faceId = NEUTRAL_FACE;
    return chat->faceId;
}

// Needs a chat, and a layer count of 0, which both callers get from ClearRes. Each of the four
// layers must report exactly once, through a load, EmptyLayer or CountLayer; with one report
// missing the spinner would stay and the layers would remain hidden.
void RoleComponent::LoadRes() {
    exiting = false;
    const std::string roleId = chat->roleId;
    const RoleMgr& roles = Roles();
    const std::optional<NovelRole> role = roles.GetRoleConfigById(roleId);
    ShowSpinner();
    // Raised before the loads start, because LoadLayer stamps each load with the current value.
    loadTick += 1;
    SetReverse(roleId);
    if (!role || role->body.empty())
        EmptyLayer(body);
    else
        LoadLayer(body, roles.GetBodyPath(roleId, *role), roleId, Cache::Stage);
    if (!currentFaceId.empty() && currentFaceId == chat->faceId) {
        CountLayer();
    } else {
        currentFaceId = ChatFaceId();
        if (role)
            LoadLayer(face, roles.GetFacePath(roleId, *role, currentFaceId), roleId, Cache::Stage);
        else
            EmptyLayer(face);
    }
    if (!role || role->cloth.empty())
        EmptyLayer(cloth);
    else
        LoadLayer(cloth, roles.GetClothPath(roleId, *role, chat->clothId), roleId, Cache::Stage);
    if (!role || role->hair.empty())
        EmptyLayer(hair);
    else
        LoadLayer(hair, roles.GetHairPath(roleId, *role), roleId, Cache::Stage);
}

void RoleComponent::LoadFaceResSync() {
    // The comparison is made before the default is filled in, so a line with an empty face id does
    // not match and has the neutral face read again.
    if (!currentFaceId.empty() && currentFaceId == chat->faceId) return;
    currentFaceId = ChatFaceId();
    const RoleMgr& roles = Roles();
    const std::optional<NovelRole> role = roles.GetRoleConfigById(chat->roleId);
    if (!role || !face) return;
    const std::string path = roles.GetFacePath(chat->roleId, *role, currentFaceId);
    if (path.empty()) return;
    // The picture is set directly and not counted, as no new generation was started. When the
    // role, path or picture is missing, the former face stays.
    if (ResCacheMgrBase::Texture texture = NovelResCacheMgr::Ins().LoadNovelRoleRes(path))
        face->SetTexture(texture);
}
