// The preload routine step by step against a loopback service whose answers
// each test sets: the order of steps and progress, retries that skip what
// succeeded, the choice of the recommended story, and restarts.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

#include "app/GamePreload.h"
#include "engine/Preferences.h"
#include "engine/Routine.h"
#include "engine/Settings.h"
#include "home/HomeData.h"
#include "net/NetConfig.h"
#include "platform/TimeLog.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnv.h"

namespace {

using qmtest::PumpUntil;

// The data is pasted in as raw JSON, so the caller must pass a complete JSON value; a plain text
// would need its own quotes.
std::string Envelope(const std::string& data) {
    return R"({"errno":0,"errmsg":"","data":)" + data + "}";
}

// Builds one story object that serves both as an entry of the homepage's recommended list and as
// the answer to the detail request.
std::string NovelJson(int id, const std::string& dataUrl = "") {
    return R"({"id":)" + std::to_string(id) + R"(,"title":"Story )" + std::to_string(id) +
           R"(","novelVersion":1,"dataUrl":")" + dataUrl +
           R"(","dataMd5":"0123456789abcdef0123456789abcdef","chapter":[]})";
}

// The routes run on the server's threads while the test pumps frames on its own. The request
// counts, due failures and the gate are shared under the mutex. The recommendation, its count, the
// package address and the gated path are set without it, so a test must set them before it starts
// the run.
class GamePreloadTest : public qmtest::EngineTest {
protected:
    void SetUp() override {
        LocalStorage::ClearUploadData();
        TimeLog::ResetForTests();
        NetConfig::ResetForTests();
        Route("/brindle/novel/v2/homepage", [this] {
            return Envelope(R"({"category":[],"recommend":{"list":[)" + recommended + R"(],"count":)" +
                            std::to_string(recommendCount) + R"(},"unixTime":1767225600})");
        });
        Route("/brindle/novel/listbanner", [] { return Envelope(R"({"list":[],"count":0})"); });
        Route("/brindle/novel/getdetail",
              [this] { return Envelope(NovelJson(lastDetailId, detailDataUrl)); });
        Route("/brindle/passport/login", [] {
            return Envelope(R"({"token":"t","userData":"","name":"guest","portrait":"","code":3,)"
                            R"("dataVersion":1,"isNewUser":0})");
        });
        http.server.Get("/files/.*", [this](const httplib::Request&, httplib::Response& res) {
            Count("/files");
            res.status = 404;
        });
        // With one request per connection, stopping the server need not wait for a connection that
        // is kept alive.
        http.server.set_keep_alive_max_count(1);
        http.Start();
        // The address comes from the started server and must be in the settings before
        // NetConfig::Init, so that the requests go to the loopback service.
        engine::Settings::Inst().Set("server.url.production", Origin());
        NetConfig::Init();
    }
    void TearDown() override {
        {
            std::lock_guard lock(mutex);
            // The limit lies far above any request number a test reaches, so a handler still
            // waiting at the gate is let go. Without this a test that ends early would leave Stop
            // waiting for that handler.
            gateOpen = 1 << 20;
        }
        gate.notify_all();
        http.Stop();
        engine::Routines::StopAll(this);
        NetConfig::ResetForTests();
        TimeLog::ResetForTests();
        LocalStorage::ClearUploadData();
    }

    std::string Origin() const { return http.Url(); }

    // A route answering the envelope `answer` gives, unless a failure is due.
    void Route(const std::string& path, std::function<std::string()> answer) {
        // The handler first numbers the request, then waits at the gate, then either uses up a due
        // failure or answers. The answer function runs with the mutex held, so it must not call
        // Count or Requests: the mutex isn't recursive and the thread would block itself.
        http.server.Get(path, [this, path, answer](const httplib::Request& req, httplib::Response& res) {
            int n = Count(path);
            // The id is kept before the answer is built, because the detail route answers with the
            // story last asked for. std::stoi throws if the id is absent or doesn't start with a
            // number.
            if (path == "/brindle/novel/getdetail") lastDetailId = std::stoi(req.get_param_value("id"));
            if (path == gatedPath) {
                std::unique_lock lock(mutex);
                // Request n passes once the gate stands at n or higher: after OpenGate(1) the
                // first request goes on and the second still waits. The wait has its own scope so
                // that the lock is free again when the next one is taken below.
                gate.wait(lock, [&] { return gateOpen >= n; });
            }
            std::lock_guard lock(mutex);
            if (failuresLeft[path] > 0) {
                --failuresLeft[path];
                res.status = 500;
                return;
            }
            res.set_content(answer(), "application/json");
        });
    }
    int Count(const std::string& path) {
        std::lock_guard lock(mutex);
        // The result includes the current request, so the first one gets number 1, matching what
        // OpenGate expects.
        return ++requests[path];
    }
    int Requests(const std::string& path) {
        std::lock_guard lock(mutex);
        // A path that was never requested gives 0, since the map adds a zero entry on first
        // access.
        return requests[path];
    }
    void FailNext(const std::string& path, int times = 1) {
        std::lock_guard lock(mutex);
        // This replaces what was left of an earlier failure count; it doesn't add to it.
        failuresLeft[path] = times;
    }
    // Answers of `path` wait until OpenGate(n) lets the n-th through.
    void Gate(const std::string& path) { gatedPath = path; }
    void OpenGate(int upTo) {
        {
            std::lock_guard lock(mutex);
            gateOpen = upTo;
        }
        gate.notify_all();
    }

