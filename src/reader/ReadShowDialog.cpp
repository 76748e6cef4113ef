#include "reader/ReadShowDialog.h"

#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/GList.h"
#include "gui/GTextField.h"
#include "gui/GTween.h"
#include "gui/Relations.h"
#include "gui/Timers.h"
#include "gui/TypingEffect.h"
#include "model/ReadEvents.h"
#include "story/ChapterMgr.h"
#include "story/RoleMgr.h"
#include "ui/AudioMgr.h"

namespace {

constexpr float PRINT_INTERVAL = 0.0001f;
constexpr float OPTIONS_AFTER = 1.0f;

}  // namespace

ReadShowDialog::ReadShowDialog(gui::UIPanel* panel) : ReadBaseDialog(panel) {}

ReadShowDialog::~ReadShowDialog() {
    gui::Timers::Inst().RemoveOwner(this);
}

void ReadShowDialog::OnLoad() {
    if (!dialogUI) return;
    StopExit();
    gui::GTween::Kill(dialogUI);
    dialogUI->SetScale(0.75f, 0.75f);
    dialogUI->SetAlpha(0);
    dialogUI->TweenScale({1.1f, 1.1f}, 0.136f)->SetEase(gui::EaseType::CubicInOut);
    gui::GTween::To(gui::Vec2{1.1f, 1.1f}, gui::Vec2{1, 1}, 0.034f)
        ->SetTarget(dialogUI, gui::TweenPropType::Scale)
        ->SetDelay(0.136f);
    dialogUI->TweenFade(1, 0.17f);
}

void ReadShowDialog::InitDialogeNode() {
    if (!dialogUI) return;
    contentTxt = dialogUI->GetChild<gui::GTextField>("contentTxt");
    optionList = dialogUI->GetChild<gui::GList>("optionList");
    nameTxt = dialogUI->GetChild("nameTxt");
    if (optionList) {
        optionList->onClickItem.Add(
            [this](gui::EventContext& context) {
                gui::GObject* item = context.DataObject();
                if (item && optionList) OnClickOption(optionList->GetChildIndex(item));
            },
            this);
    }
    AddEvent();
}

float ReadShowDialog::InitChat(const ChapterChatPtr& shown) {
    // Shown again without an opening (the same speaker after a background pan):
    // the exit's fade must not end by hiding the new line.
    StopExit();
    ReadBaseDialog::InitChat(shown);
    initOptionFinished = false;
    alreadySelectOption = false;
    if (nameTxt && chat) nameTxt->SetText(RoleMgr::Inst().GetRoleName(chat->roleId));
    InitContent();
    InitOptions();
    return 0.3f;
}

void ReadShowDialog::InitContent() {
    gui::Timers::Inst().Remove(printTimer);
    if (typeEffect) typeEffect->Cancel();
    typeEffect.reset();
    contentFinishShow = false;
    if (!contentTxt || !chat) {
        contentFinishShow = true;
        return;
    }
    contentTxt->SetText(RoleMgr::Inst().FormatContentWithRoleName(chat->content));
    typeEffect = std::make_unique<gui::TypingEffect>(contentTxt);
    typeEffect->Start();
    printTimer = gui::TimerCallback(this, "PrintText", [this] { PrintText(); });
    gui::Timers::Inst().Add(PRINT_INTERVAL, 0, printTimer, delayShowContent);
}

void ReadShowDialog::PrintText() {
    if (typeEffect && typeEffect->Print()) return;
    gui::Timers::Inst().Remove(printTimer);
    contentFinishShow = true;
}

void ReadShowDialog::InitOptions() {
    gui::Timers::Inst().Remove(optionsReadyTimer);
    optionsReadyTimer = gui::TimerCallback(this, "OptionsReady", [this] { initOptionFinished = true; });
    gui::Timers::Inst().CallLater(delayShowContent + OPTIONS_AFTER, optionsReadyTimer);
    optionCfgList.reset();
    RemoveOptions();
    if (!chat || chat->selectId == 0) return;
    optionCfgList = ChapterMgr::Inst().GetOptionsBySelectId(std::to_string(chat->selectId));
    if (!optionCfgList || optionCfgList->empty()) {
        engine::LogWarning("ReadShowDialog: chat " + chat->id + " names choice " +
                           std::to_string(chat->selectId) +
                           ", which has no options; it goes on like a chat without a choice");
        return;
    }
    if (!optionList) return;
    for (const ChapterSelect& option : *optionCfgList) {
        gui::GObject* row = optionList->AddItemFromPool();
        if (row) row->SetText(RoleMgr::Inst().FormatContentWithRoleName(option.content));
    }
}

