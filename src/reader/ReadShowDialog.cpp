/*
 * Presents a chat as typed text with a list of answers, from the opening pop to the fade-out.
 * InitChat runs three steps in a fixed order: InitContent starts the typing, InitOptions loads and
 * draws the choice, and InitOptionsTimeLimit reads that loaded list to arm the automatic pick. A
 * tap and the pick both go through OnClickOption, which charges, marks the choice as taken and
 * leads over the click animation to SelectOption and the items' exit. The flags
 * initOptionFinished, alreadySelectOption, showing and exiting decide whether a late tap, event or
 * fade still counts.
 */
#include "reader/ReadShowDialog.h"

#include "account/Player.h"
#include "economy/PurchaseMgr.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/GList.h"
#include "gui/GTextField.h"
#include "gui/GTween.h"
#include "gui/Relations.h"
#include "gui/Timers.h"
#include "gui/TypingEffect.h"
#include "model/EconomyEvents.h"
#include "model/ReadEvents.h"
#include "platform/SensorsService.h"
#include "reader/ReadOptionClickAnim.h"
#include "reader/ReadOptionLayout.h"
#include "reader/ReadTimeLimitProgressCom.h"
#include "story/ChapterMgr.h"
#include "story/NovelMgr.h"
#include "story/RoleMgr.h"
#include "ui/AudioMgr.h"

namespace {

// Far shorter than a frame, so the frame rate sets the typing pace: at 60 frames a second 30
// glyphs take about half a second.
constexpr float PRINT_INTERVAL = 0.0001f;

void SendTokenState(bool isShow) {
    engine::EventBus::Inst().Send(ReadSetDiamondInfoTokenStateEvent{isShow});
}

gui::GObject* ItemChild(gui::GObject* node, const char* name) {
    auto* com = dynamic_cast<gui::GComponent*>(node);
    return com ? com->GetChild(name) : nullptr;
}

// Null both for a missing child and for one of another type, so callers need a single check.
template <class T>
T* ItemChildAs(gui::GObject* node, const char* name) {
    return dynamic_cast<T*>(ItemChild(node, name));
}

}  // namespace

ReadShowDialog::ReadShowDialog(gui::UIPanel* panel) : ReadBaseDialog(panel) {}

// The timers and the membership handler capture this, so they must not outlive the box.
ReadShowDialog::~ReadShowDialog() {
    gui::Timers::Inst().RemoveOwner(this);
    engine::EventBus::Inst().UnregisterAll(this);
}

// The opening pop: the height grows from 0.75 to 1.1 in 0.136 s and settles at 1 by 0.17 s, just
// when the fade-in ends.
void ReadShowDialog::OnLoad() {
    if (!dialogUI) return;
    // Must come before the start values below, because ending an exit sets the alpha back to 1.
    StopExit();
    gui::GTween::Kill(dialogUI);
    dialogUI->SetScale(1, 0.75f);
    dialogUI->SetAlpha(0);
    dialogUI->TweenScale({1, 1.1f}, 0.136f)->SetEase(gui::EaseType::CubicInOut);
    // The start value is given outright: when this tween is made the box is still at 0.75, and the
    // delay lets the first tween reach 1.1.
    gui::GTween::To(gui::Vec2{1, 1.1f}, gui::Vec2{1, 1}, 0.034f)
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
        // Registered with this as owner, which is how Destory finds the handler to take it off the
        // list.
        optionList->onClickItem.Add(
            [this](gui::EventContext& context) { OnClickOption(context.DataObject()); }, this);
        TouchableWhileFilled(optionList);
    }
    AddEvent();
}

void ReadShowDialog::AddEvent() {
    engine::EventBus::Inst().Register<VipDataChangeEvent>(
        this, [this](const VipDataChangeEvent&) { OnVipDataChange(); });
}

void ReadShowDialog::RemoveEvent() {
    engine::EventBus::Inst().Unregister<VipDataChangeEvent>(this);
}

// The 0.3 s returned is the same for each chat; it does not grow with the text or the options.
float ReadShowDialog::InitChat(const ChapterChatPtr& shown) {
    // Shown again without an opening (the same speaker after a background pan):
    // the exit's fade must not end by hiding the new line.
    StopExit();
    ReadBaseDialog::InitChat(shown);
    showing = true;
    // Both flags must be down before InitOptions: a leftover "taken" would make CanGoOn pass the
    // new choice and OnClickOption refuse its taps.
    initOptionFinished = false;
    alreadySelectOption = false;
    if (nameTxt && chat) nameTxt->SetText(RoleMgr::Inst().GetRoleName(chat->roleId));
    InitContent();
    InitOptions();
    InitOptionsTimeLimit();
    return 0.3f;
}

