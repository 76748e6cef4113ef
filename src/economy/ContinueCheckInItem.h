#pragma once
// One streak milestone on the check-in dialog, built by the UI toolkit for
// "ui://CheckIn/ContinueCheckInItem": its day, its reward (the fourth shows a
// gift), its state page and, while it can be claimed, a looping pulse. A tap
// on a claimable milestone closes the check-in and opens its reward dialog.
#include <cstdint>

#include "gui/GComponent.h"
#include "model/records/CheckInData.h"

namespace gui {
class Controller;
class GLoader;
class Transition;
}  // namespace gui

class ContinueCheckInItem : public gui::GComponent {
public:
    static constexpr const char* URL = "ui://CheckIn/ContinueCheckInItem";
    static constexpr const char* ICON_FORMAT_NORMAL =
        "ui://CheckIn/mission_daily_checkin_progress_{0}_icon_normal";
    static constexpr const char* ICON_FORMAT_CAN_GET =
        "ui://CheckIn/mission_daily_checkin_progress_{0}_icon_can_get";
    static constexpr const char* ICON_FORMAT_HAD_GET =
        "ui://CheckIn/mission_daily_checkin_progress_{0}_icon_had_get";

    const char* TypeName() const override { return "ContinueCheckInItem"; }

    gui::GLoader* rewardIcon = nullptr;
    gui::GLoader* giftIcon = nullptr;
    gui::GObject* getTag = nullptr;
    gui::GObject* countTxt = nullptr;
    gui::GObject* dayTxt = nullptr;
    gui::Controller* state = nullptr;
    gui::Transition* canGetAnim = nullptr;
    int32_t index = 0;
    ContinueCheckinMission missionData;

    void OnConstruct() override;
    void InitView(int32_t index, const ContinueCheckinMission& data);
    void OnClick();

    // The icon address for a kind ("diamond", "ticket", "gift") in a state.
    static std::string IconUrl(const std::string& kind, RewardGetState state);

protected:
    void HandleDispose() override;
};
