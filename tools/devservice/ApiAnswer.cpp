#include "ApiAnswer.h"

#include <algorithm>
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

bool IsUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        int extra = 0;
        unsigned char low = 0x80, high = 0xBF;  // bounds of the first continuation byte
        if (c < 0x80) {
            ++p;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) low = 0xA0;   // overlong
            if (c == 0xED) high = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) low = 0x90;   // overlong
            if (c == 0xF4) high = 0x8F;  // past U+10FFFF
        } else {
            return false;
        }
        if (end - p <= extra) return false;
        if (p[1] < low || p[1] > high) return false;
        for (int i = 2; i <= extra; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF) return false;
        p += extra + 1;
    }
    return true;
}

size_t PageStart(long long page, long long perPage, size_t total) {
    if (page < 1 || perPage < 1) return total;
    const unsigned long long before = static_cast<unsigned long long>(page - 1);
    const unsigned long long size = static_cast<unsigned long long>(perPage);
    if (before > total / size) return total;
    return static_cast<size_t>(std::min<unsigned long long>(before * size, total));
}

std::optional<int> IdParam(const Params& params, const std::string& key) {
    auto value = IntParam(params, key);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

}  // namespace devservice
