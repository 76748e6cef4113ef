/*
 * Holds the achievement records: a list of achievements, each with its stages, kind and state. The
 * enumerator values are the integers found in the JSON, because JsonMap casts the number straight
 * to the enum, so renumbering one changes how answers are read.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

enum class AchievementType : int32_t {
    Read_Chapter = 1,
    Finish_Paid_Option = 2,
    Read_Chapter_Limit24Hour = 3,
    Recharge_Diamond = 4,
    Cost_Ticket = 5,
};

enum class AchievementState : int32_t {
    Lock = 0,
    CanGetReward = 1,
    Complete = 2,
    Normal = 3,
};

struct AchievementStage {
    int32_t condition = 0;
    std::string content;
    int32_t diamondCount = 0;
    int32_t ticketCount = 0;

    void FromJson(const nlohmann::json& j);
};

struct AchievementData {
    int32_t id = 0;
    std::string name;
    std::string introduction;
    std::string iconUrl;
    int32_t curStage = 0;
    int32_t curValue = 0;
    int32_t sort = 0;
    /* Zero matches no enumerator, so a record whose JSON lacks achType is not mistaken for a real
       kind. */
    AchievementType achType = static_cast<AchievementType>(0);
    std::vector<AchievementStage> stage;
    AchievementState state = AchievementState::Lock;

    void FromJson(const nlohmann::json& j);
};

struct AchievementList {
    std::vector<AchievementData> list;
    /* Read from its own key, not computed, so it may differ from list.size(). */
    int32_t count = 0;

    void FromJson(const nlohmann::json& j);
};
