#include "economy/TicketConsumeOrder.h"

#include "economy/ConsumeOrderHistory.h"
#include "economy/OrderFields.h"
#include "engine/Log.h"
#include "storage/LocalStorageKeys.h"

nlohmann::ordered_json TicketConsumeOrder::ToJson() const {
    return {{"time", time},           {"tickets", tickets}, {"orderId", orderId},
            {"orderInfo", orderInfo}, {"novelId", novelId}, {"novelTitle", novelTitle}};
}

TicketConsumeOrder TicketConsumeOrder::FromJson(const nlohmann::ordered_json& j) {
    using namespace orderfields;
    return {Text(j, "time"),      Int(j, "tickets"), Text(j, "orderId"),
            Text(j, "orderInfo"), Int(j, "novelId"), Text(j, "novelTitle")};
}

void TicketConsumeOrder::SaveConsumeOrder(int32_t novelId, const std::string& novelTitle, int32_t tickets,
                                          const std::string& orderId, const std::string& orderInfo) {
    const TicketConsumeOrder order{
        ConsumeOrderHistory::LocalTimeText(), tickets, orderId, orderInfo, novelId, novelTitle};
    std::string error;
    if (!ConsumeOrderHistory::Append(LocalStorageKeys::TICKETS_CONSUME_HISTORY, order, &error))
        engine::LogError("TicketConsumeOrder GetConsumeHistory Error   " + error);
}

std::vector<TicketConsumeOrder> TicketConsumeOrder::GetConsumeHistory() {
    std::string error;
    auto list =
        ConsumeOrderHistory::Read<TicketConsumeOrder>(LocalStorageKeys::TICKETS_CONSUME_HISTORY, &error);
    if (!list) {
        engine::LogError("TicketConsumeOrder GetConsumeHistory Error   " + error);
        return {};
    }
    return std::move(*list);
}
