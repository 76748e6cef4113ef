/*
 * Turns the JSON text of the native module into a CommonParams record and back again. Reading
 * sends each field through one lenient helper, so an odd value in one field does not spoil the
 * others.
 */
#include "model/CommonParams.h"

namespace {

// An array or object is skipped like a missing key, so the default, such as "ios" for device,
// survives. The number 17 is stored as "17".
void ReadField(const nlohmann::json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    if (it->is_string())
        out = it->get<std::string>();
    else if (it->is_primitive())
        out = it->dump();
}

}  // namespace

std::optional<CommonParams> CommonParams::FromJson(const std::string& text) {
    // The last argument turns parse exceptions off, so malformed text comes back as a discarded
    // value, tested on the next line.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    CommonParams p;
    ReadField(j, "app_version", p.app_version);
    ReadField(j, "system_version", p.system_version);
    ReadField(j, "sdk_version", p.sdk_version);
    ReadField(j, "device", p.device);
    ReadField(j, "sys_lang", p.sys_lang);
    ReadField(j, "country", p.country);
    ReadField(j, "uuid", p.uuid);
    ReadField(j, "adid", p.adid);
    ReadField(j, "model", p.model);
    ReadField(j, "referrer", p.referrer);
    ReadField(j, "channel", p.channel);
    ReadField(j, "brand", p.brand);
    ReadField(j, "pkg", p.pkg);
    ReadField(j, "zone", p.zone);
    return p;
}

nlohmann::ordered_json CommonParams::ToJson() const {
    // ordered_json keeps the order of insertion, where the plain json type would sort the keys by
    // name.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["app_version"] = app_version;
    j["system_version"] = system_version;
    j["sdk_version"] = sdk_version;
    j["device"] = device;
    j["sys_lang"] = sys_lang;
    j["country"] = country;
    j["uuid"] = uuid;
    j["adid"] = adid;
    j["model"] = model;
    j["referrer"] = referrer;
    j["channel"] = channel;
    j["brand"] = brand;
    j["pkg"] = pkg;
    j["zone"] = zone;
    return j;
}
