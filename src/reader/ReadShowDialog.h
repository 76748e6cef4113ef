#pragma once
// The show box: a box with a typed text, an optional speaker name and an
// option list; the narration, intro and speech boxes derive from it.
//
// The chat's text (role references replaced by names) is typed into
// "contentTxt" one glyph per frame, starting delayShowContent seconds after
// the chat is shown; a tap completes it (FinishShowContent). Options can be
// taken from delayShowContent + 1 s on. CanGoOn: a chat without a choice at
// once, with a choice once an option was taken. A selectId whose choice has
// no options counts as no choice (with a warning).
//
// Only free options are taken here; paid options, time limits and the
// re-pricing for members join with the choice boxes.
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
    explicit ReadShowDialog(gui::UIPanel* panel);
    ~ReadShowDialog() override;

    int freeOpIndex = -1;
    float delayShowContent = 0;
    gui::GTextField* contentTxt = nullptr;
    gui::GList* optionList = nullptr;
    gui::GObject* nameTxt = nullptr;
    std::unique_ptr<gui::TypingEffect> typeEffect;
    bool contentFinishShow = false;
    bool initOptionFinished = false;
    bool alreadySelectOption = false;
    std::optional<std::vector<ChapterSelect>> optionCfgList;

    void OnLoad() override;
    void InitDialogeNode() override;
    float InitChat(const ChapterChatPtr& chat) override;
    void Exit() override;
    void Destory() override;
    bool CanGoOn() override;
    bool FinishShowContent() override;

    void InitContent();
    void InitOptions();
    // One more glyph per call; at the end the timer goes and the text counts as shown.
    void PrintText();

protected:
    // A tap on the option row at `index`.
    virtual void OnClickOption(int index);
    // Takes a free option: the option's sound, then ReadOptionSelectedEvent.
    virtual void SelectOption(const ChapterSelect& option);
    void RemoveOptions();
    bool HasChoice() const;
    // Ends a running exit fade at once, the box left opaque.
    void StopExit();

    gui::TimerCallback printTimer;
    gui::TimerCallback optionsReadyTimer;
    bool exiting = false;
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

// Speech (chat type 2): "LeftDialog" for the leading role, "RightDialog" for the others.
class ReadRoleDialog : public ReadShowDialog {
public:
    ReadRoleDialog(gui::UIPanel* panel, const std::string& name);
    engine::Routine Init() override;
    void InitDialogeNode() override;
    float InitChat(const ChapterChatPtr& chat) override;

    gui::GObject* mindHeart = nullptr;
    gui::GObject* arrow = nullptr;
};
