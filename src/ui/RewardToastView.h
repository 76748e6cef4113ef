#pragma once
// A toast of the tickets and diamonds just granted: only the currencies above
// zero show, each as "+" and its count; it closes when its show transition ends.
#include "ui/BaseView.h"

namespace gui {
class GObject;
class Transition;
}  // namespace gui

class RewardToastView : public BaseView {
public:
    gui::GObject* diamondCountTxt = nullptr;
    gui::GObject* ticketCountTxt = nullptr;
    gui::GObject* ticket = nullptr;
    gui::GObject* diamond = nullptr;
    gui::Transition* showAnim = nullptr;

    void Init() override;
    void Show(int ticketCount, int diamondCount);
};
