#pragma once
// The show box: a typed text, an optional speaker name and an option list;
// the narration, intro and speech boxes derive from it (so may the other
// boxes that show a text with options).
//
// Per chat (InitChat): the text (role references replaced by names) is typed
// into "contentTxt" one glyph per frame from delayShowContent seconds on; a
// tap completes it (FinishShowContent). Options are rendered from the
// chat's choice; taps on them count from delayShowContent + 1 s. A paid
// option is charged when taken (a member pays 70%), or the diamonds offer
// opens and the box keeps waiting. A timed choice runs 3 s bars on its paid
// options and, when it also has a free one, takes the first free option at
// 3 s. A take plays the item's 0.5 s click animation under the global modal
// wait, then announces the option (SelectOption). CanGoOn: a chat without
// a choice at once, with a choice once an option was taken. A selectId whose
// choice has no options counts as no choice (with a warning).
//
// Every timer of the box (typing, option gate, automatic pick, the bars'
// and the click animation's) ends with Destory or the box itself. Membership
// changes re-render the shown options, but not after a take or after Exit.
//
// A derived box:
// - sets dialogName and calls CreateDialog from its Init (first use only);
// - calls ReadShowDialog::InitDialogeNode first when it overrides it (the
//   children, the option taps and the membership event are wired there);
// - calls ReadShowDialog::InitChat first when it overrides it, and returns
//   its seconds;
// - calls ReadShowDialog::Destory when it overrides it;
// - overrides SelectOption to announce a taken option another way (the
//   look picker); the charge, the sound and the click animation come first;
// - may override OnClickOption to refuse a tap before any charge, then
//   hand the others to ReadShowDialog::OnClickOption;
// - missing children ("contentTxt", "optionList", "nameTxt", and in an item
//   "freeStyle", "diamondStyle", "contentTxt", "contentPriceTxt",
//   "priceTxt", "progress", "clickAnim") only leave their feature out.
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/TimerCallback.h"
#include "reader/ReadBaseDialog.h"

namespace gui {
class GList;
class GTextField;
class TypingEffect;
}  // namespace gui

class ReadShowDialog : public ReadBaseDialog {
public:
    static constexpr float OPTIONS_AFTER = 1.0f;
    static constexpr float TIME_LIMIT = 3.0f;
    static constexpr float CLICK_ANIM_TIME = 0.5f;
    static constexpr const char* PURCHASE_SC = "reading";

    explicit ReadShowDialog(gui::UIPanel* panel);
    ~ReadShowDialog() override;

    int freeOpIndex = -1;
    float delayShowContent = 0;
    gui::GTextField* contentTxt = nullptr;
    gui::GList* optionList = nullptr;
    gui::GObject* nameTxt = nullptr;
    std::unique_ptr<gui::TypingEffect> typeEffect;
    std::string formatContent;
    bool contentFinishShow = false;
    bool initOptionFinished = false;
    bool alreadySelectOption = false;
    std::optional<std::vector<ChapterSelect>> optionCfgList;

    void OnLoad() override;
    void InitDialogeNode() override;
    float InitChat(const ChapterChatPtr& chat) override;
    void AddEvent() override;
    void RemoveEvent() override;
    void Exit() override;
    void Destory() override;
    bool CanGoOn() override;
    bool FinishShowContent() override;

    void InitContent();
    void InitOptions();
    void InitOptionsTimeLimit();
    // One more glyph per call; at the end the timer goes and the text counts as shown.
    void PrintText();
    // Renders option `index` into `node`; showAction: with the entry animation.
    void SetOptionListItem(int index, gui::GObject* node, bool showAction);
    // A tap on the option item `node` of optionList (or the automatic pick).
    virtual void OnClickOption(gui::GObject* node);
    void OnVipDataChange();
    // The automatic pick of a timed choice is pending.
    bool AutoPickPending() const;

protected:
    // Announces a taken option once its click animation ended; isFree: it
    // cost nothing before this tap. The base sends ReadOptionSelectedEvent.
    virtual void SelectOption(const ChapterSelect& option, bool isFree);
    void RemoveOptions();
    bool HasChoice() const;
    // Ends a running exit fade at once, the box left opaque.
    void StopExit();

    gui::TimerCallback printTimer;
    gui::TimerCallback optionsReadyTimer;
    gui::TimerCallback autoPickTimer;
    bool exiting = false;
    // Between InitChat and Exit: a membership change may re-render the options.
    bool showing = false;

private:
    void AfterClickAnim(gui::GObject* node, const ChapterSelect& option, bool isFree);
    void PlayOptionsExit();
    void StopItems();
};

// Narration (chat type 1): "CenterDialog", pops open for each chat.
class ReadCenterDialog : public ReadShowDialog {
public:
    using ReadShowDialog::ReadShowDialog;
    engine::Routine Init() override;
};

// Intro text (chat type 0): "IntroDialog" fills its node, unfolds vertically
// and types after half a second.
class ReadIntroDialog : public ReadShowDialog {
public:
    using ReadShowDialog::ReadShowDialog;
    engine::Routine Init() override;
    void AdapativeDialogeNode() override;
    void OnLoad() override;
};
