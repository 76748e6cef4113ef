#include "reader/ReadNameInputDialog.h"

#include "account/Player.h"
#include "engine/EventBus.h"
#include "gui/GComponent.h"
#include "gui/GTextInput.h"
#include "gui/GTween.h"
#include "model/ReadEvents.h"
#include "platform/SensorsService.h"
#include "reader/RoleSubComponent.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/NovelMgr.h"
#include "story/RoleMgr.h"

ReadNameInputDialog::ReadNameInputDialog(gui::UIPanel* panel) : ReadBaseDialog(panel) {
    dialogName = "NameInputDialog";
}

ReadNameInputDialog::~ReadNameInputDialog() {
    if (dialogUI) gui::GTween::Kill(dialogUI);
    if (centerNode) gui::GTween::Kill(centerNode);
}

engine::Routine ReadNameInputDialog::Init() {
    if (isInit) co_return;
    dialogName = "NameInputDialog";
    co_await CreateDialog();
}

void ReadNameInputDialog::InitDialogeNode() {
    if (!dialogUI) return;
    centerNode = dialogUI->GetChild<gui::GComponent>("centerNode");
    if (centerNode) {
        confirmBtn = centerNode->GetChild("confirmBtn");
        selectTitleTxt = centerNode->GetChild("selectTitleTxt");
        invalidMsgTxt = centerNode->GetChild("invalidMsgTxt");
        nameInputTxt = centerNode->GetChild<gui::GTextInput>("nameInputTxt");
    }
    roleCom = dialogUI->GetChild<gui::GComponent>("roleCom");
    if (roleCom) role = std::make_unique<RoleSubComponent>(roleCom);
    AddEvent();
}

void ReadNameInputDialog::AddEvent() {
    if (confirmBtn) confirmBtn->onClick.Add([this] { OnClickConfirmBtn(); }, this);
}

void ReadNameInputDialog::RemoveEvent() {
    if (confirmBtn) confirmBtn->onClick.RemoveOwner(this);
}

void ReadNameInputDialog::OnLoad() {
    if (!centerNode) return;
    gui::GTween::Kill(centerNode);
    centerNode->SetScale(1, 1);
    centerNode->TweenScale({0.9f, 0.9f}, 0.1f)->SetEase(gui::EaseType::SineOut);
    gui::GTween::To(gui::Vec2{0.9f, 0.9f}, gui::Vec2{1.1f, 1.1f}, 0.2f)
        ->SetTarget(centerNode, gui::TweenPropType::Scale)
        ->SetEase(gui::EaseType::SineOut)
        ->SetDelay(0.1f);
    gui::GTween::To(gui::Vec2{1.1f, 1.1f}, gui::Vec2{1, 1}, 0.3f)
        ->SetTarget(centerNode, gui::TweenPropType::Scale)
        ->SetEase(gui::EaseType::SineOut)
        ->SetDelay(0.3f);
}

std::string ReadNameInputDialog::TitleFor(const std::string& id) {
    if (RoleMgr::IsLeftRole(id)) return "Select Your Name.";
    auto config = RoleMgr::Inst().GetRoleConfigById(id);
    if (config && RoleMgr::IsMale(*config)) return "Select His Name.";
    return "Select Her Name.";
}

float ReadNameInputDialog::InitChat(const ChapterChatPtr& shown) {
    ReadBaseDialog::InitChat(shown);
    confirmed = false;
    roleId = chat ? chat->roleId : std::string();
    auto config = RoleMgr::Inst().GetRoleConfigById(roleId);
    AddRole(chat);
    if (selectTitleTxt) selectTitleTxt->SetText(TitleFor(roleId));
    if (chat && !chat->content.empty())
        defaultName = chat->content;
    else
        defaultName = config ? config->name : std::string();
    if (nameInputTxt) nameInputTxt->SetText(defaultName);
    if (invalidMsgTxt) invalidMsgTxt->SetText("");
    DoEnterAnimation();
    return 0.3f;
}

void ReadNameInputDialog::AddRole(const ChapterChatPtr& shown) {
    if (role && shown) role->InitRole(shown->roleId, nullptr);
}

void ReadNameInputDialog::DoEnterAnimation() {
    if (!dialogUI) return;
    gui::GTween::Kill(dialogUI, gui::TweenPropType::Y, true);
    const float y = dialogUI->Y();
    dialogUI->SetY(y + 50);
    dialogUI->TweenMoveY(y, 0.3f)->SetEase(gui::EaseType::SineOut);
}

std::string ReadNameInputDialog::CheckName(const std::string& name, const std::string& suggested) {
    if (name.empty()) return EMPTY_NAME;
    if (RoleMgr::IsNameContainSpecialChar(name)) return SPECIAL_CHAR;
    if (RoleMgr::Inst().isInvalidName(name) && name != suggested) return TAKEN_NAME;
    return "";
}

void ReadNameInputDialog::OnClickConfirmBtn() {
    if (!chat || confirmed) return;
    const std::string name = nameInputTxt ? nameInputTxt->Text() : std::string();
    const std::string refusal = CheckName(name, defaultName);
    if (invalidMsgTxt) invalidMsgTxt->SetText(refusal);
    if (!refusal.empty()) return;
    confirmed = true;
    Player& player = Player::Inst();
    nlohmann::ordered_json param;
    param["novelId"] = player.GetNovelId();
    param["novel_name"] = player.GetNovelTitle();
    param["novel_version"] = player.GetNovelVersion();
    SensorsService::Track("reading_change_name", param);
    LocalStorage::SetString(LocalStorageKeys::GetRoleNameKey(NovelMgr::Inst().GetId(), roleId), name);
    engine::EventBus::Inst().Send(ReadNameInputFinishEvent{});
}

void ReadNameInputDialog::Exit() {
    if (dialogUI) dialogUI->SetVisible(false);
}

void ReadNameInputDialog::Destory() {
    if (!isInit) return;
    RemoveEvent();
    if (role) role->Recycle();
    if (dialogUI) gui::GTween::Kill(dialogUI);
    if (centerNode) gui::GTween::Kill(centerNode);
}
