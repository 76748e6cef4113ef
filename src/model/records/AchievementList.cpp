/*
 * Maps achievement JSON onto records, from the list down to each achievement and its stages, with
 * JsonMap calling the nested FromJson methods.
 */
#include "model/records/AchievementList.h"

#include "model/JsonMap.h"

void AchievementStage::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "condition", condition);
    JsonMap::Read(j, "content", content);
    JsonMap::Read(j, "diamondCount", diamondCount);
    JsonMap::Read(j, "ticketCount", ticketCount);
}

void AchievementData::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "id", id);
    JsonMap::Read(j, "name", name);
    JsonMap::Read(j, "introduction", introduction);
    JsonMap::Read(j, "iconUrl", iconUrl);
    JsonMap::Read(j, "curStage", curStage);
    JsonMap::Read(j, "curValue", curValue);
    JsonMap::Read(j, "sort", sort);
    JsonMap::Read(j, "achType", achType);
    // A null element becomes a default stage instead of being dropped, so later stages keep their
    // index.
    JsonMap::Read(j, "stage", stage);
    JsonMap::Read(j, "state", state);
}

void AchievementList::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "list", list);
    JsonMap::Read(j, "count", count);
}
