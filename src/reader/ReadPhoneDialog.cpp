/*
 * Stages a call as a box with a self half and an other half. InitChat sends the first line to
 * InitInfo, which sets up the caller and lets openingStep move on, and later lines to ChangeChat,
 * which fills one half, types its text and, on the self half, may offer options. Taps on the box
 * go through OnClickTouchNode and taps on options through ClickOptionItem; an accepted one ends in
 * an event on the bus. isFirst, setContentChat and optionRows carry state from line to line and
 * are reset after the exit fade.
 */
#include "reader/ReadPhoneDialog.h"

#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/GList.h"
#include "gui/GTextField.h"
#include "gui/GTween.h"
#include "gui/Relations.h"
#include "gui/Timers.h"
#include "gui/Transition.h"
#include "gui/TypingEffect.h"
#include "model/ReadEvents.h"
#include "reader/ReadOptionLayout.h"
#include "reader/ReadOptionPay.h"
#include "reader/RoleIconComponent.h"
#include "storage/NovelRoleIconResCacheMgr.h"
#include "story/ChapterMgr.h"
#include "story/RoleMgr.h"
#include "ui/AudioMgr.h"

namespace {

// The bar's diamond balance stands while a paid option of the call is on screen.
void ShowBalance(bool isShow) {
    engine::EventBus::Inst().Send(ReadSetDiamondInfoTokenStateEvent{isShow});
}

// A tenth of a millisecond, far below the length of a frame, so the interval itself does not hold
// the typing back.
constexpr float PRINT_INTERVAL = 0.0001f;

// The text sits one level down, inside a talk component. Null when that component or its text is
// missing, which SetContent accepts.
gui::GTextField* TalkContent(gui::GComponent* box, const char* talk) {
    auto* com = box->GetChild<gui::GComponent>(talk);
    return com ? com->GetChild<gui::GTextField>("content") : nullptr;
}

}  // namespace

ReadPhoneDialog::ReadPhoneDialog(gui::UIPanel* panel) : ReadBaseDialog(panel) {}

ReadPhoneDialog::~ReadPhoneDialog() {
    // The timer and event callbacks capture this, so none may stay registered once the object is
    // gone.
    gui::Timers::Inst().RemoveOwner(this);
    engine::EventBus::Inst().UnregisterAll(this);
}

engine::Routine ReadPhoneDialog::Init() {
    if (isInit) co_return;
    dialogName = "PhoneDialog";
    co_await CreateDialog();
}

void ReadPhoneDialog::InitDialogeNode() {
    if (!dialogUI) return;
    gui::GComponent* box = dialogUI;
    topOtherNameTxt = box->GetChild("topOtherNameTxt");
    otherHeadIcon = std::make_unique<RoleIconComponent>(box->GetChild<gui::GComponent>("otherHeadIcon"));
    selfChat = box->GetChild("selfChat");
    selfHeadIcon = std::make_unique<RoleIconComponent>(box->GetChild<gui::GComponent>("selfHeadIcon"));
    selfNameTxt = box->GetChild("selfNameTxt");
    selfContentTxt = TalkContent(box, "selfChatTalkCom");
    optionList = box->GetChild<gui::GList>("optionList");
    otherChat = box->GetChild("otherChat");
    otherNameTxt = box->GetChild("otherNameTxt");
    otherContentTxt = TalkContent(box, "otherChatTalkCom");
    globalTouch = box->GetChild("globalTouch");
    selfShowAnim = box->GetTransition("selfShowAnim");
    selfHideAnim = box->GetTransition("selfHideAnim");
    otherShowAnim = box->GetTransition("otherShowAnim");
    otherHideAnim = box->GetTransition("otherHideAnim");
    // A missing part is only logged; set-up goes on and AddEvent hooks up what was found.
    if (!topOtherNameTxt || !selfChat || !otherChat || !selfContentTxt || !otherContentTxt || !optionList ||
        !globalTouch || !selfShowAnim || !selfHideAnim || !otherShowAnim || !otherHideAnim)
        engine::LogError("ReadPhoneDialog: \"PhoneDialog\" lacks one of its halves, texts or transitions");
    AddEvent();
}

