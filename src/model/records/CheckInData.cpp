/*
 * Fills the check-in records from JSON, field by field through JsonMap.
 */
#include "model/records/CheckInData.h"

#include "model/JsonMap.h"

void CheckinMission::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "imageUrl", imageUrl);
    JsonMap::Read(j, "diamondCount", diamondCount);
    JsonMap::Read(j, "ticketCount", ticketCount);
}

void ContinueCheckinMission::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "imageUrl", imageUrl);
    JsonMap::Read(j, "diamondCount", diamondCount);
    JsonMap::Read(j, "ticketCount", ticketCount);
    JsonMap::Read(j, "day", day);
}

// Members are assigned in place, so if a later field throws, the earlier ones have already been
// replaced; code that catches the error should not use the half-filled record.
void CheckInData::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "missionUpdateTime", missionUpdateTime);
    JsonMap::Read(j, "unixTime", unixTime);
    JsonMap::Read(j, "mission", mission);
    JsonMap::Read(j, "continuousMission", continuousMission);
}