// Restarts the typing from nothing; the old timer and effect go first, so they cannot print into
// the new line.
void ReadShowDialog::InitContent() {
    gui::Timers::Inst().Remove(printTimer);
    if (typeEffect) typeEffect->Cancel();
    typeEffect.reset();
    contentFinishShow = false;
    formatContent = chat ? RoleMgr::Inst().FormatContentWithRoleName(chat->content) : std::string();
    if (!contentTxt || !chat) {
        // With nothing to type the text counts as shown, so FinishShowContent reports that there
        // was nothing to complete.
        contentFinishShow = true;
        return;
    }
    // The full text goes in before the effect is made, since the effect reveals glyphs of text the
    // field already holds.
    contentTxt->SetText(formatContent);
    typeEffect = std::make_unique<gui::TypingEffect>(contentTxt);
    typeEffect->Start();
    printTimer = gui::TimerCallback(this, "PrintText", [this] { PrintText(); });
    // The repeat count 0 means without end; PrintText or FinishShowContent has to remove the
    // timer.
    gui::Timers::Inst().Add(PRINT_INTERVAL, 0, printTimer, delayShowContent);
}

void ReadShowDialog::PrintText() {
    // Print answers true while glyphs are left; the first false ends the typing.
    if (typeEffect && typeEffect->Print()) return;
    gui::Timers::Inst().Remove(printTimer);
    contentFinishShow = true;
}

// Loads the choice and draws its items. The tap gate is timed from here: with the intro's delay of
// 0.5 s, taps count after 1.5 s.
void ReadShowDialog::InitOptions() {
    gui::Timers::Inst().Remove(optionsReadyTimer);
    // A pick left from the previous chat would otherwise take an option of this one.
    gui::Timers::Inst().Remove(autoPickTimer);
    optionsReadyTimer = gui::TimerCallback(this, "OptionsReady", [this] { initOptionFinished = true; });
    gui::Timers::Inst().CallLater(delayShowContent + OPTIONS_AFTER, optionsReadyTimer);
    optionCfgList.reset();
    if (!chat) return;
    optionCfgList = ChapterMgr::Inst().GetOptionsBySelectId(std::to_string(chat->selectId));
    if (chat->selectId != 0 && (!optionCfgList || optionCfgList->empty())) {
        engine::LogWarning("ReadShowDialog: chat " + chat->id + " names choice " +
                           std::to_string(chat->selectId) +
                           ", which has no options; it goes on like a chat without a choice");
    }
    if (!optionCfgList) return;
    RemoveOptions();
    // Off first, then SetOptionListItem turns it on for a paid option: a choice of free, paid,
    // free sends off and then on, a wholly free one only off.
    SendTokenState(false);
    if (!optionList) return;
    for (int i = 0; i < static_cast<int>(optionCfgList->size()); ++i) {
        gui::GObject* node = optionList->AddItemFromPool();
        if (node) SetOptionListItem(i, node, true);
    }
    readoptions::LayOutAtFullSize(optionList);
    TouchableWhileFilled(optionList);
}