void ReadPhoneDialog::AdapativeDialogeNode() {
    if (!dialogUI || !parent) return;
    dialogUI->SetSize(parent->Width(), parent->Height());
    dialogUI->SetXY(0, 0);
    dialogUI->AddRelation(parent, gui::RelationType::Size);
}

void ReadPhoneDialog::AddEvent() {
    if (globalTouch) globalTouch->onTouchEnd.Add([this] { OnClickTouchNode(); }, this);
    if (optionList) {
        optionList->onClickItem.Add(
            [this](gui::EventContext& context) { ClickOptionItem(context.DataObject()); }, this);
        TouchableWhileFilled(optionList);
    }
    engine::EventBus::Inst().Register<ReadNextChatDoneEvent>(
        this, [this](const ReadNextChatDoneEvent& e) { openingStep.OnLineDone(e.chat); });
}

void ReadPhoneDialog::RemoveEvent() {
    if (globalTouch) globalTouch->onTouchEnd.RemoveOwner(this);
    if (optionList) optionList->onClickItem.RemoveOwner(this);
    engine::EventBus::Inst().Unregister<ReadNextChatDoneEvent>(this);
}

bool ReadPhoneDialog::HasChoice() const {
    // A choice counts only on the self half and while a non-empty option list is held. SetOptions
    // drops an empty list, so a line whose choice has no options is left by a plain tap.
    return isSelf && chat && chat->selectId != 0 && optionCfgList && !optionCfgList->empty();
}

// A line with a choice holds the reader until an option was accepted, which for a paid one
// includes the charge.
bool ReadPhoneDialog::CanGoOn() {
    if (!HasChoice()) return true;
    return alreadySelectOption;
}

// Returns the seconds the staging takes: the fixed 0.3 for the opening line, else the length of
// the half's show transition, or 0 when the same speaker goes on.
float ReadPhoneDialog::InitChat(const ChapterChatPtr& shown) {
    ReadBaseDialog::InitChat(shown);
    if (globalTouch) globalTouch->SetVisible(true);
    if (isFirst) {
        // The opening line types nothing, so it counts as shown. Were this false, the opening
        // step's call of OnClickTouchNode would be spent on finishing the text and the call would
        // not move on.
        contentFinishShow = true;
        isFirst = false;
        InitInfo(chat);
        return ReadOpeningStep::WAIT_SECONDS;
    }
    return ChangeChat(chat);
}

void ReadPhoneDialog::OnClickTouchNode() {
    // A tap during typing only completes the text; it takes another tap to go on.
    if (!CheckFinishShowContent()) return;
    if (CanGoOn()) engine::EventBus::Inst().Send(ReadTurnToNextChatEvent{});
}

bool ReadPhoneDialog::CheckFinishShowContent() {
    if (contentFinishShow) return true;
    StopTyping();
    contentFinishShow = true;
    return false;
}

void ReadPhoneDialog::StopTyping() {
    if (typeEffect) typeEffect->Cancel();
    typeEffect.reset();
    gui::Timers::Inst().Remove(printTimer);
}

void ReadPhoneDialog::InitInfo(const ChapterChatPtr& opening) {
    // With isSelf false and no options HasChoice is false, so the opening step gets past CanGoOn
    // even when the line names a choice.
    isSelf = false;
    optionCfgList.reset();
    if (opening->selectId != 0)
        engine::LogWarning("ReadPhoneDialog: the opening line " + opening->id +
                           " of a call names a choice; it goes on like a line without one");
    if (otherHeadIcon) otherHeadIcon->InitRole(opening);
    if (topOtherNameTxt) topOtherNameTxt->SetText(RoleMgr::Inst().GetRoleName(opening->roleId));
    if (selfChat) selfChat->SetVisible(false);
    if (otherChat) otherChat->SetVisible(false);
    openingStep.Start(opening, nullptr, [this] { OnClickTouchNode(); });
    DoEnterAnim();
}

