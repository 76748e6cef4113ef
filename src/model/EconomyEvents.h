#pragma once
// Events of the economy: achievement progress, purchases, membership, ad
// rewards and the currency fly animation's question to the balance widgets,
// sent on engine::EventBus.
#include <cstdint>
#include <memory>

#include "model/PurchaseProduct.h"
#include "model/records/AchievementList.h"

namespace gui {
class GObject;
}

// Achievement progress: the wallet and the reader report it, the achievement
// manager adds it to the pending progress of its kind.
struct UpdateAchievementDataEvent {
    AchievementType achType = static_cast<AchievementType>(0);
    int32_t value = 0;
};

// A buy button asked for a product (sent only by PurchaseProduct::BuyProduct).
struct RequestBuyProductEvent {
    PurchaseProductPtr product;
    int32_t novelId = 0;  // the story a day pass is for; 0 for other products
};

// A purchase that reached the store ended: with the product on success,
// without it on failure. Sent only by the purchase manager.
struct BuyProductFinishEvent {
    bool result = false;
    PurchaseProductPtr product;
    int32_t novelId = 0;  // the story the request was for (day pass)
};

// The purchase success dialog has closed.
struct BuySuccessViewCloseEvent {
    bool result = false;
    PurchaseProductPtr product;
};

// The membership flag changed; read it from VipMgr.
struct VipDataChangeEvent {};

// The diamonds of a watched rewarded video were taken.
struct OnGetAdRewardEvent {};

// Where a balance widget sits.
enum class TokenLocation : int32_t {
    Home = 0,
    Read = 1,
};

// The fly animation asks the balance widgets on screen for a target; each
// answers during the sending, and only the first answer is used.
struct ShowDiamondFlyAnim_Get_Node_Event {};
struct ShowDiamondFlyAnim_Response_Node_Event {
    std::shared_ptr<gui::GObject> diamondIcon;
    std::shared_ptr<gui::GObject> diamondTxt;
    TokenLocation tokenLocation = TokenLocation::Home;
};
struct ShowTicketFlyAnim_Get_Node_Event {};
struct ShowTicketFlyAnim_Response_Node_Event {
    std::shared_ptr<gui::GObject> ticketIcon;
    std::shared_ptr<gui::GObject> ticketTxt;
    TokenLocation tokenLocation = TokenLocation::Home;
};
