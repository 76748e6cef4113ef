// Texts on their way to and from Java: UTF-16 both ways, whatever they hold.
#include <gtest/gtest.h>

#include <string>

#include "platform/JavaText.h"

namespace {

TEST(JavaTextTest, WellFormedTextsRoundTripThroughUtf16) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"empty", "", u""},
        {"ascii", "guest-1", u"guest-1"},
        {"two-byte BMP", "Zo\xC3\xAB", u"Zo\u00EB"},
        {"three-byte BMP", "\xE6\x9E\x97 \xE2\x80\x99", u"\u6797 \u2019"},
        {"last BMP character before the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
        {"emoji above the basic plane", "Ann \xF0\x9F\x98\x80", u"Ann \U0001F600"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"NUL inside a text", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JavaText::FromUtf8(c.utf8), c.utf16);
        EXPECT_EQ(JavaText::ToUtf8(c.utf16), c.utf8);
    }
}

TEST(JavaTextTest, MalformedInputBecomesReplacementCharactersInsteadOfBreakingTheText) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"a lone continuation byte", "a\x80z", u"a\uFFFDz"},
        {"an emoji cut short", "a\xF0\x9F\x98", u"a\uFFFD"},
        {"a cut sequence before ascii", "\xE6\x9Ez", u"\uFFFDz"},
        {"overlong NUL (modified UTF-8)", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"an encoded surrogate (CESU-8)", "\xED\xA0\xBD", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a byte that never starts a character", "\xFF", u"\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JavaText::FromUtf8(c.utf8), c.utf16);
    }
    struct Back {
        const char* name;
        std::u16string utf16;
        std::string utf8;
    } back[] = {
        {"a lone high surrogate at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
        {"a lone low surrogate", std::u16string(u"\xDE00z"), "\xEF\xBF\xBDz"},
        {"a high surrogate before a letter", std::u16string(u"\xD83Dz"), "\xEF\xBF\xBDz"},
        {"two high surrogates then a pair", std::u16string(u"\xD83D\xD83D\xDE00"),
         "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const auto& c : back) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JavaText::ToUtf8(c.utf16), c.utf8);
    }
}

}  // namespace
