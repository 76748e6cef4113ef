#include "platform/LogMask.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace {

void MaskValue(nlohmann::ordered_json& j) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (LogMask::IsSecretKey(it.key()) && !it->is_null())
                *it = "***";
            else
                MaskValue(*it);
        }
    } else if (j.is_array()) {
        for (auto& e : j) MaskValue(e);
    }
}

}  // namespace

bool LogMask::IsSecretKey(const std::string& key) {
    std::string lower = key;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* word : {"token", "secret", "password", "passwd", "signature", "credential", "receipt"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

std::string LogMask::MaskJsonText(const std::string& text) {
    auto j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_structured()) return text;
    MaskValue(j);
    return j.dump();
}
