// The chapter script and its walk, on tiny chapters written into a story
// directory: file names, field reading, broken files, the walk's order and
// resume point, chapter loading, options and prices, and the chat history.
#include <gtest/gtest.h>

#include "StoryTestSupport.h"
#include "account/Player.h"
#include "engine/MainQueue.h"
#include "gui/Pictures.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/ChapterMgr.h"
#include "story/ChatNovelChapterMgr.h"
#include "story/ChatNovelMgr.h"
#include "story/CloakRoomMgr.h"
#include "story/NovelMgr.h"
#include "story/NovelScoreMgr.h"
#include "story/StorySlots.h"

namespace {

using storytest::Chat;
using storytest::Json;

// The interactive tests build their storage keys and purchases from this id, while the chat
// stories below mostly use 9, so records of the two kinds can be told apart.
constexpr int STORY = 5;

// Fixture for both chapter managers. They are singletons, so the references returned by two calls
// of Open or Loaded in one test name the same object, and state from one round reaches the next
// unless it is reset.
class ChapterMgrTest : public storytest::StoryTest {
protected:
    // Story 5, current in the interactive manager, with these files.
    ChapterMgr& Open(const std::map<std::string, std::string>& files, int latest = 3) {
        dir = StoryDir("novel_5", files);
        novel = storytest::MakeNovel(STORY, NovelType::Interactive, latest);
        NovelMgr::Inst().SwitchNovel(novel, dir);
        // Puts chapterIndex back to -1 and clears chatId, so that the next InitNextChapterConfig
        // loads the stored chapter. Without it a second Open in one test could go on from the
        // chapter already loaded and ask for chapter 1, which has no file.
        ChapterMgr::Inst().ResetCurrentChat();
        return ChapterMgr::Inst();
    }
    // The same with chapter 0 made of these chats, loaded.
    ChapterMgr& Loaded(const Json& chats, const Json& selects = nullptr) {
        ChapterMgr& mgr = Open(Chapter(0, chats, selects));
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and so
        // does not compile in a function that returns a reference.
        EXPECT_TRUE(mgr.InitNextChapterConfig());
        return mgr;
    }
    // Collects the ids by asking for the next chat until none comes. An empty id means "go on from
    // the current chat", so the given one is used for the first step only. The walk moves chatId
    // and the stored resume point as it goes, and the limit of 50 keeps a chapter that loops from
    // hanging the test.
    static std::vector<std::string> Walk(ChapterMgr& mgr, const std::string& first = "") {
        std::vector<std::string> ids;
        for (auto chat = mgr.GetNextChat(first); chat && ids.size() < 50; chat = mgr.GetNextChat(""))
            ids.push_back(chat->id);
        return ids;
    }
    // Gives an empty string when no id is stored, which the walk cases rely on for a chapter that
    // shows no chat.
    static std::string Stored(int story = STORY) {
        return LocalStorage::GetString(LocalStorageKeys::GetChatIdKey(story));
    }
    // The default of -99 differs from the reset value -1, so a key that was never written cannot
    // pass for a stored index.
    static int StoredIndex(int story = STORY) {
        return LocalStorage::GetInt(LocalStorageKeys::GetChapterIndexKey(story), -99);
    }

    std::string dir;
    NovelPtr novel;
};

TEST_F(ChapterMgrTest, ChapterFilesAreNamedWithTwoDigitsBelowTen) {
    // 9 and 10 lie on either side of the padding border, and 100 shows that a longer number is not
    // cut to two digits.
    const std::pair<int, const char*> cases[] = {{0, "00"},  {3, "03"},  {9, "09"},
                                                 {10, "10"}, {12, "12"}, {100, "100"}};
    for (const auto& [index, nn] : cases) EXPECT_EQ(ChapterMgr::ChapterNN(index), nn) << index;

    // The latest chapter is 20 so that both 3 and 12 are within reach.
    ChapterMgr& mgr = Open(Merge(Chapter(3, {{"1", Chat(1)}}), Chapter(12, {{"7", Chat(1)}})), 20);
    for (int index : {3, 12}) {
        SCOPED_TRACE(index);
        LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(STORY), index);
        // Needed in the second round above all: without the reset the manager would step on from
        // chapter 3 to 4 and not resume the stored 12.
        mgr.ResetCurrentChat();
        ASSERT_TRUE(mgr.InitNextChapterConfig());
        EXPECT_EQ(mgr.chapterIndex, index);
        EXPECT_EQ(mgr.ChatFilePath(ChapterMgr::ChapterNN(index)),
                  dir + "/data/cp_chat_" + ChapterMgr::ChapterNN(index) + ".json");
    }
}

