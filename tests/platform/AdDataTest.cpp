// Choice of the rewarded-ad unit by platform, placement and media source.
#include <set>

#include "PlatformFixture.h"
#include "engine/Settings.h"
#include "storage/LocalStorage.h"

namespace qmtest {
namespace {

class AdDataTest : public PlatformTest {};

std::string Unit(const AdData::Table& table, const std::string& source) {
    for (const auto& [key, value] : table)
        if (key == source) return value;
    return "<missing>";
}

struct UnitCase {
    const char* platform;
    AdType type;
    const char* referrer;
    const char* testReferrer;
    const AdData::Table* table;  // null: no unit
    const char* source;
};

TEST_F(AdDataTest, TheUnitFollowsPlatformPlacementAndSource) {
    const std::vector<UnitCase> cases = {
        {"ANDROID", AdType::Reader, "Facebook Ads", "", &AdData::android_reader_ads(), "Facebook Ads"},
        {"ANDROID", AdType::Other, "Facebook Ads", "", &AdData::android_other_ads(), "Facebook Ads"},
        {"ANDROID", AdType::Reader, "tiktok_int", "", &AdData::android_reader_ads(), "organic"},
        {"ANDROID", AdType::Reader, "", "", &AdData::android_reader_ads(), "organic"},
        {"ANDROID", AdType::Other, "facebook ads", "", &AdData::android_other_ads(), "organic"},
        {"ANDROID", AdType::Reader, "Facebook Ads", "snapchat_int", &AdData::android_reader_ads(),
         "snapchat_int"},
        {"ANDROID", AdType::Other, "", "snapchat_int", &AdData::android_other_ads(), "snapchat_int"},
        {"IOS", AdType::Other, "Apple Search Ads", "", &AdData::ios_other_ads(), "Apple Search Ads"},
        {"IOS", AdType::Reader, "bytedanceglobal_int", "", &AdData::ios_reader_ads(), "bytedanceglobal_int"},
        {"IOS", AdType::Reader, "googleadwords_int", "not a source", &AdData::ios_reader_ads(), "organic"},
        {"UNKNOWN", AdType::Reader, "Facebook Ads", "", nullptr, ""},
        {"OSX", AdType::Other, "organic", "", nullptr, ""},
        {"ANDROID", static_cast<AdType>(3), "organic", "", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " / " + c.referrer + " / " + c.testReferrer);
        LocalStorage::SetString("testReferrer", c.testReferrer);
        const std::string expected = c.table ? Unit(*c.table, c.source) : "";
        EXPECT_EQ(AdData::GetAdId(c.type, c.referrer, c.platform), expected);
    }
}

TEST_F(AdDataTest, OnThisDesktopBuildThereIsNoUnit) {
    EXPECT_EQ(AdData::GetAdId(AdType::Reader, "Facebook Ads"), "");
    EXPECT_EQ(AdData::GetAdId(AdType::Other, "organic"), "");
}

TEST_F(AdDataTest, EveryTableHoldsTheSixSourcesAndAllUnitsDiffer) {
    std::set<std::string> units;
    for (const AdData::Table* table : {&AdData::android_other_ads(), &AdData::android_reader_ads(),
                                       &AdData::ios_other_ads(), &AdData::ios_reader_ads()}) {
        ASSERT_EQ(table->size(), 6u);
        for (size_t i = 0; i < table->size(); ++i) {
            EXPECT_EQ((*table)[i].first, AdData::Sources()[i]);
            const std::string& unit = (*table)[i].second;
            EXPECT_NE(unit.find('/'), std::string::npos) << unit;
            EXPECT_EQ(unit.size() - unit.find('/') - 1, 10u) << "ten-digit unit number: " << unit;
            units.insert(unit);
        }
    }
    EXPECT_EQ(units.size(), 24u);
}

}  // namespace
}  // namespace qmtest
