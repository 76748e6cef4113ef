#pragma once
// Texts as Java holds them, UTF-16, to and from the app's UTF-8. JNI's own
// "UTF" calls use modified UTF-8 (NUL as two bytes, a character above the
// basic plane as two encoded surrogates), which our texts are not: an emoji
// in a provider name or a stored value would break on the way. Compiled on
// every platform so it can be tested without Java.
//
// Malformed input never fails: an invalid UTF-8 sequence (each maximal
// invalid part) and a lone surrogate each become U+FFFD.
#include <string>
#include <string_view>

class JavaText {
public:
    JavaText() = delete;

    static std::u16string FromUtf8(std::string_view utf8);
    static std::string ToUtf8(std::u16string_view utf16);

    static constexpr char16_t REPLACEMENT = 0xFFFD;
};
