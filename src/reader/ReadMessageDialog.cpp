#include "reader/ReadMessageDialog.h"

#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/GList.h"
#include "gui/GTween.h"
#include "gui/Relations.h"
#include "gui/Timers.h"
#include "model/ReadEvents.h"
#include "reader/ReadOptionPay.h"
#include "reader/RoleIconComponent.h"
#include "storage/NovelRoleIconResCacheMgr.h"
#include "story/ChapterMgr.h"
#include "story/RoleMgr.h"

namespace {

// The bar's diamond balance stands while a paid option of the thread is on screen.
void ShowBalance(bool isShow) {
    engine::EventBus::Inst().Send(ReadSetDiamondInfoTokenStateEvent{isShow});
}

constexpr const char* LEFT_ITEM = "ui://Read/MessageLeftItem";
constexpr const char* RIGHT_ITEM = "ui://Read/MessageRightItem";
constexpr const char* OPTION_ITEM = "ui://Read/MessageOptionItem";
constexpr const char* BLOCK_ITEM = "ui://Read/MessageBlockItem";

}  // namespace

ReadMessageDialog::ReadMessageDialog(gui::UIPanel* panel) : ReadBaseDialog(panel) {}

ReadMessageDialog::~ReadMessageDialog() {
    gui::Timers::Inst().RemoveOwner(this);
    engine::EventBus::Inst().UnregisterAll(this);
}

engine::Routine ReadMessageDialog::Init() {
    if (isInit) co_return;
    dialogName = "MessageDialog";
    co_await CreateDialog();
}

void ReadMessageDialog::InitDialogeNode() {
    if (!dialogUI) return;
    dialogList = dialogUI->GetChild<gui::GList>("dialogList");
    nameTxt = dialogUI->GetChild("nameTxt");
    if (!dialogList || !nameTxt)
        engine::LogError("ReadMessageDialog: \"MessageDialog\" lacks dialogList or nameTxt");
    if (dialogList) {
        dialogList->SetVirtual();
        dialogList->itemProvider = [this](int index) { return GetListItemResource(index); };
        dialogList->itemRenderer = [this](int index, gui::GObject* item) { RenderListItem(index, item); };
    }
    AddEvent();
}

void ReadMessageDialog::AdapativeDialogeNode() {
    if (!dialogUI || !parent) return;
    dialogUI->SetSize(parent->Width(), parent->Height());
    dialogUI->SetXY(0, 0);
    dialogUI->AddRelation(parent, gui::RelationType::Size);
}

void ReadMessageDialog::AddEvent() {
    if (dialogList) dialogList->onClick.Add([this] { OnClickItem(); }, this);
    engine::EventBus::Inst().Register<ReadNextChatDoneEvent>(
        this, [this](const ReadNextChatDoneEvent& e) { openingStep.OnLineDone(e.chat); });
}

void ReadMessageDialog::RemoveEvent() {
    if (dialogList) dialogList->onClick.RemoveOwner(this);
    engine::EventBus::Inst().Unregister<ReadNextChatDoneEvent>(this);
}

float ReadMessageDialog::InitChat(const ChapterChatPtr& shown) {
    ReadBaseDialog::InitChat(shown);
    if (isFirst) {
        InitInfo(chat);
        isFirst = false;
        return ReadOpeningStep::WAIT_SECONDS;
    }
    AddChat(chat);
    return 0;
}

void ReadMessageDialog::OnClickItem() {
    if (CanGoOn()) engine::EventBus::Inst().Send(ReadTurnToNextChatEvent{});
}

void ReadMessageDialog::InitInfo(const ChapterChatPtr& opening) {
    canGoOn = false;
    taken = false;
    chatList.clear();
    optionRows.clear();
    if (dialogList) dialogList->SetNumItems(0);
    if (nameTxt) nameTxt->SetText(RoleMgr::Inst().GetRoleName(opening->roleId));
    openingStep.Start(
        opening, [this] { canGoOn = true; }, [this] { OnClickItem(); });
    DoEnterAnim();
}

void ReadMessageDialog::AddChat(const ChapterChatPtr&) {
    AddChatData();
    if (!dialogList) return;
    dialogList->SetNumItems(static_cast<int>(chatList.size()));
    dialogList->ScrollToView(static_cast<int>(chatList.size()) - 1, false);
}

