#pragma once
// The dialog boxes of the interactive reading screen: one box of each kind
// for the life of the screen, the box for each chat, its UI made on first
// use, and the answer whether a tap may advance.
//
// nowDialog is null until the first box is loaded, then always the box loaded
// last (also while it exits or is hidden). Kept between chats without a
// closing: intro after intro, speech after speech of the same role without a
// background pan, message after message, phone after phone (which waits for
// its talker to leave). Main thread only.
#include <memory>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "model/ChapterChat.h"

namespace gui {
class UIPanel;
}
class ReadBaseDialog;
class ReadCenterDialog;
class ReadIntroDialog;
class ReadRoleDialog;
class ReadRoleSelectDialog;
class ReadNameInputDialog;
class ReadMessageDialog;
class ReadPhoneDialog;

class ReadDialogControl : public engine::Component {
public:
    ReadDialogControl();
    ~ReadDialogControl() override;

    std::unique_ptr<ReadCenterDialog> centerDialog;
    std::unique_ptr<ReadIntroDialog> introDialog;
    std::unique_ptr<ReadRoleDialog> leftDialog;
    std::unique_ptr<ReadRoleDialog> rightDialog;
    std::unique_ptr<ReadRoleSelectDialog> selectDialog;
    std::unique_ptr<ReadNameInputDialog> inputDialog;
    std::unique_ptr<ReadMessageDialog> messageDialog;
    std::unique_ptr<ReadPhoneDialog> phoneDialog;
    ReadBaseDialog* nowDialog = nullptr;

    // Makes the eight boxes with the screen's panel (no UI object yet).
    virtual void Init();
    void OnDestroy() override;
    virtual bool IsCurrentDialogFinish();
    virtual engine::Routine LoadDialog(ChapterChatPtr chat);
    virtual engine::Routine ClearDialog(ChapterChatPtr chat);

    // A tap in the opening of the box just shown (its wait after InitChat):
    // the typing completes, nothing else.
    void FinishOpeningContent();

private:
    // Between a box's InitChat and the end of its wait.
    bool opening = false;
    bool SameSpeaker(const ChapterChat& chat) const;
};
