/*
 * Drives HomeControl's requests against a loopback server and checks three things: the query that
 * was sent, what HomeData holds afterwards and which callback ran. A test sets the answer text for
 * a path, starts the call and then pumps the engine until a callback sets its flag, since answers
 * arrive later and not inside the call. The server's handler and the test share the answers and
 * the recorded requests under one mutex. A derived fixture adds story directories on disk for the
 * scan of installed stories. The directory-name and palette tests at the end call static helpers
 * and need no server.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/Routine.h"
#include "engine/Settings.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "home/HomeFixtures.h"
#include "net/LoopbackServer.h"
#include "net/NetConfig.h"
#include "story/NovelZipLoader.h"
#include "support/TestEnv.h"

namespace {

using hometest::Ids;
using nettest::LoopbackServer;
using nettest::PumpUntil;

struct SeenRequest {
    std::string path;
    std::map<std::string, std::string> params;
};

// A stand-in service: answers each path with a settable text and records what it was asked.
class HomeControlTest : public qmtest::EngineTest {
protected:
    LoopbackServer http;
    std::mutex mutex;
    std::vector<SeenRequest> seen;
    std::map<std::string, std::string> answers;  // path -> answer text
    HomeData& home = HomeData::Inst();

    // The order matters: the server has to be started before its URL can be written to the
    // settings, and the settings have to be written before NetConfig::Init reads them. The reset
    // at the start drops what an earlier test configured.
    void SetUp() override {
        HomeData::FillSlots();
        home.Init();
        NetConfig::ResetForTests();
        // Matches every path. One without a set answer gets a success with an empty data object,
        // so a call to an unexpected path does not fail by itself; checks on Last or RequestCount
        // reveal it.
        http.server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            SeenRequest r{req.path, {}};
            for (const auto& [k, v] : req.params) r.params[k] = v;
            seen.push_back(r);
            auto it = answers.find(req.path);
            res.set_content(it == answers.end() ? R"({"errno":0,"errmsg":"","data":{}})" : it->second,
                            "application/json");
        });
        http.Start();
        engine::Settings::Inst().Set("server.url.production", http.Url());
        NetConfig::Init();
    }
    void TearDown() override { NetConfig::ResetForTests(); }

    // The text stays in force for all later requests to the path until it is replaced. It is sent
    // as it is, which lets tests serve refusals and text that is not JSON.
    void Answer(const std::string& path, const std::string& text) {
        std::lock_guard lock(mutex);
        answers[path] = text;
    }
    // Wraps the given JSON in the service's success envelope; the data must already be valid JSON
    // text.
    void AnswerData(const std::string& path, const std::string& data) {
        Answer(path, R"({"errno":0,"errmsg":"","data":)" + data + "}");
    }
    size_t RequestCount() {
        std::lock_guard lock(mutex);
        return seen.size();
    }
    // Gives a copy, so it stays valid while new requests arrive. With no request yet it is empty,
    // and params.at then throws, which fails the test.
    SeenRequest Last() {
        std::lock_guard lock(mutex);
        return seen.empty() ? SeenRequest{} : seen.back();
    }
    // Takes the flag by reference because the callback changes it during pumping; a copy would
    // stay false until the time ran out.
    bool Pump(const bool& done) {
        return PumpUntil([&] { return done; });
    }

    // The count is the total the service claims, apart from the ids sent: {10, 11} with 63 is a
    // page of two stories out of 63.
    static std::string NovelsJson(const std::vector<int>& ids, int count) {
        std::string list;
        for (int id : ids)
            list += std::string(list.empty() ? "" : ",") + R"({"id":)" + std::to_string(id) + "}";
        return R"({"list":[)" + list + R"(],"count":)" + std::to_string(count) + "}";
    }
};

// --- Home answer and plain stores --------------------------------------------

TEST_F(HomeControlTest, HomeListIsStoredBeforeTheCallback) {
    // Story 3 stands both in a section and in the recommendation, and the section has showType 4,
    // from which the weekly category name checked below is taken.
    AnswerData(
        "/brindle/novel/v2/homepage",
        R"({"category":[{"name":"weekly","showType":4,"count":1,"list":[{"id":3}]}],)"
        R"("recommend":{"list":[{"id":3}],"count":1},"categoryPage":{"list":[{"showType":1,"category":"fun"}]},)"
        R"("unixTime":1800000000})");
    bool done = false;
    int64_t timeSeenByCallback = 0;
    HomeControl::GetNovelList([&](std::shared_ptr<NovelLists> answer) {
        // A failed ASSERT inside a lambda leaves just the lambda. `done` then stays false, and the
        // ASSERT on Pump ends the test.
        ASSERT_NE(answer, nullptr);
        // Read inside the callback: the new time can be seen here only if the answer was stored
        // before the callback ran.
        timeSeenByCallback = home.GetUnixTime();
        done = true;
    });
    ASSERT_TRUE(Pump(done));
    EXPECT_EQ(timeSeenByCallback, 1'800'000'000);
    // The category parameter is sent even when it is empty; a missing one would make at() throw.
    EXPECT_EQ(Last().params.at("category"), "");
    EXPECT_EQ(Last().params.at("newUser"), "0");
    EXPECT_EQ(home.GetWeeklyUpdateCategory(), "weekly");
    EXPECT_NE(home.GetNovelById("3"), nullptr);
    EXPECT_EQ(home.GetCategoryList().list.at(0).category, "fun");
}

TEST_F(HomeControlTest, HomeAnswerWithoutSectionsOrRecommendationIsEmpty) {
    AnswerData("/brindle/novel/v2/homepage", R"({"unixTime":1700000000})");
    bool done = false;
    HomeControl::GetNovelList([&](std::shared_ptr<NovelLists> answer) {
        // Sections missing from the answer arrive as empty lists, so callers need not check for
        // their absence.
        EXPECT_TRUE(answer->category.empty());
        EXPECT_TRUE(answer->recommend.list.empty());
        done = true;
    });
    ASSERT_TRUE(Pump(done));
    EXPECT_TRUE(home.GetNovelListList().empty());
    EXPECT_EQ(home.unixTime, 1'700'000'000);
}

TEST_F(HomeControlTest, FailedHomeRequestsLeaveTheCacheAsItWas) {
    struct Case {
        const char* name;
        std::string answer;
    };
    // One case for each stage that can fail: the service's error number, a missing data field, a
    // field of the wrong type and text that does not parse.
    const std::vector<Case> cases = {
        {"service refusal", R"({"errno":5001,"errmsg":"busy","data":null})"},
        {"no data", R"({"errno":0,"errmsg":""})"},
        {"wrong type", R"({"errno":0,"errmsg":"","data":{"unixTime":"soon"}})"},
        {"not JSON", "<html>"},
    };
    // A marker value that no answer contains, so any write to the cache during a failed request
    // would show.
    home.unixTime = 42;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer("/brindle/novel/v2/homepage", c.answer);
        bool failed = false, succeeded = false;
        std::string message;
        HomeControl::GetNovelList([&](std::shared_ptr<NovelLists>) { succeeded = true; },
                                  [&](const std::string& m) {
                                      message = m;
                                      failed = true;
                                  });
        ASSERT_TRUE(Pump(failed));
        EXPECT_FALSE(succeeded);
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(home.unixTime, 42);
    }
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Info, "home list"));
}

TEST_F(HomeControlTest, BannerListsAreKeptByType) {
    struct Case {
        int type;
        bool story;
        bool novel;
    };
    // Type 1 goes to the story banners and type 2 to the novel banners. Type 3 is stored in
    // neither, yet its callback still gets the list.
    for (const Case c : {Case{1, true, false}, Case{2, false, true}, Case{3, false, false}}) {
        SCOPED_TRACE(c.type);
        // Both lists are emptied for each case, or the list stored by the case before would still
        // be there.
        home.SetStoryBannerList(nullptr);
        home.SetNovelBannerList(nullptr);
        AnswerData("/brindle/novel/listbanner",
                   R"({"list":[{"id":7,"jumpCategory":1,"ext":"12"}],"count":1})");
        bool done = false;
        HomeControl::GetBannerList(c.type, [&](std::shared_ptr<BannerList> answer) {
            ASSERT_EQ(answer->list.size(), 1u);
            EXPECT_EQ(answer->list[0].ext, "12");
            done = true;
        });
        ASSERT_TRUE(Pump(done));
        EXPECT_EQ(Last().params.at("bannerType"), std::to_string(c.type));
        EXPECT_EQ(home.GetStoryBannerList() != nullptr, c.story);
        EXPECT_EQ(home.GetNovelBannerList() != nullptr, c.novel);
    }
}

TEST_F(HomeControlTest, TextListsAndCategoriesAreStored) {
    AnswerData("/brindle/textnovel/list",
               R"({"textNovel":{"list":[{"id":50}],"count":1},"chatNovel":{"count":0}})");
    AnswerData("/brindle/category/listcategory", R"({"list":[{"showType":3,"category":"top"}],"count":1})");
    bool text = false, categories = false;
    HomeControl::GetTextNovelList([&](std::shared_ptr<TextNovelLists>) { text = true; });
    HomeControl::GetCategoryList([&](std::shared_ptr<NovelCategoryList>) { categories = true; });
    // Two requests are out together and may be answered in either order, so the wait is for both
    // flags.
    ASSERT_TRUE(PumpUntil([&] { return text && categories; }));
    ASSERT_NE(home.GetChatNovelList(), nullptr);
    EXPECT_EQ(Ids(home.GetChatNovelList()->textNovel.list), (std::vector<int>{50}));
    EXPECT_EQ(home.GetCategoryList().list.at(0).category, "top");
}

TEST_F(HomeControlTest, StoryDetailsGetTheirTagButStayOutOfTheIndex) {
    AnswerData("/brindle/novel/getdetail", R"({"id":12,"isNewChapter":1})");
    NovelPtr got;
    bool done = false;
    HomeControl::GetNovelDetail(12, [&](NovelPtr novel) {
        got = novel;
        done = true;
    });
    ASSERT_TRUE(Pump(done));
    EXPECT_EQ(Last().params.at("id"), "12");
    ASSERT_NE(got, nullptr);
    // The tag is not in the answer; it is worked out from isNewChapter being 1.
    EXPECT_EQ(got->showTag, ShowTagType::NewChapter);
    // Fetching the details of a story does not register it, so a lookup by id still finds nothing.
    EXPECT_EQ(home.GetNovelById("12"), nullptr);

    // For details, a success envelope without data counts as a failure just as a refusal does.
    for (const std::string answer :
         {R"({"errno":3,"errmsg":"no such story"})", R"({"errno":0,"errmsg":""})"}) {
        Answer("/brindle/novel/getdetail", answer);
        bool failed = false;
        HomeControl::GetNovelDetail(13, nullptr, [&](const std::string&) { failed = true; });
        ASSERT_TRUE(Pump(failed));
    }
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "no such story"));
}

// --- Category pages -------------------------------------------------------------

TEST_F(HomeControlTest, CategoryPagesAskForTheNextPageAndClearStartsAgain) {
    const NovelCategory romance{1, "romance"};
    // One full round: sets the answer, asks for a page, waits until the callback names the
    // category and returns the query that was sent. The name doubles as the sign that the callback
    // has run.
    auto page = [&](bool isClear, const std::vector<int>& ids) {
        AnswerData("/brindle/category/listcategorynovel", NovelsJson(ids, 63));
        std::string key;
        HomeControl::GetCategoryNovelList(romance, isClear,
                                          [&](const std::string& category) { key = category; });
        EXPECT_TRUE(PumpUntil([&] { return !key.empty(); }));
        EXPECT_EQ(key, "romance");
        return Last().params;
    };
    // The total of 63 is three pages of 21, so the third page completes the list although only six
    // stories were sent. Completion goes by page number and total, not by the number of stories
    // held.
    for (int n = 1; n <= 3; ++n) {
        auto params = page(false, {n * 10, n * 10 + 1});
        EXPECT_EQ(params.at("page"), std::to_string(n));
        EXPECT_EQ(params.at("perPage"), "21");
        EXPECT_EQ(params.at("categoryType"), "1");
        EXPECT_EQ(params.at("showType"), "1");
        EXPECT_EQ(params.at("category"), "romance");
        EXPECT_EQ(params.at("newUser"), "0");
    }
    EXPECT_EQ(home.GetCategoryNovelList("romance")->size(), 6u);
    EXPECT_TRUE(home.GetCategoryNovelPage("romance").isCompleted);

    // A clear asks for page 1 again and replaces the six old stories with the new answer. The
    // index is the page to ask for next, so it is 2 afterwards, and with 63 stories claimed the
    // list is incomplete again.
    auto params = page(true, {99});
    EXPECT_EQ(params.at("page"), "1");
    EXPECT_EQ(Ids(*home.GetCategoryNovelList("romance")), (std::vector<int>{99}));
    EXPECT_EQ(home.GetCategoryNovelPage("romance").index, 2);
    EXPECT_FALSE(home.GetCategoryNovelPage("romance").isCompleted);
}

TEST_F(HomeControlTest, FailedClearKeepsTheOldPagesAndReportsWithoutMessage) {
    AnswerData("/brindle/category/listcategorynovel", NovelsJson({1, 2}, 40));
    bool done = false;
    HomeControl::GetCategoryNovelListInStory("hot", false, [&] { done = true; });
    ASSERT_TRUE(Pump(done));
    // The form used for home sections has just a name to send, so both type parameters go out as
    // 0.
    EXPECT_EQ(Last().params.at("categoryType"), "0");
    EXPECT_EQ(Last().params.at("showType"), "0");
    EXPECT_EQ(Last().params.at("category"), "hot");

    Answer("/brindle/category/listcategorynovel", R"({"errno":9,"errmsg":"down"})");
    bool failed = false;
    HomeControl::GetCategoryNovelListInStory(
        "hot", true, [&] { ADD_FAILURE(); }, [&] { failed = true; });
    ASSERT_TRUE(Pump(failed));
    // The old pages are dropped only once the new answer is good, so after a refused clear the
    // stories and the next page number are as before.
    EXPECT_EQ(Ids(*home.GetCategoryNovelList("hot")), (std::vector<int>{1, 2}));
    EXPECT_EQ(home.GetCategoryNovelPage("hot").index, 2);
    // This failure callback takes no text, so the service's message can be found in the log alone.
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "down"));
}

// A category page whose answer carries no data is a failure, not an empty
// last page: the list keeps its pages and the next request asks for the same page.
TEST_F(HomeControlTest, ACategoryAnswerWithoutDataIsAFailure) {
    const NovelCategory romance{1, "romance"};
    AnswerData("/brindle/category/listcategorynovel", NovelsJson({1, 2}, 40));
    bool done = false;
    HomeControl::GetCategoryNovelList(romance, false, [&](const std::string&) { done = true; });
    ASSERT_TRUE(Pump(done));
    struct Case {
        const char* name;
        std::string answer;
        bool inStory;
    };
    const std::vector<Case> cases = {
        {"null data", R"({"errno":0,"errmsg":"","data":null})", false},
        {"no data", R"({"errno":0,"errmsg":""})", false},
        {"null data of a home section", R"({"errno":0,"errmsg":"","data":null})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer("/brindle/category/listcategorynovel", c.answer);
        const std::string key = c.inStory ? "hot" : "romance";
        // Taken for each case, because "hot" has not been loaded here while "romance" already has
        // one page.
        const auto pagesBefore = home.GetCategoryNovelPage(key).index;
        bool failed = false;
        if (c.inStory)
            HomeControl::GetCategoryNovelListInStory(
                key, false, [&] { ADD_FAILURE(); }, [&] { failed = true; });
        else
            HomeControl::GetCategoryNovelList(
                romance, false, [&](const std::string&) { ADD_FAILURE(); }, [&] { failed = true; });
        ASSERT_TRUE(Pump(failed));
        EXPECT_EQ(home.GetCategoryNovelPage(key).index, pagesBefore);
        // Treating missing data as an empty page could mark the list complete, and the remaining
        // pages would never be asked for.
        EXPECT_FALSE(home.GetCategoryNovelPage(key).isCompleted);
    }
    EXPECT_EQ(Ids(*home.GetCategoryNovelList("romance")), (std::vector<int>{1, 2}));
}

// --- Recent books -----------------------------------------------------------------

TEST_F(HomeControlTest, RecentBooksAreFetchedByIdOnlyWhenThereAreAny) {
    // Both callbacks set the same flag, so after 30 frames a false value shows that neither ran.
    // With no recent books the call ends silently; a caller must not wait for an answer.
    bool called = false;
    HomeControl::GetLastReadNovelList([&] { called = true; }, [&] { called = true; });
    env.RunFrames(30);
    EXPECT_FALSE(called);
    EXPECT_EQ(RequestCount(), 0u);

    home.AddLastReadNovelIdList(1);
    home.AddLastReadNovelIdList(3);
    AnswerData("/brindle/novel/getids", NovelsJson({1, 3}, 2));
    HomeControl::GetLastReadNovelList([&] { called = true; });
    ASSERT_TRUE(Pump(called));
    // Ids go out with the latest read first: 1 was added and then 3, giving "3,1". The stored list
    // below follows the order of the service's answer instead.
    EXPECT_EQ(Last().params.at("ids"), "3,1");
    EXPECT_TRUE(home.isMyNovelListLoadEnd);
    EXPECT_EQ(Ids(home.GetLastReadNovelList()), (std::vector<int>{1, 3}));
}

// --- Installed stories -----------------------------------------------------------

class LocalNovelListTest : public HomeControlTest {
protected:
    std::string Books() { return NovelZipLoader::GetNovelsDir(); }
    // Creates the parent directories as needed. The temporary stream closes at the end of its
    // statement, so the content is on disk when this returns.
    static void WriteFile(const std::filesystem::path& path, const std::string& content) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    // Writes a file of exactly the given number of bytes, so the sizes the scan reports can be
    // checked to the byte.
    void Install(const std::string& dir, const std::string& file, size_t bytes) {
        WriteFile(Books() + "/" + dir + "/" + file, std::string(bytes, 'x'));
    }
    // `list` without a value and an empty list are different results: the first means no list was
    // given, the second a list with no stories.
    struct Outcome {
        bool succeeded = false;
        bool failed = false;
        std::optional<std::vector<NovelPtr>> list;
    };
    // Runs one scan to its end with the fixture as its owner. The callbacks write to the local
    // `out`, so the wait for one of them has to come before the return.
    Outcome Scan() {
        Outcome out;
        HomeControl::GetLocalNovelListAsync(
            this,
            [&](std::optional<std::vector<NovelPtr>> list) {
                out.list = std::move(list);
                out.succeeded = true;
            },
            [&] { out.failed = true; });
        EXPECT_FALSE(out.succeeded || out.failed);  // never inside the call
        EXPECT_TRUE(PumpUntil([&] { return out.succeeded || out.failed; }));
        return out;
    }
};

TEST_F(LocalNovelListTest, BothDirectoryFormsOfOneStoryAreListedOnce) {
    Install("novel_12", "data/cp_chat_00.json", 100);
    // Both directories belong to story 7, so their sizes are added: 1,000 + 24 = 1,024 bytes, and
    // its id is asked for once.
    Install("novel_7_0123456789abcdef0123456789abcdef", "a.png", 1'000);
    Install("novel_7", "config.json", 24);
    Install("novel_x1", "junk", 5);   // no number: skipped
    Install("novel_1,2", "junk", 5);  // would add ids to the query: skipped
    Install("plain", "junk", 5);      // no "_": skipped
    // A plain file with a fitting name is not an installed story, so 5 is missing from the query.
    WriteFile(Books() + "/novel_5", "a file");
    AnswerData("/brindle/novel/getids", NovelsJson({7, 12, 404}, 3));

    Outcome out = Scan();
    ASSERT_TRUE(out.succeeded);
    // 12 comes before 7, which is the order of the ids as text and not as numbers.
    EXPECT_EQ(Last().params.at("ids"), "12,7");
    EXPECT_EQ(Last().params.at("newUser"), "0");
    ASSERT_TRUE(out.list.has_value());
    // The result keeps the order of the service's answer, not that of the query.
    ASSERT_EQ(Ids(*out.list), (std::vector<int>{7, 12, 404}));
    EXPECT_EQ((*out.list)[0]->localNovelDir.size, 1'024);
    EXPECT_EQ((*out.list)[1]->localNovelDir.size, 100);
    EXPECT_EQ((*out.list)[2]->localNovelDir.size, 0);  // the service sent a story we did not ask for
    EXPECT_GT((*out.list)[0]->localNovelDir.modeTime, std::chrono::system_clock::time_point::min());
}

TEST_F(LocalNovelListTest, NothingInstalledGivesNoneWithoutARequest) {
    // The books directory exists and is not empty, but nothing in it yields an id. That is a
    // success without a list, and no request goes out.
    Install("plain", "junk", 5);
    Outcome out = Scan();
    EXPECT_TRUE(out.succeeded);
    EXPECT_FALSE(out.list.has_value());
    EXPECT_EQ(RequestCount(), 0u);
}

TEST_F(LocalNovelListTest, ServiceAnswersReachTheCallbacks) {
    struct Case {
        const char* name;
        std::string answer;
        bool succeeded;
        bool hasList;
    };
    // Missing data is a success without a list here, unlike for story details and category pages,
    // where it is a failure.
    const std::vector<Case> cases = {
        {"refused", R"({"errno":500,"errmsg":"no"})", false, false},
        {"no data", R"({"errno":0,"errmsg":""})", true, false},
        {"empty list", R"({"errno":0,"errmsg":"","data":{"count":0}})", true, true},
    };
    // At least one installed story is needed, or the scan would end before sending a request.
    Install("novel_3", "a", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer("/brindle/novel/getids", c.answer);
        Outcome out = Scan();
        EXPECT_EQ(out.succeeded, c.succeeded);
        EXPECT_EQ(out.failed, !c.succeeded);
        EXPECT_EQ(out.list.has_value(), c.hasList);
    }
}

// The clear-cache screen stops its scan when it closes; nothing of the scan
// reaches the closed screen afterwards, wherever the scan stood.
TEST_F(LocalNovelListTest, AScanStoppedByItsOwnerNeverCallsBack) {
    Install("novel_3", "a", 1);
    AnswerData("/brindle/novel/getids", NovelsJson({3}, 1));
    struct Case {
        const char* name;
        std::function<bool()> stopWhen;
    };
    // The first case stops the scan straight after the call. The second waits for the log line
    // that shows the request has started, so its answer is still due when the scan is stopped.
    const std::vector<Case> cases = {
        {"at once", [] { return true; }},
        {"with the request out",
         [this] { return env.Log().Contains("Start request:" + http.Url("/brindle/novel/getids")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The address of this local serves as the owner, so StopAll ends this scan's routines and
        // not those of another owner.
        int owner = 0;
        int calls = 0;
        HomeControl::GetLocalNovelListAsync(
            &owner, [&](std::optional<std::vector<NovelPtr>>) { ++calls; }, [&] { ++calls; });
        ASSERT_TRUE(PumpUntil(c.stopWhen));
        engine::Routines::StopAll(&owner);
        // The condition never becomes true, so this pumps for the full half second.
        PumpUntil([] { return false; }, 0.5);  // long enough for the loopback answer to come back
        EXPECT_EQ(calls, 0);
    }
}

TEST(HomeControlDirName, StoryIdIsTheNumberAfterTheFirstUnderscore) {
    struct Case {
        const char* name;
        std::optional<std::string> id;
    };
    // The id is the text between the first underscore and the next one or the end, and it must be
    // digits throughout: "12abc" and "-3" are refused. It is read as a number and written back, so
    // "007" becomes "7". 99999999999 is refused, being beyond the 32-bit limit of 2,147,483,647.
    const std::vector<Case> cases = {
        {"novel_12", "12"},
        {"novel_7_0123456789abcdef0123456789abcdef", "7"},
        {"novel_007", "7"},
        {"novel_", std::nullopt},
        {"novel__abc", std::nullopt},
        {"novel_1,2", std::nullopt},
        {"novel_-3", std::nullopt},
        {"novel_99999999999", std::nullopt},
        {"novel_12abc_x", std::nullopt},
        {"novel", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(HomeControl::NovelIdFromDirName(c.name), c.id) << c.name;
}

// --- Palettes ---------------------------------------------------------------------

// The palettes live for the process, so each test uses words and ids no other test uses.
TEST(HomeControlPalette, WordsKeepTheirColourAndTakeThePaletteInTurn) {
    // Words are trimmed and blank ones skipped, so this text holds three words: Romance, drama and
    // Romance again. A repeated word still gets its own entry in the result.
    auto colors = HomeControl::FetchCategoryRandomColor(" Romance,   ,drama,Romance");
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_NE(colors[0], colors[1]);
    EXPECT_EQ(colors[2], colors[0]);
    // Case is ignored when a word is looked up: "Drama" finds the colour already given to "drama".
    EXPECT_EQ(HomeControl::FetchCategoryRandomColor("Drama"), std::vector<gui::Color>{colors[1]});
    EXPECT_TRUE(HomeControl::FetchCategoryRandomColor("").empty());
    EXPECT_TRUE(HomeControl::FetchCategoryRandomColor(" , ,").empty());

    // Seven new words take the seven colours; the eighth takes the first of them again.
    auto seven = HomeControl::FetchCategoryRandomColor("w1,w2,w3,w4,w5,w6,w7,w8");
    ASSERT_EQ(seven.size(), 8u);
    for (size_t i = 0; i < 7; ++i)
        for (size_t j = i + 1; j < 7; ++j) EXPECT_NE(seven[i], seven[j]) << i << " " << j;
    EXPECT_EQ(seven[7], seven[0]);
    const std::vector<gui::Color> palette = {{239, 106, 234, 255}, {255, 88, 121, 255}, {255, 130, 76, 255},
                                             {255, 185, 48, 255},  {71, 178, 255, 255}, {99, 118, 255, 255},
                                             {175, 125, 255, 255}};
    // Checks membership and not position, since the starting point depends on the words coloured
    // earlier in the process.
    for (const auto& c : seven) EXPECT_NE(std::find(palette.begin(), palette.end(), c), palette.end());
}

TEST(HomeControlPalette, CoverColoursCycleThroughThreeAndStayPerStory) {
    const gui::Color a = HomeControl::FetchNovelBgColor(9001);
    const gui::Color b = HomeControl::FetchNovelBgColor(9002);
    const gui::Color c = HomeControl::FetchNovelBgColor(9003);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    // The fourth new id wraps round to the first of the three colours. Asking for 9002 again
    // afterwards gives its old colour, so a known story does not take another turn.
    EXPECT_EQ(HomeControl::FetchNovelBgColor(9004), a);
    EXPECT_EQ(HomeControl::FetchNovelBgColor(9002), b);
}

}  // namespace