// A member may be written as text or as a number whatever the type of its field: "2" and 3 both
// become integers, and the number 42 becomes the text "42".
TEST_F(ChapterMgrTest, ChatFieldsAreReadThroughTheirTextForm) {
    ChapterMgr& mgr = Loaded({{"1",
                               {{"chat_type", "2"},
                                {"select_id", 3},
                                {"scene_bg_around", "1"},
                                {"scene_bg_motion", 0},
                                {"content", 42},
                                {"role_id", 1110001},
                                {"cloth_id", "raincoat"},
                                {"scene_chat_distance", ""},
                                {"scene_effect", "4"},
                                {"shock_duration", 2},
                                {"next_id", ""},
                                {"score_range", "3-5"},
                                {"payToast", "Costs a ticket"},
                                {"toast", "Bye"},
                                {"mind", "1"}}}});
    auto chat = mgr.GetChat("1");
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->id, "1");
    EXPECT_EQ(chat->chatType, 2);
    EXPECT_EQ(chat->selectId, 3);
    EXPECT_EQ(chat->sceneBgAround, 1);
    EXPECT_EQ(chat->sceneBgMotion, 0);
    EXPECT_EQ(chat->content, "42");
    EXPECT_EQ(chat->roleId, "1110001");
    EXPECT_EQ(chat->clothId, "raincoat");
    // Empty text in an integer field reads as 0 and does not make the chat unreadable.
    EXPECT_EQ(chat->sceneChatDistance, 0);
    EXPECT_EQ(chat->sceneEffect, 4);
    EXPECT_EQ(chat->shockDuration, 2);
    EXPECT_EQ(chat->scoreRange, "3-5");
    EXPECT_EQ(chat->payToast, "Costs a ticket");
    EXPECT_EQ(chat->toast, "Bye");
    EXPECT_EQ(chat->mind, "1");
    // The file has no member for this field, and an absent text reads as empty.
    EXPECT_EQ(chat->faceId, "");
    // Two requests for one id give different pointers, so chats have to be compared by id.
    EXPECT_NE(mgr.GetChat("1"), chat) << "each request builds a new record";

    struct Case {
        const char* name;
        Json value;  // null: the member is absent
        bool timed;
        // The score expected from the entry at the same position in scores below; empty means the
        // chat has no score at all, which is not the same as 0.
        std::optional<int> score;
    } cases[] = {
        {"text True", "True", true, 3}, {"text true", "true", true, 4},     {"TRUE", "TRUE", true, 0},
        {"JSON true", true, true, {}},  {"text false", "false", false, {}}, {"JSON false", false, false, 2},
        {"absent", nullptr, false, {}}, {"empty", "", false, {}},
    };
    // Runs parallel to cases, so the two must keep the same length and order. "3" and 4 give 3 and
    // 4, and 0 stays a real score, while empty text, an absent member and "x" give none.
    const Json scores[] = {"3", 4, 0, "", nullptr, "2", nullptr, "x"};
    Json chats = Json::object();
    for (size_t i = 0; i < std::size(cases); ++i) {
        Json chat = Chat(1);
        // A null in the table leaves the member out altogether, so the case tests absence and not
        // a JSON null.
        if (!cases[i].value.is_null()) chat["limit_time_chat"] = cases[i].value;
        if (!scores[i].is_null()) chat["score"] = scores[i];
        chats[std::to_string(i + 1)] = chat;
    }
    ChapterMgr& again = Loaded(chats);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto chat = again.GetChat(std::to_string(i + 1));
        ASSERT_TRUE(chat);
        EXPECT_EQ(chat->limitTimeChat, cases[i].timed);
        EXPECT_EQ(ChapterMgr::IsOptionTimeLimit(chat), cases[i].timed);
        EXPECT_EQ(chat->score, cases[i].score);
    }
}

