#pragma once
// Achievement progress: the wallet and the reader report it, the achievement
// manager adds it to the pending progress of its kind.
#include <cstdint>

#include "model/records/AchievementList.h"

struct UpdateAchievementDataEvent {
    AchievementType achType = static_cast<AchievementType>(0);
    int32_t value = 0;
};

namespace gui {
class GObject;
}  // namespace gui

// Where a balance widget sits; passed on in the fly-animation answers.
enum class TokenLocation : int32_t {
    Home = 0,
    Read = 1,
};

// The currency fly animation asks where the ticket (diamond) balance is on screen;
// each widget on screen answers with its icon and text.
struct ShowTicketFlyAnim_Get_Node_Event {};
struct ShowDiamondFlyAnim_Get_Node_Event {};
struct ShowTicketFlyAnim_Response_Node_Event {
    gui::GObject* ticketIcon = nullptr;
    gui::GObject* ticketTxt = nullptr;
    TokenLocation tokenLocation = TokenLocation::Home;
};
struct ShowDiamondFlyAnim_Response_Node_Event {
    gui::GObject* diamondIcon = nullptr;
    gui::GObject* diamondTxt = nullptr;
    TokenLocation tokenLocation = TokenLocation::Home;
};
