#pragma once
// The phone call (chat type 6): a top area with the other party's head and
// name, and two halves, the leading role's ("self") and the other speaker's,
// one shown at a time with the line's text typed glyph by glyph. The first
// line of a run only sets the top area and steps on by itself; a half plays
// its show transition when the speaker changes and its hide transition
// before the other speaker's line (the controller waits both).
//
// Invariants:
// - Options are offered on the leading role's lines only; a choice on the
//   opening or another speaker's line, or one naming no options, goes on as
//   no choice (logged).
// - The option list holds only the current line's items (SetOptions empties
//   it first), and a tap maps to the option its item shows.
// - One take per line: alreadySelectOption is set before any charge and
//   cleared only when the charge is refused. Options take taps from 1 s after
//   the line was set.
// - A row charges the price it shows; when the price at the tap differs
//   (membership changed since), the row is shown anew and nothing is charged.
// - The opening's automatic step is sent only after the engine finished
//   staging the line, so the call never stops on its top area.
// Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "gui/TimerCallback.h"
#include "reader/ReadBaseDialog.h"
#include "reader/ReadOpeningStep.h"

namespace gui {
class GList;
class GObject;
class GTextField;
class Transition;
class TypingEffect;
}  // namespace gui
class RoleIconComponent;

class ReadPhoneDialog : public ReadBaseDialog {
public:
    explicit ReadPhoneDialog(gui::UIPanel* panel);
    ~ReadPhoneDialog() override;

    static constexpr float OPTIONS_AFTER_SECONDS = 1.0f;

    bool isFirst = true;
    bool isSelf = false;
    ChapterChatPtr setContentChat;
    bool alreadySelectOption = false;
    bool contentFinishShow = false;
    std::unique_ptr<gui::TypingEffect> typeEffect;
    bool initOptionFinished = false;
    std::optional<std::vector<ChapterSelect>> optionCfgList;

    gui::GObject* topOtherNameTxt = nullptr;
    std::unique_ptr<RoleIconComponent> otherHeadIcon;
    gui::GObject* selfChat = nullptr;
    std::unique_ptr<RoleIconComponent> selfHeadIcon;
    gui::GObject* selfNameTxt = nullptr;
    gui::GTextField* selfContentTxt = nullptr;
    gui::GList* optionList = nullptr;
    gui::GObject* otherChat = nullptr;
    gui::GObject* otherNameTxt = nullptr;
    gui::GTextField* otherContentTxt = nullptr;
    gui::GObject* globalTouch = nullptr;
    gui::Transition* selfShowAnim = nullptr;
    gui::Transition* selfHideAnim = nullptr;
    gui::Transition* otherShowAnim = nullptr;
    gui::Transition* otherHideAnim = nullptr;

    engine::Routine Init() override;
    void InitDialogeNode() override;
    void AdapativeDialogeNode() override;
    float InitChat(const ChapterChatPtr& chat) override;
    void AddEvent() override;
    void RemoveEvent() override;
    void Exit() override;
    void Destory() override;
    bool CanGoOn() override;
    float ExitTalkingDialog(const ChapterChatPtr& nextChat) override;

    void OnClickTouchNode();
    bool CheckFinishShowContent();
    void InitInfo(const ChapterChatPtr& chat);
    float ChangeChat(const ChapterChatPtr& chat);
    float SetSelfTalk(const ChapterChatPtr& chat);
    float SetOtherTalk(const ChapterChatPtr& chat);
    void SetContent(gui::GTextField* textField);
    void PrintText();
    void SetOptions();
    void SetOptionListItem(int index, gui::GObject* item);
    void ClickOptionItem(gui::GObject* item);
    void OptionExitAnim();
    void RecycleOptionList();
    void DoEnterAnim();
    void DoExitAnim();
    void Recycle();

private:
    struct OptionRow {
        ChapterSelect option;
        bool isFree = false;
        int shownPrice = 0;
    };
    // The line shows options (a leading role's line whose choice has some).
    bool HasChoice() const;
    float ShowHalf(gui::Transition* showAnim);
    void StopTyping();

    std::map<gui::GObject*, OptionRow> optionRows;
    gui::TimerCallback printTimer;
    gui::TimerCallback optionsTimer;
    ReadOpeningStep openingStep;
};
