#include "economy/TicketPayCheckOrder.h"

#include "account/Player.h"
#include "economy/ConsumeOrderHistory.h"
#include "economy/OrderFields.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"

nlohmann::ordered_json TicketPayCheckOrder::ToJson() const {
    return {{"time", time},   {"tickets", tickets}, {"payID", payID},         {"chapter", chapter},
            {"index", index}, {"novelId", novelId}, {"novelName", novelName}, {"diamondCount", diamondCount}};
}

TicketPayCheckOrder TicketPayCheckOrder::FromJson(const nlohmann::ordered_json& j) {
    using orderfields::Text;
    return {Text(j, "time"),  Text(j, "tickets"), Text(j, "payID"),     Text(j, "chapter"),
            Text(j, "index"), Text(j, "novelId"), Text(j, "novelName"), Text(j, "diamondCount")};
}

TicketPayCheckOrder TicketPayCheckOrder::CreateCurrent(const PurchaseProduct& product) {
    Player& player = Player::Inst();
    return {std::to_string(Util::GetTimeStamp(false)),
            orderfields::FloatText(product.money),
            product.productId,
            std::to_string(player.GetChapterIndex()),
            player.GetChatId(),
            std::to_string(player.GetNovelId()),
            player.GetNovelTitle(),
            std::to_string(product.TicketCount())};
}

void TicketPayCheckOrder::SavePay(const PurchaseProduct& product) {
    SaveOrder(CreateCurrent(product));
}

void TicketPayCheckOrder::SaveOrder(const TicketPayCheckOrder& order) {
    // An unreadable stored list starts again with this record.
    ConsumeOrderHistory::Append(LocalStorageKeys::TICKETS_PAYCHECK_HISTORY, order, nullptr);
}

std::vector<TicketPayCheckOrder> TicketPayCheckOrder::GetPayHistory() {
    auto list =
        ConsumeOrderHistory::Read<TicketPayCheckOrder>(LocalStorageKeys::TICKETS_PAYCHECK_HISTORY, nullptr);
    return list ? std::move(*list) : std::vector<TicketPayCheckOrder>{};
}
