#pragma once
// Device and app facts as the native module reports them ("getCommonParams").
// Every field is text; a field the answer lacks keeps its default.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

struct CommonParams {
    std::string app_version;
    std::string system_version;
    std::string sdk_version;
    std::string device = "ios";
    std::string sys_lang;
    std::string country;
    std::string uuid;
    std::string adid;
    std::string model;
    std::string referrer;
    std::string channel;
    std::string brand;
    std::string pkg;
    std::string zone;

    // Maps a JSON object field by field. Text that is no JSON object gives
    // nullopt; a field that is a number or flag is kept as its JSON text.
    static std::optional<CommonParams> FromJson(const std::string& text);
    nlohmann::ordered_json ToJson() const;
};
