#pragma once
// An overlay over any screen with the app's last 200 log lines (as the log
// holds them, secrets already masked), newest at the bottom. The settings
// screen's log button opens it and asks whether it shows. It shows the log
// only where the debug panel's commands work (GmGate::CommandsAllowed);
// elsewhere it opens empty, with only its close button.
#include "ui/BaseView.h"

namespace gui {
class GButton;
class GComponent;
class GTextField;
}  // namespace gui

class LogViewerView : public BaseView {
public:
    static constexpr const char* VIEW_NAME = "LogViewerView";

    gui::GComponent* logPane = nullptr;
    gui::GTextField* logTxt = nullptr;
    gui::GButton* closeBtn = nullptr;
    gui::GButton* refreshBtn = nullptr;

    void Init() override;
    void AddEvent() override;
    void Refresh();

    static bool IsShown();
    // Opens it when hidden, closes it when shown.
    static void Toggle();
};
