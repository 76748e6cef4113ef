/*
 * Shows a chat story as a growing message thread. The engine's load step hands a chat to the
 * dialog control, which appends row records to chatList and then resizes a virtual list that draws
 * them by index. canGoOn is the gate between the two controls: a plain line opens it, a choice
 * leaves it shut. Taps on the list and on options travel over the event bus to ChatReadControl,
 * while the dialog control removes the rows of an answered choice itself after a short delay. Init
 * has to run before chats are loaded, since it finds the list and sets its hooks.
 */
#include "reader/chat/ChatReadControls.h"

#include "account/Player.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/GList.h"
#include "gui/GTextField.h"
#include "gui/GTween.h"
#include "gui/GTweener.h"
#include "gui/ScrollPane.h"
#include "gui/Timers.h"
#include "gui/UIPanel.h"
#include "reader/ReadOverView.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/ChatNovelChapterMgr.h"
#include "story/ChatNovelMgr.h"
#include "story/ReadChapterConst.h"
#include "story/RoleMgr.h"
#include "ui/UIMgr.h"

namespace {

constexpr float OPTION_STEP = 0.1f;
constexpr float OPTION_GROW_SECONDS = 0.25f;
constexpr float OPTION_SETTLE_SECONDS = 0.16f;
constexpr float OPTION_GROW_SCALE = 1.15f;
constexpr float OPTION_TAP_SCALE = 1.1f;
constexpr float OPTION_TAP_SECONDS = 0.5f;

// Gives null when the owner has no UIPanel, so callers test the root before they look for
// children.
gui::GComponent* PanelRoot(const engine::Component& component) {
    auto* panel = component.Owner().GetComponent<gui::UIPanel>();
    return panel ? panel->ui() : nullptr;
}

gui::GTextField* Text(gui::GComponent* row, const char* name) {
    return row ? row->GetChild<gui::GTextField>(name) : nullptr;
}

// Rows grow with their text: a bubble keeps its padding round it, a centre row its top gap below.
void FitBubble(gui::GComponent* row, gui::GTextField* content) {
    gui::GObject* bubble = row->GetChild("bubble");
    if (!content || !bubble) return;
    // The gap above the text is used again below it. With the bubble at y 10 and a text at y 30
    // that is 100 high, the pad is 20, the bubble 140 and the row 10 + 140 + 4 = 154. The bubble
    // must be sized first, because the row reads its height back.
    const float pad = content->Y() - bubble->Y();
    bubble->SetHeight(content->Height() + pad * 2);
    row->SetHeight(bubble->Y() + bubble->Height() + 4);
}

void FitCentre(gui::GComponent* row, gui::GTextField* content) {
    // A text at y 20 with height 50 gives a row of 20 * 2 + 50 = 90.
    if (content) row->SetHeight(content->Y() * 2 + content->Height());
}

}  // namespace

// ---- the message list ----

ChatReadDialogControl::~ChatReadDialogControl() {
    // The delayed removal of a choice captures this control, so its timer must not outlive it,
    // even where OnDestroy was not run.
    gui::Timers::Inst().RemoveOwner(this);
}

std::string ChatReadDialogControl::ItemUrl(ChatReadItemType type) {
    switch (type) {
        case ChatReadItemType::LeftItem:
            return "ui://ChatRead/LeftItem";
        case ChatReadItemType::RightItem:
            return "ui://ChatRead/RightItem";
        case ChatReadItemType::OptionItem:
            return "ui://ChatRead/OptionItem";
        case ChatReadItemType::BlockItem:
            return "ui://ChatRead/BlockItem";
        default:
            return "ui://ChatRead/CenterItem";
    }
}

