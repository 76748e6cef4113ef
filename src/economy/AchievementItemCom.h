#pragma once
// One achievement cell, built by the UI toolkit for "ui://Home/AchievementItem":
// icon, name, "claimed/all" stages, the state page ("lock", "normal",
// "complete") and, while a stage can be claimed, the next stage's reward.
// A cell on its own opens the reward dialog when tapped; cells inside the
// strip, the achievement screen and the dialog leave the tap to their owner,
// so one tap opens the dialog once.
#include <memory>

#include "gui/GButton.h"
#include "model/records/AchievementList.h"

namespace gui {
class Controller;
class GLoader;
}  // namespace gui
class ResLoader;

class AchievementItemCom : public gui::GButton {
public:
    static constexpr const char* URL = "ui://Home/AchievementItem";

    const char* TypeName() const override { return "AchievementItemCom"; }

    gui::GObject* loading = nullptr;
    gui::GLoader* iconLoader = nullptr;
    gui::GObject* nameTxt = nullptr;
    gui::GObject* progressTxt = nullptr;
    gui::GObject* rewardNode = nullptr;
    gui::GObject* diamondIcon = nullptr;
    gui::GObject* ticketIcon = nullptr;
    gui::GObject* diamondCountTxt = nullptr;  // "+" and the next stage's diamonds
    gui::GObject* ticketCountTxt = nullptr;   // "+" and its tickets
    gui::Controller* state = nullptr;
    AchievementData achievementData;
    std::shared_ptr<ResLoader> resLoader;
    // Whether a tap on the cell itself opens the reward dialog.
    bool clickOpens = true;

    void OnConstruct() override;
    void SetItem(const AchievementData& data, const std::shared_ptr<ResLoader>& loader);

protected:
    void HandleDispose() override;

private:
    // Where the layout puts the two reward icons and their amounts.
    float diamondX = 0;
    float ticketX = 0;
    float diamondTxtX = 0;
    float ticketTxtX = 0;
    // The icon's box in the layout: a shown picture resizes the loader to
    // itself and scales it, so its size then is no longer the box.
    gui::Vec2 iconSize;
};