TEST_F(ChapterMgrTest, ABrokenChapterFileCountsAsAbsentAndTheCallbackStillRuns) {
    // One text cut off in the middle, one that is valid JSON with a list at the top, and one file
    // with nothing in it.
    struct Case {
        const char* name;
        std::string chats;
    } cases[] = {{"no JSON", "{\"1\": {\"chat_type\": "}, {"no object", "[1, 2]"}, {"empty", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each round, or the error logged for the previous case would satisfy the check
        // below.
        env.Log().Clear();
        ChapterMgr& mgr = Open({{"data/cp_chat_00.json", c.chats}});
        EXPECT_FALSE(mgr.InitNextChapterConfig());
        EXPECT_FALSE(mgr.chatConfig);
        EXPECT_FALSE(mgr.GetNextChat(""));
        // An error naming the file is demanded only when the file has content.
        if (!c.chats.empty()) {
            EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "cp_chat_00.json"));
        }

        mgr.ResetCurrentChat();
        int calls = 0;
        // Starts as the opposite of the expected answer, so a false can only come from the
        // callback.
        bool result = true;
        mgr.InitNextChapterConfigAsync([&](bool ok) {
            ++calls;
            result = ok;
        });
        // Callers may rely on the callback running after the call has returned, so a failure that
        // is known at once must still wait for a later frame.
        EXPECT_EQ(calls, 0) << "never inside the call";
        ASSERT_TRUE(env.RunUntil([&] { return calls > 0; }));
        EXPECT_FALSE(result);
    }

    // A chat without one of its four integers is absent, and the walk ends there.
    // A choice file that is no JSON leaves every choice without options.
    const Json chats = {{"1", Chat(1, {{"select_id", 1}})},
                        {"2", {{"chat_type", 1}, {"scene_bg_around", 0}, {"scene_bg_motion", 0}}},
                        {"3", Chat(1)}};
    ChapterMgr& mgr = Open({{"data/cp_chat_00.json", chats.dump()}, {"data/cp_select_00.json", "{\"1\": "}});
    // Loading succeeds on the chat file alone; a broken choice file costs the options but not the
    // chapter.
    ASSERT_TRUE(mgr.InitNextChapterConfig());
    EXPECT_FALSE(mgr.optionsConfig);
    EXPECT_FALSE(mgr.GetOptionsBySelectId("1"));
    env.Log().Clear();
    EXPECT_FALSE(mgr.GetChat("2"));
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "select_id"));
    // Chat 3 is readable but is not reached: an unreadable chat ends the walk, unlike a chat
    // refused by its score range, which is passed over.
    EXPECT_EQ(Walk(mgr), (std::vector<std::string>{"1"}));
}

// A next_id decides where the walk goes; without one the next id in list order follows. Ids are
// ordered as text, which is why "10" comes before "9".
TEST_F(ChapterMgrTest, TheWalkFollowsNextIdsThenTheOrdinalListOrder) {
    struct Case {
        const char* name;
        Json chats;
        std::vector<std::string> walked;
        std::string stored;  // the resume point after the walk
    } cases[] = {
        {"list order", {{"110", Chat(1)}, {"102", Chat(1)}, {"101", Chat(1)}}, {"101", "102", "110"}, "110"},
        {"10 before 9", {{"9", Chat(1)}, {"10", Chat(1)}}, {"10", "9"}, "9"},
        {"a next id jumps",
         {{"101", Chat(1, {{"next_id", "107"}})}, {"102", Chat(1)}, {"107", Chat(1)}},
         {"101", "107"},
         "107"},
        {"calls and messages are no resume point",
         {{"101", Chat(1)}, {"102", Chat(6)}, {"103", Chat(7)}},
         {"101", "102", "103"},
         "101"},
        {"a refused range is skipped by the list order",
         {{"101", Chat(1, {{"score_range", "5-"}})}, {"102", Chat(1)}},
         {"102"},
         "102"},
        {"a refused range is skipped by its next id, which is no resume point",
         {{"101", Chat(1)},
          {"102", Chat(1, {{"score_range", "5-"}, {"next_id", "104"}})},
          {"103", Chat(1)},
          {"104", Chat(1)}},
         {"101", "104"},
         "101"},
        {"a dangling next id ends the chapter",
         {{"101", Chat(1, {{"next_id", "999"}})}, {"102", Chat(1)}},
         {"101"},
         "101"},
        {"skipped chats that loop end the chapter",
         {{"101", Chat(1, {{"score_range", "5-"}, {"next_id", "102"}})},
          {"102", Chat(1, {{"score_range", "5-"}, {"next_id", "101"}})}},
         {},
         ""},
    };
    // Walk never reports a score to the score manager, so the chats gated with "5-" stay refused
    // in all these cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a resume point, so the last one can show that a walk without a
        // shown chat stores nothing.
        LocalStorage::Remove(LocalStorageKeys::GetChatIdKey(STORY));
        ChapterMgr& mgr = Loaded(c.chats);
        EXPECT_EQ(Walk(mgr), c.walked);
        // The stored id can lag behind the last chat shown. With chats 101 to 104, 102 is refused
        // and its next_id leads to 104; 104 is shown, yet 101 stays stored. The same happens after
        // chats of type 6 and 7.
        EXPECT_EQ(Stored(), c.stored);
        // At the end an empty id must not wrap round to the first chat.
        EXPECT_FALSE(mgr.GetNextChat("")) << "the end stays the end";
    }
    // Checked once after the loop, since only the last case has skipped chats that lead back to
    // each other.
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Warning, "loop at chat"));
}

