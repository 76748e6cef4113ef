#include <gtest/gtest.h>

#include <numeric>

#include "engine/Routine.h"
#include "storage/Util.h"
#include "support/TestEnv.h"

namespace {

using qmtest::TestEnv;

TEST(UtilTimeTest, TimeStampsRoundHalvesToEvenAndGetTimeTruncates) {
    struct Case {
        double wall;
        int64_t seconds;
        int64_t millis;
        int64_t truncatedMillis;
    } cases[] = {
        {1000.5, 1000, 1000500, 1000500},
        {1001.5, 1002, 1001500, 1001500},
        {1000.4, 1000, 1000400, 1000400},
        {1000.0625, 1000, 1000062, 1000062},  // 1000062.5 ms: down to the even one
        {1000.1875, 1000, 1000188, 1000187},  // 1000187.5 ms: up to the even one
        {1000.9999, 1001, 1001000, 1000999},
    };
    for (const auto& c : cases) {
        TestEnv env(c.wall);
        EXPECT_EQ(Util::GetTimeStamp(true), c.seconds) << c.wall;
        EXPECT_EQ(Util::GetTimeStamp(false), c.millis) << c.wall;
        EXPECT_EQ(Util::GetTime(), c.truncatedMillis) << c.wall;
    }
}

TEST(UtilTimeTest, LocalNowAppliesTheZone) {
    TestEnv env(1767225600.0 + 23 * 3600 + 59 * 60, 3600);  // 2026-01-01 23:59 UTC, one hour east
    DateTime now = Util::Now();
    EXPECT_EQ(now.DateText(), "20260102");
    EXPECT_EQ(now.Hour(), 0);
    EXPECT_EQ(now.Minute(), 59);
    EXPECT_EQ(Util::LocalTicks(), DateTime::FromParts(2026, 1, 2, 0, 59).ticks);
}

TEST(UtilTimeTest, DayBoundariesUnderAZone) {
    struct Case {
        DateTime a, b;
        bool sameDay;
        int diff;
    } cases[] = {
        {DateTime::FromParts(2026, 3, 9, 23, 59), DateTime::FromParts(2026, 3, 10, 0, 1), false, 1},
        {DateTime::FromParts(2026, 3, 10, 0, 1), DateTime::FromParts(2026, 3, 9, 23, 59), false, -1},
        {DateTime::FromParts(2026, 3, 10, 0, 0), DateTime::FromParts(2026, 3, 10, 23, 59, 59), true, 0},
        {DateTime::FromParts(2025, 12, 31, 12), DateTime::FromParts(2026, 1, 7, 1), false, 7},
        {DateTime::FromParts(2024, 2, 28), DateTime::FromParts(2024, 3, 1), false, 2},
        {DateTime::MinValue(), DateTime::FromParts(1, 1, 2), false, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Util::IsSameDay(c.a, c.b), c.sameDay) << c.a.DateText() << " " << c.b.DateText();
        EXPECT_EQ(Util::DateDiff(c.a, c.b), c.diff) << c.a.DateText() << " " << c.b.DateText();
    }
}

TEST(UtilTimeTest, ConvertToDateTimeByTextLength) {
    struct Case {
        int64_t utcOffset;
        const char* text;
        DateTime expected;
    } cases[] = {
        {0, "1767225600", DateTime::FromParts(2026, 1, 1)},
        {0, "1767225600000", DateTime::FromParts(2026, 1, 1)},
        {0, "1767225600250",
         DateTime{DateTime::FromParts(2026, 1, 1).ticks + 250 * DateTime::TICKS_PER_MILLISECOND}},
        {-18000, "1767225600", DateTime::FromParts(2025, 12, 31, 19)},  // five hours west
        {0, "176722560000", DateTime::MinValue()},                      // 12 characters
        {0, "0", DateTime::MinValue()},
        {0, "", DateTime::MinValue()},
        {0, "17672256xx", DateTime::MinValue()},
    };
    for (const auto& c : cases) {
        TestEnv env(1767225600.0, c.utcOffset);
        EXPECT_EQ(Util::ConvertToDateTime(c.text).ticks, c.expected.ticks) << c.text;
    }
}

TEST(UtilFormatTest, CountDowns) {
    struct Case {
        int64_t seconds;
        bool hours;
        const char* text;
    } cases[] = {
        {3725, true, "01:02:05"},  {3725, false, "62:05"},      {59, false, "00:59"},
        {36000, true, "10:00:00"}, {0, false, "00:00"},         {0, true, "00:00:00"},
        {86399, true, "23:59:59"}, {360000, true, "100:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(Util::FormatCountDownTime(c.seconds, c.hours), c.text) << c.seconds;
}

TEST(UtilFormatTest, RemainingHoursAndDayHourTexts) {
    const std::pair<int64_t, int> hours[] = {{0, 0}, {1, 1}, {3600, 1}, {3601, 2}, {86400, 24}};
    for (auto [seconds, expected] : hours) EXPECT_EQ(Util::GetRemainHour(seconds), expected) << seconds;
    EXPECT_EQ(Util::GetTimeFormat("90000"), "1天1小时");
    EXPECT_EQ(Util::GetTimeFormat("86400"), "1天0小时");
    EXPECT_EQ(Util::GetTimeFormat("3599"), "0天1小时");
    EXPECT_EQ(Util::GetTimeFormat("soon"), "");
}

TEST(UtilFormatTest, TruncateString) {
    using O = TruncateOptions;
    const std::string text = "hello world foo";
    struct Case {
        std::optional<std::string> value;
        int maxLength;
        int options;
        const char* expected;
    } cases[] = {
        {text, 8, O::None, "hello wo"},
        {text, 8, O::IncludeEllipsis, "hello w..."},
        {text, 8, O::FinishWord | O::IncludeEllipsis, "hello..."},
        {text, 8, O::FinishWord | O::AllowLastWordToGoOverMaxLength | O::IncludeEllipsis, "hello world..."},
        {text, 8, O::FinishWord, "hello"},
        {text, 13, O::FinishWord | O::AllowLastWordToGoOverMaxLength | O::IncludeEllipsis, "hello world foo"},
        {std::string("hello wo"), 8, O::IncludeEllipsis, "hello wo"},
        {std::string("abcdefghij"), 4, O::FinishWord | O::IncludeEllipsis, "abcdefghij"},
        {std::string("héllo wörld"), 6, O::None, "héllo "},  // characters, not bytes
        {std::nullopt, 8, O::IncludeEllipsis, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Util::TruncateString(c.value, c.maxLength, c.options), c.expected)
            << c.value.value_or("<null>") << " / " << c.options;
}

TEST(UtilFormatTest, MergeChipAndEscapes) {
    const std::pair<int64_t, const char*> chips[] = {
        {0, "0"},
        {999, "999"},
        {1234567, "1,234,567"},
        {99999999, "99,999,999"},
        {-1234567, "-1,234,567"},
        {123456789, "123.46M"},
        {1500000000000LL, "1500.00B"},
        {1000000000000000LL, "1000.00T"},
        {INT64_MAX, "99999.99T"},
    };
    for (auto [value, text] : chips) EXPECT_EQ(Util::MergeChip(value), text) << value;

    EXPECT_EQ(Util::EncodeNonAsciiCharacters("a€b"), "a\\u20acb");
    EXPECT_EQ(Util::EncodeNonAsciiCharacters("😀"), "\\ud83d\\ude00");
    for (std::string original : {"plain", "café €", "😀 ok", "天小时"})
        EXPECT_EQ(Util::DecodeEncodedNonAsciiCharacters(Util::EncodeNonAsciiCharacters(original)), original);
    EXPECT_EQ(Util::DecodeEncodedNonAsciiCharacters("\\u00E9\\uzzzz"), "é\\uzzzz");
}

TEST(UtilFormatTest, SectionsAndEncodings) {
    EXPECT_EQ(Util::GetAllSectionsItems("[main]\n  a = 1 \n\n   \nb\n[x]y\n", {}), "a = 1\nb\n");
    EXPECT_EQ(Util::UrlEncode("a é", "UTF-8"), "%61%20%C3%A9");
    EXPECT_EQ(Util::StrEncode("中").size(), 2u);
    EXPECT_EQ(Util::Md5_GB("abc"), Util::Md5("abc"));  // ASCII is the same in both encodings
}

TEST(UtilHashTest, HashesAndBase64) {
    EXPECT_EQ(Util::Md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Util::Md5("Quillmoor"), Util::Md5(std::string("Quill") + "moor"));
    EXPECT_EQ(Util::Base64("hi?"), "aGk/");
    EXPECT_EQ(Util::EncodeBase64("é"), "w6k=");
    EXPECT_EQ(Util::DecodeBase64("w6k="), "é");
    qmtest::TestEnv env;
    EXPECT_EQ(Util::DecodeBase64("not base64!"), "");
    EXPECT_EQ(env.Log().Count(engine::LogLevel::Error), 1u);
}

TEST(UtilHashTest, Md5FileAsyncGivesTheHashOnTheMainThreadOrNullWithOneError) {
    TestEnv env;
    std::string present = env.Dir().Write("a.bin", std::string("abc"));
    std::string empty = env.Dir().Write("empty.bin", "");
    struct Case {
        std::string path;
        std::optional<std::string> expected;
        size_t errors;
    } cases[] = {
        {present, "900150983cd24fb0d6963f7d28e17f72", 0},
        {empty, "d41d8cd98f00b204e9800998ecf8427e", 0},
        {env.Dir().File("missing.bin"), std::nullopt, 1},
    };
    for (const auto& c : cases) {
        env.Log().Clear();
        std::optional<std::string> result = "unset";
        bool done = false;
        auto routine = [&]() -> engine::Routine {
            co_await Util::Md5FileAsync(c.path, &result);
            done = true;
        };
        engine::Routines::Start(&env, routine());
        ASSERT_TRUE(env.RunUntil([&] { return done; })) << c.path;
        EXPECT_EQ(result, c.expected) << c.path;
        EXPECT_EQ(env.Log().Count(engine::LogLevel::Error), c.errors) << env.Log().Dump();
        if (c.errors) {
            EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "md5file() fail, error:"));
        }
        EXPECT_EQ(Util::md5file(c.path), c.expected);
    }
}

TEST(UtilHashTest, NewGuidIsLowerHexWithoutLeadingZeros) {
    TestEnv env;
    std::string a = Util::NewGuid(), b = Util::NewGuid();
    EXPECT_NE(a, b);
    for (const auto& id : {a, b}) {
        ASSERT_FALSE(id.empty());
        EXPECT_LE(id.size(), 16u);
        EXPECT_NE(id[0], '0');
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    }
}

TEST(UtilHashTest, RsaRoundTripWithXmlKeys) {
    // A 512-bit test key made for this test only.
    const std::string modulus =
        "<Modulus>2APVQmZjfkUu/RYKEYlt9MSEUmYNJCMG6adpKBlROXsaTA1T5hI2GFi7MXQwpyc//GDwJI6ewvrAsvqr/qW6zw==</"
        "Modulus>"
        "<Exponent>AQAB</Exponent>";
    const std::string pub = "<RSAKeyValue>" + modulus + "</RSAKeyValue>";
    const std::string priv =
        "<RSAKeyValue>" + modulus +
        "<P>+ypILnqXX+5TEg/emvqeHAu/NP1PMq8soYsWUHxv2Ws=</P>"
        "<Q>3CxVk82v6yeaIZXozrnpLM6W+2n2/ihgH33XVIw3SS0=</Q>"
        "<DP>2MnTCcMom1XC/+kQs+YzyHNfM6ac0FuhA0JhHVF63Uc=</DP>"
        "<DQ>W2R70XKcB3zU2gQkM0uwoszOl2YRBMc1v1y5OXtKp7E=</DQ>"
        "<InverseQ>cYYKBm3bngwLyxDnQfK5Q6+x2Balwgv0IVyTHbMCvMQ=</InverseQ>"
        "<D>VHmjQ3VBAVdS2dxtkZAZ9PeI+6Q3DWO5R1SVtf24mu5F9i9sVbXOE8MzXbbykl1mSuTDOOWDPudkbP7tMvQeWQ==</D>"
        "</RSAKeyValue>";
    TestEnv env;
    std::string cipher = Util::RSAEncrypt(pub, "tôken 1");
    ASSERT_FALSE(cipher.empty()) << env.Log().Dump();
    EXPECT_EQ(Util::RSADecrypt(priv, cipher), "tôken 1");
    EXPECT_EQ(Util::RSAEncrypt("<RSAKeyValue/>", "x"), "");
    EXPECT_EQ(Util::RSADecrypt(priv, "%%%"), "");
}

TEST(UtilRandomTest, ListRandomDrawsPartnersBelowTheLastPosition) {
    TestEnv env;
    std::vector<int> two{1, 2};
    for (int i = 0; i < 20; ++i) {
        env.Clock().AdvanceWall(0.37);  // a new time seed
        std::vector<int> copy = two;
        EXPECT_EQ(Util::ListRandom(copy), (std::vector<int>{2, 1}));
    }
    std::vector<int> one{7};
    EXPECT_EQ(Util::ListRandom(one), std::vector<int>{7});
    for (int i = 0; i < 50; ++i) {
        env.Clock().AdvanceWall(0.011);
        std::vector<int> five(5);
        std::iota(five.begin(), five.end(), 0);
        Util::ListRandom(five);
        EXPECT_NE(five.back(), 4);
        std::vector<int> sorted = five;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));
    }
}

