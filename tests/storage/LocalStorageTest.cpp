#include <gtest/gtest.h>

#include "engine/Preferences.h"
#include "storage/LocalStorage.h"
#include "storage/PreferenceLister.h"
#include "support/TestEnv.h"

namespace {

class LocalStorageTest : public qmtest::EngineTest {
protected:
    void SetUp() override { LocalStorage::ClearUploadData(); }
    void TearDown() override { LocalStorage::ClearUploadData(); }
    static void Put(const std::string& key, const std::string& text) {
        engine::Preferences::Inst().SetString(key, text);
    }
    static std::string Stored(const std::string& key) { return engine::Preferences::Inst().GetString(key); }
    static const LocalStorage::UploadMap& Journal() { return LocalStorage::GetUploadData(); }
};

TEST_F(LocalStorageTest, BoolReadsOnlyOneAndTrueAsTrue) {
    struct Case {
        const char* stored;
        bool defaultValue;
        bool expected;
    } cases[] = {
        {"1", false, true},   {"true", false, true}, {"True", true, false}, {"0", true, false},
        {"yes", true, false}, {"", true, true},      {"", false, false},    {" 1", true, false},
    };
    for (const auto& c : cases) {
        Put("flag", c.stored);
        EXPECT_EQ(LocalStorage::GetBool("flag", c.defaultValue), c.expected)
            << "stored \"" << c.stored << "\"";
    }
}

TEST_F(LocalStorageTest, IntegerReadsDecodeOrFallBackWithoutTouchingTheStore) {
    struct Case {
        const char* stored;
        int32_t intExpected;
        int64_t longExpected;
        bool warns;
    } cases[] = {
        {"42", 42, 42, false},
        {"-7", -7, -7, false},
        {"  12 ", 12, 12, false},
        {"+5", 5, 5, false},
        {"2147483647", 2147483647, 2147483647, false},
        {"-2147483648", INT32_MIN, -2147483648LL, false},
        {"2147483648", 99, 2147483648LL, true},
        {"9223372036854775807", 99, INT64_MAX, true},
        {"9223372036854775808", 99, 99, true},
        {"12abc", 99, 99, true},
        {"1.5", 99, 99, true},
        {"1,000", 99, 99, true},
        {"+-3", 99, 99, true},
        {"-", 99, 99, true},
        {"   ", 99, 99, true},
    };
    for (const auto& c : cases) {
        Put("n", c.stored);
        env.Log().Clear();
        EXPECT_EQ(LocalStorage::GetInt("n", 99), c.intExpected) << c.stored;
        EXPECT_EQ(LocalStorage::GetLongInt("n", 99), c.longExpected) << c.stored;
        EXPECT_EQ(env.Log().Count(engine::LogLevel::Warning) > 0, c.warns) << c.stored;
        EXPECT_EQ(Stored("n"), c.stored) << "a read must never rewrite the stored text";
    }
    EXPECT_TRUE(Journal().empty());
}

TEST_F(LocalStorageTest, MissingAndEmptyKeysGiveTheDefaults) {
    Put("empty", "");
    for (const std::string key : {"absent", "empty"}) {
        EXPECT_EQ(LocalStorage::GetInt(key), -1) << key;
        EXPECT_EQ(LocalStorage::GetLongInt(key), 0) << key;
        EXPECT_EQ(LocalStorage::GetString(key), "") << key;
        EXPECT_EQ(LocalStorage::GetString(key, "fallback"), "fallback") << key;
        EXPECT_EQ(LocalStorage::GetInt(key, 30), 30) << key;
        EXPECT_TRUE(LocalStorage::GetBool(key, true)) << key;
    }
}

TEST_F(LocalStorageTest, WritesEncodeValuesAndJournalTheSameText) {
    LocalStorage::SetBool("b1", true);
    LocalStorage::SetBool("b0", false);
    LocalStorage::SetInt("i", -2147483647 - 1);
    LocalStorage::SetLongInt("l", 638'000'000'000'000'000LL);
    LocalStorage::SetString("s", std::string("héllo, world"));
    LocalStorage::SetString("null", std::nullopt);
    const std::pair<const char*, const char*> expected[] = {
        {"b1", "1"},           {"b0", "0"},  {"i", "-2147483648"}, {"l", "638000000000000000"},
        {"s", "héllo, world"}, {"null", ""},
    };
    for (const auto& [key, text] : expected) {
        EXPECT_EQ(Stored(key), text) << key;
        ASSERT_TRUE(Journal().count(key)) << key;
        EXPECT_EQ(Journal().at(key), text) << key;
    }
    EXPECT_EQ(Journal().size(), std::size(expected));
    EXPECT_TRUE(LocalStorage::GetBool("b1", false));
    EXPECT_EQ(LocalStorage::GetLongInt("l"), 638'000'000'000'000'000LL);
}

TEST_F(LocalStorageTest, RemoveTouchesOnlyKeysHoldingText) {
    Put("empty", "");
    LocalStorage::Remove("absent");
    LocalStorage::Remove("empty");
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(engine::Preferences::Inst().HasKey("absent"));

    Put("five", "5");
    LocalStorage::Remove("five");
    EXPECT_EQ(LocalStorage::GetInt("five", 77), 77);
    ASSERT_TRUE(Journal().count("five"));
    EXPECT_EQ(Journal().at("five"), "");
    // The key stays in the preferences, holding empty text.
    EXPECT_TRUE(engine::Preferences::Inst().HasKey("five"));
}

TEST_F(LocalStorageTest, JournalKeepsOneEntryPerKeyWithTheLastText) {
    LocalStorage::SetInt("k", 1);
    LocalStorage::SetString("k", std::string("second"));
    LocalStorage::SetString("K", std::string("other case"));
    EXPECT_EQ(Journal().size(), 2u);
    EXPECT_EQ(Journal().at("k"), "second");
}

TEST_F(LocalStorageTest, UploadDataIsTheLiveMap) {
    auto& live = LocalStorage::GetUploadData();
    EXPECT_TRUE(live.empty());
    LocalStorage::SetInt("later", 3);
    EXPECT_EQ(live.at("later"), "3");
    EXPECT_EQ(&live, &LocalStorage::GetUploadData());
}

TEST_F(LocalStorageTest, ClearWithACopyDropsOnlyWhatWasSentUnchanged) {
    LocalStorage::SetString("changed", std::string("a"));
    LocalStorage::SetString("same", std::string("b"));
    LocalStorage::SetString("untouched", std::string("c"));
    LocalStorage::UploadMap sent = LocalStorage::GetUploadData();
    sent["never-journaled"] = "x";

    // Written again while the upload was under way.
    LocalStorage::SetString("changed", std::string("a2"));
    LocalStorage::SetString("same", std::string("b"));
    LocalStorage::SetString("new", std::string("d"));

    LocalStorage::ClearUploadData(sent);
    LocalStorage::UploadMap expected{{"changed", "a2"}, {"new", "d"}};
    EXPECT_EQ(Journal(), expected);

    LocalStorage::ClearUploadData();
    EXPECT_TRUE(Journal().empty());
    // Clearing the journal never touches the stored values.
    EXPECT_EQ(LocalStorage::GetString("untouched"), "c");
}

TEST_F(LocalStorageTest, ClearWithTheLiveMapItselfEmptiesIt) {
    LocalStorage::SetInt("a", 1);
    LocalStorage::SetInt("b", 2);
    LocalStorage::ClearUploadData(LocalStorage::GetUploadData());
    EXPECT_TRUE(Journal().empty());
}

TEST_F(LocalStorageTest, PreferenceListerListsNothing) {
    Put("stored", "1");
    auto first = PreferenceLister::GetAll();
    EXPECT_TRUE(first.empty());
    first["mine"] = "x";
    EXPECT_TRUE(PreferenceLister::GetAll().empty()) << "each call gives a new map";
    auto editor = PreferenceLister::GetAll("Company", "Product");
    EXPECT_FALSE(editor.Ok());
}

}  // namespace
