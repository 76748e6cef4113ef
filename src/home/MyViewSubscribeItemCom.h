#pragma once
// My page's membership entry, the button class of "ui://Home/MyVIewSubscribeItem":
// its page controller "state" shows "hadBuy" for a member and "unBuy"
// otherwise, following every membership change; a tap opens the membership screen.
#include "gui/GButton.h"

namespace gui {
class Controller;
}

class MyViewSubscribeItemCom : public gui::GButton {
public:
    static constexpr const char* ITEM_URL = "ui://Home/MyVIewSubscribeItem";

    void OnConstruct() override;
    void UpdateState();

    gui::Controller* controller = nullptr;

protected:
    void HandleDispose() override;
};
