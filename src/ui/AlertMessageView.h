#pragma once
// An alert with a title, a text and a confirm button, optionally a close
// button. Either button closes the alert first and then runs its callback,
// so a callback that opens the alert again gets a fresh one.
#include <functional>
#include <string>

#include "ui/BaseView.h"

namespace gui {
class GButton;
class GObject;
}  // namespace gui

class AlertMessageView : public BaseView {
public:
    gui::GButton* confirmBtn = nullptr;
    gui::GButton* closeBtn = nullptr;
    gui::GObject* titleTxt = nullptr;
    gui::GObject* contentTxt = nullptr;
    std::function<void()> confirmCallback;
    std::function<void()> closeCallback;

    void Init() override;
    void AddEvent() override;
    void SetUp(const std::string& title, const std::string& content, std::function<void()> confirm,
               std::function<void()> close, bool showCloseBtn, const std::string& btnTitle);

private:
    void OnConfirm();
    void OnClose();
};
