#pragma once
// The balance bar at the top of a screen ("topToken" on the panel's root):
// ticket and diamond balances, the store from either, the drawer button, and
// the answer to the fly animation's question where the balances are. Inert
// when the panel has no "topToken". While disabled it neither updates nor
// answers; enabling rewrites both balances.
#include <string>

#include "model/EconomyEvents.h"
#include "ui/BaseView.h"

namespace gui {
class GComponent;
class GObject;
}  // namespace gui

class BaseTokenBar : public BaseView {
public:
    // Template settings.
    std::string srcType;
    bool isShowdrawerBtn = true;
    TokenLocation tokenLocation = TokenLocation::Home;

    bool isFind = true;
    bool enabled = false;
    gui::GComponent* com = nullptr;
    gui::GObject* drawerBtn = nullptr;
    gui::GObject* ticketIcon = nullptr;
    gui::GObject* diamondIcon = nullptr;
    gui::GObject* ticketNode = nullptr;
    gui::GObject* diamondNode = nullptr;
    gui::GObject* ticketBtn = nullptr;
    gui::GObject* diamondBtn = nullptr;
    gui::GObject* tickTxt = nullptr;
    gui::GObject* diamondTxt = nullptr;

    void ApplySettings(const nlohmann::json& settings) override;
    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void SetEnabled(bool on);

    void PlayerTicketChanged();
    void PlayerDiamondChanged();
    void OnClickTicketNode();
    void OnClickDiamondNode();
    void OnClickDrawerBtn();
    // com's top-left corner within 0..width, 0..height of the screen, edges included.
    bool IsInScreen() const;

private:
    bool drawerHandlerAdded = false;
};