// Also used to redraw an item in place, so both styles and the bar are set explicitly; a pooled
// item may still carry the look of another option.
void ReadShowDialog::SetOptionListItem(int index, gui::GObject* node, bool showAction) {
    if (!node || !optionCfgList || index < 0 || index >= static_cast<int>(optionCfgList->size())) return;
    const ChapterSelect& option = (*optionCfgList)[index];
    ChapterMgr& chapters = ChapterMgr::Inst();
    const bool free = chapters.IsOptionFree(option);
    gui::GObject* freeStyle = ItemChild(node, "freeStyle");
    gui::GObject* diamondStyle = ItemChild(node, "diamondStyle");
    auto* progress = ItemChildAs<ReadTimeLimitProgressCom>(node, "progress");
    gui::GObject* text = nullptr;
    if (freeStyle) freeStyle->SetVisible(free);
    if (diamondStyle) diamondStyle->SetVisible(!free);
    // A free option has its text in another child than a paid one, and never runs a bar.
    if (free) {
        if (progress) {
            progress->Clear();
            progress->SetVisible(false);
        }
        text = ItemChild(node, "contentTxt");
    } else {
        if (progress) {
            if (ChapterMgr::IsOptionTimeLimit(chat)) {
                progress->SetVisible(true);
                // Start refills the bar first, so a reused item does not go on from where it
                // stood.
                progress->Start(TIME_LIMIT);
            } else {
                progress->Clear();
                progress->SetVisible(false);
            }
        }
        SendTokenState(true);
        text = ItemChild(node, "contentPriceTxt");
    }
    if (text) text->SetText(RoleMgr::Inst().FormatContentWithRoleName(option.content));
    if (gui::GObject* price = ItemChild(node, "priceTxt"))
        price->SetText(std::to_string(ChapterMgr::GetOptionPrice(option.price)));
    // A redraw stops here and leaves the item's scale, alpha and running entry tweens alone.
    if (!showAction) return;
    // Items come in 0.1 s apart: index 2 waits 0.3 s, reaches 1.15 at 0.55 s and rests at full
    // size at 0.71 s.
    const float d = 0.1f + 0.1f * static_cast<float>(index);
    gui::GTween::Kill(node);
    node->SetScale(0.8f, 0.8f);
    node->SetAlpha(0);
    node->TweenScale({1.15f, 1.15f}, 0.25f)->SetEase(gui::EaseType::SineOut)->SetDelay(d);
    node->TweenFade(1, 0.25f)->SetEase(gui::EaseType::SineOut)->SetDelay(d);
    gui::GTween::To(gui::Vec2{1.15f, 1.15f}, gui::Vec2{1, 1}, 0.16f)
        ->SetTarget(node, gui::TweenPropType::Scale)
        ->SetEase(gui::EaseType::SineIn)
        ->SetDelay(d + 0.25f);
}

// Arms the pick only for a mix of paid and free options. Paid, free, free gives freeOpIndex 1;
// with only paid options the index stays -1, and with only free ones no timer starts, so the box
// waits for a tap.
void ReadShowDialog::InitOptionsTimeLimit() {
    freeOpIndex = -1;
    if (!optionCfgList || optionCfgList->empty() || !ChapterMgr::IsOptionTimeLimit(chat)) return;
    bool hasPaid = false;
    for (int i = 0; i < static_cast<int>(optionCfgList->size()); ++i) {
        if (!ChapterMgr::Inst().IsOptionFree((*optionCfgList)[i]))
            hasPaid = true;
        else if (freeOpIndex == -1)
            freeOpIndex = i;
    }
    if (!hasPaid || freeOpIndex == -1) return;
    // The pick takes the same path as a tap, including the tap gate. It therefore needs
    // delayShowContent + OPTIONS_AFTER to stay below TIME_LIMIT; with the intro's 1.5 s against 3
    // s it does.
    autoPickTimer = gui::TimerCallback(this, "AutoPick", [this] {
        // The list is looked at again when the timer fires, as it may have been emptied since.
        if (!optionList || freeOpIndex < 0 || freeOpIndex >= optionList->NumChildren()) return;
        engine::LogInfo("ReadShowDialog: the timed choice took its free option " +
                        std::to_string(freeOpIndex) + " by itself");
        OnClickOption(optionList->GetChildAt(freeOpIndex));
    });
    gui::Timers::Inst().CallLater(TIME_LIMIT, autoPickTimer);
}

bool ReadShowDialog::AutoPickPending() const {
    return autoPickTimer && gui::Timers::Inst().Exists(autoPickTimer);
}

// A loaded list alone is not enough: selectId 0 means no choice.
bool ReadShowDialog::HasChoice() const {
    return chat && chat->selectId != 0 && optionCfgList && !optionCfgList->empty();
}

