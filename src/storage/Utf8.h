#pragma once
// UTF-8 writing shared by the storage helpers that turn other encodings into text.
#include <cstddef>
#include <string>

// One code point as UTF-8, whatever its value: callers that may hold surrogates or values past U+10FFFF
// decide themselves whether those become U+FFFD.
inline void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// count UTF-16 code units, read through unitAt(0 .. count - 1), as UTF-8. A surrogate pair becomes its code
// point; a lone surrogate becomes U+FFFD so the result is always valid UTF-8.
template <typename UnitAt>
std::string Utf8OfUtf16Units(size_t count, UnitAt unitAt) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        char32_t u = unitAt(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < count) {
            char32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
    }
    return out;
}