bool ReadShowDialog::HasChoice() const {
    return chat && chat->selectId != 0 && optionCfgList && !optionCfgList->empty();
}

void ReadShowDialog::OnClickOption(int index) {
    if (!initOptionFinished || alreadySelectOption || !optionCfgList) return;
    if (index < 0 || index >= static_cast<int>(optionCfgList->size())) return;
    const ChapterSelect option = (*optionCfgList)[index];
    if (!ChapterMgr::Inst().IsOptionFree(option)) {
        // FIXME: paid options are bought by the choice boxes; until then they cannot be taken.
        engine::LogWarning("FIXME: paid option " + option.key + " needs the choice boxes");
        return;
    }
    SelectOption(option);
}

void ReadShowDialog::SelectOption(const ChapterSelect& option) {
    alreadySelectOption = true;
    if (!option.soundId.empty()) AudioMgr::Inst().PlaySound(option.soundId);
    engine::EventBus::Inst().Send(ReadOptionSelectedEvent{option, true});
}

void ReadShowDialog::RemoveOptions() {
    if (!optionList || optionList->NumChildren() == 0) return;
    optionList->RemoveChildrenToPool();
    engine::EventBus::Inst().Send(ReadSetDiamondInfoTokenStateEvent{false});
}

void ReadShowDialog::Exit() {
    if (!dialogUI) return;
    gui::GTween::Kill(dialogUI);
    exiting = true;
    dialogUI->TweenFade(0, 0.15f)->SetDelay(0.15f)->OnComplete([this] {
        exiting = false;
        RemoveOptions();
        dialogUI->SetVisible(false);
        dialogUI->SetAlpha(1);
    });
}

void ReadShowDialog::StopExit() {
    if (!exiting || !dialogUI) return;
    exiting = false;
    gui::GTween::Kill(dialogUI);
    RemoveOptions();
    dialogUI->SetAlpha(1);
}

void ReadShowDialog::Destory() {
    if (!isInit) return;
    ReadBaseDialog::Destory();
    if (typeEffect) typeEffect->Cancel();
    gui::Timers::Inst().RemoveOwner(this);
    if (dialogUI) gui::GTween::Kill(dialogUI);
    if (optionList) optionList->onClickItem.RemoveOwner(this);
}

bool ReadShowDialog::CanGoOn() {
    if (!HasChoice()) return true;
    return alreadySelectOption;
}

bool ReadShowDialog::FinishShowContent() {
    if (contentFinishShow) return false;
    if (typeEffect) typeEffect->Cancel();
    gui::Timers::Inst().Remove(printTimer);
    contentFinishShow = true;
    return true;
}

engine::Routine ReadCenterDialog::Init() {
    if (isInit) co_return;
    dialogName = "CenterDialog";
    co_await CreateDialog();
}

engine::Routine ReadIntroDialog::Init() {
    if (isInit) co_return;
    delayShowContent = 0.5f;
    dialogName = "IntroDialog";
    co_await CreateDialog();
}

void ReadIntroDialog::AdapativeDialogeNode() {
    if (!dialogUI || !parent) return;
    dialogUI->SetSize(parent->Width(), parent->Height());
    dialogUI->SetXY(0, 0);
    dialogUI->AddRelation(parent, gui::RelationType::Size);
}

void ReadIntroDialog::OnLoad() {
    if (!dialogUI) return;
    StopExit();
    gui::GTween::Kill(dialogUI);
    dialogUI->SetScale(1, 0.5f);
    dialogUI->SetAlpha(0);
    dialogUI->TweenScale({1, 1}, delayShowContent)->SetEase(gui::EaseType::BackOut);
    dialogUI->TweenFade(1, 0.5f);
}

ReadRoleDialog::ReadRoleDialog(gui::UIPanel* panel, const std::string& name) : ReadShowDialog(panel) {
    dialogName = name;
}

engine::Routine ReadRoleDialog::Init() {
    if (isInit) co_return;
    co_await CreateDialog();
}

void ReadRoleDialog::InitDialogeNode() {
    ReadShowDialog::InitDialogeNode();
    if (!dialogUI) return;
    mindHeart = dialogUI->GetChild("mindHeart");
    arrow = dialogUI->GetChild("arrow");
}

float ReadRoleDialog::InitChat(const ChapterChatPtr& shown) {
    const float seconds = ReadShowDialog::InitChat(shown);
    const bool thought = chat && chat->mind == "1";
    if (mindHeart) mindHeart->SetVisible(thought);
    if (arrow) arrow->SetVisible(!thought);
    return seconds;
}
