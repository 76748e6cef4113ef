// The desktop bridge (this build's own behaviour): a device code kept in the
// store, a test membership, ads that pay at once, a simulated store,
// and the system opener reached by exec.
#include <sys/stat.h>

#include <fstream>

#include "PlatformFixture.h"
#include "engine/EventBus.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "model/AccountEvents.h"
#include "model/GameData.h"
#include "platform/ProcessLauncher.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace qmtest {
namespace {

class DesktopSDKTest : public PlatformTest {
protected:
    // A stand-in opener that writes each argument it gets on its own line.
    std::string RecordingTool(const std::string& out) {
        const std::string script =
            env.Dir().Write("bin/record-args",
                            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out + "'\n");
        chmod(script.c_str(), 0700);
        return script;
    }
};

TEST_F(DesktopSDKTest, TheDeviceCodeIsMadeOnceAndKept) {
    SDKInterface desktop;
    std::optional<CommonParams> first = desktop.GetCommonParams();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->uuid.size(), 36u);
    EXPECT_EQ(engine::Preferences::Inst().GetString("deviceCode"), first->uuid);
    SDKInterface another;  // as after a restart of the app
    EXPECT_EQ(another.GetCommonParams()->uuid, first->uuid);
    EXPECT_EQ(first->device, "ios") << "the record's defaults stand";
    EXPECT_EQ(first->referrer, "");
}

TEST_F(DesktopSDKTest, AStoredDeviceCodeIsUsedAsItIs) {
    LocalStorage::SetString("deviceCode", "3f1c2a9e-0000-4000-8000-00000000abcd");
    EXPECT_EQ(SDKInterface().GetCommonParams()->uuid, "3f1c2a9e-0000-4000-8000-00000000abcd");
}

TEST_F(DesktopSDKTest, TheReportedVersionComesFromSettingsAndDecidesDebug) {
    engine::Settings::Inst().Set("app.version", "1.4.2.77");
    EXPECT_EQ(SDKMgr::Inst().GetCommonParams()->app_version, "1.4.2.77");
    EXPECT_TRUE(SDKMgr::Inst().IsDebug());
}

TEST_F(DesktopSDKTest, TestMembershipAnswersAtOnceThenAfterOneSecond) {
    SDKMgr& m = SDKMgr::Inst();
    m.Subscribe("vip_month");
    m.QuerySubscriptionState("vip_month");
    EXPECT_EQ(HookArgs("OnSubscriptionResult"), std::vector<std::string>{R"({"state":-1})"});
    env.RunSeconds(0.9);
    EXPECT_EQ(HookArgs("OnSubscriptionResult").size(), 1u);
    env.RunSeconds(0.2);
    EXPECT_EQ(HookArgs("OnSubscriptionResult"),
              (std::vector<std::string>{R"({"state":-1})", R"({"state":2})"}));
    EXPECT_TRUE(LocalStorage::GetBool("local_vip_test_tag", false));
    m.SubscriptionBuild("vip_month");
    EXPECT_EQ(HookArgs("OnSubscriptionResult").back(), R"({"state":1})");
}

TEST_F(DesktopSDKTest, RestoringATestMembershipAnswersThree) {
    SDKMgr::Inst().RestoreSubscribe("vip_month");
    env.RunSeconds(1.1);
    EXPECT_EQ(HookArgs("OnSubscriptionResult"), std::vector<std::string>{R"({"state":3})"});
    EXPECT_TRUE(LocalStorage::GetBool("local_vip_test_tag", false));
}

TEST_F(DesktopSDKTest, ARewardedAdPaysOnceRightAfterTheRequest) {
    int rewards = 0;
    SDKMgr::Inst().TryPlayAdVideo([&](bool earned) { rewards += earned ? 1 : 100; }, AdSC::TASK,
                                  AdType::Other);
    EXPECT_EQ(rewards, 0) << "never inside the caller's own request";
    EXPECT_EQ(HookNames(),
              (std::vector<std::string>{"OpenLoadingWait", "PauseAudio", "CloseLoadingWait", "ResumeAudio"}));
    env.RunFrames(1);
    EXPECT_EQ(rewards, 1);
    // A stray result afterwards must not pay a second time.
    SDKMgr::DeliverNativeCallback("OnRewardAdResult", R"({"isClickClose":true,"isSuccess":true})");
    env.RunFrames(1);
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(BridgeHooks::AudioPaused());
}

TEST_F(DesktopSDKTest, AnAdWithoutCallbackOnlyClosesTheWaitAndResumesAudio) {
    BridgeHooks::PauseAudio();
    hooks.clear();
    SDKMgr::Inst().ShowRewardAd(nullptr, AdType::Reader);
    env.RunFrames(1);
    EXPECT_EQ(HookNames(), (std::vector<std::string>{"CloseLoadingWait", "ResumeAudio"}));
}

TEST_F(DesktopSDKTest, APurchaseIsAnsweredOnceAfterOneAndAHalfSecondsWithANewSimulatedOrder) {
    SDKMgr::Inst().RequestBuy("gem_pack_1");
    SDKMgr::Inst().RequestBuy("gem_pack_1");
    env.RunSeconds(1.4);
    EXPECT_EQ(HookCount("OnPayCallback"), 0);
    env.RunSeconds(0.2);
    const std::vector<std::string> answers = HookArgs("OnPayCallback");
    ASSERT_EQ(answers.size(), 2u) << "one answer per request";
    std::vector<std::string> orders;
    for (const auto& text : answers) {
        nlohmann::json answer = nlohmann::json::parse(text);
        EXPECT_EQ(answer["content_id"], "gem_pack_1");
        EXPECT_EQ(answer["revenue"], "");
        EXPECT_EQ(answer["content_type"], "");
        const std::string order = answer["order_id"];
        EXPECT_EQ(order.rfind("SIM-", 0), 0u) << order;
        EXPECT_EQ(order.size(), 4u + 36u) << order;
        orders.push_back(order);
    }
    EXPECT_NE(orders[0], orders[1]);
    env.RunSeconds(5);
    EXPECT_EQ(HookCount("OnPayCallback"), 2);
}

