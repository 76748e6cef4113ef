#pragma once
// The text-message thread (chat type 7): a title naming the other party and
// a virtual list of rows, one run of type-7 lines per thread. The first line
// of a run only names the thread and steps on by itself; every later line
// appends a spacer (from the second bubble on), its bubble (the leading
// role's on the right) and one row per option of its choice.
//
// Invariants:
// - Only the current line's option rows take taps, and only until one of
//   them is taken: `taken` is set before any charge and cleared only when the
//   charge is refused, and rendering never re-arms the rows of a taken line.
// - A row charges the price it shows; when the price at the tap differs
//   (membership changed since), the row is shown anew and nothing is charged.
// - 0.5 s after a take the line's spacer, bubble and options leave; rows of
//   other lines stay.
// - The opening's automatic step is sent only after the engine finished
//   staging the line, so the thread never stops on its title.
// - Every timer, tween and handler dies with the box (Destory).
// Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/TimerCallback.h"
#include "reader/ReadBaseDialog.h"
#include "reader/ReadOpeningStep.h"
#include "reader/chat/ChatReadControls.h"

namespace gui {
class GList;
class GObject;
}  // namespace gui
class RoleIconComponent;

class ReadMessageDialog : public ReadBaseDialog {
public:
    explicit ReadMessageDialog(gui::UIPanel* panel);
    ~ReadMessageDialog() override;

    static constexpr float REMOVE_SECONDS = 0.5f;

    bool isFirst = true;
    gui::GList* dialogList = nullptr;
    std::vector<ChatReadItem> chatList;
    gui::GObject* nameTxt = nullptr;
    bool canGoOn = false;
    std::map<std::string, std::unique_ptr<RoleIconComponent>> iconMap;

    engine::Routine Init() override;
    void InitDialogeNode() override;
    void AdapativeDialogeNode() override;
    float InitChat(const ChapterChatPtr& chat) override;
    void AddEvent() override;
    void RemoveEvent() override;
    void Exit() override;
    void Destory() override;
    bool CanGoOn() override { return canGoOn; }

    void OnClickItem();
    void InitInfo(const ChapterChatPtr& chat);
    void AddChat(const ChapterChatPtr& chat);
    void AddChatData();
    std::string GetListItemResource(int index) const;
    void RenderListItem(int index, gui::GObject* item);
    RoleIconComponent* GetRoleIconCom(const std::string& id, gui::GComponent* component);
    void RemoveNowOptionChat(const ChapterChatPtr& targetChat);
    void DoEnterAnim();
    void DoExitAnim();
    void Recycle();

private:
    struct OptionRow {
        ChatReadItem row;
        bool isFree = false;
        int shownPrice = 0;
    };
    void SetChatRoleItem(const ChatReadItem& row, gui::GObject* item);
    void SetChatBlockItem(const ChatReadItem& row, gui::GObject* item);
    void SetChatOptionItem(const ChatReadItem& row, gui::GObject* item);
    void OnClickOption(gui::GObject* item);

    std::map<gui::GObject*, OptionRow> optionRows;
    bool taken = false;
    ReadOpeningStep openingStep;
};