void ChatReadDialogControl::Init() {
    gui::GComponent* root = PanelRoot(*this);
    dialogList = root ? root->GetChild<gui::GList>("dialogList") : nullptr;
    if (!dialogList) {
        engine::LogError("ChatReadView: the child dialogList is missing");
        return;
    }
    dialogList->SetVirtual();
    // Both hooks read chatList at the moment they are called. The list holds no chat data itself,
    // so a change to chatList has to be followed by SetNumItems.
    dialogList->itemProvider = [this](int index) { return ProvideItem(index); };
    dialogList->itemRenderer = [this](int index, gui::GObject* row) { RenderItem(index, row); };
    // The tap is posted as an event, and ChatReadControl turns it into OnTouchEnd. Naming this as
    // the owner lets OnDestroy take the handler off again.
    dialogList->onClick.Add([] { engine::EventBus::Inst().Send(ChatReadItemClick{}); }, this);
}

void ChatReadDialogControl::OnDestroy() {
    // The base's boxes were never made; only the list's hooks and the heads go.
    gui::Timers::Inst().RemoveOwner(this);
    // The heads are keyed by raw row pointers and draw into those rows, so they are emptied and
    // dropped before the list is let go.
    for (auto& [row, avatar] : avatars) avatar->Clear();
    avatars.clear();
    if (!dialogList) return;
    dialogList->onClick.RemoveOwner(this);
    // Both hooks capture this; left in place, a list that outlives the control would call into a
    // destroyed object.
    dialogList->itemProvider = nullptr;
    dialogList->itemRenderer = nullptr;
    dialogList = nullptr;
}

bool ChatReadDialogControl::IsCurrentDialogFinish() {
    return canGoOn;
}

engine::Routine ChatReadDialogControl::LoadDialog(ChapterChatPtr chat) {
    // Set before any row is drawn, because RenderItem compares an option's chat with nowChat to
    // decide whether it can be tapped.
    nowChat = chat;
    if (chat) {
        // Earlier lines go in first so that they stand above the new one. This chat's own
        // AddChatData then has the last word on canGoOn.
        AddHistroyChats(chat);
        // The check logs an unexpected type and its result is not used: AddChatData still shows
        // such a chat as centred text.
        CheckChatValid(*chat);
        AddChatData(chat);
    }
    ShowCount();
    co_return;
}

engine::Routine ChatReadDialogControl::ClearDialog(ChapterChatPtr) {
    // The rows stay in the thread. With nowChat null, an option row drawn from here on cannot be
    // tapped.
    nowChat = nullptr;
    canGoOn = false;
    co_return;
}

// Appends the rows of one chat: a spacer unless the thread is empty, then a bubble or centred
// text, then one row per option. A choice with three options on a filled thread adds 1 + 1 + 3 = 5
// rows. They all carry the same chat pointer, which RemoveNowOptionChat later matches. The list is
// not resized here; the callers do that through ShowCount.
void ChatReadDialogControl::AddChatData(const ChapterChatPtr& chat) {
    canGoOn = false;
    // A chat with a selectId is a choice and becomes centred text even when its type is dialog.
    if (chat->selectId == 0 && chat->chatType == ReadChapterConst::CHAT_TYPE_DIALOG) {
        if (!chatList.empty()) chatList.emplace_back(ChatReadItemType::BlockItem, chat);
        chatList.emplace_back(
            chat->roleId == LEADING_ROLE ? ChatReadItemType::RightItem : ChatReadItemType::LeftItem, chat);
        canGoOn = true;
        return;
    }
    if (!chatList.empty()) chatList.emplace_back(ChatReadItemType::BlockItem, chat);
    chatList.emplace_back(ChatReadItemType::CenterItem, chat);
    if (chat->selectId == 0) {
        canGoOn = true;
        return;
    }
    auto options = ChatNovelChapterMgr::Inst().GetOptionsBySelectId(std::to_string(chat->selectId));
    if (!options) return;
    // Each option is copied into its own shared record, so a row does not depend on the returned
    // options staying alive. The index is kept for the staggered entrance.
    for (size_t i = 0; i < options->size(); ++i)
        chatList.emplace_back(ChatReadItemType::OptionItem, chat,
                              std::make_shared<ChapterSelect>((*options)[i]), static_cast<int>(i));
}