float ReadPhoneDialog::ChangeChat(const ChapterChatPtr& line) {
    // An opening step still pending would act like a tap on this new line.
    openingStep.Cancel();
    isSelf = RoleMgr::IsLeftRole(line->roleId);
    // These flags belong to one line. A leftover alreadySelectOption would let CanGoOn pass a new
    // choice unanswered and would make ClickOptionItem refuse its options.
    initOptionFinished = false;
    alreadySelectOption = false;
    contentFinishShow = false;
    optionCfgList.reset();
    return isSelf ? SetSelfTalk(line) : SetOtherTalk(line);
}

// Plays the entrance only when the speaker changes. For lines by roles 5, 5 and 7 the first and
// third return the transition's length and the second returns 0, because setContentChat already
// holds role 5.
float ReadPhoneDialog::ShowHalf(gui::Transition* showAnim) {
    if (setContentChat && setContentChat->roleId == chat->roleId) {
        setContentChat = chat;
        return 0;
    }
    setContentChat = chat;
    if (!showAnim) return 0;
    showAnim->Play();
    return showAnim->TotalDuration();
}

float ReadPhoneDialog::SetSelfTalk(const ChapterChatPtr& line) {
    if (otherChat) otherChat->SetVisible(false);
    if (selfChat) selfChat->SetVisible(true);
    if (selfHeadIcon) selfHeadIcon->InitRole(line);
    if (selfNameTxt) selfNameTxt->SetText(RoleMgr::Inst().GetRoleName(line->roleId));
    SetContent(selfContentTxt);
    if (ChapterMgr::IsHadOption(line)) SetOptions();
    return ShowHalf(selfShowAnim);
}

float ReadPhoneDialog::SetOtherTalk(const ChapterChatPtr& line) {
    if (selfChat) selfChat->SetVisible(false);
    if (otherChat) otherChat->SetVisible(true);
    if (otherNameTxt) otherNameTxt->SetText(RoleMgr::Inst().GetRoleName(line->roleId));
    if (line->selectId != 0)
        engine::LogWarning("ReadPhoneDialog: line " + line->id +
                           " of another speaker names a choice; it goes on like a line without one");
    SetContent(otherContentTxt);
    return ShowHalf(otherShowAnim);
}

void ReadPhoneDialog::SetContent(gui::GTextField* textField) {
    // Ends the previous line's typing first, so that its timer does not drive the new effect as
    // well.
    StopTyping();
    if (!textField) {
        // With no field nothing gets typed, so the line counts as shown at once and the next tap
        // is not spent on finishing it.
        contentFinishShow = true;
        return;
    }
    textField->SetText(RoleMgr::Inst().FormatContentWithRoleName(chat->content));
    typeEffect = std::make_unique<gui::TypingEffect>(textField);
    typeEffect->Start();
    printTimer = gui::TimerCallback(this, "PrintText", [this] { PrintText(); });
    gui::Timers::Inst().Add(PRINT_INTERVAL, 0, printTimer);
}

void ReadPhoneDialog::PrintText() {
    // While Print returns true the timer keeps running; the first false removes it and marks the
    // line as shown.
    if (typeEffect && typeEffect->Print()) return;
    gui::Timers::Inst().Remove(printTimer);
    typeEffect.reset();
    contentFinishShow = true;
}

void ReadPhoneDialog::SetOptions() {
    // ClickOptionItem turns taps away until this timer has set initOptionFinished, so options
    // cannot be taken the moment they appear.
    optionsTimer = gui::TimerCallback(this, "OptionsReady", [this] { initOptionFinished = true; });
    gui::Timers::Inst().CallLater(OPTIONS_AFTER_SECONDS, optionsTimer);
    // Items of an earlier line of the same speaker must not stand for this line's options.
    RecycleOptionList();
    optionCfgList = ChapterMgr::Inst().GetOptionsBySelectId(std::to_string(chat->selectId));
    if (!optionCfgList || optionCfgList->empty()) {
        engine::LogWarning("ReadPhoneDialog: line " + chat->id + " names choice " +
                           std::to_string(chat->selectId) +
                           ", which has no options; it goes on like a line without one");
        optionCfgList.reset();
        return;
    }
    // Hiding globalTouch takes away the tap that goes on and leaves the options to answer;
    // InitChat shows it again for the next line.
    if (globalTouch) globalTouch->SetVisible(false);
    // One paid option is enough to bring up the balance; a list of free options hides it.
    bool paid = false;
    for (const ChapterSelect& option : *optionCfgList) paid |= !ChapterMgr::Inst().IsOptionFree(option);
    ShowBalance(paid);
    if (!optionList) return;
    for (int i = 0; i < static_cast<int>(optionCfgList->size()); ++i)
        SetOptionListItem(i, optionList->AddItemFromPool());
    // Has to follow the loop, since SetOptionListItem has just put the rows at 0.8, the scale this
    // call works around.
    readoptions::LayOutAtFullSize(optionList);
    TouchableWhileFilled(optionList);
}

