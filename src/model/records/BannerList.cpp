/*
 * Maps banner JSON onto records; BannerList::FromJson reads the array through JsonMap, which calls
 * Banner::FromJson for each element that is not null.
 */
#include "model/records/BannerList.h"

#include "model/JsonMap.h"

void Banner::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "id", id);
    JsonMap::Read(j, "title", title);
    JsonMap::Read(j, "bannerType", bannerType);
    JsonMap::Read(j, "jumpCategory", jumpCategory);
    JsonMap::Read(j, "ext", ext);
    JsonMap::Read(j, "thumbnail", thumbnail);
}

void BannerList::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "list", list);
    JsonMap::Read(j, "count", count);
}
