#include "economy/TicketConsumeOrder.h"

#include "economy/ConsumeOrderHistory.h"
#include "storage/LocalStorageKeys.h"

nlohmann::ordered_json TicketConsumeOrder::ToJson() const {
    return {{"time", time},           {"tickets", tickets}, {"orderId", orderId},
            {"orderInfo", orderInfo}, {"novelId", novelId}, {"novelTitle", novelTitle}};
}

void TicketConsumeOrder::SaveConsumeOrder(int32_t novelId, const std::string& novelTitle, int32_t tickets,
                                          const std::string& orderId, const std::string& orderInfo) {
    TicketConsumeOrder order{
        ConsumeOrderHistory::LocalTimeText(), tickets, orderId, orderInfo, novelId, novelTitle};
    ConsumeOrderHistory::Append(LocalStorageKeys::TICKETS_CONSUME_HISTORY, order.ToJson());
}
