#pragma once
// The speech boxes (chat type 2): "LeftDialog" for the leading role,
// "RightDialog" for everybody else. A thought ("mind" "1") shows "mindHeart",
// spoken words the "arrow". Main thread only.
#include <string>

#include "reader/ReadShowDialog.h"

class ReadRoleDialog : public ReadShowDialog {
public:
    ReadRoleDialog(gui::UIPanel* panel, const std::string& name);
    engine::Routine Init() override;
    void InitDialogeNode() override;
    float InitChat(const ChapterChatPtr& chat) override;

    gui::GObject* mindHeart = nullptr;
    gui::GObject* arrowIcon = nullptr;
};