    void Start() {
        // Only the end mark is reset. Starts, fails, finishes and progress add up over the runs of
        // a test, which is why the tests clear progress before a retry. The routine is started
        // under the fixture as its owner, so StopAll with the same owner ends it.
        ended = false;
        engine::Routines::Start(this, GamePreload::Inst().PreLoad([this] { ++starts; },
                                                                  [this](float p) { progress.push_back(p); },
                                                                  [this] {
                                                                      ++fails;
                                                                      ended = true;
                                                                  },
                                                                  [this](const std::string& dir) {
                                                                      finishes.push_back(dir);
                                                                      ended = true;
                                                                  }));
    }
    bool RunToEnd() {
        Start();
        return PumpUntil([this] { return ended; });
    }
    // Collects the step keys from the logged timing lines, oldest first. The log isn't cleared
    // between runs, so after a retry the list covers both.
    std::vector<std::string> Traced() {
        std::vector<std::string> keys;
        for (const auto& line : env.Log().Lines()) {
            const std::string tag = "[Sensors Log] startup_loading_page_time_detail ";
            if (line.text.rfind(tag, 0) != 0) continue;
            const size_t at = line.text.find("\"type\":\"");
            if (at == std::string::npos) continue;
            // The searched text \"type\":\" without its backslashes is 8 characters long, so the
            // key starts 8 past the match and runs to the next quote.
            const size_t from = at + 8;
            keys.push_back(line.text.substr(from, line.text.find('"', from) - from));
        }
        return keys;
    }

    qmtest::LoopbackHttpServer http;
    std::mutex mutex;
    std::condition_variable gate;
    std::string gatedPath;
    int gateOpen = 0;
    std::map<std::string, int> requests, failuresLeft;
    std::string recommended;
    int recommendCount = 0;
    // Atomic because the route writes it before taking the lock and the test thread reads it
    // without one.
    std::atomic<int> lastDetailId{0};
    std::string detailDataUrl;

    int starts = 0, fails = 0;
    bool ended = false;
    std::vector<float> progress;
    std::vector<std::string> finishes;
};

