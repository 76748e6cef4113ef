/*
 * Maps the catalogue answers from JSON, each record reading only its own level of keys. NovelLists
 * is the top of the home answer and holds the other records, while NovelList and NovelCategoryList
 * also arrive alone as payloads of their own ServiceRsp.
 */
#include "model/records/NovelLists.h"

#include "model/JsonMap.h"

void NovelList::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "list", list);
    JsonMap::Read(j, "count", count);
    JsonMap::Read(j, "icon", icon);
    JsonMap::Read(j, "name", name);
    JsonMap::Read(j, "showType", showType);
}

void RecommendNovelList::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "list", list);
    JsonMap::Read(j, "count", count);
}

void TabSwitch::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "chatnovel", chatnovel);
}

void NovelCategory::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "showType", showType);
    JsonMap::Read(j, "category", category);
}

void NovelCategoryList::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "list", list);
    JsonMap::Read(j, "count", count);
}

void NovelLists::FromJson(const nlohmann::json& j) {
    // An array of whole sections here, whereas the same key inside NovelCategory holds a plain
    // string.
    JsonMap::Read(j, "category", category);
    JsonMap::Read(j, "recommend", recommend);
    JsonMap::Read(j, "setting", setting);
    JsonMap::Read(j, "categoryPage", categoryPage);
    JsonMap::Read(j, "unixTime", unixTime);
}