TEST_F(ChapterMgrTest, AnExplicitChatIsShownButNotStoredAsTheResumePoint) {
    ChapterMgr& mgr = Loaded({{"101", Chat(1)}, {"102", Chat(1)}, {"150", Chat(2)}, {"151", Chat(1)}});
    ASSERT_EQ(mgr.GetNextChat("")->id, "101");
    EXPECT_EQ(Stored(), "101");
    auto chosen = mgr.GetNextChat("150");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->id, "150");
    // The chosen id moves the manager and the player in memory while storage keeps 101, so the two
    // differ until the next ordinary step.
    EXPECT_EQ(mgr.chatId, "150");
    EXPECT_EQ(Player::Inst().chatId, "150");
    EXPECT_EQ(Stored(), "101");
    // 151 follows 150 in list order. Going on from the stored 101 would have given 102.
    EXPECT_EQ(mgr.GetNextChat("")->id, "151") << "the walk goes on from the chosen chat";
    EXPECT_EQ(Stored(), "151");
    // An unknown explicit id gives no chat; the walk does not fall back on the list order.
    EXPECT_FALSE(mgr.GetNextChat("404")) << "an explicit id that names no chat";
}

TEST_F(ChapterMgrTest, LoadingResumesTheStoredChapterThenAdvancesUpToTheLatest) {
    ChapterMgr& mgr = Open(Merge(Chapter(2, {{"201", Chat(1)}}), Chapter(3, {{"301", Chat(1)}})), 3);
    // The index has to be in storage before the load, because a manager that was reset takes its
    // chapter from there. Chapters 0 and 1 have no files, so a start from the beginning would
    // fail.
    LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(STORY), 2);
    mgr.ResetCurrentChat();
    ASSERT_TRUE(mgr.InitNextChapterConfig());
    EXPECT_EQ(mgr.chapterIndex, 2);
    EXPECT_TRUE(env.Log().Contains("chapterIndex is 2"));
    EXPECT_FALSE(mgr.chatId) << "the walk of a loaded chapter has not started";
    EXPECT_EQ(Walk(mgr), (std::vector<std::string>{"201"}));
    EXPECT_TRUE(mgr.CheckHaveNextChapter());

    // The same call now advances, because a chapter is already loaded: from 2 to 3, with the new
    // index written to storage and to the player.
    ASSERT_TRUE(mgr.InitNextChapterConfig());
    EXPECT_EQ(mgr.chapterIndex, 3);
    EXPECT_EQ(StoredIndex(), 3);
    EXPECT_EQ(Player::Inst().chapterIndex, 3);
    EXPECT_EQ(Walk(mgr), (std::vector<std::string>{"301"}));
    EXPECT_FALSE(mgr.CheckHaveNextChapter());

    // At the latest chapter the call refuses and leaves the index where it is, so it can be
    // repeated without running past the end.
    EXPECT_FALSE(mgr.InitNextChapterConfig()) << "chapter 3 is the latest";
    EXPECT_EQ(mgr.chapterIndex, 3);
}

