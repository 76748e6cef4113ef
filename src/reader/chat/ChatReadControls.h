#pragma once
// The chat-story reader "ChatReadView": the interactive engine without a
// stage (every stage, touch, mask and ticket step ends at once), showing each
// walked chat as rows of one virtual message list. Speech lines are bubbles,
// everything else centred text, a choice a column of option rows that only
// the chat being shown may tap. Options are free. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reader/ReadDialogControl.h"
#include "reader/ReadGmControl.h"
#include "reader/ReadMainControl.h"
#include "reader/ReadStageControls.h"
#include "reader/RoleIconComponent.h"

namespace gui {
class GList;
class GObject;
}  // namespace gui

enum class ChatReadItemType {
    LeftItem = 0,
    RightItem = 1,
    CenterItem = 2,
    OptionItem = 3,
    BlockItem = 4,
    OptionDescItem = 5,
};

// One row of a message thread; a spacer belongs to the chat after it.
struct ChatReadItem {
    ChatReadItem(ChatReadItemType type, ChapterChatPtr chat, std::shared_ptr<ChapterSelect> select = nullptr,
                 int selectIndex = -1, int height = 60)
        : type(type),
          chat(std::move(chat)),
          select(std::move(select)),
          selectIndex(selectIndex),
          height(height) {}
    ChatReadItemType type;
    ChapterChatPtr chat;
    std::shared_ptr<ChapterSelect> select;
    int selectIndex;
    int height;
};

// The message list was tapped.
struct ChatReadItemClick {};

class ChatReadDialogControl : public ReadDialogControl {
public:
    static constexpr const char* LEADING_ROLE = "1110001";
    static constexpr int CENTER_FONT_SIZE = 50;
    static constexpr uint8_t GREY_WITH_CHOICE = 59;
    static constexpr uint8_t GREY_PLAIN = 102;

    ~ChatReadDialogControl() override;

    gui::GList* dialogList = nullptr;
    std::vector<ChatReadItem> chatList;
    ChapterChatPtr nowChat;
    bool canGoOn = false;
    bool isAddHistroyChats = false;

    void Init() override;
    void OnDestroy() override;
    bool IsCurrentDialogFinish() override;
    engine::Routine LoadDialog(ChapterChatPtr chat) override;
    engine::Routine ClearDialog(ChapterChatPtr chat) override;

    void AddChatData(const ChapterChatPtr& chat);
    void AddHistroyChats(const ChapterChatPtr& now);
    // Removes every row of the choice's chat (same record, not same id).
    void RemoveNowOptionChat(const ChapterChatPtr& targetChat);
    void ClearView();
    static bool CheckChatValid(const ChapterChat& chat);
    static std::string ItemUrl(ChatReadItemType type);

private:
    std::string ProvideItem(int index) const;
    void RenderItem(int index, gui::GObject* row);
    void OnClickOption(gui::GObject* row, const ChatReadItem& item);
    void ShowCount();
    // The speaker's head beside a bubble, hidden for a role without pictures.
    void ShowAvatar(gui::GComponent* row, const ChatReadItem& item);

    // One head per bubble row object; the virtual list reuses the rows.
    std::map<gui::GObject*, std::unique_ptr<RoleIconComponent>> avatars;

    // The choice whose option was taken; its rows take no further taps.
    ChapterChatPtr takenChoice;
};

// The debug overlay of the chat reader; it shows nothing yet.

class ChatReadControl : public ReadMainControl {
public:
    ChatReadDialogControl* chatDialogControl = nullptr;
    ChatReadGmControl* chatGmControl = nullptr;

    void InitMgr() override;
    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void OnOptionSelected(const ReadOptionSelectedEvent& event) override;
    bool IsCurrentDialogFinish() override;
    engine::Routine LoadBgRes(ChapterChatPtr chat) override;
    engine::Routine DoEffect(ChapterChatPtr chat) override;
    void DoVibrate(const ChapterChatPtr& chat) override;
    engine::Routine DoBgAnimation(ChapterChatPtr chat) override;
    engine::Routine LoadRole(ChapterChatPtr chat) override;
    engine::Routine DoCameraAnim(ChapterChatPtr chat) override;
    engine::Routine LoadDialog(ChapterChatPtr chat) override;
    void GameOver() override;
    void ToggleTouchLayer(const ChapterChatPtr& chat) override;
    engine::Routine ClearDialog(ChapterChatPtr chat) override;
    engine::Routine ClearCamera(ChapterChatPtr chat) override;
    engine::Routine ClearRole(ChapterChatPtr chat) override;
    engine::Routine ClearEffect(ChapterChatPtr chat) override;
    engine::Routine ShowFullScreenMask() override;
    void ReplayGame(const ReadReplayGameEvent& event) override;
    engine::Routine CheckIfNeedConsumeTicket() override;

    void SaveOptionNextId(const ReadOptionSelectedEvent& event);
};
