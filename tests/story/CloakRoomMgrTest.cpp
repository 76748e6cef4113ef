// The wardrobe offers of the leading role, by the chapters reached.
#include <gtest/gtest.h>

#include "StoryTestSupport.h"
#include "story/CloakRoomMgr.h"
#include "story/NovelMgr.h"

namespace {

using storytest::Json;

// Checks how wardrobe offers are loaded from a story's config and narrowed to the chapters
// reached. Open() switches to a story with the given JSON, the test then calls
// InitCloakRoomConfig(), and Keys() reduces the resulting maps to chapter keys. The manager is a
// singleton, so chapter progress and loaded offers live in it rather than in the fixture.
Json Offer(const std::string& role, const std::string& type, const std::string& id,
           const std::string& price) {
    return {
        {"role_id", role}, {"goodstype", type}, {"goodsid", id}, {"price", price}, {"option_id", "o_" + id}};
}

class CloakRoomMgrTest : public storytest::StoryTest {
protected:
    void Open(const Json& config) {
        NovelMgr::Inst().SwitchNovel(storytest::MakeNovel(5),
                                     StoryDir("novel_5", {{"config/cloakroom_config.json", config.dump()}}));
    }
    // A missing map and an empty one both give an empty list, so tests that must tell them apart
    // check the optional itself.
    static std::vector<std::string> Keys(const std::optional<CloakRoomMgr::OfferMap>& map) {
        std::vector<std::string> keys;
        if (map)
            for (const auto& [key, offers] : *map) keys.push_back(key);
        return keys;
    }
    CloakRoomMgr& rooms = CloakRoomMgr::Inst();
};

TEST_F(CloakRoomMgrTest, OffersOfTheChaptersReachedAreValidAndStaySo) {
    Open({{"1",
           {Offer("1110001", "hair", "bob", "12"), Offer("1110002", "hair", "spiky", ""),
            Offer("1110001", "cloth", "coat", "10")}},
          {"2", {Offer("1110001", "cloth", "gown", "15")}},
          {"3", {Offer("1110001", "hair", "long", "0"), Offer("1110001", "cloth", "cape", "")}},
          {"4", "not a list"},
          {"x", {Offer("1110001", "hair", "odd", "")}}});
    // With chapter 2 reached, key "3" is loaded but not yet valid, and "4" is dropped because its
    // value is no list.
    rooms.chapterIndex = 2;
    rooms.InitCloakRoomConfig();
    ASSERT_TRUE(rooms.IsHadData());
    EXPECT_EQ(Keys(rooms.allCloakRooms), (std::vector<std::string>{"1", "2", "3", "x"}));
    const auto& first = rooms.allCloakRooms->at("1");
    ASSERT_EQ(first.size(), 2u) << "another role's offer is dropped";
    EXPECT_EQ(first[0].goodsId, "bob");
    // Loading changes the configured prices: the hair goes from 12 to 18 and the coat from 10 to
    // 12.
    EXPECT_EQ(first[0].price, "18");
    EXPECT_EQ(first[0].optionId, "o_bob");
    EXPECT_EQ(first[1].price, "12");
    EXPECT_EQ(Keys(rooms.GetValidHairs()), (std::vector<std::string>{"1", "x"}))
        << "a key that is no number is 0";
    EXPECT_EQ(Keys(rooms.GetValidCloths()), (std::vector<std::string>{"1", "2"}));

    rooms.SetChapterIndex(3);
    EXPECT_EQ(Keys(rooms.GetValidHairs()), (std::vector<std::string>{"1", "3", "x"}));
    EXPECT_EQ(Keys(rooms.GetValidCloths()), (std::vector<std::string>{"1", "2", "3"}));
    // Going back to chapter 1 must not take away what chapter 3 unlocked.
    rooms.SetChapterIndex(1);
    EXPECT_EQ(Keys(rooms.GetValidCloths()), (std::vector<std::string>{"1", "2", "3"}))
        << "reached stays reached";

    rooms.ResetCloakRoomConfig();
    EXPECT_EQ(rooms.chapterIndex, 0);
    EXPECT_FALSE(rooms.allCloakRooms);
    EXPECT_FALSE(rooms.IsHadData());
}

TEST_F(CloakRoomMgrTest, NoFileOrABrokenOneGivesEmptyOffers) {
    NovelMgr::Inst().SwitchNovel(storytest::MakeNovel(5), StoryDir("novel_5"));
    rooms.InitCloakRoomConfig();
    // Without a file the map exists but is empty, unlike after a reset, where the optional has no
    // value.
    ASSERT_TRUE(rooms.allCloakRooms);
    EXPECT_FALSE(rooms.IsHadData());
    NovelMgr::Inst().SwitchNovel(storytest::MakeNovel(5),
                                 StoryDir("novel_5", {{"config/cloakroom_config.json", "{\"1\": ["}}));
    rooms.InitCloakRoomConfig();
    EXPECT_FALSE(rooms.IsHadData());
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "cloakroom_config.json"));
}

}  // namespace
