// The Android bridge as the native module sees it: method names, argument
// kinds and order, and the JSON texts built for it.
#include <functional>

#include "PlatformFixture.h"
#include "engine/Settings.h"

namespace qmtest {
namespace {

class AndroidSDKTest : public PlatformTest {};

struct OperationCase {
    const char* name;
    std::function<void(SDKMgr&)> call;
    const char* method;
    NativeArgs args;
};

TEST_F(AndroidSDKTest, EachOperationCallsItsJavaMethodWithItsArguments) {
    const std::vector<OperationCase> cases = {
        {"pay", [](SDKMgr& m) { m.RequestBuy("gem_pack_1"); }, "pay", {std::string("gem_pack_1")}},
        {"subscriptionBuild",
         [](SDKMgr& m) { m.SubscriptionBuild("vip_week"); },
         "subscriptionBuild",
         {std::string("vip_week")}},
        {"subscribe", [](SDKMgr& m) { m.Subscribe("vip_week"); }, "subscribe", {std::string("vip_week")}},
        {"restoreSubscribe",
         [](SDKMgr& m) { m.RestoreSubscribe("vip_week"); },
         "restoreSubscribe",
         {std::string("vip_week")}},
        {"querySubscriptionState",
         [](SDKMgr& m) { m.QuerySubscriptionState("vip_week"); },
         "querySubscriptionState",
         {std::string("vip_week")}},
        {"registerPushNotifications",
         [](SDKMgr& m) { m.RegisterPushNotifications(); },
         "registerPushNotifications",
         {}},
        {"profileSet", [](SDKMgr& m) { m.ProfileSet(); }, "profileSet", {}},
        {"track",
         [](SDKMgr& m) { m.Track(R"({"eventName":"x"})"); },
         "track",
         {std::string(R"({"eventName":"x"})")}},
        {"share",
         [](SDKMgr& m) { m.Share("Read this", "A story"); },
         "share",
         {std::string(R"({"text":"Read this","subject":"A story"})")}},
        {"openWithStore",
         [](SDKMgr& m) { m.OpenWithStore("com.example.app"); },
         "openWithStore",
         {std::string("com.example.app")}},
        {"openUrl",
         [](SDKMgr& m) { m.OpenUrl("https://example.org/terms"); },
         "openUrl",
         {std::string("https://example.org/terms")}},
        {"copy", [](SDKMgr& m) { m.Copy("code 42"); }, "copy", {std::string("code 42")}},
        {"showToast",
         [](SDKMgr& m) { m.ShowToast("Purchase failed"); },
         "showToast",
         {std::string(R"({"msg":"Purchase failed"})")}},
        {"reportException",
         [](SDKMgr& m) { m.ReportException(R"({"url":"u"})"); },
         "reportException",
         {std::string(R"({"url":"u"})")}},
        {"login google", [](SDKMgr& m) { m.Login(AccountType::Google); }, "login", {int32_t{2}}},
        {"login apple", [](SDKMgr& m) { m.Login(AccountType::Apple); }, "login", {int32_t{3}}},
        {"vibrate", [](SDKMgr& m) { m.Vibrate(250); }, "vibrate", {int64_t{250}}},
        {"setSensorsCommonProperties",
         [](SDKMgr& m) {
             m.SetSensorsCommonProperties({{"isvip", true}});
         },
         "setSensorsCommonProperties",
         {std::string(R"({"isvip":true})")}},
        {"showRewardAd keeps the callback",
         [](SDKMgr& m) { m.ShowRewardAd([](bool) {}, AdType::Reader); },
         "showRewardAd",
         {int32_t{1}}},
        {"mail with empty cc and bcc",
         [](SDKMgr& m) { m.SendEmail("help@example.org", "", "", "Subject", "Body"); },
         "launchEmail",
         {std::string(
             R"({"to":["help@example.org"],"cc":[""],"bcc":[""],"subject":"Subject","body":"Body"})")}},
        {"appsflyer event",
         [](SDKMgr& m) {
             m.TrackAppsFlyerEvent("read_over", {{"novelId", 7}});
         },
         "trackAppsFlyerEvent",
         {std::string(R"({"eventName":"read_over","eventValues":{"novelId":7}})")}},
        {"firebase event without properties",
         [](SDKMgr& m) { m.TrackFirebaseEvent("pay_success"); },
         "trackFirebaseEvent",
         {std::string(R"({"eventName":"pay_success","eventValues":{}})")}},
        {"share text that is no valid UTF-8",
         [](SDKMgr& m) { m.Share("Read \xF0\x9F", "A story"); },
         "share",
         {std::string("{\"text\":\"Read \xEF\xBF\xBD\",\"subject\":\"A story\"}")}},
        {"marketing event with a broken name",
         [](SDKMgr& m) {
             m.TrackFirebaseEvent("read_over", {{"novel_name", "\xC3"}});
         },
         "trackFirebaseEvent",
         {std::string("{\"eventName\":\"read_over\",\"eventValues\":{\"novel_name\":\"\xEF\xBF\xBD\"}}")}},
        {"purchase tracking",
         [](SDKMgr& m) { m.TrackInAppPurchase("4.99", "USD", "gem_pack_1", "GPA.1"); },
         "trackAppsFlyerEvent",
         {std::string(R"({"eventName":"af_purchase","eventValues":{"af_revenue":"4.99","af_currency":"USD",)"
                      R"("af_content_id":"gem_pack_1","af_order_id":"GPA.1"}})")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingNativeChannel& channel = UseAndroid();
        EXPECT_EQ(channel.ClassName(), "quillmoorapp.plugin.AndroidMethodChannel");
        c.call(SDKMgr::Inst());
        // Release-build gating reads getCommonParams; only the operation's own call matters here.
        std::vector<RecordingNativeChannel::CallRecord> own;
        for (const auto& call : channel.Calls())
            if (call.method != "getCommonParams") own.push_back(call);
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(own[0].method, c.method);
        EXPECT_EQ(own[0].args, c.args);
    }
}

TEST_F(AndroidSDKTest, QueriesReturnWhatTheNativeModuleAnswers) {
    RecordingNativeChannel& channel = UseAndroid();
    channel.SetStringResult("getCocosPlatformData", R"({"k":"v"})");
    channel.SetStringResult("getAllLocalData", R"({"currentDiamondsCount":"40"})");
    channel.SetLongResult("getFreeMemory", 5'000'000'000LL);
    SDKMgr& m = SDKMgr::Inst();
    EXPECT_EQ(m.GetCocosPlatformData(), R"({"k":"v"})");
    EXPECT_EQ(m.GetAllLocalData(), R"({"currentDiamondsCount":"40"})");
    EXPECT_EQ(m.GetFreeMemory(), 5'000'000'000LL);
    EXPECT_EQ(m.GetFreeMemory(), 5'000'000'000LL);
    EXPECT_EQ(channel.CallsOf("getFreeMemory").size(), 2u) << "free storage is asked every time";
    EXPECT_EQ(channel.CallsOf("getCocosPlatformData")[0].args, NativeArgs{});
}

TEST_F(AndroidSDKTest, TotalMemoryIsAskedOnce) {
    RecordingNativeChannel& channel = UseAndroid();
    channel.SetLongResult("getDeviceTotalRam", 3'221'225'472LL);
    EXPECT_EQ(SDKMgr::Inst().GetDeviceTotalRam(), 3'221'225'472LL);
    channel.SetLongResult("getDeviceTotalRam", 1);
    EXPECT_EQ(SDKMgr::Inst().GetDeviceTotalRam(), 3'221'225'472LL);
    EXPECT_EQ(channel.CallsOf("getDeviceTotalRam").size(), 1u);
}

TEST_F(AndroidSDKTest, CommonParamsAreMappedFreshOnEveryCall) {
    RecordingNativeChannel& channel = UseAndroid(
        R"({"app_version":"2.1.0","system_version":"14","sdk_version":"34","device":"android",)"
        R"("sys_lang":"en","country":"GB","uuid":"u-1","adid":"ad-1","model":"Pixel","referrer":"organic",)"
        R"("channel":"play","brand":"Acme","pkg":"com.quillmoor.app","zone":"Europe/London"})");
    std::optional<CommonParams> p = SDKMgr::Inst().GetCommonParams();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->app_version, "2.1.0");
    EXPECT_EQ(p->device, "android");
    EXPECT_EQ(p->uuid, "u-1");
    EXPECT_EQ(p->adid, "ad-1");
    EXPECT_EQ(p->zone, "Europe/London");
    channel.SetStringResult("getCommonParams", R"({"app_version":"2.2.0"})");
    p = SDKMgr::Inst().GetCommonParams();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->app_version, "2.2.0");
    EXPECT_EQ(p->device, "ios") << "an answer without device gives the default kind";
    EXPECT_EQ(channel.CallsOf("getCommonParams").size(), 2u);
}

TEST_F(AndroidSDKTest, UnreadableCommonParamsGiveDefaultsNotACrash) {
    UseAndroid("not json");
    std::optional<CommonParams> p = SDKMgr::Inst().GetCommonParams();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->app_version, "");
    EXPECT_FALSE(SDKMgr::Inst().IsDebug());
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "getCommonParams"));
}

TEST_F(AndroidSDKTest, AttPermissionReachesNothingAndShareTextNeedsNoCall) {
    RecordingNativeChannel& channel = UseAndroid();
    // The one store link, also the forced-update alert's.
    engine::Settings::Inst().Set("store.link", "https://store.example/quillmoor");
    SDKMgr::Inst().RequestAttPermission();
    EXPECT_EQ(SDKMgr::Inst().GetShareText(),
              "I\xE2\x80\x99m playing Quillmoor! Check it out! https://store.example/quillmoor");
    EXPECT_EQ(SDKMgr::Inst().GetStoreShareText(), SDKMgr::Inst().GetShareText());
    EXPECT_TRUE(channel.Calls().empty());
}

TEST_F(AndroidSDKTest, RewardAdUnitsAreLoadedOtherFirstForTheInstallReferrer) {
    RecordingNativeChannel& channel = UseAndroid(R"({"referrer":"Facebook Ads"})");
    SDKMgr::Inst().InitRewardAd();
    auto calls = channel.CallsOf("initRewardAd");
    ASSERT_EQ(calls.size(), 2u);
    // On the desktop test host the platform is not Android, so the units are empty text.
    EXPECT_EQ(calls[0].args, (NativeArgs{int32_t{2}, AdData::GetAdId(AdType::Other, "Facebook Ads")}));
    EXPECT_EQ(calls[1].args, (NativeArgs{int32_t{1}, AdData::GetAdId(AdType::Reader, "Facebook Ads")}));
}

TEST_F(AndroidSDKTest, WithoutABridgeObjectCallsAreDroppedNotCrashed) {
    SDKMgr::Inst().UseInterface(std::make_unique<AndroidSDK>([](const std::string&) { return nullptr; }));
    SDKMgr::Inst().RequestBuy("x");
    EXPECT_EQ(SDKMgr::Inst().GetAllLocalData(), "");
    EXPECT_EQ(SDKMgr::Inst().GetDeviceTotalRam(), -1);
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Warning, "dropped pay"));
}

}  // namespace
}  // namespace qmtest
