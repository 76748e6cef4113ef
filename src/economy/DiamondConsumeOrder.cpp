/*
 * Turns a diamond spend into a JSON record and keeps the records as a list in local storage.
 * Saving stamps the local time and appends through ConsumeOrderHistory, which also reads the list
 * back; failures of either end in an error line, not in a result the caller can test.
 */
#include "economy/DiamondConsumeOrder.h"

#include "economy/ConsumeOrderHistory.h"
#include "economy/OrderFields.h"
#include "engine/Log.h"
#include "storage/LocalStorageKeys.h"

nlohmann::ordered_json DiamondConsumeOrder::ToJson() const {
    return {{"time", time},           {"diamonds", diamonds}, {"orderId", orderId},
            {"orderInfo", orderInfo}, {"novelId", novelId},   {"novelTitle", novelTitle}};
}

DiamondConsumeOrder DiamondConsumeOrder::FromJson(const nlohmann::ordered_json& j) {
    using namespace orderfields;
    // Values are matched to fields by position, so this order must follow the declaration in the
    // class.
    return {Text(j, "time"),      Int(j, "diamonds"), Text(j, "orderId"),
            Text(j, "orderInfo"), Int(j, "novelId"),  Text(j, "novelTitle")};
}

void DiamondConsumeOrder::SaveConsumeOrder(int32_t novelId, const std::string& novelTitle, int32_t diamonds,
                                           const std::string& orderId, const std::string& orderInfo) {
    // The fields are filled in declaration order, which differs from the parameter order: novelId
    // comes first in the call but fifth here.
    const DiamondConsumeOrder order{
        ConsumeOrderHistory::LocalTimeText(), diamonds, orderId, orderInfo, novelId, novelTitle};
    std::string error;
    if (!ConsumeOrderHistory::Append(LocalStorageKeys::DIAMONDS_CONSUME_HISTORY, order, &error))
        engine::LogError("DiamondConsumeOrder GetConsumeHistory Error   " + error);
}

std::vector<DiamondConsumeOrder> DiamondConsumeOrder::GetConsumeHistory() {
    std::string error;
    auto list =
        ConsumeOrderHistory::Read<DiamondConsumeOrder>(LocalStorageKeys::DIAMONDS_CONSUME_HISTORY, &error);
    if (!list) {
        engine::LogError("DiamondConsumeOrder GetConsumeHistory Error   " + error);
        // A caller cannot tell this result from a history with no spends; only the log shows the
        // difference.
        return {};
    }
    return std::move(*list);
}
