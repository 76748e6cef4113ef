#pragma once
// Reading the fields of a history record by name: a missing field or a null
// text reads as empty (0 for a number); a field of another kind throws
// nlohmann::json::type_error, so the whole list counts as unreadable.
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace orderfields {

inline std::string Text(const nlohmann::ordered_json& j, const char* key) {
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a record is no JSON object", &j);
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return {};
    return it->get<std::string>();
}

inline int32_t Int(const nlohmann::ordered_json& j, const char* key) {
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a record is no JSON object", &j);
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return 0;
    if (!it->is_number_integer())
        throw nlohmann::json::type_error::create(302, std::string(key) + " is no whole number", &*it);
    return it->get<int32_t>();
}

}  // namespace orderfields

namespace orderfields {

// The shortest text that reads back as the same float ("4.99", "20").
inline std::string FloatText(float value) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string();
}

}  // namespace orderfields
