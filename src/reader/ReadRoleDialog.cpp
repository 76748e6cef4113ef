/*
 * Adds to the shared show dialog a mark for the kind of line, a heart for a thought or an arrow
 * for speech.
 */
#include "reader/ReadRoleDialog.h"

#include "gui/GComponent.h"

ReadRoleDialog::ReadRoleDialog(gui::UIPanel* panel, const std::string& name) : ReadShowDialog(panel) {
    dialogName = name;
}

engine::Routine ReadRoleDialog::Init() {
    if (isInit) co_return;
    co_await CreateDialog();
}

void ReadRoleDialog::InitDialogeNode() {
    ReadShowDialog::InitDialogeNode();
    if (!dialogUI) return;
    mindHeart = dialogUI->GetChild("mindHeart");
    arrowIcon = dialogUI->GetChild("arrow");
}

// Both marks are set on each line, so a box used again keeps no mark from the line before.
float ReadRoleDialog::InitChat(const ChapterChatPtr& shown) {
    const float seconds = ReadShowDialog::InitChat(shown);
    const bool thought = chat && chat->mind == "1";
    if (mindHeart) mindHeart->SetVisible(thought);
    if (arrowIcon) arrowIcon->SetVisible(!thought);
    return seconds;
}
