#pragma once
// The home window's membership button, the button class of
// "ui://Home/VipHomeIconCom": shown only while the user is no member; a tap
// opens the membership screen.
#include "gui/GButton.h"

class VipHomeIconCom : public gui::GButton {
public:
    static constexpr const char* ITEM_URL = "ui://Home/VipHomeIconCom";

    void OnConstruct() override;
    void InitView();

protected:
    void HandleDispose() override;
};
