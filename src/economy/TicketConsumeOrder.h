#pragma once
// One ticket spend, kept in the local history "TicketsConsumeHistory".
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class TicketConsumeOrder {
public:
    std::string time;
    int32_t tickets = 0;
    std::string orderId;  // the unlocked chapter's index (a text story's chapter id)
    std::string orderInfo;
    int32_t novelId = 0;
    std::string novelTitle;

    nlohmann::ordered_json ToJson() const;
    // Throws nlohmann::json::exception on a field of the wrong kind.
    static TicketConsumeOrder FromJson(const nlohmann::ordered_json& j);

    static void SaveConsumeOrder(int32_t novelId, const std::string& novelTitle, int32_t tickets,
                                 const std::string& orderId, const std::string& orderInfo);
    // The whole history; empty (and an error line) when it cannot be read.
    static std::vector<TicketConsumeOrder> GetConsumeHistory();
};