void ChatReadDialogControl::AddHistroyChats(const ChapterChatPtr& now) {
    if (isAddHistroyChats) return;
    // Past choices are left out; they would bring back option rows and shut the gate.
    for (const ChapterChatPtr& chat : ChatNovelChapterMgr::Inst().GetHistroyChats(*now))
        if (chat && chat->selectId == 0) AddChatData(chat);
    // ClearView does not reset this flag, so a replay does not fetch the history again through it.
    isAddHistroyChats = true;
    ShowCount();
}

void ChatReadDialogControl::RemoveNowOptionChat(const ChapterChatPtr& targetChat) {
    // Walks from the back so that an erase does not shift rows still to be visited; with three
    // rows, i takes 2, 1, 0. The spacer and the prompt carry the same chat and go too. targetChat
    // must be held outside chatList, since erasing would change a reference into it.
    for (size_t i = chatList.size(); i-- > 0;)
        if (chatList[i].chat == targetChat) chatList.erase(chatList.begin() + static_cast<std::ptrdiff_t>(i));
    if (dialogList) dialogList->SetNumItems(static_cast<int>(chatList.size()));
}

void ChatReadDialogControl::ShowAvatar(gui::GComponent* row, const ChatReadItem& item) {
    auto* head = row->GetChild<gui::GComponent>("headIcon");
    if (!head) return;
    const std::optional<NovelRole> role = ChatNovelRoleMgr::Inst().GetRoleConfigById(item.chat->roleId);
    const bool drawn = role && !role->body.empty();
    head->SetVisible(drawn);
    // The virtual list hands the same row object to different chats, so its head is made at first
    // use and then kept. A new entry starts out null, which is what the test below detects.
    auto& avatar = avatars[row];
    if (!avatar) {
        avatar = std::make_unique<RoleIconComponent>(head);
        // The role source is set once, before the head's first InitRole, so that it uses the same
        // manager as the lookup above.
        avatar->UseRoleMgr(&ChatNovelRoleMgr::Inst());
    }
    if (drawn)
        avatar->InitRole(item.chat);
    else
        avatar->Clear();
}

void ChatReadDialogControl::ClearView() {
    chatList.clear();
    if (dialogList) dialogList->SetNumItems(0);
}

bool ChatReadDialogControl::CheckChatValid(const ChapterChat& chat) {
    if (chat.chatType == ReadChapterConst::CHAT_TYPE_ASIDE ||
        chat.chatType == ReadChapterConst::CHAT_TYPE_DIALOG)
        return true;
    engine::LogError("文本小说chat类型不对！！！！ 配了类型： " + std::to_string(chat.chatType));
    return false;
}

void ChatReadDialogControl::ShowCount() {
    if (!dialogList) return;
    dialogList->SetNumItems(static_cast<int>(chatList.size()));
    // Keeps the newest row in view after the thread has grown.
    if (gui::ScrollPane* pane = dialogList->GetScrollPane()) pane->ScrollBottom(false);
}

std::string ChatReadDialogControl::ProvideItem(int index) const {
    // An index outside chatList still gets a valid row URL, and RenderItem then leaves that row
    // unfilled.
    if (index < 0 || index >= static_cast<int>(chatList.size())) return ItemUrl(ChatReadItemType::CenterItem);
    return ItemUrl(chatList[static_cast<size_t>(index)].type);
}