TEST(UtilRandomTest, ProgressMapIsPiecewiseLinear) {
    const std::vector<float> positions{0.2f, 0.5f, 1.0f}, thresholds{1, 3, 7};
    const std::pair<float, float> cases[] = {{0, 0},     {0.5f, 0.1f}, {1, 0.2f}, {2, 0.35f},
                                             {5, 0.75f}, {7, 1.0f},    {99, 1.0f}};
    for (auto [now, expected] : cases)
        EXPECT_NEAR(Util::CalculateAverageProgressVal(now, positions, thresholds), expected, 1e-6) << now;
    EXPECT_EQ(Util::CalculateAverageProgressVal(3, {}, {}), 0.0f);
    for (int i = 0; i < 100; ++i) {
        int r = Util::Random(3, 5);
        EXPECT_TRUE(r == 3 || r == 4);
        float f = Util::RandomF(1.0f, 2.0f);
        EXPECT_TRUE(f >= 1.0f && f <= 2.0f);
    }
    EXPECT_EQ(Util::Random(5, 5), 5);
}

TEST(UtilLogTest, LinesCarryTheClockValueAndTag) {
    TestEnv env;
    env.Clock().AdvanceWall(123.456);  // monotonic 123.456 s: 12345 hundredths, wrapped to 2345
    Util::Log("hello");
    Util::LogWarning("careful");
    Util::LogError("broken");
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Info, "2345\t[Log]hello")) << env.Log().Dump();
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Warning, "2345\t[Warn]careful"));
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "2345\t[Error]broken"));

    try {
        try {
            throw std::runtime_error("inner cause");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("outer"));
        }
    } catch (const std::exception& e) {
        Util::LogException(e);
    }
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "[Error]inner cause"));

    env.Log().Clear();
    Util::hasLog = false;
    Util::Log("x");
    Util::LogError("y");
    Util::hasLog = true;
    EXPECT_TRUE(env.Log().Lines().empty());
}

TEST(UtilPlatformTest, DesktopBuildIsNotNative) {
    EXPECT_EQ(Util::GetPlatform(), "UNKNOWN");
    EXPECT_FALSE(Util::IsNative());
    const std::tuple<int, int, bool> screens[] = {
        {1080, 2160, true}, {1080, 2159, false}, {1280, 720, false}, {0, 0, false}};
    for (auto [w, h, full] : screens) {
        Util::SetScreenSize(w, h);
        EXPECT_EQ(Util::IsFullScreen(), full) << w << "x" << h;
    }
    std::optional<std::string> address;
    EXPECT_TRUE(Util::ParseIpFromHost("127.0.0.1", address));
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_TRUE(Util::ParseIpFromHost("::1", address));
}

}  // namespace