void ReadMessageDialog::AddChatData() {
    canGoOn = false;
    taken = false;
    openingStep.Cancel();
    const auto type =
        RoleMgr::IsLeftRole(chat->roleId) ? ChatReadItemType::RightItem : ChatReadItemType::LeftItem;
    if (!chatList.empty()) chatList.emplace_back(ChatReadItemType::BlockItem, chat);
    chatList.emplace_back(type, chat);
    std::optional<std::vector<ChapterSelect>> options;
    if (chat->selectId != 0) {
        options = ChapterMgr::Inst().GetOptionsBySelectId(std::to_string(chat->selectId));
        if (!options || options->empty())
            engine::LogWarning("ReadMessageDialog: chat " + chat->id + " names choice " +
                               std::to_string(chat->selectId) +
                               ", which has no options; it goes on like a chat without a choice");
    }
    if (!options || options->empty()) {
        canGoOn = true;
        ShowBalance(false);
        return;
    }
    bool paid = false;
    for (size_t i = 0; i < options->size(); ++i) {
        chatList.emplace_back(ChatReadItemType::OptionItem, chat,
                              std::make_shared<ChapterSelect>((*options)[i]), static_cast<int>(i));
        paid |= !ChapterMgr::Inst().IsOptionFree((*options)[i]);
    }
    ShowBalance(paid);
}

std::string ReadMessageDialog::GetListItemResource(int index) const {
    if (index < 0 || index >= static_cast<int>(chatList.size())) return LEFT_ITEM;
    switch (chatList[index].type) {
        case ChatReadItemType::RightItem:
            return RIGHT_ITEM;
        case ChatReadItemType::OptionItem:
            return OPTION_ITEM;
        case ChatReadItemType::BlockItem:
            return BLOCK_ITEM;
        default:
            return LEFT_ITEM;
    }
}

void ReadMessageDialog::RenderListItem(int index, gui::GObject* item) {
    if (!item || index < 0 || index >= static_cast<int>(chatList.size())) return;
    const ChatReadItem& row = chatList[index];
    // A reused cell must not keep an option's tap or binding from its last row.
    optionRows.erase(item);
    item->onClick.RemoveOwner(this);
    switch (row.type) {
        case ChatReadItemType::LeftItem:
        case ChatReadItemType::RightItem:
            SetChatRoleItem(row, item);
            break;
        case ChatReadItemType::BlockItem:
            SetChatBlockItem(row, item);
            break;
        case ChatReadItemType::OptionItem:
            SetChatOptionItem(row, item);
            break;
        default:
            break;
    }
}

void ReadMessageDialog::SetChatRoleItem(const ChatReadItem& row, gui::GObject* item) {
    auto* com = dynamic_cast<gui::GComponent*>(item);
    if (!com) return;
    RoleMgr& roles = RoleMgr::Inst();
    SetChildText(com, "nameTxt", roles.GetRoleName(row.chat->roleId));
    SetChildText(com, "contentTxt", roles.FormatContentWithRoleName(row.chat->content));
    auto* head = com->GetChild<gui::GComponent>("headIcon");
    auto* icon = head ? head->GetChild<gui::GComponent>("icon") : nullptr;
    if (RoleIconComponent* view = GetRoleIconCom(item->Id(), icon)) view->InitRole(row.chat);
}

void ReadMessageDialog::SetChatBlockItem(const ChatReadItem& row, gui::GObject* item) {
    item->SetSize(item->Width(), static_cast<float>(row.height));
}

void ReadMessageDialog::SetChatOptionItem(const ChatReadItem& row, gui::GObject* item) {
    auto* com = dynamic_cast<gui::GComponent*>(item);
    if (!com || !row.select) return;
    const ChapterSelect& option = *row.select;
    const bool isFree = ChapterMgr::Inst().IsOptionFree(option);
    const int price = ChapterMgr::GetOptionPrice(option.price);
    const std::string text = RoleMgr::Inst().FormatContentWithRoleName(option.content);
    ShowChild(com, "freeStyle", isFree);
    ShowChild(com, "diamondStyle", !isFree);
    SetChildText(com, isFree ? "contentTxt" : "contentPriceTxt", text);
    SetChildText(com, "priceTxt", std::to_string(price));
    const bool live = row.chat == chat && !taken;
    item->SetTouchable(live);
    if (!live) return;
    optionRows.insert_or_assign(item, OptionRow{row, isFree, price});
    const float delay = 0.1f + 0.1f * static_cast<float>(row.selectIndex);
    gui::GTween::Kill(item);
    item->TweenScale({1.15f, 1.15f}, 0.25f)->SetEase(gui::EaseType::SineOut)->SetDelay(delay);
    item->TweenFade(1, 0.25f)->SetEase(gui::EaseType::SineOut)->SetDelay(delay);
    gui::GTween::To(gui::Vec2{1.15f, 1.15f}, gui::Vec2{1, 1}, 0.16f)
        ->SetTarget(item, gui::TweenPropType::Scale)
        ->SetEase(gui::EaseType::SineIn)
        ->SetDelay(delay + 0.25f);
    item->onClick.Add([this, item] { OnClickOption(item); }, this);
}

