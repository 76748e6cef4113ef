#pragma once
// One credited diamond pack, kept in the local history "DiamondsPayCheckHistory". Every
// field is text; the reading position is where the user was when the pack
// was credited.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/PurchaseProduct.h"

class DiamondPayCheckOrder {
public:
    std::string time;      // Unix milliseconds
    std::string diamonds;  // the product's price
    std::string payID;
    std::string chapter;
    std::string index;    // the chat id
    std::string novelId;  // "-1" when no story was ever read
    std::string novelName;
    std::string diamondCount;  // the credited diamonds

    nlohmann::ordered_json ToJson() const;
    static DiamondPayCheckOrder FromJson(const nlohmann::ordered_json& j);

    static DiamondPayCheckOrder CreateCurrent(const PurchaseProduct& product);
    static void SavePay(const PurchaseProduct& product);
    static void SaveOrder(const DiamondPayCheckOrder& order);
    // The whole history; empty when it cannot be read.
    static std::vector<DiamondPayCheckOrder> GetPayHistory();
};
