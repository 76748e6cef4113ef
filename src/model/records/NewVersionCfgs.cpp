/*
 * Reads one string per platform; keys must keep the spelling "Lastest".
 */
#include "model/records/NewVersionCfgs.h"

#include "model/JsonMap.h"

void NewVersionCfgs::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "Lastest_ios", Lastest_ios);
    JsonMap::Read(j, "Lastest_android", Lastest_android);
}