TEST_F(ChapterMgrTest, AMissingNextScriptLeavesTheChapterRead) {
    // The latest chapter is 5 but only chapter 0 has a script, so the step to chapter 1 is allowed
    // by the limit and fails on the missing file.
    ChapterMgr& mgr = Open(Chapter(0, {{"1", Chat(1)}, {"2", Chat(1)}}), 5);
    ASSERT_TRUE(mgr.InitNextChapterConfig());
    ASSERT_EQ(Walk(mgr).size(), 2u);
    // Kept to show after the failed load that the table of the chapter just read is still in
    // place.
    const auto table = mgr.chatConfig;

    bool result = true;
    bool called = false;
    mgr.InitNextChapterConfigAsync([&](bool ok) {
        result = ok;
        called = true;
    });
    ASSERT_TRUE(env.RunUntil([&] { return called; }));
    EXPECT_FALSE(result);
    // The index lives in the manager, the player, the wardrobe and storage. A failed advance must
    // leave all four at 0, or a restart would resume a chapter that cannot be read.
    EXPECT_EQ(mgr.chapterIndex, 0);
    EXPECT_EQ(Player::Inst().chapterIndex, 0);
    EXPECT_EQ(CloakRoomMgr::Inst().chapterIndex, 0);
    EXPECT_EQ(StoredIndex(), 0);
    EXPECT_EQ(mgr.chatId, "2");
    EXPECT_EQ(mgr.chatConfig, table);

    // Resuming a chapter whose script is missing: nothing to read at that index.
    LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(STORY), 4);
    mgr.ResetCurrentChat();
    EXPECT_FALSE(mgr.InitNextChapterConfig());
    // A failed resume differs from a failed advance: the index stays at the stored 4 and no chat
    // table is held.
    EXPECT_EQ(mgr.chapterIndex, 4);
    EXPECT_FALSE(mgr.chatConfig);
}

TEST_F(ChapterMgrTest, TheAsynchronousLoadParsesOnAWorkerAndAnswersOnALaterFrame) {
    // The latest chapter is 0, so the first request loads it and the second has nowhere to go.
    ChapterMgr& mgr = Open(Chapter(0, {{"1", Chat(1)}}, {{"1", {{"a", {{"content", "Go"}}}}}}), 0);
    std::vector<bool> results;
    // Answers are gathered in a list and not in a flag, so a callback that ran twice would show
    // up.
    mgr.InitNextChapterConfigAsync([&](bool ok) { results.push_back(ok); });
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(env.RunUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{true});
    // By the time the callback has run, the id list and the options are both ready for use.
    ASSERT_TRUE(mgr.GetChatIdList());
    EXPECT_EQ(*mgr.GetChatIdList(), std::vector<std::string>{"1"});
    ASSERT_TRUE(mgr.GetOptionsBySelectId("1"));

    // At the latest chapter the answer is false, still on a later frame.
    mgr.InitNextChapterConfigAsync([&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results.size(), 1u);
    // One frame is enough here, as there is no script to parse before the answer.
    env.RunFrames(1);
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
}

// The options are written as 2, 10, 1 and come back as 1, 10, 2, since their keys are ordered as
// text. A price may be a number or text in the file and is adjusted while the options are built:
// 10 becomes "12" and 12 becomes "18".
TEST_F(ChapterMgrTest, OptionsComeInKeyOrderWithAdjustedPrices) {
    ChapterMgr& mgr =
        Loaded({{"1", Chat(2, {{"select_id", 1}})}},
               {{"1",
                 {{"2", {{"content", "Two"}, {"next_id", "9"}}},
                  {"10", {{"content", "Ten"}, {"price", "12"}, {"goodstype", "hair"}, {"goodsid", "bob"}}},
                  {"1", {{"content", "One"}, {"price", 10}, {"sound_id", "snd"}}}}}});
    auto options = mgr.GetOptionsBySelectId("1");
    ASSERT_TRUE(options);
    ASSERT_EQ(options->size(), 3u);
    EXPECT_EQ((*options)[0].key, "1");
    EXPECT_EQ((*options)[0].price, "12");
    EXPECT_EQ((*options)[0].soundId, "snd");
    EXPECT_EQ((*options)[1].key, "10");
    EXPECT_EQ((*options)[1].price, "18");
    EXPECT_EQ((*options)[1].goodsType, "hair");
    EXPECT_EQ((*options)[1].goodsId, "bob");
    EXPECT_EQ((*options)[2].key, "2");
    EXPECT_EQ((*options)[2].nextId, "9");
    // A choice id that is not in the file gives no list at all, not an empty one.
    EXPECT_FALSE(mgr.GetOptionsBySelectId("7"));
    EXPECT_TRUE(ChapterMgr::IsHadOption(mgr.GetChat("1")));
    EXPECT_FALSE(ChapterMgr::IsHadOption(nullptr));

    // One price on its way through two functions: file goes into AdjustOptionPrice, and the
    // adjusted price goes into GetOptionPrice. The adjustment must be applied once only, since 10
    // becomes 12 and a second pass would make that 18.
    struct Case {
        const char* file;
        const char* price;
        int pays;
        int memberPays;
    } cases[] = {{"12", "18", 18, 13}, {"10", "12", 12, 8},  {"15", "15", 15, 10}, {"25", "25", 25, 18},
                 {"35", "35", 35, 24}, {"45", "45", 45, 31}, {"", "", 0, 0},       {"7", "7", 7, 5}};
    // The member amounts fit 70 percent of the price with ties going to the even number: 15 gives
    // 10.5 and 10, 25 gives 17.5 and 18. For 45 the result is 31, because 45 * 0.7 in double
    // precision falls just below 31.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ChapterMgr::AdjustOptionPrice(c.file), c.price);
        // An empty slot counts as no membership. It is set again in each round because the round
        // before left the member hook in place.
        StorySlots::isVip = nullptr;
        EXPECT_EQ(ChapterMgr::GetOptionPrice(c.price), c.pays);
        StorySlots::isVip = [] { return true; };
        EXPECT_EQ(ChapterMgr::GetOptionPrice(c.price), c.memberPays);
    }
}

