#include "model/AccountData.h"

#include <nlohmann/json.hpp>

#include "model/JsonMap.h"

void AccountData::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "type", type);
    JsonMap::Read(j, "id", id);
    JsonMap::Read(j, "token", token);
    JsonMap::Read(j, "name", name);
    JsonMap::Read(j, "email", email);
    JsonMap::Read(j, "avatar", avatar);
}

std::string AccountData::ToFileText() const {
    nlohmann::ordered_json j;
    j["type"] = type;
    j["id"] = id;
    j["name"] = name;
    j["email"] = email;
    j["avatar"] = avatar;
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
