#pragma once
// A text toast: plays its show transition, waits, plays its hide transition
// and closes itself. Several can show at once, each on its own toast order.
#include <string>

#include "ui/BaseView.h"

namespace gui {
class GObject;
class Transition;
}  // namespace gui

class TextToastView : public BaseView {
public:
    gui::GObject* contentTxt = nullptr;
    gui::Transition* showAnim = nullptr;
    gui::Transition* hideAnim = nullptr;

    void Init() override;
    void Show(const std::string& tipTxt, float timeout);

private:
    void Hide();
};