TEST_F(ChapterMgrTest, AnOptionIsFreeWhenUnpricedOrBoughtInTheStoryOfItsOwnManager) {
    ChapterMgr& mgr = Loaded({{"1", Chat(1)}});
    ChapterSelect option;
    option.key = "0011";
    // The option has a key but no price yet, and an empty price needs no purchase.
    EXPECT_TRUE(mgr.IsOptionFree(option));
    option.price = "5";
    EXPECT_FALSE(mgr.IsOptionFree(option));
    ASSERT_TRUE(Player::Inst().ConsumeDiamond(STORY, "0011", 5));
    // The price is still "5"; the option is free now because the purchase is recorded under story
    // 5 and this key.
    EXPECT_TRUE(mgr.IsOptionFree(option));

    // The chat kind asks about its own story, not the interactive one.
    const std::string chatDir = StoryDir("novel_9_chat", Chapter(0, {{"1", Chat(1)}}));
    ChatNovelMgr::Inst().SwitchNovel(storytest::MakeNovel(9, NovelType::Chat), chatDir);
    // The same key was bought in story 5, but this manager looks under story 9, so the option
    // still costs.
    EXPECT_FALSE(ChatNovelChapterMgr::Inst().IsOptionFree(option));
    ASSERT_TRUE(Player::Inst().ConsumeDiamond(9, "0011", 5));
    EXPECT_TRUE(ChatNovelChapterMgr::Inst().IsOptionFree(option));
}

