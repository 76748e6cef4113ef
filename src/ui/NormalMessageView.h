#pragma once
// A message with one button: a tap runs the callback, then closes the message.
#include <functional>
#include <string>

#include "ui/BaseView.h"

namespace gui {
class GButton;
class GObject;
}  // namespace gui

class NormalMessageView : public BaseView {
public:
    gui::GButton* btn = nullptr;
    gui::GObject* btnTxt = nullptr;
    gui::GObject* contentTxt = nullptr;
    std::function<void()> callback;

    void Init() override;
    void AddEvent() override;
    void SetUp(const std::string& content, const std::string& btnName, std::function<void()> cb);

private:
    void OnClick();
};
