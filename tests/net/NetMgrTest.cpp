/*
 * Checks the requests that NetMgr sends and how it reads the answers, against a real HTTP server
 * on the loopback address. The fixture installs fixed device facts, starts the server, writes its
 * URL into the settings and then calls NetConfig::Init, so that the calls reach the test server.
 * The server records each request under a mutex on its own thread, while the test thread runs
 * frames until a callback or a recorded request shows up. An answer therefore has to be set before
 * the call that should receive it. The tests near the end send deeply nested answers through a
 * table of reader functions, and the last one calls the read functions directly, without a
 * request.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/Hash.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "model/GameData.h"
#include "net/LoopbackServer.h"
#include "net/NetConfig.h"
#include "net/NetMgr.h"
#include "platform/SDKMgr.h"
#include "support/TestEnv.h"

namespace {

using nettest::LoopbackServer;
using nettest::PumpUntil;

// Device facts the base parameters are copied from.
class FixedParamsSDK : public SDKInterface {
public:
    // An empty optional stands for a platform that reports no facts at all.
    explicit FixedParamsSDK(std::optional<CommonParams> params) : params_(std::move(params)) {}
    std::optional<CommonParams> GetCommonParams() override { return params_; }

private:
    std::optional<CommonParams> params_;
};

// Some values are picked for the query: the space in the model and the plus and colon in the zone
// only arrive intact if they are escaped. The adid has a telling value so that it would stand out
// in a query where it does not belong.
CommonParams DeviceParams() {
    CommonParams p;
    p.app_version = "3.1.0";
    p.system_version = "14";
    p.sdk_version = "34";
    p.device = "android";
    p.sys_lang = "en";
    p.country = "GB";
    p.uuid = "u-1";
    p.adid = "ad-secret";
    p.model = "Pixel 8";
    p.referrer = "organic";
    p.brand = "Goo";
    p.pkg = "com.quillmoor.app";
    p.zone = "+00:00";
    p.channel = "play";
    return p;
}

// The expected tail of a request's query, compared as one text, so the order of the keys counts as
// well. "Pixel 8" becomes Pixel%208 and "+00:00" becomes %2B00%3A00. The product comes first
// although it is not one of the device facts, and the adid is left out.
const std::string BASE_QUERY =
    "product=quillmoor&app_version=3.1.0&system_version=14&sdk_version=34&device=android&sys_lang=en&country="
    "GB"
    "&uuid=u-1&model=Pixel%208&referrer=organic&brand=Goo&pkg=com.quillmoor.app&zone=%2B00%3A00&channel=play";

// Result of one call: which callback ran (and how often) and what it got.
struct Outcome {
    int successes = 0;
    int failures = 0;
    std::string message;
    std::shared_ptr<Novel> novel;
    nlohmann::json data;

    // The returned callback holds a pointer to this Outcome, so the object must neither move nor
    // go away before the callback has run.
    std::function<void(const std::string&)> Failure() {
        return [this](const std::string& text) {
            ++failures;
            message = text;
        };
    }
};

struct EnvelopeCase {
    const char* name;
    int status;
    std::string answer;
    bool success;
    std::string message;  // failure text, or the start of it
};

// A service that records every request and answers with one settable text.
class NetMgrTest : public qmtest::EngineTest {
protected:
    LoopbackServer http;
    // Guards the lists of recorded requests, which the server's thread fills while the test thread
    // reads them.
    std::mutex mutex;
    std::vector<std::string> targets;
    std::vector<std::string> bodies;
    std::vector<std::string> contentTypes;
    std::string answer = R"({"errno":0,"errmsg":"","data":{}})";
    int answerStatus = 200;

    void SetUp() override {
        NetConfig::ResetForTests();
        // Replaces the platform's facts before the first request, since they are copied only once.
        UseParams(DeviceParams());
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            targets.push_back(req.target);
            bodies.push_back(req.body);
            contentTypes.push_back(req.get_header_value("Content-Type"));
            res.status = answerStatus;
            res.set_content(answer, "application/json");
        };
        // One handler serves any path with GET or POST, so a wrong path shows up as a recorded
        // target and not as a 404.
        http.server.Get(".*", handler);
        http.server.Post(".*", handler);
        http.Start();
        engine::Settings::Inst().Set("server.url.production", http.Url());
        engine::Settings::Inst().Set("push.url", http.Url("/push-test"));
        // Comes after the settings are written, because Init picks the base URL from them.
        NetConfig::Init();
    }
    void TearDown() override { NetConfig::ResetForTests(); }

    void UseParams(std::optional<CommonParams> params) {
        SDKMgr::Inst().UseInterface(std::make_unique<FixedParamsSDK>(std::move(params)));
    }
    std::string LastTarget() {
        // The text is copied while the lock is held, so the caller can use it while new requests
        // come in.
        std::lock_guard lock(mutex);
        return targets.empty() ? "" : targets.back();
    }
    size_t RequestCount() {
        std::lock_guard lock(mutex);
        return targets.size();
    }
    // Sends one request and waits for the service to see it.
    std::string TargetOf(const std::function<void()>& send) {
        // Counted before sending, so the wait looks for a new request and is not satisfied by an
        // earlier one.
        size_t before = RequestCount();
        send();
        EXPECT_TRUE(PumpUntil([&] { return RequestCount() > before; }));
        // Some frames more let the client begin to take in the answer before the next request is
        // sent.
        env.RunFrames(2);
        return LastTarget();
    }
    // Serves each case's answer to one call made by send, which reports into the Outcome; exactly one
    // callback must run, the one the case expects, and a failure's text must start as the case says.
    void ExpectEnvelopeCases(const std::vector<EnvelopeCase>& cases,
                             const std::function<void(Outcome&)>& send) {
        for (const auto& c : cases) {
            // Names the case in the message of a failed check, since the cases share the same
            // lines.
            SCOPED_TRACE(c.name);
            answer = c.answer;
            answerStatus = c.status;
            Outcome out;
            send(out);
            // A fatal check only leaves this helper and not the test that called it, which is why
            // the callers wrap it in ASSERT_NO_FATAL_FAILURE.
            ASSERT_TRUE(PumpUntil([&] { return out.successes + out.failures > 0; }));
            env.RunFrames(3);
            EXPECT_EQ(out.successes + out.failures, 1);
            EXPECT_EQ(out.successes == 1, c.success) << out.message;
            if (!c.success) {
                // Compares only the start of the text, because a parser's own explanation may
                // follow the fixed part.
                EXPECT_EQ(out.message.rfind(c.message, 0), 0u) << out.message;
            }
        }
    }
};

struct QueryCase {
    const char* name;
    std::function<void()> send;
    std::string target;
};

TEST_F(NetMgrTest, QueriesCarryTheCallParametersInOrderThenTheBaseParameters) {
    // The order in the query is not that of the arguments: GetCategoryNovelList takes 3 and 1,
    // which arrive as categoryType=3 and showType=1. A like withdrawn with false is sent as
    // vote=-1. The push request names the product twice, once itself and once through the base
    // parameters, and its path lacks the "/push-test" of push.url, so it went to the production
    // URL.
    const std::vector<QueryCase> cases = {
        {"home", [] { NetMgr::GetNovelList("", 0); },
         "/brindle/novel/v2/homepage?category=&newUser=0&" + BASE_QUERY},
        {"no parameters", [] { NetMgr::GetTextNovelList(); }, "/brindle/textnovel/list?" + BASE_QUERY},
        {"category page", [] { NetMgr::GetCategoryNovelList(3, 1, "Romance", 2, 21, 0); },
         "/brindle/category/"
         "listcategorynovel?showType=1&categoryType=3&perPage=21&page=2&category=Romance&newUser=0&" +
             BASE_QUERY},
        {"chapter list", [] { NetMgr::GetTextNovelChapterList(77, 3, 50); },
         "/brindle/textnovel/chapter?perPage=50&page=3&id=77&" + BASE_QUERY},
        {"recent books", [] { NetMgr::GetLastReadNovelList("12,7,3", 0); },
         "/brindle/novel/getids?ids=12%2C7%2C3&newUser=0&" + BASE_QUERY},
        {"unlike", [] { NetMgr::LikeChatNovel(5, false); },
         "/brindle/chatnovel/updatevote?id=5&vote=-1&" + BASE_QUERY},
        {"push", [] { NetMgr::ReportPushDeviceToken("tok-1"); },
         "/subscription/push/updatedevice?product=quillmoor&device_id=tok-1&device_type=2&" + BASE_QUERY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TargetOf(c.send), c.target);
    }
}

TEST_F(NetMgrTest, HostileValuesAreEscapedOneByOneAndCannotAddParameters) {
    // The ampersand, the equals sign and the plus would otherwise start a new parameter or turn
    // into a space. The accented letter is two bytes in UTF-8 and is escaped byte by byte, as
    // %C3%A9.
    EXPECT_EQ(TargetOf([] { NetMgr::GetNovelList("Sci&Fi=1+2 /é", 0); }),
              "/brindle/novel/v2/homepage?category=Sci%26Fi%3D1%2B2%20%2F%C3%A9&newUser=0&" + BASE_QUERY);

    auto& gameData = GameData::Inst();
    gameData.uploadVersion = 9;
    gameData.channel = "google";
    // The third value, the provider's secret, must not appear in the login query, and the exact
    // comparison below would show it.
    gameData.accountData = AccountData{2,        "id&x=1",           "provider-secret",
                                       "Ann+Bo", "a+b@c.io&admin=1", "https://pics.example/a b.png"};
    // The picture's address is first encoded as Base64 and then escaped, because Base64 can
    // contain plus, slash and equals signs, which have a meaning in a query.
    std::string portrait = NetMgr::Escape(engine::Base64Encode("https://pics.example/a b.png"));
    EXPECT_EQ(
        TargetOf([&] { NetMgr::Login(gameData); }),
        "/brindle/passport/login?dataVersion=9&thirdId=id%26x%3D1&thirdType=google&name=Ann%2BBo&portrait=" +
            portrait + "&email=a%2Bb%40c.io%26admin%3D1&" + BASE_QUERY);
}

TEST_F(NetMgrTest, LogLinesNeverShowPersonalFieldsOrTokens) {
    auto& gameData = GameData::Inst();
    gameData.channel = "facebook";
    gameData.token = "service-token-xyz";
    gameData.accountData = AccountData{
        1, "fb-4242", "provider-secret", "Secret Name", "me@mail.example", "https://pics.example/me.png"};
    // Three requests that carry personal data in different places: the login and the push token in
    // the query, and the upload with its token in the body.
    TargetOf([&] { NetMgr::Login(gameData); });
    TargetOf([] { NetMgr::ReportPushDeviceToken("push-token-777"); });
    TargetOf([&] { NetMgr::UploadData(gameData, "payload"); });
    // Makes sure that requests are logged at all, since the checks below would also pass on an
    // empty log.
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Info, "Start request:"));
    // Some values are searched for in more than one form, as a mail address can show up plain or
    // escaped. "Secret" alone is enough to find the name, however the space after it is written.
    const std::vector<std::string> secrets = {
        "fb-4242",         "Secret",
        "me%40mail",       "me@mail",
        "push-token-777",  "service-token-xyz",
        "provider-secret", engine::Base64Encode("https://pics.example/me.png")};
    for (const auto& secret : secrets) {
        EXPECT_FALSE(env.Log().Contains(secret)) << secret << "\n" << env.Log().Dump();
    }
}

TEST_F(NetMgrTest, UploadPostsOnlyBaseParametersInTheQueryAndTheFieldsInTheJsonBody) {
    auto& gameData = GameData::Inst();
    gameData.uploadVersion = 12;
    gameData.token = "tk";
    EXPECT_EQ(TargetOf([&] { NetMgr::UploadData(gameData, "eyJrIjoidiJ9"); }),
              "/brindle/passport/userst?" + BASE_QUERY);
    // Taken only after TargetOf has returned, because TargetOf locks the same mutex and a
    // std::mutex must not be locked twice by one thread.
    std::lock_guard lock(mutex);
    // Compared as text, so the order of the members matters and dataVersion has to be a number
    // without quotes.
    EXPECT_EQ(bodies.back(), R"({"dataVersion":12,"uuid":"u-1","token":"tk","data":"eyJrIjoidiJ9"})");
    EXPECT_EQ(contentTypes.back(), "application/json;charset=utf-8");
}

TEST_F(NetMgrTest, SharedPostSendsTheParametersAsOneJsonObject) {
    EXPECT_EQ(TargetOf([] {
                  // A parameter without a value keeps its key and is sent as null instead of being
                  // dropped. Both callbacks are null too, which the call must accept.
                  NetMgr::Post("/brindle/x", {{"a", "1"}, {"b", std::nullopt}}, nullptr, nullptr);
              }),
              "/brindle/x?" + BASE_QUERY);
    std::lock_guard lock(mutex);
    EXPECT_EQ(bodies.back(), R"({"a":"1","b":null})");
}

TEST_F(NetMgrTest, BaseParametersAreCopiedOnceAndAnEmptyVersionFallsBack) {
    // Drops the copied parameters, so that the device facts installed next are read again.
    NetConfig::ResetForTests();
    CommonParams p = DeviceParams();
    p.app_version = "";
    UseParams(p);
    std::string fallback = BASE_QUERY;
    // "app_version=3.1.0" is 17 characters long, 12 for the name with its equals sign and 5 for
    // the value.
    fallback.replace(fallback.find("app_version=3.1.0"), 17, "app_version=2.15.0.0");
    EXPECT_EQ(TargetOf([] { NetMgr::GetCategoryList(); }), "/brindle/category/listcategory?" + fallback);
    // Later changes of the device facts do not reach the query.
    UseParams(DeviceParams());
    // The same query as before is expected, although the device now reports version 3.1.0.
    EXPECT_EQ(TargetOf([] { NetMgr::GetCategoryList(); }), "/brindle/category/listcategory?" + fallback);

    // A platform that reports nothing still sends every key.
    NetConfig::ResetForTests();
    UseParams(std::nullopt);
    // Without any device facts, the version and the device still get fallback values, while the
    // other keys are sent empty. The product does not depend on the platform.
    EXPECT_EQ(TargetOf([] { NetMgr::FetchAchievementList(); }),
              "/brindle/novel/"
              "achievement?product=quillmoor&app_version=2.15.0.0&system_version=&sdk_version=&device="
              "ios&sys_lang=&country=&uuid=&model=&referrer=&brand=&pkg=&zone=&channel=");
}

TEST_F(NetMgrTest, TypedAnswersFollowTheEnvelopeRules) {
    // A missing errno counts as success here, and so does missing data. An errno sent as text is
    // refused, even "0", and one field of the wrong type makes the whole answer unreadable. With
    // status 500 the body does not matter: its errno of 0 must not turn the failure into a
    // success.
    const std::vector<EnvelopeCase> cases = {
        {"data", 200, R"({"errno":0,"errmsg":"","data":{"id":7,"title":"Tide"}})", true, ""},
        {"refused", 200, R"({"errno":5001,"errmsg":"account busy","data":null})", false, "account busy"},
        {"no data", 200, R"({"errno":0,"errmsg":""})", true, ""},
        {"no errno", 200, R"({"data":{"id":8}})", true, ""},
        {"not json", 200, "<html>", false, "Unreadable service answer: "},
        {"not an object", 200, "[1,2]", false, "Unreadable service answer: "},
        {"errno as text", 200, R"({"errno":"0","data":{}})", false, "Unreadable service answer: "},
        {"wrong field type", 200, R"({"errno":0,"data":{"id":"seven"}})", false,
         "Unreadable service answer: "},
        {"empty body", 200, "", false, "Unreadable service answer: "},
        {"transport", 500, R"({"errno":0})", false, "状态码：500"},
    };
    ASSERT_NO_FATAL_FAILURE(ExpectEnvelopeCases(cases, [](Outcome& out) {
        NetMgr::GetNovelDetail(
            7, 0,
            [&out](std::shared_ptr<Novel> novel) {
                ++out.successes;
                out.novel = novel;
            },
            out.Failure());
    }));
}

TEST_F(NetMgrTest, TypedDataIsMappedAndAMissingDataMemberGivesNone) {
    answer =
        R"({"errno":0,"data":{"id":7,"title":"Tide","chapter":[{"chapterNum":"1","url":"u","md5":"ab","isLock":1}]}})";
    std::shared_ptr<Novel> got;
    // Tracked apart from the pointer, because a success may bring a null pointer and a wait on the
    // pointer alone would then never end.
    bool called = false;
    NetMgr::GetNovelDetail(7, 0, [&](std::shared_ptr<Novel> novel) {
        called = true;
        got = novel;
    });
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->id, 7);
    EXPECT_EQ(got->title, "Tide");
    ASSERT_EQ(got->chapter.size(), 1u);
    EXPECT_EQ(got->chapter[0].isLock, 1);

    answer = R"({"errno":0})";
    called = false;
    NetMgr::GetNovelDetail(7, 0, [&](std::shared_ptr<Novel> novel) {
        called = true;
        got = novel;
    });
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    // Success without data calls back with a null pointer, and the assignment also removes the
    // story kept from the first answer.
    EXPECT_FALSE(got);

    // The chapter's text is the data member itself, a plain string and not an object.
    answer = R"({"errno":0,"data":"Once upon a time"})";
    std::optional<std::string> text;
    NetMgr::GetTextNovelContent(1, 2, "https://cdn.example/c.txt", [&](const std::string& t) { text = t; });
    ASSERT_TRUE(PumpUntil([&] { return text.has_value(); }));
    EXPECT_EQ(*text, "Once upon a time");
}

TEST_F(NetMgrTest, UntypedAnswersNeedANumericErrno) {
    // The rules differ from those of the typed answers in two cases: an errno of "0" as text is
    // accepted because it reads as a number, while a missing errno is refused.
    const std::vector<EnvelopeCase> cases = {
        {"data", 200, R"({"errno":0,"data":{"forceUpdate":1}})", true, ""},
        {"errno as text", 200, R"({"errno":"0","data":5})", true, ""},
        {"no data", 200, R"({"errno":0})", true, ""},
        {"refused", 200, R"({"errno":3,"errmsg":"too many votes"})", false, "too many votes"},
        {"no errno", 200, R"({"data":{}})", false, "Unreadable service answer: "},
        {"errno not a number", 200, R"({"errno":"zero"})", false, "Unreadable service answer: "},
        {"not json", 200, "nope", false, "Unreadable service answer: "},
        {"transport", 404, "{}", false, "状态码：404"},
    };
    ASSERT_NO_FATAL_FAILURE(ExpectEnvelopeCases(cases, [](Outcome& out) {
        NetMgr::FetchAppForceUpdate(
            [&out](const nlohmann::json& data) {
                ++out.successes;
                out.data = data;
            },
            out.Failure());
    }));
    // Set back by hand, as the last case above left a 404 and an empty object behind.
    answer = R"({"errno":0,"data":{"forceUpdate":1}})";
    answerStatus = 200;
    nlohmann::json data;
    NetMgr::FetchAppForceUpdate([&](const nlohmann::json& d) { data = d; });
    ASSERT_TRUE(PumpUntil([&] { return !data.is_null(); }));
    EXPECT_EQ(data["forceUpdate"], 1);

    answer = R"({"errno":0})";
    // Assigning nullptr makes the value a JSON null again, so the wait below cannot end on the
    // data of the previous call.
    data = nullptr;
    NetMgr::ShareNovel(3, [&](const nlohmann::json& d) { data = d; });
    ASSERT_TRUE(PumpUntil([&] { return !data.is_null(); }));
    // Missing data reaches an untyped callback as an empty string and not as null, which is also
    // why waiting for a value that is not null works here.
    EXPECT_EQ(data, "");
}

TEST_F(NetMgrTest, AbsentCallbacksAreSkipped) {
    // The answers are refusals and the calls pass no callbacks, so the code that would report a
    // failure runs with nothing to call.
    answer = R"({"errno":1,"errmsg":"x"})";
    NetMgr::GetBannerList(1);
    NetMgr::ShareNovel(1);
    answerStatus = 500;
    NetMgr::GetMissionDailyCheckinList();
    EXPECT_TRUE(PumpUntil([&] { return RequestCount() >= 3; }));
    // The service has seen the requests, but their answers are handled in later frames. The test
    // passes if those frames run without a crash.
    env.RunFrames(10);
}

// An empty tag means that the preference is not stored at all, which is a different case from a
// stored text.
struct TagCase {
    std::optional<std::string> tag;
    const char* base;
    const char* push;
};

TEST_F(NetMgrTest, TheStoredServerTagChoosesTheBaseAndPushUrls) {
    auto& settings = engine::Settings::Inst();
    settings.Set("server.url.production", "https://prod.example");
    settings.Set("server.url.test", "http://test.example:8061");
    settings.Set("server.url.development", "http://dev.example:8068");
    settings.Set("push.url", "http://push.example:8001");
    // Only "1" and "2" lead away from production; an absent, unknown or unreadable tag falls back
    // to it. The push URL follows the same choice: it is push.url for the test and development
    // servers, but the base URL itself in production.
    const std::vector<TagCase> cases = {
        {std::nullopt, "https://prod.example", "https://prod.example"},
        {"0", "https://prod.example", "https://prod.example"},
        {"1", "http://test.example:8061", "http://push.example:8001"},
        {"2", "http://dev.example:8068", "http://push.example:8001"},
        {"3", "https://prod.example", "https://prod.example"},
        {"junk", "https://prod.example", "https://prod.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag.value_or("absent"));
        // The preference outlives a round of the loop, so the absent case has to delete the key
        // rather than just skip setting it.
        if (c.tag) {
            engine::Preferences::Inst().SetString("gm_connect_url_tag", *c.tag);
        } else {
            engine::Preferences::Inst().DeleteKey("gm_connect_url_tag");
        }
        // The tag is read by Init, so a changed preference needs another call to take effect.
        NetConfig::Init();
        EXPECT_EQ(NetConfig::baseUrl, c.base);
        EXPECT_EQ(NetConfig::GetPushTokenUrl(), c.push);
    }
}

}  // namespace

// Every reader of the service's answers, typed and untyped, each reporting into an Outcome.
struct ReaderCase {
    const char* name;
    std::function<void(Outcome&)> send;
};

// Counts a success whatever the pointer holds, since an answer whose data is null also succeeds,
// with no record. The Outcome is kept by reference and must outlive the request.
template <typename T>
NetMgr::Success<T> Counted(Outcome& out) {
    return [&out](std::shared_ptr<T>) { ++out.successes; };
}
NetMgr::JsonSuccess CountedJson(Outcome& out) {
    return [&out](const nlohmann::json&) { ++out.successes; };
}

// Each entry runs the nesting test once for its reader. A reader that is missing here is not
// covered by that test, so a new one needs its own entry. The arguments are arbitrary, because the
// test server gives the same answer to any request.
const ReaderCase ALL_READERS[] = {
    {"GetNovelList", [](Outcome& o) { NetMgr::GetNovelList("", 0, Counted<NovelLists>(o), o.Failure()); }},
    {"GetTextNovelList",
     [](Outcome& o) { NetMgr::GetTextNovelList(Counted<TextNovelLists>(o), o.Failure()); }},
    {"GetBannerList", [](Outcome& o) { NetMgr::GetBannerList(1, Counted<BannerList>(o), o.Failure()); }},
    {"GetLastReadNovelList",
     [](Outcome& o) { NetMgr::GetLastReadNovelList("1,2", 0, Counted<NovelList>(o), o.Failure()); }},
    {"GetCategoryList",
     [](Outcome& o) { NetMgr::GetCategoryList(Counted<NovelCategoryList>(o), o.Failure()); }},
    {"GetCategoryNovelList",
     [](Outcome& o) {
         NetMgr::GetCategoryNovelList(1, 1, "", 1, 21, 0, Counted<NovelList>(o), o.Failure());
     }},
    {"GetTextNovelChapterList",
     [](Outcome& o) {
         NetMgr::GetTextNovelChapterList(1, 1, 50, Counted<TextNovelChapterList>(o), o.Failure());
     }},
    {"GetTextNovelContent",
     [](Outcome& o) {
         // This reader's callback takes a string and not a record pointer, so Counted does not
         // fit.
         NetMgr::GetTextNovelContent(
             1, 2, "c", [&o](const std::string&) { ++o.successes; }, o.Failure());
     }},
    {"GetMissionDailyCheckinList",
     [](Outcome& o) { NetMgr::GetMissionDailyCheckinList(Counted<CheckInData>(o), o.Failure()); }},
    {"GetNovelDetail", [](Outcome& o) { NetMgr::GetNovelDetail(7, 0, Counted<Novel>(o), o.Failure()); }},
    {"FetchAchievementList",
     [](Outcome& o) { NetMgr::FetchAchievementList(Counted<AchievementList>(o), o.Failure()); }},
    {"Login", [](Outcome& o) { NetMgr::Login(GameData::Inst(), Counted<LoginData>(o), o.Failure()); }},
    {"UploadData",
     [](Outcome& o) {
         NetMgr::UploadData(GameData::Inst(), "payload", Counted<::UploadData>(o), o.Failure());
     }},
    {"ShareNovel", [](Outcome& o) { NetMgr::ShareNovel(3, CountedJson(o), o.Failure()); }},
    {"ShareChatNovel", [](Outcome& o) { NetMgr::ShareChatNovel(3, CountedJson(o), o.Failure()); }},
    {"LikeNovel", [](Outcome& o) { NetMgr::LikeNovel(3, true, CountedJson(o), o.Failure()); }},
    {"LikeChatNovel", [](Outcome& o) { NetMgr::LikeChatNovel(3, false, CountedJson(o), o.Failure()); }},
    {"FetchAppForceUpdate", [](Outcome& o) { NetMgr::FetchAppForceUpdate(CountedJson(o), o.Failure()); }},
};

// Opens and closes the given number of arrays: a depth of 3 gives [[[]]].
std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

class NestedAnswerTest : public NetMgrTest, public ::testing::WithParamInterface<ReaderCase> {};

// 200,000 nested arrays are about 400 KB, far under the answer bound; copied
// as a tree they overflow the stack. They are refused while parsing, whether
// they sit in the data or in a member no record reads; a nesting at the bound
// is still read.
TEST_P(NestedAnswerTest, AnAnswerNestedPastTheBoundFailsBeforeItBecomesATree) {
    const std::string deepText = "nested deeper than 64 levels";
    const std::string inData = R"({"errno":0,"errmsg":"","data":)" + Nested(200000) + "}";
    // Here the data is null and thus harmless. The refusal can only come from the extra member, so
    // members that are not read have to be checked as well.
    const std::string inUnknownMember =
        R"({"errno":0,"errmsg":"","data":null,"extra":)" + Nested(200000) + "}";
    for (const std::string& deep : {inData, inUnknownMember}) {
        answer = deep;
        Outcome out;
        GetParam().send(out);
        ASSERT_TRUE(PumpUntil([&] { return out.successes + out.failures > 0; }));
        // Further frames would let a second callback show up in the counts below.
        env.RunFrames(2);
        EXPECT_EQ(out.successes, 0);
        ASSERT_EQ(out.failures, 1);
        EXPECT_EQ(out.message.rfind("Unreadable service answer: ", 0), 0u) << out.message;
        EXPECT_NE(out.message.find(deepText), std::string::npos) << out.message;
    }
    // The envelope is one level: a member 63 deep stays within 64, one more is refused.
    for (int depth : {63, 64}) {
        // With the surrounding object, 63 arrays make 64 levels and succeed, while 64 arrays make
        // 65 and fail. The data is null, so neither depth can fail because of a field's type.
        answer = R"({"errno":0,"errmsg":"","data":null,"extra":)" + Nested(depth) + "}";
        Outcome out;
        GetParam().send(out);
        ASSERT_TRUE(PumpUntil([&] { return out.successes + out.failures > 0; }));
        EXPECT_EQ(out.successes, depth == 63 ? 1 : 0) << depth << ": " << out.message;
    }
}

// The name becomes part of the test's name, so it must be unique in the table and consist of
// characters that GoogleTest allows there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(EveryReader, NestedAnswerTest, ::testing::ValuesIn(ALL_READERS),
                         [](const ::testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST_F(NetMgrTest, TheNestingBoundIsASetting) {
    engine::Settings::Inst().Set("net.answer.depth.max", "4");
    // Again the object counts as one level: 3 arrays make 4 levels and are readable, 4 arrays make
    // 5 and are not.
    for (auto [depth, readable] : {std::pair{3, true}, std::pair{4, false}}) {
        answer = R"({"errno":0,"data":)" + Nested(depth) + "}";
        std::vector<std::string> seen;
        // The text is read directly and the callback has run by the time the call returns, so no
        // frames are needed before the check.
        NetMgr::ReadUntyped(
            answer, [&](const nlohmann::json&) { seen.push_back("success"); },
            [&](const std::string& why) { seen.push_back(why); });
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0] == "success", readable) << seen[0];
        Outcome out;
        NetMgr::ReadTyped<Novel>(answer, Counted<Novel>(out), out.Failure());
        // An array is no story, so the typed read does not succeed at either depth. The test
        // therefore looks only at whether the nesting is given as the reason.
        EXPECT_EQ(out.message.find("nested deeper than 4 levels") != std::string::npos, !readable)
            << out.message;
    }
    // The settings object is shared, so the low bound is not left behind for other tests.
    engine::Settings::Inst().Set("net.answer.depth.max", "");
}