TEST_F(GamePreloadTest, WithoutAccountOrRecommendationTheRunFinishesWithoutAStory) {
    ASSERT_TRUE(RunToEnd()) << env.Log().Dump();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(fails, 0);
    // 0.1 follows the sign-in step even when there is no account, 0.2 the catalogue and 0.3 the
    // banners. With no story to prepare, the run goes straight to 1.
    EXPECT_EQ(progress, (std::vector<float>{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(finishes, (std::vector<std::string>{""}));
    EXPECT_EQ(Requests("/brindle/passport/login"), 0) << "no stored account: no sign-in";
    EXPECT_EQ(Requests("/brindle/novel/getdetail"), 0);
    EXPECT_EQ(Traced(), (std::vector<std::string>{"loadNovelList", "loadBannerList"}));
    // A full success clears the flags for a later start-up.
    const GamePreload& preload = GamePreload::Inst();
    EXPECT_FALSE(preload.isLogin || preload.moduleIsInit || preload.isGetNovelList ||
                 preload.moduleIsLaterInit || preload.isGetBannerList || preload.isGetRecommendNovelDetail);
    EXPECT_FALSE(HomeData::Inst().GetRecommendNovel());
}

TEST_F(GamePreloadTest, TheRecommendedStoryIsTheAttributedIdElseTheCataloguesFirst) {
    // A stored id wins only if the whole text is a positive number: 57 beats the catalogue, even
    // an empty one, while 57x and -3 fall back to it. The catalogue gives its first entry only if
    // both its count and its list are non-empty; count 3 with no entries and count 0 with one
    // entry both give -1.
    struct Case {
        const char* stored;  // nullptr: never stored
        int count;
        std::vector<int> list;
        int expected;
    } cases[] = {
        {nullptr, 1, {101, 102}, 101},
        {"", 1, {101}, 101},
        {"0", 1, {101}, 101},
        {"abc", 1, {101}, 101},
        {"57", 2, {101}, 57},
        {"57", 0, {}, 57},
        {"57x", 1, {101}, 101},
        {"-3", 1, {101}, 101},
        {"", 3, {}, -1},
        {"", 0, {101}, -1},
        {"0", 0, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "(none)") + " count " + std::to_string(c.count));
        // A null entry removes the key, so that a key never stored is tested apart from a stored
        // empty text.
        if (c.stored)
            LocalStorage::SetString(LocalStorageKeys::AF_RECOMMEND_NOVEL_ID, std::string(c.stored));
        else
            engine::Preferences::Inst().DeleteKey(LocalStorageKeys::AF_RECOMMEND_NOVEL_ID);
        NovelLists lists;
        lists.recommend.count = c.count;
        for (int id : c.list) {
            auto novel = std::make_shared<Novel>();
            novel->id = id;
            lists.recommend.list.push_back(novel);
        }
        // The catalogue is put in place directly and no routine runs, so the choice depends only
        // on this list and the stored id.
        GamePreload::Inst().novelList = lists;
        EXPECT_EQ(GamePreload::Inst().GetRecommendNovelId(), c.expected);
    }
}

TEST_F(GamePreloadTest, AShownRecommendationIsStillFetchedButNotDownloaded) {
    recommended = NovelJson(101);
    recommendCount = 1;
    // The address leads back to the loopback server, so a download attempt would show up in the
    // /files count.
    detailDataUrl = Origin() + "/files/config.zip";
    LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
    ASSERT_TRUE(RunToEnd()) << env.Log().Dump();
    EXPECT_EQ(fails, 0);
    // The details add 0.4, and 1 is then reported twice, where the run without a story reports it
    // once.
    EXPECT_EQ(progress, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 1, 1}));
    EXPECT_EQ(finishes, (std::vector<std::string>{""}));
    EXPECT_EQ(Requests("/brindle/novel/getdetail"), 1);
    EXPECT_EQ(lastDetailId, 101);
    EXPECT_EQ(Requests("/files"), 0);
    ASSERT_TRUE(HomeData::Inst().GetRecommendNovel());
    EXPECT_EQ(HomeData::Inst().GetRecommendNovel()->id, 101);
    EXPECT_EQ(Traced(),
              (std::vector<std::string>{"loadNovelList", "loadBannerList", "loadRecommendNovelDetail"}));
}