void ReadPhoneDialog::SetOptionListItem(int index, gui::GObject* item) {
    auto* com = dynamic_cast<gui::GComponent*>(item);
    if (!com || !optionCfgList || index >= static_cast<int>(optionCfgList->size())) return;
    const ChapterSelect& option = (*optionCfgList)[index];
    const bool isFree = ChapterMgr::Inst().IsOptionFree(option);
    const int price = ChapterMgr::GetOptionPrice(option.price);
    ShowChild(com, "freeStyle", isFree);
    ShowChild(com, "diamondStyle", !isFree);
    SetChildText(com, isFree ? "contentTxt" : "contentPriceTxt",
                 RoleMgr::Inst().FormatContentWithRoleName(option.content));
    SetChildText(com, "priceTxt", std::to_string(price));
    // Remembers the option with the price and free state as displayed, so that ClickOptionItem can
    // compare them with the values at the time of the tap.
    optionRows[item] = OptionRow{option, isFree, price};
    // An item set again after a price change may still carry tweens that would fight the new ones.
    gui::GTween::Kill(item);
    item->SetScale(0.8f, 0.8f);
    item->SetAlpha(0);
    // Rows enter one after another: index 0 waits 0.1 s and index 2 waits 0.3 s, so index 2
    // reaches 1.15 at 0.55 s and settles at full size at 0.71 s.
    const float delay = 0.1f + 0.1f * static_cast<float>(index);
    item->TweenScale({1.15f, 1.15f}, 0.25f)->SetEase(gui::EaseType::SineOut)->SetDelay(delay);
    item->TweenFade(1, 0.25f)->SetEase(gui::EaseType::SineOut)->SetDelay(delay);
    // The start value is given outright because the item still stands at 0.8 when this tween is
    // created; the delay makes it begin where the first one ends.
    gui::GTween::To(gui::Vec2{1.15f, 1.15f}, gui::Vec2{1, 1}, 0.16f)
        ->SetTarget(item, gui::TweenPropType::Scale)
        ->SetEase(gui::EaseType::SineIn)
        ->SetDelay(delay + 0.25f);
}

void ReadPhoneDialog::ClickOptionItem(gui::GObject* item) {
    auto found = optionRows.find(item);
    if (found == optionRows.end() || !HasChoice()) return;
    if (!initOptionFinished || alreadySelectOption) return;
    // A copy, so the rest does not depend on the map entry, which SetOptionListItem overwrites and
    // RecycleOptionList erases.
    const OptionRow bound = found->second;
    // Set before paying, so that another tap meanwhile is refused by the check above; both paths
    // that give up set it back.
    alreadySelectOption = true;
    bool isFree = ChapterMgr::Inst().IsOptionFree(bound.option);
    if (!isFree) {
        const int price = ChapterMgr::GetOptionPrice(bound.option.price);
        // Shown at 10 but now 12, or shown as free but now paid: nothing is charged and the item
        // is redrawn, so the new price is visible before a further tap can spend it. An option
        // that has become free skips this block and goes through uncharged.
        if (price != bound.shownPrice || bound.isFree) {
            // The price changed since the item was set: show what a tap would charge.
            alreadySelectOption = false;
            SetOptionListItem(optionList ? optionList->GetChildIndex(item) : 0, item);
            return;
        }
        if (!ReadOptionPay::Pay(bound.option, price)) {
            alreadySelectOption = false;
            return;
        }
        isFree = false;
    }
    ShowBalance(false);
    engine::EventBus::Inst().Send(ReadOptionSelectedEvent{bound.option, isFree});
    gui::GTween::Kill(item);
    item->SetScale(1, 1);
    item->TweenScale({1.1f, 1.1f}, 0.3f)->SetEase(gui::EaseType::SineOut);
    if (!bound.option.soundId.empty()) AudioMgr::Inst().PlaySound(bound.option.soundId);
    OptionExitAnim();
}

