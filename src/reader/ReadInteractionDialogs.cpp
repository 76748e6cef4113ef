/*
 * Turns a tap in the look box into a stored choice and an event, leaving the common handling of
 * options to ReadShowDialog.
 */
#include "reader/ReadInteractionDialogs.h"

#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/GList.h"
#include "model/ReadEvents.h"
#include "storage/LocalStorage.h"
#include "story/ChapterMgr.h"
#include "story/RoleMgr.h"

engine::Routine ReadRoleSelectDialog::Init() {
    if (isInit) co_return;
    dialogName = "RoleSelectDialog";
    co_await CreateDialog();
}

void ReadRoleSelectDialog::OnClickOption(gui::GObject* node) {
    // A missing list or node gives -1, which fails the range check, so the tap goes on to the base
    // handler.
    const int index = optionList && node ? optionList->GetChildIndex(node) : -1;
    if (optionCfgList && index >= 0 && index < static_cast<int>(optionCfgList->size()) &&
        (*optionCfgList)[index].price == "0" && !ChapterMgr::Inst().IsOptionFree((*optionCfgList)[index])) {
        engine::LogWarning("FIXME: look " + (*optionCfgList)[index].key +
                           " is unlocked by an ad in the look picker");
        return;
    }
    ReadShowDialog::OnClickOption(node);
}

void ReadRoleSelectDialog::SelectOption(const ChapterSelect& option, bool) {
    // Stored before the event goes out, so its handlers already find the new look. An option
    // without a goodsType only sends the event.
    if (chat && !option.goodsType.empty())
        LocalStorage::SetString(RoleMgr::Inst().GetRoleResKey(chat->roleId, option.goodsType),
                                option.goodsId);
    engine::EventBus::Inst().Send(ReadRoleSelectEvent{option});
}
