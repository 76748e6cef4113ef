#pragma once
// One credited ticket pack, kept in the local history "TicketsPayCheckHistory". Every
// field is text; the reading position is where the user was when the pack
// was credited.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/PurchaseProduct.h"

class TicketPayCheckOrder {
public:
    std::string time;     // Unix milliseconds
    std::string tickets;  // the product's price
    std::string payID;
    std::string chapter;
    std::string index;    // the chat id
    std::string novelId;  // "-1" when no story was ever read
    std::string novelName;
    std::string diamondCount;  // the credited tickets (the field keeps its diamond name)

    nlohmann::ordered_json ToJson() const;
    static TicketPayCheckOrder FromJson(const nlohmann::ordered_json& j);

    static TicketPayCheckOrder CreateCurrent(const PurchaseProduct& product);
    static void SavePay(const PurchaseProduct& product);
    static void SaveOrder(const TicketPayCheckOrder& order);
    // The whole history; empty when it cannot be read.
    static std::vector<TicketPayCheckOrder> GetPayHistory();
};
