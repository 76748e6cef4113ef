// The rewarded-ad flow: the offer's analytics, the wait and the audio pause,
// and a reward granted only once and only when it was earned.
#include "PlatformFixture.h"
#include "storage/LocalStorage.h"

namespace qmtest {
namespace {

class RewardedAdTest : public PlatformTest {};

struct ResultCase {
    const char* name;
    const char* payload;
    int rewards;                                 // calls of the caller's callback
    bool stillHeld;                              // the callback is kept for a later result
    std::vector<std::string> eventsAfterResult;  // product-analytics events the result adds
    std::vector<std::string> marketingAfterResult;
    bool notReadyToast;
};

TEST_F(RewardedAdTest, ResultFlagsDecideRewardAndEvents) {
    const std::vector<ResultCase> cases = {
        {"closed after the reward",
         R"({"isClickClose":true,"isSuccess":true})",
         1,
         false,
         {"reward_ad_close", "reward_ad_earned"},
         {"video_show_success", "finish_watch_video"},
         false},
        {"closed before the reward",
         R"({"isClickClose":true,"isSuccess":false})",
         0,
         true,
         {"reward_ad_close"},
         {"video_show_success"},
         false},
        {"success without close", R"({"isClickClose":false,"isSuccess":true})", 0, true, {}, {}, false},
        {"not ready",
         R"({"isClickClose":false,"isSuccess":false})",
         0,
         true,
         {"reward_ad_not_ready"},
         {},
         true},
        {"flags as 0/1",
         R"({"isClickClose":1,"isSuccess":1})",
         1,
         false,
         {"reward_ad_close", "reward_ad_earned"},
         {"video_show_success", "finish_watch_video"},
         false},
        {"flags missing", "{}", 0, true, {}, {}, false},
        {"one flag missing", R"({"isClickClose":true})", 0, true, {}, {}, false},
        {"flags of another kind", R"({"isClickClose":"yes","isSuccess":[1]})", 0, true, {}, {}, false},
        {"no JSON", "closed", 0, true, {}, {}, false},
        {"empty", "", 0, true, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingNativeChannel& channel = UseAndroid();
        hooks.clear();
        int rewards = 0;
        SDKMgr::Inst().TryPlayAdVideo(
            [&](bool earned) {
                EXPECT_TRUE(earned);
                ++rewards;
            },
            AdSC::TASK, AdType::Other);
        EXPECT_TRUE(BridgeHooks::AudioPaused());
        EXPECT_EQ(HookArgs("OpenLoadingWait"), std::vector<std::string>{"loading..."});
        ASSERT_EQ(channel.CallsOf("showRewardAd").size(), 1u);
        EXPECT_EQ(channel.CallsOf("showRewardAd")[0].args, NativeArgs{int32_t{2}});
        EXPECT_EQ(TrackedEvents(channel), (std::vector<std::string>{"reward_ad_click", "reward_ad_begin"}));
        EXPECT_EQ(MarketingEvents(channel, "trackAppsFlyerEvent"),
                  std::vector<std::string>{"start_watch_video"});
        channel.ClearCalls();

        SDKMgr::DeliverNativeCallback("OnRewardAdResult", c.payload);
        EXPECT_EQ(HookCount("CloseLoadingWait"), 1) << "the wait closes whatever the result";
        EXPECT_FALSE(BridgeHooks::AudioPaused());
        EXPECT_EQ(rewards, c.rewards);
        EXPECT_EQ(SDKMgr::Inst().HasPendingReward(), c.stillHeld);
        EXPECT_EQ(TrackedEvents(channel), c.eventsAfterResult);
        EXPECT_EQ(MarketingEvents(channel, "trackAppsFlyerEvent"), c.marketingAfterResult);
        EXPECT_EQ(MarketingEvents(channel, "trackFirebaseEvent"), c.marketingAfterResult);
        const auto toasts = channel.CallsOf("showToast");
        if (c.notReadyToast) {
            ASSERT_EQ(toasts.size(), 1u);
            EXPECT_EQ(toasts[0].args,
                      NativeArgs{std::string(R"({"msg":"AD is not ready yet, please try again"})")});
        } else {
            EXPECT_TRUE(toasts.empty());
        }
    }
}

TEST_F(RewardedAdTest, OnlyTheLatestRequestCanBeRewardedAndOnlyOnce) {
    UseAndroid();
    int first = 0, second = 0;
    SDKMgr::Inst().TryPlayAdVideo([&](bool) { ++first; }, AdSC::CLOTH, AdType::Reader);
    SDKMgr::Inst().TryPlayAdVideo([&](bool) { ++second; }, AdSC::CLOTHROOM, AdType::Reader);
    SDKMgr::DeliverNativeCallback("OnRewardAdResult", R"({"isClickClose":true,"isSuccess":true})");
    SDKMgr::DeliverNativeCallback("OnRewardAdResult", R"({"isClickClose":true,"isSuccess":true})");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(RewardedAdTest, ARewardAfterAnEarlyCloseStillReachesTheHeldCallback) {
    UseAndroid();
    int rewards = 0;
    SDKMgr::Inst().TryPlayAdVideo([&](bool) { ++rewards; }, AdSC::TAB, AdType::Other);
    SDKMgr::DeliverNativeCallback("OnRewardAdResult", R"({"isClickClose":true,"isSuccess":false})");
    EXPECT_EQ(rewards, 0);
    SDKMgr::DeliverNativeCallback("OnRewardAdResult", R"({"isClickClose":true,"isSuccess":true})");
    EXPECT_EQ(rewards, 1);
}

TEST_F(RewardedAdTest, OfferPropertiesFollowTheScene) {
    RecordingNativeChannel& channel = UseAndroid();
    LocalStorage::SetInt("novel_last_reading_novel_id", 1201);
    LocalStorage::SetString("novel_last_reading_novel_name", "The Lantern Keeper");
    LocalStorage::SetInt("novel_last_reading_novel_version", 3);

    AdLog::ShowAdIcon(AdSC::TASK, "");
    AdLog::ShowAdIcon(AdSC::CLOTH, "");
    AdLog::ShowAdIcon(AdSC::PAY, "");
    auto calls = channel.CallsOf("track");
    ASSERT_EQ(calls.size(), 3u);
    auto text = [&](size_t i) { return std::get<std::string>(calls[i].args[0]); };
    EXPECT_EQ(text(0), R"({"sc":"TASK","eventName":"reward_ad_show"})");
    auto cloth = nlohmann::ordered_json::parse(text(1));
    std::vector<std::string> keys;
    for (auto it = cloth.begin(); it != cloth.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"sc", "novelId", "novel_name", "novel_version", "goods_id",
                                              "eventName"}));
    EXPECT_EQ(cloth["sc"], "CLOTH");
    EXPECT_EQ(cloth["goods_id"], "");
    auto pay = nlohmann::json::parse(text(2));
    EXPECT_EQ(pay["sc"], "PAY");
    EXPECT_TRUE(pay.contains("diamonds"));

    // The scene of the offer carries over to the ad that follows it.
    channel.ClearCalls();
    AdLog::ShowAdIcon(AdSC::TASK, "");
    AdLog::PlayAdBegin();
    auto begin = nlohmann::json::parse(std::get<std::string>(channel.CallsOf("track").back().args[0]));
    EXPECT_EQ(begin["sc"], "TASK");
    auto marketing =
        nlohmann::json::parse(std::get<std::string>(channel.CallsOf("trackAppsFlyerEvent")[0].args[0]));
    EXPECT_EQ(marketing["eventValues"]["sc"], "TASK");
    EXPECT_EQ(marketing["eventValues"]["eventName"], "start_watch_video");
}

}  // namespace
}  // namespace qmtest
