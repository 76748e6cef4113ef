#pragma once
// The look picker in its plain form: a show box that sends the engine's walk
// event itself. Taps on the screen never advance past it (CanGoOn is the
// base's false): taking a look (a priced one charged like an option; one
// unlocked by an ad not yet) stores its goodsId as the role's choice of that
// kind, then sends ReadRoleSelectEvent.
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
