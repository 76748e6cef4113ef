#pragma once
// The look picker, text-message and phone-call boxes in their plain form:
// show boxes that send the engine's walk events themselves.
// Taps on the screen never advance past them (CanGoOn is the base's false).
// - look picker (type 3): taking a look (a priced one charged like an
//   option; one unlocked by an ad not yet) stores its goodsId as the role's
//   choice of that kind, then sends ReadRoleSelectEvent;
// - message (type 7) and phone (type 6): a tap on the box completes the
//   typing, the next one sends ReadTurnToNextChatEvent (a chat with a choice
//   walks on by its option instead).
// The pickers, the message thread and the call halves come with their own
// boxes.
#include "reader/ReadShowDialog.h"

class ReadRoleSelectDialog : public ReadShowDialog {
public:
    explicit ReadRoleSelectDialog(gui::UIPanel* panel) : ReadShowDialog(panel) {}
    int novelId = -1;
    engine::Routine Init() override;
    bool CanGoOn() override { return false; }
    // A look unlocked by a rewarded ad (price "0") waits for the look picker.
    void OnClickOption(gui::GObject* node) override;

protected:
    void SelectOption(const ChapterSelect& option, bool isFree) override;
};

// A box whose own tap walks on: the message and phone boxes.
class ReadTapOnDialog : public ReadShowDialog {
public:
    using ReadShowDialog::ReadShowDialog;
    void InitDialogeNode() override;
    void Destory() override;
    bool CanGoOn() override { return false; }
    void OnTapBox();
};

class ReadMessageDialog : public ReadTapOnDialog {
public:
    using ReadTapOnDialog::ReadTapOnDialog;
    bool isFirst = true;
    engine::Routine Init() override;
};

class ReadPhoneDialog : public ReadTapOnDialog {
public:
    using ReadTapOnDialog::ReadTapOnDialog;
    bool isFirst = true;
    engine::Routine Init() override;
    // Nobody talks apart yet: the next line follows at once.
    float ExitTalkingDialog(const ChapterChatPtr&) override { return 0; }
};
