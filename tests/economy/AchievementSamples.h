#pragma once
// Achievement definitions as the service sends them, for the manager and
// screen tests: two chapter achievements of one kind (ids 1 and 6) and one of
// each other kind.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace economytest {

struct SampleStage {
    int condition, diamonds, tickets;
};

inline nlohmann::json Achievement(int id, const std::string& name, int type,
                                  std::vector<SampleStage> stages) {
    nlohmann::json list = nlohmann::json::array();
    for (size_t i = 0; i < stages.size(); ++i)
        list.push_back({{"condition", stages[i].condition},
                        {"content", "Reach " + std::to_string(stages[i].condition) + " for stage " +
                                        std::to_string(i + 1)},
                        {"diamondCount", stages[i].diamonds},
                        {"ticketCount", stages[i].tickets}});
    return {{"id", id},        {"name", name},  {"introduction", ""}, {"iconUrl", ""},
            {"achType", type}, {"stage", list}, {"sort", 7}};
}

inline nlohmann::json SampleAchievements() {
    return nlohmann::json::array({
        Achievement(1, "Page Turner", 1, {{1, 5, 0}, {5, 10, 1}, {10, 20, 2}}),
        Achievement(2, "Big Spender", 2, {{1, 5, 0}, {10, 20, 0}}),
        Achievement(3, "First Day Reader", 3, {{3, 10, 1}}),
        Achievement(4, "Collector", 4, {{100, 20, 0}, {500, 50, 2}}),
        Achievement(5, "Ticket Master", 5, {{2, 0, 1}, {10, 0, 3}}),
        Achievement(6, "Bookworm", 1, {{3, 15, 0}, {30, 40, 2}}),
    });
}

}  // namespace economytest
