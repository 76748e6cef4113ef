#pragma once
// One diamond spend, kept in the local history "DiamondsConsumeHistory".
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class DiamondConsumeOrder {
public:
    std::string time;
    int32_t diamonds = 0;
    std::string orderId;  // the key of what was bought
    std::string orderInfo;
    int32_t novelId = 0;
    std::string novelTitle;

    nlohmann::ordered_json ToJson() const;
    // Throws nlohmann::json::exception on a field of the wrong kind.
    static DiamondConsumeOrder FromJson(const nlohmann::ordered_json& j);

    static void SaveConsumeOrder(int32_t novelId, const std::string& novelTitle, int32_t diamonds,
                                 const std::string& orderId, const std::string& orderInfo);
    // The whole history; empty (and an error line) when it cannot be read.
    static std::vector<DiamondConsumeOrder> GetConsumeHistory();
};
