/*
 * Records a diamond purchase together with the place in the novel where the player made it, and
 * keeps these records in local storage. SavePay builds the record from the product and the current
 * Player state, then SaveOrder appends it. GetPayHistory reads the list back.
 */
#include "economy/DiamondPayCheckOrder.h"

#include "account/Player.h"
#include "economy/ConsumeOrderHistory.h"
#include "economy/OrderFields.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"

nlohmann::ordered_json DiamondPayCheckOrder::ToJson() const {
    return {
        {"time", time},   {"diamonds", diamonds}, {"payID", payID},         {"chapter", chapter},
        {"index", index}, {"novelId", novelId},   {"novelName", novelName}, {"diamondCount", diamondCount}};
}

DiamondPayCheckOrder DiamondPayCheckOrder::FromJson(const nlohmann::ordered_json& j) {
    using orderfields::Text;
    // Every field is read as text, numbers included, to match what CreateCurrent puts in.
    return {Text(j, "time"),  Text(j, "diamonds"), Text(j, "payID"),     Text(j, "chapter"),
            Text(j, "index"), Text(j, "novelId"),  Text(j, "novelName"), Text(j, "diamondCount")};
}

// Must run while the player is still at the place of purchase, since chapter, chat and novel are
// read from Player at the time of the call. The product's money goes into the second value,
// diamonds, and its diamond count into the last.
DiamondPayCheckOrder DiamondPayCheckOrder::CreateCurrent(const PurchaseProduct& product) {
    Player& player = Player::Inst();
    return {std::to_string(Util::GetTimeStamp(false)),
            orderfields::FloatText(product.money),
            product.productId,
            std::to_string(player.GetChapterIndex()),
            player.GetChatId(),
            std::to_string(player.GetNovelId()),
            player.GetNovelTitle(),
            std::to_string(product.DiamondCount())};
}

void DiamondPayCheckOrder::SavePay(const PurchaseProduct& product) {
    SaveOrder(CreateCurrent(product));
}

void DiamondPayCheckOrder::SaveOrder(const DiamondPayCheckOrder& order) {
    // An unreadable stored list starts again with this record.
    ConsumeOrderHistory::Append(LocalStorageKeys::DIAMONDS_PAYCHECK_HISTORY, order, nullptr);
}

std::vector<DiamondPayCheckOrder> DiamondPayCheckOrder::GetPayHistory() {
    auto list =
        ConsumeOrderHistory::Read<DiamondPayCheckOrder>(LocalStorageKeys::DIAMONDS_PAYCHECK_HISTORY, nullptr);
    // An unreadable list comes back empty, and with no error text requested nothing is logged
    // here.
    return list ? std::move(*list) : std::vector<DiamondPayCheckOrder>{};
}
