#pragma once
// The look picker and name input boxes in their plain form: show boxes that
// send the engine's walk events themselves.
// Taps on the screen never advance past them (CanGoOn is the base's false).
// - look picker (type 3): taking a free look stores its goodsId as the
//   role's choice of that kind, then sends ReadRoleSelectEvent;
// - name input (type 4): "confirmBtn" stores the role's current name as its
//   chosen one, then sends ReadNameInputFinishEvent;
// The pickers and the typed name come with their own boxes.
#include "reader/ReadShowDialog.h"

class ReadRoleSelectDialog : public ReadShowDialog {
public:
    explicit ReadRoleSelectDialog(gui::UIPanel* panel) : ReadShowDialog(panel) {}
    int novelId = -1;
    engine::Routine Init() override;
    bool CanGoOn() override { return false; }

protected:
    void SelectOption(const ChapterSelect& option) override;
};

class ReadNameInputDialog : public ReadShowDialog {
public:
    explicit ReadNameInputDialog(gui::UIPanel* panel) : ReadShowDialog(panel) {}
    engine::Routine Init() override;
    void InitDialogeNode() override;
    void Destory() override;
    bool CanGoOn() override { return false; }
    // The confirm button.
    void Confirm();

    gui::GObject* confirmBtn = nullptr;
};
