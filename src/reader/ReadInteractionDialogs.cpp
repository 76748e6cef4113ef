#include "reader/ReadInteractionDialogs.h"

#include "engine/EventBus.h"
#include "gui/GComponent.h"
#include "model/ReadEvents.h"
#include "storage/LocalStorage.h"
#include "story/RoleMgr.h"

engine::Routine ReadRoleSelectDialog::Init() {
    if (isInit) co_return;
    dialogName = "RoleSelectDialog";
    co_await CreateDialog();
}

void ReadRoleSelectDialog::SelectOption(const ChapterSelect& option) {
    alreadySelectOption = true;
    if (chat && !option.goodsType.empty())
        LocalStorage::SetString(RoleMgr::Inst().GetRoleResKey(chat->roleId, option.goodsType),
                                option.goodsId);
    engine::EventBus::Inst().Send(ReadRoleSelectEvent{option});
}

engine::Routine ReadNameInputDialog::Init() {
    if (isInit) co_return;
    dialogName = "NameInputDialog";
    co_await CreateDialog();
}

void ReadNameInputDialog::InitDialogeNode() {
    ReadShowDialog::InitDialogeNode();
    if (!dialogUI) return;
    confirmBtn = dialogUI->GetChild("confirmBtn");
    if (confirmBtn) confirmBtn->onClick.Add([this] { Confirm(); }, this);
}

void ReadNameInputDialog::Confirm() {
    if (!chat || alreadySelectOption) return;
    alreadySelectOption = true;
    LocalStorage::SetString(RoleMgr::Inst().GetRoleNameKey(chat->roleId),
                            RoleMgr::Inst().GetRoleName(chat->roleId));
    engine::EventBus::Inst().Send(ReadNameInputFinishEvent{});
}

void ReadNameInputDialog::Destory() {
    if (isInit && confirmBtn) confirmBtn->onClick.RemoveOwner(this);
    ReadShowDialog::Destory();
}