TEST_F(ChapterMgrTest, AnOptionWhosePriceComesToNothingIsFreeAndItsOddPriceIsLogged) {
    ChapterMgr& mgr = Loaded({{"1", Chat(1)}});
    struct Case {
        const char* price;
        bool logged;
    } cases[] = {{"0", false}, {"-3", false}, {"abc", true}, {" ", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        env.Log().Clear();
        ChapterSelect option;
        option.key = "k";
        option.price = c.price;
        EXPECT_TRUE(mgr.IsOptionFree(option));
        EXPECT_EQ(env.Log().Contains("is no number"), c.logged);
        // The option is free because of its price alone, so the purchase records must stay
        // untouched.
        EXPECT_FALSE(Player::Inst().IsConsumedDiamond(STORY, "k")) << "never recorded as bought";
    }
}

TEST_F(ChapterMgrTest, TheChapterIndexIsMirroredIntoThePlayerAndOnlyTheInteractiveWardrobe) {
    // No files are needed, because the index is set directly and no script is loaded.
    ChapterMgr& mgr = Open({});
    mgr.SetChapterIndex(4);
    EXPECT_EQ(Player::Inst().chapterIndex, 4);
    EXPECT_EQ(CloakRoomMgr::Inst().chapterIndex, 4);
    ChatNovelChapterMgr::Inst().SetChapterIndex(7);
    // Both managers write to the one index in the player, so the last writer wins: 7 replaces 4.
    EXPECT_EQ(Player::Inst().chapterIndex, 7);
    EXPECT_EQ(CloakRoomMgr::Inst().chapterIndex, 4) << "a chat story has no wardrobe";
    mgr.ResetCurrentChat();
    EXPECT_EQ(mgr.chapterIndex, -1);
    EXPECT_FALSE(mgr.chatId);
    // The reset also clears the player's copy of the chat id, so no chat of the old walk stays
    // current there.
    EXPECT_FALSE(Player::Inst().chatId);
    EXPECT_FALSE(mgr.chatIdList);
}

TEST_F(ChapterMgrTest, TheChatHistoryRunsFromTheFirstChatUpToTheOneShown) {
    Json chats = Json::object();
    // Plain chats without next ids, so both the walk and the history follow the list order from
    // 101 to 109.
    for (int id = 101; id <= 109; ++id) chats[std::to_string(id)] = Chat(1);
    const std::string chatDir = StoryDir("novel_9_chat", Chapter(0, chats));
    ChatNovelMgr::Inst().SwitchNovel(storytest::MakeNovel(9, NovelType::Chat), chatDir);
    ChatNovelChapterMgr& mgr = ChatNovelChapterMgr::Inst();
    ASSERT_TRUE(mgr.InitNextChapterConfig());
    std::vector<std::string> ids;
    // The chat passed in is where the history stops, and it is not part of the result: 105 gives
    // 101 to 104.
    for (const auto& chat : mgr.GetHistroyChats(*mgr.GetChat("105"))) ids.push_back(chat->id);
    EXPECT_EQ(ids, (std::vector<std::string>{"101", "102", "103", "104"}));
    // The last chat has no successor, which is reported as an empty id.
    EXPECT_EQ(mgr.GetNextId(*mgr.GetChat("109")), "");

    const std::string loopDir = StoryDir("novel_9_loop", Chapter(0, {{"101", Chat(1, {{"next_id", "102"}})},
                                                                     {"102", Chat(1, {{"next_id", "101"}})},
                                                                     {"200", Chat(1)}}));
    ChatNovelMgr::Inst().SwitchNovel(storytest::MakeNovel(9, NovelType::Chat), loopDir);
    // Story 9 is opened again from another directory, and the reset makes the manager load chapter
    // 0 anew and not look for chapter 1.
    mgr.ResetCurrentChat();
    ASSERT_TRUE(mgr.InitNextChapterConfig());
    // The way from 101 goes to 102 and back to 101 and never reaches 200. The history stops at the
    // repeated id and keeps the two chats it has found.
    EXPECT_EQ(mgr.GetHistroyChats(*mgr.GetChat("200")).size(), 2u);
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error,
                                   "ERROR 获取文本小说历史记录出现循环 该id已经添加过了101"));
}