void ChatReadDialogControl::RenderItem(int index, gui::GObject* object) {
    auto* row = dynamic_cast<gui::GComponent*>(object);
    if (!row || index < 0 || index >= static_cast<int>(chatList.size())) return;
    const ChatReadItem& item = chatList[static_cast<size_t>(index)];
    const RoleMgr& roles = ChatNovelRoleMgr::Inst();
    // Rows are reused, so a case has to set both states of what it changes, such as the thought
    // mark shown or hidden. A value set for one chat alone would carry over to the next.
    switch (item.type) {
        case ChatReadItemType::LeftItem:
        case ChatReadItemType::RightItem: {
            if (auto* name = Text(row, "nameTxt")) name->SetText(roles.GetRoleName(item.chat->roleId));
            ShowAvatar(row, item);
            gui::GTextField* content = Text(row, "contentTxt");
            if (content) content->SetText(roles.FormatContentWithRoleName(item.chat->content));
            if (item.type != ChatReadItemType::RightItem) {
                FitBubble(row, content);
                break;
            }
            const bool thought = item.chat->mind == "1";
            if (gui::GObject* mind = row->GetChild("mind")) mind->SetVisible(thought);
            if (content) {
                // The style is read, changed and written back so that its other settings survive.
                // This comes before FitBubble because italics can change the height of the text.
                gui::TextStyle style = content->Style();
                style.italic = thought;
                content->SetStyle(style);
            }
            FitBubble(row, content);
            break;
        }
        case ChatReadItemType::CenterItem:
            if (gui::GTextField* content = Text(row, "contentTxt")) {
                content->SetText(roles.FormatContentWithRoleName(item.chat->content));
                content->SetFontSize(CENTER_FONT_SIZE);
                // The prompt of a choice gets grey 59, darker than the 102 of plain text. Text and
                // font size are set before FitCentre, which measures the result.
                const uint8_t grey = item.chat->selectId != 0 ? GREY_WITH_CHOICE : GREY_PLAIN;
                content->SetColor(gui::Color{grey, grey, grey, 255});
                FitCentre(row, content);
            }
            break;
        case ChatReadItemType::OptionItem: {
            if (auto* content = Text(row, "contentTxt"))
                content->SetText(roles.FormatContentWithRoleName(item.select ? item.select->content : ""));
            // After one option of the choice was taken, none of its rows answers again.
            const bool touchable = item.chat == nowChat && item.chat != takenChoice;
            row->SetPivot(0.5f, 0.5f);
            row->SetTouchable(touchable);
            // Removes the handler and the tweens of the cell's earlier use; otherwise one tap
            // could also answer for an older option, and old tweens would fight the new ones.
            row->onClick.Clear();
            gui::GTween::Kill(row);
            if (!touchable) {
                // A reused cell may still be faded out or mid-tween.
                row->SetScale(1, 1);
                row->SetAlpha(1);
                break;
            }
            // The row comes in unseen and fades up with its first growth.
            row->SetAlpha(0);
            // Options come in one after another. The third one, index 2, waits 0.1 * 3 = 0.3
            // seconds, reaches scale 1.15 at 0.55 and settles at 1 by 0.71.
            const float delay = OPTION_STEP * static_cast<float>(item.selectIndex + 1);
            row->TweenScale({OPTION_GROW_SCALE, OPTION_GROW_SCALE}, OPTION_GROW_SECONDS)
                ->SetDelay(delay)
                ->SetEase(gui::EaseType::SineOut);
            row->TweenFade(1, OPTION_GROW_SECONDS)->SetDelay(delay)->SetEase(gui::EaseType::SineOut);
            // The start value is written out because this tween is created while the row has not
            // grown yet, so its present scale would be the wrong place to begin.
            gui::GTween::To(gui::Vec2{OPTION_GROW_SCALE, OPTION_GROW_SCALE}, gui::Vec2{1, 1},
                            OPTION_SETTLE_SECONDS)
                ->SetTarget(row, gui::TweenPropType::Scale)
                ->SetDelay(delay + OPTION_GROW_SECONDS)
                ->SetEase(gui::EaseType::SineIn);
            // The handler keeps its own copy, since item refers into chatList, whose elements move
            // when rows are added or removed.
            ChatReadItem tapped = item;
            row->onClick.Add([this, row, tapped] { OnClickOption(row, tapped); }, this);
            break;
        }
        case ChatReadItemType::BlockItem:
            // The height comes from the row record, 60 unless another was given.
            row->SetHeight(static_cast<float>(item.height));
            break;
        case ChatReadItemType::OptionDescItem:
            break;
    }
}

