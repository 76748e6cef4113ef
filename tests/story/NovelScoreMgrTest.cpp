// The score record of a story: sums over lower ids, inclusive ranges, the
// compact stored form, resets, and which story's record each kind keeps.
#include <gtest/gtest.h>

#include "StoryTestSupport.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/ChatNovelMgr.h"
#include "story/NovelMgr.h"
#include "story/NovelScoreMgr.h"

namespace {

// Checks how points are recorded per story and how their sum decides whether a chat may be shown.
// SetScore writes into the record of the manager's current story, GetScore adds up the entries
// with lower chat ids, and CheckScoreInRangeByChat compares that sum with the chat's range. The
// fixture sets interactive story 5 first, since the story decides which record is used.
class NovelScoreMgrTest : public storytest::StoryTest {
protected:
    void SetUp() override {
        StoryTest::SetUp();
        NovelMgr::Inst().SwitchNovel(storytest::MakeNovel(5), StoryDir("novel_5"));
    }
    // A score of nullopt means the chat has none, which differs from a score of 0.
    static ChapterChatPtr Scored(const std::string& id, std::optional<int> score,
                                 const std::string& range = "") {
        auto chat = std::make_shared<ChapterChat>();
        chat->id = id;
        chat->score = score;
        chat->scoreRange = range;
        return chat;
    }
    static std::string Stored(int story) {
        return LocalStorage::GetString(LocalStorageKeys::GetNovelScoreRecordKey(story));
    }
    // Bound when the fixture is built, before SetUp sets the story, so the manager has to find the
    // current story at each call.
    NovelScoreMgr& scores = NovelScoreMgr::Inst();
};

TEST_F(NovelScoreMgrTest, TheSumCountsTheChatsBelowTheOneAskedAndIsStoredCompactly) {
    scores.SetScore(Scored("101", 2));
    scores.SetScore(Scored("103", 3));
    scores.SetScore(Scored("102", std::nullopt));  // no score: the record is untouched
    EXPECT_EQ(Stored(5), R"({"101":2,"103":3})");
    // The chat asked about is left out: 103 gives 2 and not 5. Ids compare as numbers: as text
    // "1000" would sort before "101" and give 0, but it gives 2 + 3 = 5.
    const std::pair<const char*, int> cases[] = {{"104", 5}, {"103", 2}, {"101", 0}, {"", 0}, {"1000", 5}};
    for (const auto& [id, sum] : cases) EXPECT_EQ(scores.GetScore(id), sum) << id;

    scores.SetScore(Scored("101", 4));  // shown again after a replay: replaced, not added
    EXPECT_EQ(scores.GetScore("104"), 7);
    // The whole record goes, including the points of 101 and 103, not just the entry for 105.
    scores.SetScore(Scored("105", 0));
    EXPECT_EQ(Stored(5), "") << "a score of 0 clears the record";
    EXPECT_EQ(scores.GetScore("200"), 0);

    // The text lacks its closing brace, so even the valid entry for 7 is lost.
    LocalStorage::SetString(LocalStorageKeys::GetNovelScoreRecordKey(5), R"({"7":1,"8":null,"x":4)");
    EXPECT_TRUE(scores.GetScoreRecordMap().empty()) << "a record that is no JSON counts as empty";
    LocalStorage::SetString(LocalStorageKeys::GetNovelScoreRecordKey(5), R"({"7":1,"8":null,"x":4})");
    EXPECT_EQ(scores.GetScore("9"), 1) << "null has no points and a name that is no number counts for none";
}

TEST_F(NovelScoreMgrTest, RangesAreInclusiveAndHalfRangesOpen) {
    // A leading hyphen leaves the minimum open and is no minus sign: "-5" admits -4 and 5 but
    // refuses 6. A bad bound is ignored alone, so "x-5" still refuses 6.
    struct Case {
        const char* range;
        int sum;
        bool admitted;
    } cases[] = {
        {"3-5", 2, false},
        {"3-5", 3, true},
        {"3-5", 4, true},
        {"3-5", 5, true},
        {"3-5", 6, false},
        {"3-", 3, true},
        {"3-", 99, true},
        {"3-", 2, false},
        {"-5", 5, true},
        {"-5", -4, true},
        {"-5", 6, false},
        {"", -9, true},
        // A range without a hyphen is a minimum; a bound that is no number admits.
        {"3", 2, false},
        {"3", 3, true},
        {"x-5", 1, true},
        {"3-y", 9, true},
        {"x-5", 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.range) + " with " + std::to_string(c.sum));
        scores.ResetAllScore();
        // The points go to chat 1 because only ids below the tested chat 10 count.
        if (c.sum != 0) scores.SetScore(Scored("1", c.sum));
        EXPECT_EQ(scores.CheckScoreInRangeByChat(Scored("10", std::nullopt, c.range)), c.admitted);
    }
    EXPECT_TRUE(scores.CheckScoreInRangeByChat(nullptr));
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Warning, "is no number"));
}

TEST_F(NovelScoreMgrTest, RestartingAChapterZeroesItsChatsAndKeepsTheEarlierOnes) {
    scores.SetScore(Scored("150", 2));
    scores.SetScore(Scored("200", 3));
    scores.SetScore(Scored("250", 4));
    // The given chat is included: 200 and 250 become 0 but stay listed, so the sum for 300 is 2 +
    // 0 + 0.
    scores.ResetScoreByChatId("200");
    EXPECT_EQ(Stored(5), R"({"150":2,"200":0,"250":0})");
    EXPECT_EQ(scores.GetScore("300"), 2);
    // An empty id changes nothing; it doesn't reset everything.
    scores.ResetScoreByChatId("");
    EXPECT_EQ(Stored(5), R"({"150":2,"200":0,"250":0})");
    scores.ResetAllScore();
    EXPECT_EQ(Stored(5), "");
}

TEST_F(NovelScoreMgrTest, EachKindKeepsTheRecordOfItsOwnStory) {
    ChatNovelMgr::Inst().SwitchNovel(storytest::MakeNovel(201, NovelType::Chat), StoryDir("novel_201_x"));
    // Both stories use chat id 3, so a shared record would show up as one value overwriting the
    // other.
    ChatNovelScoreMgr::Inst().SetScore(Scored("3", 6));
    scores.SetScore(Scored("3", 1));
    EXPECT_EQ(Stored(201), R"({"3":6})");
    EXPECT_EQ(Stored(5), R"({"3":1})");

    // Without an interactive story the interactive record is story 0's.
    NovelMgr::Inst().ResetNovel();
    scores.SetScore(Scored("4", 2));
    EXPECT_EQ(Stored(0), R"({"4":2})");
    EXPECT_EQ(ChatNovelScoreMgr::Inst().GetScore("9"), 6);
}

}  // namespace