void ReadPhoneDialog::OptionExitAnim() {
    if (!optionList) return;
    // The delay follows the index, not the loop's direction: index 0 starts to leave at 0.25 s,
    // index 2 at 0.45 s and is gone by 0.61 s. The rows stay in the list, faded out, until
    // RecycleOptionList takes them.
    for (int i = optionList->NumChildren() - 1; i >= 0; --i) {
        gui::GObject* item = optionList->GetChildAt(i);
        const float delay = 0.25f + 0.1f * static_cast<float>(i);
        gui::GTween::To(gui::Vec2{item->ScaleX(), item->ScaleY()}, gui::Vec2{0.8f, 0.8f}, 0.16f)
            ->SetTarget(item, gui::TweenPropType::Scale)
            ->SetEase(gui::EaseType::SineOut)
            ->SetDelay(delay);
        item->TweenFade(0, 0.16f)->SetEase(gui::EaseType::SineOut)->SetDelay(delay);
    }
}

void ReadPhoneDialog::RecycleOptionList() {
    // Tweens end before the items return to the pool; a reused item would otherwise go on moving
    // for its old option.
    for (auto& [item, row] : optionRows) gui::GTween::Kill(item);
    optionRows.clear();
    if (optionList) optionList->RemoveChildrenToPool();
    TouchableWhileFilled(optionList);
}

// The counterpart of ShowHalf: the current half leaves only when the next line has another speaker
// or there is no next line. Returns the length of the hide, 0 when nothing plays.
float ReadPhoneDialog::ExitTalkingDialog(const ChapterChatPtr& nextChat) {
    if (!setContentChat || (nextChat && setContentChat->roleId == nextChat->roleId)) return 0;
    if (isSelf) {
        if (!selfHideAnim) return 0;
        // The options are recycled when the hide has finished, so they do not vanish from the half
        // while it is still leaving.
        selfHideAnim->Play([this] { RecycleOptionList(); });
        return selfHideAnim->TotalDuration();
    }
    if (!otherHideAnim) return 0;
    otherHideAnim->Play();
    return otherHideAnim->TotalDuration();
}

void ReadPhoneDialog::DoEnterAnim() {
    FadeInBox();
}

void ReadPhoneDialog::Exit() {
    DoExitAnim();
}

void ReadPhoneDialog::DoExitAnim() {
    // Cancelled before the fade rather than after it, so the opening step cannot turn to the next
    // line while the box is leaving.
    openingStep.Cancel();
    ShowBalance(false);
    // The content is cleared only after the fade, so the box does not empty in view. Setting
    // isFirst again makes the next line shown an opening line, and clearing setContentChat lets
    // its speakers enter anew.
    FadeOutBox([this] {
        Recycle();
        isFirst = true;
        setContentChat.reset();
    });
}

void ReadPhoneDialog::Recycle() {
    RecycleOptionList();
    optionCfgList.reset();
    if (otherHeadIcon) otherHeadIcon->Clear();
    if (selfHeadIcon) selfHeadIcon->Clear();
    if (selfChat) selfChat->SetVisible(false);
    if (otherChat) otherChat->SetVisible(false);
    NovelRoleIconResCacheMgr::Inst().ReleaseAllRes();
}

void ReadPhoneDialog::Destory() {
    if (!isInit) return;
    RemoveEvent();
    Recycle();
    StopTyping();
    // Removing by owner also catches what StopTyping leaves, such as the options timer.
    gui::Timers::Inst().RemoveOwner(this);
    if (dialogUI) gui::GTween::Kill(dialogUI);
}