void ChatReadDialogControl::OnClickOption(gui::GObject* row, const ChatReadItem& item) {
    // Marks the choice as answered for rows drawn later; the loop below deals with the option rows
    // that are on screen now.
    takenChoice = item.chat;
    if (dialogList)
        for (int i = 0; i < dialogList->NumChildren(); ++i) {
            // A child's position is not its item index in a virtual list: when the rows on screen
            // start at item 20, child 0 stands for item 20.
            const int index = dialogList->ChildIndexToItemIndex(i);
            if (index < 0 || index >= static_cast<int>(chatList.size())) continue;
            const ChatReadItem& shown = chatList[static_cast<size_t>(index)];
            if (shown.type != ChatReadItemType::OptionItem || shown.chat != item.chat) continue;
            gui::GObject* other = dialogList->GetChildAt(i);
            other->onClick.Clear();
            other->SetTouchable(false);
        }
    row->onClick.Clear();
    gui::GTween::Kill(row);
    row->SetScale(1, 1);
    row->TweenScale({OPTION_TAP_SCALE, OPTION_TAP_SCALE}, OPTION_TAP_SECONDS)->SetEase(gui::EaseType::SineIn);
    ChapterChatPtr chat = item.chat;
    // The rows stay until the tap pulse has run its 0.5 seconds. The timer is owned by this
    // control, so OnDestroy cancels a removal still waiting.
    gui::Timers::Inst().CallLater(OPTION_TAP_SECONDS,
                                  gui::TimerCallback(this, "RemoveOptionChat " + chat->id,
                                                     [this, chat] { RemoveNowOptionChat(chat); }));
    // Sent without waiting for the pulse, so new rows may arrive before the timer fires. That is
    // why the removal goes by chat and not by row index.
    if (item.select) engine::EventBus::Inst().Send(ReadOptionSelectedEvent{*item.select, true});
}

// ---- the engine ----

void ChatReadControl::InitMgr() {
    // Points the engine's inherited manager pointers at the chat story's own managers. NovelMgr
    // has to come first, as scoreMgr is read from it.
    NovelMgr = &ChatNovelMgr::Inst();
    ChapterMgr = &ChatNovelChapterMgr::Inst();
    RoleMgr = &ChatNovelRoleMgr::Inst();
    scoreMgr = NovelMgr->scoreMgr;
}

void ChatReadControl::Init() {
    gui::GComponent* root = PanelRoot(*this);
    returnBtn = root ? root->GetChild("returnBtn") : nullptr;
    if (!returnBtn) engine::LogError("ChatReadView: the child returnBtn is missing");
    chatDialogControl = Owner().GetComponent<ChatReadDialogControl>();
    chatGmControl = Owner().GetComponent<ChatReadGmControl>();
    // The dialog control's list is set up from here; either control may be absent from the owner,
    // hence the tests.
    if (chatDialogControl) chatDialogControl->Init();
    if (chatGmControl) chatGmControl->Init();
    // The header names the story being read.
    const NovelPtr& novel = ChatNovelMgr::Inst().GetCurrentNovel();
    if (gui::GObject* title = root ? root->GetChild("titleTxt") : nullptr)
        title->SetText(novel ? novel->title : std::string());
}

void ChatReadControl::AddEvent() {
    auto& bus = engine::EventBus::Inst();
    bus.Register<ReadOptionSelectedEvent>(this,
                                          [this](const ReadOptionSelectedEvent& e) { OnOptionSelected(e); });
    bus.Register<ChatReadItemClick>(this, [this](const ChatReadItemClick&) { OnTouchEnd(); });
    bus.Register<ReadReplayGameEvent>(this, [this](const ReadReplayGameEvent& e) { ReplayGame(e); });
    if (returnBtn) returnBtn->onClick.Add([this] { OnClickReturnBtn(); }, this);
}