TEST_F(ChapterMgrTest, TheChatHistoryFollowsTheStoredChoiceAndEndsWithoutOne) {
    // 102 asks; its options lead to 103 (then 104) or to 105 (then 106); both ways meet at 107.
    const Json chats = {{"101", Chat(1)}, {"102", Chat(1, {{"select_id", 1}})},
                        {"103", Chat(2)}, {"104", Chat(2, {{"next_id", "107"}})},
                        {"105", Chat(2)}, {"106", Chat(2, {{"next_id", "107"}})},
                        {"107", Chat(1)}};
    const std::string chatDir = StoryDir("novel_9_branch", Chapter(0, chats));
    ChatNovelMgr::Inst().SwitchNovel(storytest::MakeNovel(9, NovelType::Chat), chatDir);
    ChatNovelChapterMgr& mgr = ChatNovelChapterMgr::Inst();
    mgr.ResetCurrentChat();
    ASSERT_TRUE(mgr.InitNextChapterConfig());
    struct Case {
        const char* name;
        int storyId;  // whose key holds the stored id
        // Without a value the key counts as never written, which is a separate case from stored
        // empty text.
        std::optional<std::string> stored;
        std::vector<std::string> expected;
    };
    // With "103" stored the way is 101, 102, then 103 by the stored id, 104 by list order, and the
    // next_id of 104 leads to the target 107. Without a usable id the history ends at the asking
    // chat 102; it does not guess 103 from the list order.
    const Case cases[] = {
        {"first option", 9, "103", {"101", "102", "103", "104"}},
        {"second option", 9, "105", {"101", "102", "105", "106"}},
        {"nothing stored", 9, std::nullopt, {"101", "102"}},
        {"stored empty", 9, "", {"101", "102"}},
        {"stored id names no chat", 9, "100", {"101", "102"}},
        {"stored for another story", 8, "103", {"101", "102"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round may have written under either story, so both keys are cleared before
        // this one is set.
        for (int story : {8, 9})
            LocalStorage::Remove(LocalStorageKeys::GetChatReadSelectNextIdKey(story, "102"));
        // The key is made of the story and the id of the asking chat, 102; the value is the id of
        // the chat that the answer led to.
        LocalStorage::SetString(LocalStorageKeys::GetChatReadSelectNextIdKey(c.storyId, "102"), c.stored);
        std::vector<std::string> ids;
        for (const auto& chat : mgr.GetHistroyChats(*mgr.GetChat("107"))) ids.push_back(chat->id);
        EXPECT_EQ(ids, c.expected);
    }
}

TEST_F(ChapterMgrTest, TheChatHistoryLeavesOutTheChatsTheScoreKeptOutOfTheWalk) {
    // 102 scores 2; of the gated pair after it only 103 ("2-") was walked, 104 ("-1") was skipped.
    const Json chats = {{"101", Chat(1)},
                        {"102", Chat(1, {{"score", 2}})},
                        {"103", Chat(1, {{"score_range", "2-"}})},
                        {"104", Chat(1, {{"score_range", "-1"}})},
                        {"105", Chat(1)}};
    const std::string chatDir = StoryDir("novel_9_gated", Chapter(0, chats));
    ChatNovelMgr::Inst().SwitchNovel(storytest::MakeNovel(9, NovelType::Chat), chatDir);
    ChatNovelChapterMgr& mgr = ChatNovelChapterMgr::Inst();
    mgr.ResetCurrentChat();
    ASSERT_TRUE(mgr.InitNextChapterConfig());
    // The scores sit in a singleton as well, and points left from earlier would change which gated
    // chats are let through.
    ChatNovelScoreMgr::Inst().ResetAllScore();
    std::vector<std::string> walked;
    // Written out here because Walk does not report scores. The 2 points of 102 must be counted
    // before the next step judges the ranges: "2-" then lets 103 through, "-1" refuses 104, and
    // the walk goes on to 105.
    for (auto chat = mgr.GetNextChat(""); chat; chat = mgr.GetNextChat("")) {
        walked.push_back(chat->id);
        ChatNovelScoreMgr::Inst().SetScore(chat);
    }
    ASSERT_EQ(walked, (std::vector<std::string>{"101", "102", "103", "105"}));
    std::vector<std::string> ids;
    for (const auto& chat : mgr.GetHistroyChats(*mgr.GetChat("105"))) ids.push_back(chat->id);
    EXPECT_EQ(ids, (std::vector<std::string>{"101", "102", "103"})) << "the history is what was walked";
}

}  // namespace

namespace {

// Backdrops start decoding as the chapter's script is read: the first few in the
// chapter's order, each once, only plain names of files that are there.
TEST_F(ChapterMgrTest, ReadingAChapterStartsDecodingItsFirstBackdrops) {
    // Stands in for the real picture store and only notes the paths it is asked to preload, in
    // order, so nothing is decoded.
    struct Recorder : gui::PictureStore {
        std::vector<std::string> asked;
        void Preload(const std::string& path) override { asked.push_back(path); }
        void ReleaseUnused() override {}
    } store;
    gui::Pictures::Install(&store);
    Json chats = Json::object();
    // In turn: a picture, the same one again, a name that is no plain file name, a name without a
    // file, and a second picture in the fifth chat.
    const char* backdrops[] = {"harbour", "harbour", "../outside", "missing", "cliff"};
    // The ids 1 to 5 have one digit each, so their text order is also their numeric order.
    for (int i = 0; i < 5; ++i) chats[std::to_string(i + 1)] = Chat(1, {{"scene_bg_id", backdrops[i]}});
    std::map<std::string, std::string> files = Chapter(0, chats);
    // A single letter is enough as content, because the recorder never opens the file.
    files["images/bg/harbour.jpg"] = "a";
    files["images/bg/cliff.jpg"] = "b";
    files["outside.jpg"] = "c";
    ChapterMgr& mgr = Open(files);
    // EXPECT and not ASSERT: an early return would skip the line below and leave the installed
    // pointer aimed at a local object that is gone.
    EXPECT_TRUE(mgr.InitNextChapterConfig());
    gui::Pictures::Install(nullptr);
    // Compares the whole list, so a repeated request, another order or an extra path fails as well
    // as a missing one.
    EXPECT_EQ(store.asked,
              (std::vector<std::string>{dir + "/images/bg/harbour.jpg", dir + "/images/bg/cliff.jpg"}));
}

}  // namespace
