/*
 * Picks the dialog box for each chat line and moves the screen from one box to the next.
 * ClearDialog decides from the coming chat whether the current box stays or leaves, and LoadDialog
 * then chooses, prepares and fills the box. Both judge by nowDialog, which still points to the
 * previous box until LoadDialog replaces it. The opening flag marks the wait after a box is
 * filled, when a tap may complete its text.
 */
#include "reader/ReadDialogControl.h"

#include "engine/Log.h"
#include "gui/UIPanel.h"
#include "reader/ReadMessageDialog.h"
#include "reader/ReadNameInputDialog.h"
#include "reader/ReadPhoneDialog.h"
#include "reader/ReadRoleDialog.h"
#include "reader/ReadRoleSelectDialog.h"
#include "reader/ReadShowDialog.h"
#include "story/ReadChapterConst.h"
#include "story/RoleMgr.h"

namespace {
using C = ReadChapterConst;
}

ReadDialogControl::ReadDialogControl() = default;
// The box types are complete only in this file, and unique_ptr needs that to delete them.
ReadDialogControl::~ReadDialogControl() = default;

void ReadDialogControl::Init() {
    gui::UIPanel* panel = Owner().GetComponent<gui::UIPanel>();
    centerDialog = std::make_unique<ReadCenterDialog>(panel);
    introDialog = std::make_unique<ReadIntroDialog>(panel);
    leftDialog = std::make_unique<ReadRoleDialog>(panel, "LeftDialog");
    rightDialog = std::make_unique<ReadRoleDialog>(panel, "RightDialog");
    selectDialog = std::make_unique<ReadRoleSelectDialog>(panel);
    inputDialog = std::make_unique<ReadNameInputDialog>(panel);
    messageDialog = std::make_unique<ReadMessageDialog>(panel);
    phoneDialog = std::make_unique<ReadPhoneDialog>(panel);
}

void ReadDialogControl::OnDestroy() {
    ReadBaseDialog* boxes[] = {centerDialog.get(), introDialog.get(), leftDialog.get(),    rightDialog.get(),
                               selectDialog.get(), inputDialog.get(), messageDialog.get(), phoneDialog.get()};
    // The boxes themselves live until the component is deleted; only the plain nowDialog pointer
    // is dropped here.
    for (ReadBaseDialog* box : boxes)
        if (box) box->Destory();
    nowDialog = nullptr;
}

bool ReadDialogControl::SameSpeaker(const ChapterChat& chat) const {
    auto* speech = dynamic_cast<ReadRoleDialog*>(nowDialog);
    return speech && speech->chat && speech->chat->roleId == chat.roleId;
}

// Asking has an effect: it completes text still being typed. A tap that did so answers false even
// if the box could go on, so the reader sees the full line before the next tap advances.
bool ReadDialogControl::IsCurrentDialogFinish() {
    if (!nowDialog) return true;
    const bool completed = nowDialog->FinishShowContent();
    return nowDialog->CanGoOn() && !completed;
}

engine::Routine ReadDialogControl::LoadDialog(ChapterChatPtr chat) {
    if (!chat) co_return;
    const int type = chat->chatType;
    // Lines of these three types without text show nothing and leave the previous box as
    // nowDialog.
    if ((type == C::CHAT_TYPE_INTRO || type == C::CHAT_TYPE_ASIDE || type == C::CHAT_TYPE_DIALOG) &&
        chat->content.empty())
        co_return;
    ReadBaseDialog* box = nullptr;
    switch (type) {
        case C::CHAT_TYPE_INTRO:
            box = introDialog.get();
            break;
        case C::CHAT_TYPE_ASIDE:
            box = centerDialog.get();
            break;
        case C::CHAT_TYPE_DIALOG:
            // The same speaker stays in the box already in use, without asking for the side again.
            if (SameSpeaker(*chat))
                box = nowDialog;
            else
                box = RoleMgr::IsLeftRole(chat->roleId) ? leftDialog.get() : rightDialog.get();
            break;
        case C::CHAT_TYPE_ROLE:
            box = selectDialog.get();
            break;
        case C::CHAT_TYPE_NAME:
            box = inputDialog.get();
            break;
        case C::CHAT_TYPE_PHONE:
            box = phoneDialog.get();
            break;
        case C::CHAT_TYPE_MESSAGE:
            box = messageDialog.get();
            break;
        default:
            break;
    }
    if (!box) {
        engine::LogError("无法获取类型为 " + std::to_string(type) + " 的相关界面");
        co_return;
    }
    co_await box->Init();
    // Has to be worked out before nowDialog changes and before InitChat hands over the new chat.
    // Two different roles on the left share leftDialog, yet the second still gets OnLoad because
    // the speaker differs.
    const bool kept = box == nowDialog && (box == introDialog.get() || SameSpeaker(*chat));
    if (!kept) box->OnLoad();
    const float seconds = box->InitChat(chat);
    nowDialog = box;
    opening = true;
    engine::WaitSeconds wait{seconds};
    co_await std::move(wait);
    opening = false;
}

void ReadDialogControl::FinishOpeningContent() {
    // Outside the opening wait this does nothing.
    if (opening && nowDialog) nowDialog->FinishShowContent();
}

engine::Routine ReadDialogControl::ClearDialog(ChapterChatPtr chat) {
    // A new transition ends the opening phase even if its wait has not run out.
    opening = false;
    if (!nowDialog || !chat) co_return;
    const int type = chat->chatType;
    auto* speech = dynamic_cast<ReadRoleDialog*>(nowDialog);
    const bool keep = (type == C::CHAT_TYPE_INTRO && nowDialog == introDialog.get()) ||
                      (type == C::CHAT_TYPE_DIALOG && speech && !chat->roleId.empty() && speech->chat &&
                       chat->roleId == speech->chat->roleId && chat->sceneBgAround != 1) ||
                      (type == C::CHAT_TYPE_MESSAGE && nowDialog == messageDialog.get());
    if (keep) {
        co_await engine::WaitSeconds{0};
        co_return;
    }
    if (type == C::CHAT_TYPE_PHONE && nowDialog == phoneDialog.get()) {
        // The phone box stays and gives the seconds its talker needs to leave.
        engine::WaitSeconds wait{phoneDialog->ExitTalkingDialog(chat)};
        co_await std::move(wait);
        co_return;
    }
    // nowDialog keeps pointing to the leaving box, so LoadDialog can still compare with it.
    nowDialog->Exit();
    co_await engine::WaitSeconds{0.3};
}
