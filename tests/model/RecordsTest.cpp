/*
 * Feeds JSON texts to JsonMap::Parse and checks which record fields come out, from single stories
 * to complete service answers with errno and data members. Parse fills the record it is given,
 * returns whether that worked and leaves the reason for a failure in a string, which the tests
 * print when an expected success fails. The inputs cover missing and null keys, values of a kind
 * the field cannot hold, and well-formed answers. The last test also goes the other way: it writes
 * a record with ToJson and reads the text back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/JsonMap.h"
#include "model/records/ServiceRsp.h"

namespace {

// A null counts as an absent key for a text as well as for a list, so neither fails the parse. The
// default is not zero everywhere: overTurn starts at 1 and novelType at Interactive.
TEST(RecordsTest, MissingKeysKeepTheStoryDefaultsAndNullReadsAsMissing) {
    Novel novel;
    std::string why;
    ASSERT_TRUE(JsonMap::Parse(R"({"id":3,"title":null,"chapter":null})", novel, why)) << why;
    EXPECT_EQ(novel.id, 3);
    EXPECT_EQ(novel.title, "");
    EXPECT_EQ(novel.md5, "");
    EXPECT_EQ(novel.overTurn, 1);
    EXPECT_EQ(novel.novelType, NovelType::Interactive);
    EXPECT_TRUE(novel.chapter.empty());
}

TEST(RecordsTest, AStoryIsMappedFieldByFieldIncludingItsPackagesAndEnums) {
    Novel novel;
    std::string why;
    // The enum fields arrive as plain numbers, so novelType 2 must become Chat. overTurn is sent
    // as 0 to show that a present value replaces the default of 1. The unknown key with its nested
    // object must be skipped without an error.
    ASSERT_TRUE(JsonMap::Parse(R"({
        "id": 12, "title": "Harbour Lights", "novelType": 2, "overTurn": 0, "md5": "abc",
        "latestChapter": 9, "categoryType": 4, "showTag": 3, "updateTime": "Mon,Thu",
        "chapter": [{"chapterNum": "1", "url": "http://x/1.zip", "md5": "0f", "content": "Dawn", "isLock": 1},
                    {"chapterNum": "2"}],
        "unknownKey": {"deep": [1, 2]}
    })",
                               novel, why))
        << why;
    EXPECT_EQ(novel.id, 12);
    EXPECT_EQ(novel.novelType, NovelType::Chat);
    EXPECT_EQ(novel.overTurn, 0);
    EXPECT_EQ(novel.categoryType, CategoryShowType::Weekly_Update);
    EXPECT_EQ(novel.showTag, ShowTagType::NewChapter);
    EXPECT_EQ(novel.updateTime, "Mon,Thu");
    ASSERT_EQ(novel.chapter.size(), 2u);
    EXPECT_EQ(novel.chapter[0].content, "Dawn");
    EXPECT_EQ(novel.chapter[0].isLock, 1);
    EXPECT_EQ(novel.chapter[1].chapterNum, "2");
    // The second package has only a chapterNum, so its isLock must be the default and not the 1 of
    // the package before it.
    EXPECT_EQ(novel.chapter[1].isLock, 0);
}

struct WrongCase {
    const char* name;
    std::string json;
};

TEST(RecordsTest, AValueOfTheWrongKindFailsTheWholeAnswer) {
    // One bad value is enough to refuse the record, even deep inside a list item. 4294967296 is 2
    // to the power of 32, one more than even an unsigned 32-bit field can hold, and must be
    // refused instead of wrapping to 0.
    const std::vector<WrongCase> cases = {
        {"text for a number", R"({"id":"12"})"},
        {"number for text", R"({"title":5})"},
        {"object for a list", R"({"chapter":{"chapterNum":"1"}})"},
        {"number inside a list item", R"({"chapter":[{"url":7}]})"},
        {"fraction for a whole number", R"({"voteNum":1.5})"},
        {"beyond 32 bits", R"({"shareNum":4294967296})"},
        {"list for the record", R"([{"id":1}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Novel novel;
        std::string why;
        EXPECT_FALSE(JsonMap::Parse(c.json, novel, why));
        // A failure must come with a reason, whose wording is left open here.
        EXPECT_FALSE(why.empty());
    }
}

TEST(RecordsTest, HomeAnswerSharesOneRecordPerStoryAndKeepsSectionOrder) {
    NovelListRsp rsp;
    std::string why;
    ASSERT_TRUE(JsonMap::Parse(R"({"errno":0,"errmsg":"","data":{
        "category":[{"name":"Weekly","showType":4,"count":40,"list":[{"id":1},{"id":2}]},
                    {"name":"Free","showType":5,"list":[]}],
        "recommend":{"list":[{"id":9}],"count":1},
        "setting":{"chatnovel":1},
        "categoryPage":{"list":[{"showType":1,"category":"Romance"}],"count":1},
        "unixTime":1767225600}})",
                               rsp, why))
        << why;
    // data is held through a pointer that has to be checked before it is dereferenced on the next
    // line.
    ASSERT_TRUE(rsp.data);
    const NovelLists& home = *rsp.data;
    ASSERT_EQ(home.category.size(), 2u);
    EXPECT_EQ(home.category[0].name, "Weekly");
    EXPECT_EQ(home.category[0].count, 40);
    ASSERT_EQ(home.category[0].list.size(), 2u);
    // The lists hold pointers to stories, while the sections themselves are plain values. Index 1
    // must be the story with id 2, so the order of the JSON array is kept.
    EXPECT_EQ(home.category[0].list[1]->id, 2);
    EXPECT_EQ(home.recommend.list[0]->id, 9);
    EXPECT_EQ(home.setting.chatnovel, 1);
    EXPECT_EQ(home.categoryPage.list[0].category, "Romance");
    EXPECT_EQ(home.unixTime, 1767225600);
}

TEST(RecordsTest, OtherAnswersMapByFieldName) {
    std::string why;
    CheckInRsp checkIn;
    ASSERT_TRUE(JsonMap::Parse(R"({"errno":0,"data":{"missionUpdateTime":1767225600000,"unixTime":5,
        "mission":[{"imageUrl":"i","diamondCount":3,"ticketCount":1}],
        "continuousMission":[{"day":7,"diamondCount":20}]}})",
                               checkIn, why))
        << why;
    // This time is in milliseconds and far beyond 32 bits, unlike the unixTime of 5 next to it, so
    // the field has to be 64 bits wide.
    EXPECT_EQ(checkIn.data->missionUpdateTime, 1767225600000);
    EXPECT_EQ(checkIn.data->mission[0].diamondCount, 3);
    // The answer has no such key, so the field keeps its default of false.
    EXPECT_FALSE(checkIn.data->mission[0].x_isActive);
    EXPECT_EQ(checkIn.data->continuousMission[0].day, 7);

    AchievementListRsp achievements;
    ASSERT_TRUE(JsonMap::Parse(R"({"errno":0,"data":{"count":1,"list":[{"id":4,"achType":5,
        "stage":[{"condition":10,"content":"Ten","diamondCount":2,"ticketCount":0}]}]}})",
                               achievements, why))
        << why;
    EXPECT_EQ(achievements.data->list[0].achType, AchievementType::Cost_Ticket);
    EXPECT_EQ(achievements.data->list[0].stage[0].condition, 10);

    LoginRsp login;
    ASSERT_TRUE(JsonMap::Parse(R"({"errno":0,"data":{"token":"t","dataVersion":8589934592,"isNewUser":1}})",
                               login, why))
        << why;
    // 8589934592 is 2 to the power of 33, which a 32-bit field could not hold.
    EXPECT_EQ(login.data->dataVersion, 8589934592);
    EXPECT_EQ(login.data->isNewUser, 1);

    UploadDataRsp upload;
    ASSERT_TRUE(JsonMap::Parse(
        R"({"errmsg":"","errno":0,"data":{"code":5005,"userData":"e30=","dataVersion":4}})", upload, why))
        << why;
    EXPECT_EQ(upload.data->code, 5005);

    BannerListRsp banners;
    ASSERT_TRUE(JsonMap::Parse(
        R"({"errno":0,"data":{"list":[{"id":1,"bannerType":2,"jumpCategory":3,"ext":"https://x"}]}})",
        banners, why))
        << why;
    EXPECT_EQ(banners.data->list[0].jumpCategory, 3);

    TextNovelListRsp texts;
    ASSERT_TRUE(JsonMap::Parse(
        R"({"errno":0,"data":{"textNovel":{"list":[{"id":5,"novelType":1}],"count":1},"chatNovel":{}}})",
        texts, why))
        << why;
    EXPECT_EQ(texts.data->textNovel.list[0]->novelType, NovelType::Text);
    // An empty object is a valid list record whose list stays empty.
    EXPECT_TRUE(texts.data->chatNovel.list.empty());
}

TEST(RecordsTest, ChapterListPageRoundTripsThroughItsCacheFile) {
    TextNovelChapterList page;
    page.count = 2;
    // The values are given by position: the second is the chapterId and the last is vip.
    // Reordering the record's fields would silently change what these rows mean.
    page.list.push_back({5, 501, "Chapter 1 Fog", "https://c/1", 1, 0});
    page.list.push_back({5, 502, "Chapter 2 \"Rain\"", "https://c/2", 2, 1});
    TextNovelChapterList back;
    std::string why;
    // The quotes in the second chapter's name have to be escaped by dump and restored by Parse, or
    // the text would end early at the first of them.
    ASSERT_TRUE(JsonMap::Parse(page.ToJson().dump(), back, why)) << why;
    ASSERT_EQ(back.list.size(), 2u);
    EXPECT_EQ(back.count, 2);
    EXPECT_EQ(back.list[1].chapterName, "Chapter 2 \"Rain\"");
    EXPECT_EQ(back.list[1].vip, 1);
    EXPECT_EQ(back.list[0].chapterId, 501);
}

}  // namespace
