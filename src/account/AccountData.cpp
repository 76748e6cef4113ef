#include "account/AccountData.h"

#include "net/JsonMap.h"

void AccountData::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "type", type);
    JsonMap::Read(j, "id", id);
    JsonMap::Read(j, "token", token);
    JsonMap::Read(j, "name", name);
    JsonMap::Read(j, "email", email);
    JsonMap::Read(j, "avatar", avatar);
}
