#pragma once
// Values of chapter scripts, score records and story configurations as the
// story managers read them: every member through its text form.
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ScriptValue {

// A whole decimal integer ("-" allowed in front), else none.
inline std::optional<int64_t> ParseInteger(std::string_view text) {
    int64_t value = 0;
    if (text.empty()) return std::nullopt;
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (err != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The same within 32 bits.
inline std::optional<int32_t> ParseInt32(std::string_view text) {
    auto value = ParseInteger(text);
    if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(*value);
}

// A member's text: a string as it is, a number as its decimal text, absent or null as "".
template <class Json>
std::string Text(const Json& object, const char* member) {
    auto it = object.find(member);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return it->template get_ref<const std::string&>();
    if (it->is_number_unsigned()) return std::to_string(it->template get<uint64_t>());
    if (it->is_number_integer()) return std::to_string(it->template get<int64_t>());
    return it->dump();
}

}  // namespace ScriptValue