// Takes an option at most once per chat. The order matters: the checks come before any charge, and
// sound, animation and announcement follow only when the charge went through.
void ReadShowDialog::OnClickOption(gui::GObject* node) {
    if (!node || !optionList || !optionCfgList) return;
    const int index = optionList->GetChildIndex(node);
    if (index < 0 || index >= static_cast<int>(optionCfgList->size())) return;
    if (!initOptionFinished || alreadySelectOption) return;
    // Removed before the charge, so the pick cannot take a free option while the diamonds offer is
    // open; a failed charge does not arm it again.
    gui::Timers::Inst().Remove(autoPickTimer);
    for (int i = 0; i < optionList->NumChildren(); ++i) {
        if (auto* progress = ItemChildAs<ReadTimeLimitProgressCom>(optionList->GetChildAt(i), "progress")) {
            progress->Clear();
            progress->SetVisible(false);
        }
    }
    // Set before the charge, so that a tap or membership change arriving during it is ignored; a
    // failed charge takes it back and the player may choose again.
    alreadySelectOption = true;
    // A copy, because the animation ends half a second later and a new InitChat may have reset
    // optionCfgList by then.
    const ChapterSelect option = (*optionCfgList)[index];
    const bool isFree = ChapterMgr::Inst().IsOptionFree(option);
    if (!isFree) {
        const int price = ChapterMgr::GetOptionPrice(option.price);
        Player& player = Player::Inst();
        if (!player.ConsumeDiamond(NovelMgr::Inst().GetId(), option.key, price)) {
            // Too few diamonds: nothing is tracked, played or announced.
            PurchaseMgr::Inst().TryGoToPurchase(PURCHASE_SC, true);
            alreadySelectOption = false;
            return;
        }
        nlohmann::ordered_json param;
        param["sc"] = PURCHASE_SC;
        param["goods_id"] = option.key;
        param["count"] = price;
        param["novelId"] = player.GetNovelId();
        param["novel_name"] = player.GetNovelTitle();
        param["chapter"] = player.GetChapterIndex();
        param["chatId"] = player.GetChatId();
        param["novel_version"] = player.GetNovelVersion();
        SensorsService::Track("diamonds_buy_purchased", param);
    }
    if (!option.soundId.empty()) AudioMgr::Inst().PlaySound(option.soundId);
    if (auto* anim = ItemChildAs<ReadOptionClickAnim>(node, "clickAnim")) {
        anim->Play(CLICK_ANIM_TIME, [this, node, option, isFree] { AfterClickAnim(node, option, isFree); });
    } else {
        // An item without the animation waits just as long, so the announcement comes at the same
        // moment either way.
        gui::Timers::Inst().CallLater(CLICK_ANIM_TIME,
                                      gui::TimerCallback(this, "ClickDone", [this, node, option, isFree] {
                                          AfterClickAnim(node, option, isFree);
                                      }));
    }
}

// Announces first and animates second; the handlers of the announcement run inside SelectOption
// and may change the list.
void ReadShowDialog::AfterClickAnim(gui::GObject* node, const ChapterSelect& option, bool isFree) {
    SelectOption(option, isFree);
    // The event may have ended the screen; the item is then gone with the list.
    if (!optionList || optionList->GetChildIndex(node) < 0) return;
    // Drops what is left of the entry tweens, which would pull against the swell to 1.1.
    gui::GTween::Kill(node);
    node->SetScale(1, 1);
    node->TweenScale({1.1f, 1.1f}, 0.3f)->SetEase(gui::EaseType::SineOut);
    PlayOptionsExit();
}

void ReadShowDialog::SelectOption(const ChapterSelect& option, bool isFree) {
    engine::EventBus::Inst().Send(ReadOptionSelectedEvent{option, isFree});
}

void ReadShowDialog::PlayOptionsExit() {
    if (!optionList) return;
    for (int i = optionList->NumChildren() - 1; i >= 0; --i) {
        gui::GObject* item = optionList->GetChildAt(i);
        const float e = 0.25f + 0.1f * static_cast<float>(i);
        gui::GTween::To(gui::Vec2{item->ScaleX(), item->ScaleY()}, gui::Vec2{0.8f, 0.8f}, 0.16f)
            ->SetTarget(item, gui::TweenPropType::Scale)
            ->SetEase(gui::EaseType::SineOut)
            ->SetDelay(e);
        item->TweenFade(0, 0.16f)->SetEase(gui::EaseType::SineOut)->SetDelay(e);
    }
}

// Prices and the free or paid style depend on membership, so the shown items are redrawn without
// their entry animation.
void ReadShowDialog::OnVipDataChange() {
    // After a take the choice is over (its bars and the balance must not come
    // back); after Exit the items are leaving.
    if (!showing || !chat || !optionCfgList || alreadySelectOption || !optionList) return;
    // The smaller count keeps both the item and the option index in range.
    const int count = std::min(optionList->NumChildren(), static_cast<int>(optionCfgList->size()));
    for (int i = 0; i < count; ++i) SetOptionListItem(i, optionList->GetChildAt(i), false);
}

