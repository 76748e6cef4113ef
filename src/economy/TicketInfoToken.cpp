#include "economy/TicketInfoToken.h"

#include "account/Player.h"
#include "engine/EventBus.h"
#include "model/AccountEvents.h"

namespace {

// The fly animation keeps its targets alive while it flies.
std::shared_ptr<gui::GObject> Shared(gui::GObject* object) {
    return object ? object->shared_from_this() : nullptr;
}

}  // namespace

TicketInfoToken::TicketInfoToken()
    : CurrencyInfoToken({"tickTxt", "ticketNode", "ticketBtn", "ticketIcon", false, "tickets_buy_click"}) {}

void TicketInfoToken::AddEvent() {
    CurrencyInfoToken::AddEvent();
    auto& bus = engine::EventBus::Inst();
    bus.Register<PlayerTicketChangedEvent>(this, [this](const PlayerTicketChangedEvent&) { ShowBalance(); });
    bus.Register<ShowTicketFlyAnim_Get_Node_Event>(
        this, [this](const ShowTicketFlyAnim_Get_Node_Event&) { AnswerFlight(); });
}

int32_t TicketInfoToken::Balance() const {
    return Player::Inst().TicketCnt();
}

void TicketInfoToken::AnswerFlight() {
    if (IsInScreen())
        engine::EventBus::Inst().Send(
            ShowTicketFlyAnim_Response_Node_Event{Shared(icon), Shared(txt), tokenLocation});
}
