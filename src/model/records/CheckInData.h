/*
 * Holds the check-in answer, the payload of CheckInRsp: one list of plain missions and one of
 * missions that also carry a day. Fields named x_ are local state kept beside the service's
 * values.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

// Values are explicit, so reordering the names leaves the stored numbers unchanged.
enum class RewardGetState : int32_t {
    UnGet = 0,
    CanGet = 1,
    HadGet = 2,
};

struct CheckinMission {
    std::string imageUrl;
    int32_t diamondCount = 0;
    int32_t ticketCount = 0;
    // Set locally, never read from an answer.
    bool x_isValid = false;
    bool x_isReceived = false;
    bool x_isActive = false;

    void FromJson(const nlohmann::json& j);
};

struct ContinueCheckinMission {
    std::string imageUrl;
    int32_t diamondCount = 0;
    int32_t ticketCount = 0;
    int32_t day = 0;
    RewardGetState x_state = RewardGetState::UnGet;  // set locally

    void FromJson(const nlohmann::json& j);
};

struct CheckInData {
    int64_t missionUpdateTime = 0;
    int64_t unixTime = 0;
    std::vector<CheckinMission> mission;
    std::vector<ContinueCheckinMission> continuousMission;

    void FromJson(const nlohmann::json& j);
};