TEST_F(GamePreloadTest, APackageThatCannotBeFetchedFailsTheRunAndTheRetryKeepsTheDetails) {
    // The catalogue is empty here, so story 57 can only come from the stored id. Its package
    // address answers 404, which fails the run after the details have arrived.
    LocalStorage::SetString(LocalStorageKeys::AF_RECOMMEND_NOVEL_ID, std::string("57"));
    detailDataUrl = Origin() + "/files/config.zip";
    ASSERT_TRUE(RunToEnd()) << env.Log().Dump();
    EXPECT_EQ(fails, 1);
    EXPECT_TRUE(finishes.empty());
    EXPECT_EQ(lastDetailId, 57);
    // At least one, since the number of attempts the download makes isn't what this test pins
    // down.
    EXPECT_GE(Requests("/files"), 1);
    EXPECT_TRUE(GamePreload::Inst().isGetRecommendNovelDetail) << "a failure keeps what succeeded";

    progress.clear();
    ASSERT_TRUE(RunToEnd()) << env.Log().Dump();
    EXPECT_EQ(fails, 2);
    // Both counts stay at 1 over two runs: the retry reuses the catalogue and the details and goes
    // back only to the package.
    EXPECT_EQ(Requests("/brindle/novel/getdetail"), 1);
    EXPECT_EQ(Requests("/brindle/novel/v2/homepage"), 1);
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ(std::vector<float>(progress.begin(), progress.begin() + 4),
              (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    // Whatever the download reported stays within the package's share, short of the end.
    for (size_t i = 4; i < progress.size(); ++i) {
        EXPECT_GE(progress[i], 0.4f);
        EXPECT_LT(progress[i], 1.0f);
    }
}

TEST_F(GamePreloadTest, ARetryAfterFailedBannersSkipsTheSignInAndTheCatalogue) {
    // A stored login channel makes the run sign in, which it skips without an account.
    LocalStorage::SetInt(LocalStorageKeys::LAST_LOGIN_CHANNEL, 2);
    FailNext("/brindle/novel/listbanner");
    ASSERT_TRUE(RunToEnd()) << env.Log().Dump();
    EXPECT_EQ(fails, 1);
    // The banners fail before their 0.3 is reported, so the progress ends with the catalogue's
    // 0.2.
    EXPECT_EQ(progress, (std::vector<float>{0.1f, 0.2f}));
    EXPECT_EQ(Requests("/brindle/passport/login"), 1);
    EXPECT_TRUE(GamePreload::Inst().isLogin && GamePreload::Inst().moduleIsInit &&
                GamePreload::Inst().isGetNovelList && GamePreload::Inst().moduleIsLaterInit);
    EXPECT_FALSE(GamePreload::Inst().isGetBannerList);

    progress.clear();
    ASSERT_TRUE(RunToEnd()) << env.Log().Dump();
    // The counters span both runs: one failure from the first, one finish from the second. Of the
    // four keys expected below, the first two come from the failed run and the last two from the
    // retry, so the sign-in's key appears once.
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(finishes, (std::vector<std::string>{""}));
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(progress, (std::vector<float>{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(Requests("/brindle/passport/login"), 1);
    EXPECT_EQ(Requests("/brindle/novel/v2/homepage"), 1);
    EXPECT_EQ(Requests("/brindle/novel/listbanner"), 2);
    // A skipped step still reports its key.
    EXPECT_EQ(Traced(),
              (std::vector<std::string>{"gameLogin", "loadNovelList", "loadNovelList", "loadBannerList"}));
}

TEST_F(GamePreloadTest, AFailedSignInIsTriedAgainByTheRetry) {
    LocalStorage::SetInt(LocalStorageKeys::LAST_LOGIN_CHANNEL, 1);
    FailNext("/brindle/passport/login");
    ASSERT_TRUE(RunToEnd()) << env.Log().Dump();
    EXPECT_EQ(fails, 1);
    // The first value, 0.1, comes only after a successful sign-in.
    EXPECT_TRUE(progress.empty());
    EXPECT_FALSE(GamePreload::Inst().moduleIsInit) << "nothing after the sign-in ran";
    ASSERT_TRUE(RunToEnd()) << env.Log().Dump();
    EXPECT_EQ(Requests("/brindle/passport/login"), 2);
    EXPECT_EQ(finishes.size(), 1u);
}

TEST_F(GamePreloadTest, AfterARestartTheOldRunsLateAnswerMovesNothing) {
    // The gate must be set before the first request. The old run's catalogue request then gets
    // number 1 and the new run's number 2, and each can be let through by itself.
    Gate("/brindle/novel/v2/homepage");
    Start();
    ASSERT_TRUE(PumpUntil([this] { return Requests("/brindle/novel/v2/homepage") == 1; }));
    // A restart: the old routine stops, the flags go, a new run starts.
    engine::Routines::StopAll(this);
    // The old routine is stopped before the flags are cleared, so it can't set one again for the
    // new run.
    GamePreload::Inst().ClearTag();
    progress.clear();
    Start();
    ASSERT_TRUE(PumpUntil([this] { return Requests("/brindle/novel/v2/homepage") == 2; }));
    auto finished = [this] {
        size_t n = 0;
        // The search from position 0 is a test for the line's beginning, and its result adds 0 or
        // 1.
        for (const auto& line : env.Log().Lines()) n += line.text.rfind("Streaming finished", 0) == 0;
        return n;
    };
    // The lines already logged are counted first, so the wait below ends only when a further
    // answer has come in.
    const size_t before = finished();
    OpenGate(1);  // only the old run's catalogue answer arrives
    ASSERT_TRUE(PumpUntil([&] { return finished() > before; }));
    // A few more frames give the late answer the chance to move the new run, which the next two
    // checks would show.
    engine::RunFrames(5);
    EXPECT_EQ(progress, (std::vector<float>{0.1f})) << "the new run still waits for its own catalogue";
    EXPECT_FALSE(GamePreload::Inst().isGetNovelList);
    OpenGate(2);
    ASSERT_TRUE(PumpUntil([this] { return ended; })) << env.Log().Dump();
    EXPECT_EQ(progress, (std::vector<float>{0.1f, 0.2f, 0.3f, 1}));
    // A single finish and no failure show that the stopped run never called back.
    EXPECT_EQ(finishes.size(), 1u);
    EXPECT_EQ(fails, 0);
}

}  // namespace
