/*
 * Binds the shared balance widget to the player's diamonds. A balance change redraws the text, and
 * a request for a fly target is answered over the same bus with this widget's icon and text.
 */
#include "economy/DiamondInfoToken.h"

#include "account/Player.h"
#include "engine/EventBus.h"
#include "model/AccountEvents.h"

namespace {

// The fly animation keeps its targets alive while it flies.
std::shared_ptr<gui::GObject> Shared(gui::GObject* object) {
    // Passes a missing child on as null; otherwise the new pointer shares ownership with the
    // existing ones.
    return object ? object->shared_from_this() : nullptr;
}

}  // namespace

DiamondInfoToken::DiamondInfoToken()
    : CurrencyInfoToken(
          {"diamondTxt", "diamondNode", "diamondBtn", "diamondIcon", true, "diamonds_buy_click"}) {}

void DiamondInfoToken::AddEvent() {
    // The base call attaches the tap handlers; without it the widget would ignore taps.
    CurrencyInfoToken::AddEvent();
    auto& bus = engine::EventBus::Inst();
    bus.Register<PlayerDiamondChangedEvent>(this,
                                            [this](const PlayerDiamondChangedEvent&) { ShowBalance(); });
    bus.Register<ShowDiamondFlyAnim_Get_Node_Event>(
        this, [this](const ShowDiamondFlyAnim_Get_Node_Event&) { AnswerFlight(); });
}

int32_t DiamondInfoToken::Balance() const {
    return Player::Inst().DiamondCnt();
}

void DiamondInfoToken::AnswerFlight() {
    // A widget off the screen stays silent, so it never offers itself as a target.
    if (IsInScreen())
        engine::EventBus::Inst().Send(
            ShowDiamondFlyAnim_Response_Node_Event{Shared(icon), Shared(txt), tokenLocation});
}
