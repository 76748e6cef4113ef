// Product-analytics and marketing events: their JSON, their log lines, the
// desktop events file and the debug-build gates.
#include "PlatformFixture.h"
#include "platform/DataPointMgr.h"
#include "platform/SDKInterface.h"
#include "platform/SensorsAttrs.h"
#include "platform/SensorsEnums.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"

namespace qmtest {
namespace {

using Json = nlohmann::ordered_json;

class AnalyticsTest : public PlatformTest {
protected:
    static std::vector<std::string> Lines(const std::string& path) {
        std::vector<std::string> lines;
        std::string text = TempDir::Read(path), line;
        for (char c : text) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        EXPECT_TRUE(line.empty()) << "every event ends its line";
        return lines;
    }
};

struct TrackCase {
    const char* name;
    std::function<void()> send;
    const char* expected;
};

TEST_F(AnalyticsTest, EventsAreOneObjectWithTheirName) {
    const std::vector<TrackCase> cases = {
        {"no properties", [] { SensorsService::Track(SensorsEnums::HOME_PAGE_SHOW); },
         R"({"eventName":"home_page_show"})"},
        {"properties in the sender's order",
         [] {
             SensorsService::Track("click_banner", Json{{"banner_id", 17}, {"novelId", 9001}});
         },
         R"({"banner_id":17,"novelId":9001,"eventName":"click_banner"})"},
        {"an earlier eventName is replaced",
         [] {
             SensorsService::Track("home_tap_tab", Json{{"eventName", "stale"}, {"type", 2}});
         },
         R"({"eventName":"home_tap_tab","type":2})"},
        {"duration", [] { SensorsService::TrackDuration(SensorsEnums::APP_USE_TIME, 12.5); },
         R"({"eventName":"app_use_time","duration":12.5})"},
        {"count as a floating-point number", [] { SensorsService::TrackCount("diamonds_total_spend", 3.0f); },
         R"({"eventName":"diamonds_total_spend","count":3.0})"},
        {"properties that are no object", [] { SensorsService::Track("mission_click", Json::array({1})); },
         R"({"eventName":"mission_click"})"},
        // A title cut in the middle of a character is sent with U+FFFD, not thrown out of the call.
        {"text that is no valid UTF-8",
         [] {
             SensorsService::Track("read_start", Json{{"novel_name", "Lantern \xE2\x80"}});
         },
         "{\"novel_name\":\"Lantern \xEF\xBF\xBD\",\"eventName\":\"read_start\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingNativeChannel& channel = UseAndroid();
        c.send();
        auto calls = channel.CallsOf("track");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(std::get<std::string>(calls[0].args[0]), c.expected);
    }
}

TEST_F(AnalyticsTest, TheReadingPositionIsAddedInItsOrder) {
    RecordingNativeChannel& channel = UseAndroid();
    LocalStorage::SetInt("novel_last_reading_novel_id", 77);
    LocalStorage::SetString("novel_last_reading_novel_name", "Salt and Ember");
    LocalStorage::SetInt("novel_last_reading_novel_version", 4);
    SensorsService::TrackWithNovelInfo("reading_exit", Json{{"duration", 30}});
    auto event = Json::parse(std::get<std::string>(channel.CallsOf("track")[0].args[0]));
    std::vector<std::string> keys;
    for (auto it = event.begin(); it != event.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"duration", "novelId", "novel_name", "chapter", "chatId",
                                              "novel_version", "eventName"}));
    EXPECT_EQ(event["novel_name"], "Salt and Ember");
}

TEST_F(AnalyticsTest, OnTheDesktopEventsGoToTheLogAndTheEventsFile) {
    SensorsService::Track(SensorsEnums::STARTUP_LOADING_PAGE_SHOW);
    SensorsService::Track("home_myloginsource_click", Json{{SensorsAttrs::SOURCE, "google"}});
    EXPECT_TRUE(env.Log().Contains(
        engine::LogLevel::Info,
        R"([Sensors Log] startup_loading_page_show  {"eventName":"startup_loading_page_show"})"));
    EXPECT_EQ(Lines(SDKInterface::SensorsEventsPath()),
              (std::vector<std::string>{R"({"eventName":"startup_loading_page_show"})",
                                        R"({"source":"google","eventName":"home_myloginsource_click"})"}));

    DataPointMgr::Inst().Track("user_login", Json{{"source", "google"}});
    EXPECT_TRUE(env.Log().Contains(
        engine::LogLevel::Info,
        R"([DataPointMgr Track] user_login  {"source":"google","eventName":"user_login"})"));
    EXPECT_EQ(
        Lines(SDKInterface::MarketingEventsPath()),
        (std::vector<std::string>{
            R"({"sdk":"appsflyer","eventName":"user_login","eventValues":{"source":"google","eventName":"user_login"}})",
            R"({"sdk":"firebase","eventName":"user_login","eventValues":{"source":"google","eventName":"user_login"}})"}));
}

TEST_F(AnalyticsTest, SecretPropertiesAreMaskedInTheLog) {
    SensorsService::Track("home_mylogin_click", Json{{"token", "svc-token-9"}, {"name", "Ann"}});
    EXPECT_EQ(env.Log().Dump().find("svc-token-9"), std::string::npos);
    EXPECT_TRUE(env.Log().Contains(R"("token":"***")"));
}

struct GateCase {
    const char* appVersion;
    bool debug;
};

TEST_F(AnalyticsTest, DebugBuildsSendProductAnalyticsButNoMarketingOrPurchaseTracking) {
    const std::vector<GateCase> cases = {
        {"1.2.3", false}, {"1.2", false}, {"", false}, {"1.2.3.4", true}, {"1.2.3.4.5", true}, {"...", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appVersion);
        RecordingNativeChannel& channel = UseAndroid(Json{{"app_version", c.appVersion}}.dump());
        EXPECT_EQ(SDKMgr::Inst().IsDebug(), c.debug);
        SensorsService::Track("read_auto_play_btn_click");
        DataPointMgr::Inst().Track("read_over", Json{{"novelId", 5}});
        SDKMgr::Inst().TrackInAppPurchase("1.99", "USD", "tickets_5", "GPA.3");
        EXPECT_EQ(channel.CallsOf("track").size(), 1u);
        EXPECT_EQ(channel.CallsOf("trackAppsFlyerEvent").size(), c.debug ? 0u : 2u);
        EXPECT_EQ(channel.CallsOf("trackFirebaseEvent").size(), c.debug ? 0u : 1u);
        EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Info, "[DataPointMgr Track] read_over"))
            << "the marketing event is logged even when it is not sent";
    }
}

}  // namespace
}  // namespace qmtest
