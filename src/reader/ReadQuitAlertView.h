#pragma once
// The interactive reader's settings popup: music and sound switches (a
// selected button means on), share (the platform's share text) and close.
// Main thread only.
#include "ui/BaseDialog.h"

namespace gui {
class GButton;
class GObject;
}  // namespace gui

class ReadQuitAlertView : public BaseDialog {
public:
    static constexpr const char* VIEW_NAME = "ReadQuitAlertView";

    gui::GObject* shareBtn = nullptr;
    gui::GObject* closeBtn = nullptr;
    gui::GButton* musicBtn = nullptr;
    gui::GButton* soundBtn = nullptr;

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void OnClickShareBtn();
    void OnClickCloseBtn();
    void OnClickMusicBtn();
    void OnClickSoundBtn();
};