TEST_F(DesktopSDKTest, WithoutTheSimulatedStoreAPurchaseFailsAtOnce) {
    engine::Settings::Inst().Set("store.simulate", "false");
    SDKMgr::Inst().RequestBuy("gem_pack_1");
    EXPECT_EQ(HookArgs("OnPayCallback"), std::vector<std::string>{""});
    env.RunSeconds(2);
    EXPECT_EQ(HookCount("OnPayCallback"), 1);
}

TEST_F(DesktopSDKTest, TheInstallReferrerIsTheSetting) {
    engine::Settings::Inst().Set("platform.referrer", "velkaads");
    EXPECT_EQ(SDKInterface().GetCommonParams()->referrer, "velkaads");
}

TEST_F(DesktopSDKTest, QueriesGiveTheFixedDesktopAnswers) {
    SDKMgr& m = SDKMgr::Inst();
    engine::Settings::Inst().Set("store.link.ios", "https://apps.example/quillmoor");
    EXPECT_EQ(m.GetFreeMemory(), 1073741824);
    EXPECT_EQ(m.GetDeviceTotalRam(), -1);
    EXPECT_EQ(m.GetCocosPlatformData(), "[]");
    EXPECT_EQ(m.GetAllLocalData(), "");
    EXPECT_EQ(m.GetShareText(), "https://apps.example/quillmoor");
    EXPECT_EQ(m.GetStoreShareText(), "I\xE2\x80\x99m playing Quillmoor! Check it out! ")
        << "no store page for the desktop: the sentence alone";
    m.ShowToast("Get reward success");
    EXPECT_EQ(HookArgs("OpenTextToast"), std::vector<std::string>{"Get reward success"});
}

TEST_F(DesktopSDKTest, SignInIsTheGuestAccountOfTheRequestedType) {
    int successes = 0;
    engine::EventBus::Inst().Register<SDKLoginStateEvent>(this, [&](const SDKLoginStateEvent& e) {
        EXPECT_TRUE(e.isSuccess);
        ++successes;
    });
    LocalStorage::SetInt(LocalStorageKeys::CURRENT_DIAMONDS_COUNT, 99);

    SDKMgr::Inst().Login(AccountType::Google);
    EXPECT_EQ(successes, 1) << "the sign-in flow goes on at once, as after a native success";
    ASSERT_TRUE(GameData::Inst().accountData);
    EXPECT_EQ(GameData::Inst().accountData->type, 2);
    EXPECT_EQ(GameData::Inst().accountData->name.rfind("guest", 0), 0u);
    EXPECT_FALSE(TempDir::Read(env.DataDir() + "/account/account_pc.json").empty());
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::LAST_LOGIN_CHANNEL), 2);

    SDKMgr::Inst().Login(AccountType::Google);
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::CURRENT_DIAMONDS_COUNT), 99)
        << "same type keeps the data";

    SDKMgr::Inst().Login(AccountType::Facebook);
    EXPECT_EQ(successes, 3);
    EXPECT_EQ(GameData::Inst().accountData->type, 1);
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::LAST_LOGIN_CHANNEL), 1);
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::CURRENT_DIAMONDS_COUNT), "")
        << "another type resets the local user data";
    engine::EventBus::Inst().UnregisterAll(this);
}

struct UrlCase {
    const char* url;
    bool opened;
};

TEST_F(DesktopSDKTest, OnlyWebAddressesReachTheOpenerAsOneArgument) {
    const std::string out = env.Dir().File("opened.txt");
    engine::Settings::Inst().Set("platform.url_opener", RecordingTool(out));
    const std::vector<UrlCase> cases = {
        {"https://example.org/privacy", true},
        {"HTTP://example.org/a?b=1&c=2", true},
        {"https://example.org/?q=$(touch${IFS}/tmp/qm-pwned);rm`id`", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"mailto:help@example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nsecond", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::remove(out.c_str());
        SDKMgr::Inst().OpenUrl(c.url);
        ProcessLauncher::WaitAll();
        if (c.opened)
            EXPECT_EQ(TempDir::Read(out), std::string(c.url) + "\n");
        else
            EXPECT_EQ(TempDir::Read(out), "");
    }
    struct stat st {};
    EXPECT_NE(stat("/tmp/qm-pwned", &st), 0) << "the address was run by a shell";
}

TEST_F(DesktopSDKTest, AMissingOpenerIsLoggedNotFatal) {
    engine::Settings::Inst().Set("platform.url_opener", "qm-no-such-opener-program");
    SDKMgr::Inst().OpenUrl("https://example.org/");
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Warning, "cannot start qm-no-such-opener-program"));
}

TEST_F(DesktopSDKTest, CopyFeedsTheClipboardToolOnItsInput) {
    const std::string out = env.Dir().File("clipboard.txt");
    engine::Settings::Inst().Set("platform.clipboard", "dd status=none of=" + out);
    SDKMgr::Inst().Copy("Chapter 3; $(not run) \"quoted\"");
    ProcessLauncher::WaitAll();
    EXPECT_EQ(TempDir::Read(out), "Chapter 3; $(not run) \"quoted\"");
}

}  // namespace
}  // namespace qmtest
