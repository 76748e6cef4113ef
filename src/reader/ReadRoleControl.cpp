/*
 * Stages the speaker of each speech line in one of two slots and sends the figure off when the
 * next line is not theirs. The two routines share nowRole and lastRole, plain pointers into the
 * slots that leftRole and rightRole own. ClearRole moves nowRole into lastRole, and LoadRole
 * compares its chosen slot with lastRole to tell a figure that stayed from one that must enter.
 */
#include "reader/ReadRoleControl.h"

#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/UIPanel.h"
#include "model/ReadEvents.h"
#include "reader/ReadMainControl.h"
#include "reader/RoleComponent.h"
#include "storage/Util.h"
#include "story/ReadChapterConst.h"
#include "story/RoleMgr.h"

// Defined here because the unique_ptr members need RoleComponent's full type, which the header
// only declares.
ReadRoleControl::ReadRoleControl() = default;
ReadRoleControl::~ReadRoleControl() = default;

void ReadRoleControl::Init() {
    auto* panel = Owner().GetComponent<gui::UIPanel>();
    ui = panel ? panel->ui() : nullptr;
    leftRoleNode = ui ? ui->GetChild<gui::GComponent>("leftRole") : nullptr;
    rightRoleNode = ui ? ui->GetChild<gui::GComponent>("rightRole") : nullptr;
    if (!leftRoleNode || !rightRoleNode) {
        engine::LogError("ReadRoleControl: the reading screen lacks leftRole or rightRole");
        return;
    }
    leftRole = std::make_unique<RoleComponent>(leftRoleNode, true);
    rightRole = std::make_unique<RoleComponent>(rightRoleNode, false);
    // With a screen 2400 high and a slot 1000 high, y becomes 2400 - 1000 + 15 = 1415, so the
    // slot's lower edge lies 15 below the screen's.
    if (Util::IsFullScreen()) {
        for (gui::GComponent* slot : {leftRoleNode, rightRoleNode})
            slot->SetY(ui->Height() - slot->Height() + FULL_SCREEN_DROP);
    }
    engine::EventBus::Inst().Register<ReadForceUpdateRoleEvent>(
        this, [this](const ReadForceUpdateRoleEvent&) { OnForceUpdateRole(); });
}

void ReadRoleControl::OnDestroy() {
    engine::EventBus::Inst().Unregister<ReadForceUpdateRoleEvent>(this);
    if (leftRole) leftRole->ClearRes();
    if (rightRole) rightRole->ClearRes();
}

void ReadRoleControl::OnForceUpdateRole() {
    if (nowRole && nowRole->GetIsVisible()) nowRole->ForceUpdateRole();
}

// Before the first line chat is null and nothing waits. A staying speaker costs no wait either.
engine::Routine ReadRoleControl::ClearRole(ChapterChatPtr next) {
    if (!chat) co_return;
    const bool leaves = nowRole && (!next || next->chatType != ReadChapterConst::CHAT_TYPE_DIALOG ||
                                    next->roleId.empty() || next->roleId != nowRole->GetRoleId() ||
                                    next->sceneBgAround == ReadChapterConst::SCENE_BG_AROUND_TRUE);
    if (leaves) nowRole->Exit();
    // The memories change before the wait, so they are settled while the figure still walks off.
    lastRole = nowRole;
    nowRole = nullptr;
    chat = nullptr;
    if (leaves) co_await engine::WaitSeconds{EXIT_WAIT};
}

engine::Routine ReadRoleControl::LoadRole(ChapterChatPtr line) {
    chat = line;
    if (!line || line->chatType != ReadChapterConst::CHAT_TYPE_DIALOG || line->roleId.empty() || !leftRole ||
        !rightRole) {
        nowRole = nullptr;
        lastRole = nullptr;
        co_return;
    }
    // The engine binds its managers after the controllers' Init: the slots take its role manager here.
    if (auto* engine = Owner().GetComponent<ReadMainControl>(); engine && engine->RoleMgr) {
        leftRole->UseRoleMgr(engine->RoleMgr);
        rightRole->UseRoleMgr(engine->RoleMgr);
    }
    RoleComponent* slot = RoleMgr::IsLeftRole(line->roleId) ? leftRole.get() : rightRole.get();
    // A figure still leaving (its walk was cut short) did not stay: it enters again.
    if (slot == lastRole && slot->GetIsVisible() && !slot->IsExiting() &&
        slot->GetChatType() == line->chatType && slot->GetRoleId() == line->roleId)
        slot->UpdateRole(line);
    else
        slot->InitRole(line);
    nowRole = slot;
    co_await engine::WaitSeconds{ENTER_WAIT};
}
