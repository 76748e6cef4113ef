/*
 * Fills the payload of a LoginRsp, one key per field; userData and portrait are not decoded from
 * Base64 here.
 */
#include "model/records/LoginData.h"

#include "model/JsonMap.h"

void LoginData::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "token", token);
    JsonMap::Read(j, "userData", userData);
    JsonMap::Read(j, "name", name);
    JsonMap::Read(j, "portrait", portrait);
    JsonMap::Read(j, "code", code);
    JsonMap::Read(j, "dataVersion", dataVersion);
    JsonMap::Read(j, "isNewUser", isNewUser);
}
