#include "ApiAnswer.h"

#include <charconv>
#include <limits>

namespace devservice {

std::optional<long long> IntParam(const Params& params, const std::string& key) {
    auto text = Param(params, key);
    if (!text || text->empty()) return std::nullopt;
    long long value = 0;
    const char* end = text->data() + text->size();
    auto [ptr, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<int> IdParam(const Params& params, const std::string& key) {
    auto value = IntParam(params, key);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

}  // namespace devservice