void ReadMessageDialog::OnClickOption(gui::GObject* item) {
    auto found = optionRows.find(item);
    if (found == optionRows.end() || taken) return;
    const OptionRow bound = found->second;
    if (bound.row.chat != chat || !bound.row.select) return;
    const ChapterSelect option = *bound.row.select;
    taken = true;
    if (!bound.isFree) {
        const int price = ChapterMgr::GetOptionPrice(option.price);
        if (price != bound.shownPrice) {
            // The membership changed since the row was shown: show the price that would be charged.
            taken = false;
            if (dialogList) dialogList->RefreshVirtualList();
            return;
        }
        if (!ReadOptionPay::Pay(option, price)) {
            taken = false;
            return;
        }
    }
    // Every row of the line is inert from here, the tapped one included.
    for (auto& [other, binding] : optionRows)
        if (binding.row.chat == bound.row.chat) {
            other->onClick.RemoveOwner(this);
            other->SetTouchable(false);
        }
    gui::GTween::Kill(item);
    gui::GTween::To(gui::Vec2{1, 1}, gui::Vec2{1.1f, 1.1f}, REMOVE_SECONDS)
        ->SetTarget(item, gui::TweenPropType::Scale)
        ->SetEase(gui::EaseType::SineIn);
    const ChapterChatPtr target = bound.row.chat;
    gui::Timers::Inst().CallLater(
        REMOVE_SECONDS,
        gui::TimerCallback(this, "Remove " + target->id, [this, target] { RemoveNowOptionChat(target); }));
    ShowBalance(false);
    engine::EventBus::Inst().Send(ReadOptionSelectedEvent{option, bound.isFree});
}

void ReadMessageDialog::RemoveNowOptionChat(const ChapterChatPtr& targetChat) {
    for (int i = static_cast<int>(chatList.size()) - 1; i >= 0; --i)
        if (chatList[i].chat == targetChat) chatList.erase(chatList.begin() + i);
    for (auto it = optionRows.begin(); it != optionRows.end();)
        it = it->second.row.chat == targetChat ? optionRows.erase(it) : std::next(it);
    if (dialogList) dialogList->SetNumItems(static_cast<int>(chatList.size()));
}

RoleIconComponent* ReadMessageDialog::GetRoleIconCom(const std::string& id, gui::GComponent* component) {
    auto found = iconMap.find(id);
    if (found != iconMap.end()) return found->second.get();
    if (!component) return nullptr;
    auto made = std::make_unique<RoleIconComponent>(component);
    RoleIconComponent* view = made.get();
    iconMap[id] = std::move(made);
    return view;
}

void ReadMessageDialog::DoEnterAnim() {
    FadeInBox();
}

void ReadMessageDialog::Exit() {
    DoExitAnim();
}

void ReadMessageDialog::DoExitAnim() {
    openingStep.Cancel();
    ShowBalance(false);
    FadeOutBox([this] {
        Recycle();
        isFirst = true;
    });
}

void ReadMessageDialog::Recycle() {
    for (auto& [id, view] : iconMap) view->Clear();
    iconMap.clear();
    NovelRoleIconResCacheMgr::Inst().ReleaseAllRes();
}

void ReadMessageDialog::Destory() {
    if (!isInit) return;
    RemoveEvent();
    gui::Timers::Inst().RemoveOwner(this);
    if (dialogUI) gui::GTween::Kill(dialogUI);
    for (auto& [item, binding] : optionRows) gui::GTween::Kill(item);
    optionRows.clear();
    Recycle();
}