void ChatReadControl::RemoveEvent() {
    // Mirrors AddEvent. An event registered there needs its line here too, or the bus would keep a
    // handler that captures a destroyed control.
    auto& bus = engine::EventBus::Inst();
    bus.Unregister<ReadOptionSelectedEvent>(this);
    bus.Unregister<ChatReadItemClick>(this);
    bus.Unregister<ReadReplayGameEvent>(this);
    if (returnBtn) returnBtn->onClick.RemoveOwner(this);
}

void ChatReadControl::OnOptionSelected(const ReadOptionSelectedEvent& event) {
    ReadMainControl::OnOptionSelected(event);
    SaveOptionNextId(event);
}

void ChatReadControl::SaveOptionNextId(const ReadOptionSelectedEvent& event) {
    Player& player = Player::Inst();
    // The key is built from the player's ids at this moment, not from the event, so moving this
    // call past a change of chat id would file the choice under another key.
    LocalStorage::SetString(
        LocalStorageKeys::GetChatReadSelectNextIdKey(player.GetNovelId(), player.GetChatId()),
        event.option.nextId);
}

bool ChatReadControl::IsCurrentDialogFinish() {
    // Without a dialog control the line counts as unfinished.
    return chatDialogControl && chatDialogControl->canGoOn;
}

engine::Routine ChatReadControl::LoadBgRes(ChapterChatPtr) {
    // The lone co_return is what makes this body a coroutine, so the engine can await the step and
    // go straight on. The other empty steps below work the same way.
    co_return;
}
engine::Routine ChatReadControl::DoEffect(ChapterChatPtr) {
    co_return;
}
void ChatReadControl::DoVibrate(const ChapterChatPtr&) {}
engine::Routine ChatReadControl::DoBgAnimation(ChapterChatPtr) {
    co_return;
}
engine::Routine ChatReadControl::LoadRole(ChapterChatPtr) {
    co_return;
}
engine::Routine ChatReadControl::DoCameraAnim(ChapterChatPtr) {
    co_return;
}
engine::Routine ChatReadControl::LoadDialog(ChapterChatPtr chat) {
    // Awaited, so the engine goes on after the chat's rows have been added.
    if (chatDialogControl) co_await chatDialogControl->LoadDialog(chat);
}
void ChatReadControl::ToggleTouchLayer(const ChapterChatPtr&) {}
engine::Routine ChatReadControl::ClearDialog(ChapterChatPtr chat) {
    if (chatDialogControl) co_await chatDialogControl->ClearDialog(chat);
}
engine::Routine ChatReadControl::ClearCamera(ChapterChatPtr) {
    co_return;
}
engine::Routine ChatReadControl::ClearRole(ChapterChatPtr) {
    co_return;
}
engine::Routine ChatReadControl::ClearEffect(ChapterChatPtr) {
    co_return;
}
engine::Routine ChatReadControl::ShowFullScreenMask() {
    co_return;
}
engine::Routine ChatReadControl::CheckIfNeedConsumeTicket() {
    co_return;
}

void ChatReadControl::GameOver() {
    // Started as a routine of its own because this method is no coroutine and cannot await it.
    engine::Routines::Start(this, ClearLastChat(nullptr));
    ReadOverView::Open(NovelType::Chat);
    engine::LogInfo("game over.");
}

void ChatReadControl::ReplayGame(const ReadReplayGameEvent& event) {
    // Empties the thread before the base restarts the story, so the first chat finds an empty
    // chatList and gets no spacer above it.
    if (chatDialogControl) chatDialogControl->ClearView();
    ReadMainControl::ReplayGame(event);
}