// Brings items back to a neutral state, since the pool hands them out again: one left at alpha 0
// or scale 0.8 would keep it when reused.
void ReadShowDialog::StopItems() {
    if (!optionList) return;
    for (int i = 0; i < optionList->NumChildren(); ++i) {
        gui::GObject* item = optionList->GetChildAt(i);
        gui::GTween::Kill(item);
        item->SetScale(1, 1);
        item->SetAlpha(1);
        if (auto* anim = ItemChildAs<ReadOptionClickAnim>(item, "clickAnim")) anim->Cancel();
        if (auto* progress = ItemChildAs<ReadTimeLimitProgressCom>(item, "progress")) progress->Clear();
    }
}

void ReadShowDialog::RemoveOptions() {
    if (!optionList) return;
    // Before the items go to the pool, as StopItems reaches them only through the list.
    StopItems();
    if (optionList->NumChildren() > 0) optionList->RemoveChildrenToPool();
    TouchableWhileFilled(optionList);
}

// Fades out after a pause of 0.15 s and is done at 0.3 s. The options stay until then, so they
// fade along with the box.
void ReadShowDialog::Exit() {
    // Cleared even when there is no dialogUI, so a membership change no longer redraws anything.
    showing = false;
    gui::Timers::Inst().Remove(autoPickTimer);
    if (!dialogUI) return;
    gui::GTween::Kill(dialogUI);
    exiting = true;
    dialogUI->TweenFade(0, 0.15f)->SetDelay(0.15f)->OnComplete([this] {
        exiting = false;
        RemoveOptions();
        SendTokenState(false);
        dialogUI->SetVisible(false);
        // Opaque again once hidden, for a next showing that does not pass through OnLoad.
        dialogUI->SetAlpha(1);
    });
}

// Does the clean-up of the exit's end early, but leaves the box visible. Without a running exit it
// changes nothing, so callers need not ask first.
void ReadShowDialog::StopExit() {
    if (!exiting || !dialogUI) return;
    exiting = false;
    // Killing the tween drops its completion handler, which would hide the box under the new line.
    gui::GTween::Kill(dialogUI);
    RemoveOptions();
    SendTokenState(false);
    dialogUI->SetAlpha(1);
}

void ReadShowDialog::Destory() {
    if (!isInit) return;
    ReadBaseDialog::Destory();
    showing = false;
    if (typeEffect) typeEffect->Cancel();
    typeEffect.reset();
    gui::Timers::Inst().RemoveOwner(this);
    StopItems();
    if (dialogUI) gui::GTween::Kill(dialogUI);
    if (optionList) optionList->onClickItem.RemoveOwner(this);
}

// Turns true with the accepted tap, before the click animation has ended and the option is
// announced.
bool ReadShowDialog::CanGoOn() {
    if (!HasChoice()) return true;
    return alreadySelectOption;
}

// True only when this call cut the typing short, so a caller can tell a tap that completed the
// text from one that found it complete.
bool ReadShowDialog::FinishShowContent() {
    if (contentFinishShow) return false;
    if (typeEffect) typeEffect->Cancel();
    gui::Timers::Inst().Remove(printTimer);
    contentFinishShow = true;
    typeEffect.reset();
    return true;
}

engine::Routine ReadCenterDialog::Init() {
    if (isInit) co_return;
    dialogName = "CenterDialog";
    co_await CreateDialog();
}

engine::Routine ReadIntroDialog::Init() {
    if (isInit) co_return;
    // One value drives two things: the text starts typing just as the unfolding in OnLoad, which
    // lasts equally long, ends.
    delayShowContent = 0.5f;
    dialogName = "IntroDialog";
    co_await CreateDialog();
}

void ReadIntroDialog::AdapativeDialogeNode() {
    if (!dialogUI || !parent) return;
    dialogUI->SetSize(parent->Width(), parent->Height());
    dialogUI->SetXY(0, 0);
    // The size set above holds for now; the relation keeps the box filling its parent when that is
    // resized later.
    dialogUI->AddRelation(parent, gui::RelationType::Size);
}

void ReadIntroDialog::OnLoad() {
    if (!dialogUI) return;
    StopExit();
    gui::GTween::Kill(dialogUI);
    dialogUI->SetScale(1, 0.5f);
    dialogUI->SetAlpha(0);
    // BackOut overshoots full height and returns by itself, so no second settling tween is needed
    // as in the base.
    dialogUI->TweenScale({1, 1}, delayShowContent)->SetEase(gui::EaseType::BackOut);
    dialogUI->TweenFade(1, 0.5f);
}
