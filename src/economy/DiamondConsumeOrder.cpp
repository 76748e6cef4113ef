#include "economy/DiamondConsumeOrder.h"

#include "economy/ConsumeOrderHistory.h"
#include "storage/LocalStorageKeys.h"

nlohmann::ordered_json DiamondConsumeOrder::ToJson() const {
    return {{"time", time},           {"diamonds", diamonds}, {"orderId", orderId},
            {"orderInfo", orderInfo}, {"novelId", novelId},   {"novelTitle", novelTitle}};
}

void DiamondConsumeOrder::SaveConsumeOrder(int32_t novelId, const std::string& novelTitle, int32_t diamonds,
                                           const std::string& orderId, const std::string& orderInfo) {
    DiamondConsumeOrder order{
        ConsumeOrderHistory::LocalTimeText(), diamonds, orderId, orderInfo, novelId, novelTitle};
    ConsumeOrderHistory::Append(LocalStorageKeys::DIAMONDS_CONSUME_HISTORY, order.ToJson());
}
