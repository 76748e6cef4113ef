// Native callbacks delivered by name with good, empty and malformed payloads,
// as the native module (or the test driver) sends them.
#include <thread>

#include "PlatformFixture.h"
#include "engine/EventBus.h"
#include "engine/GameObject.h"
#include "engine/Loop.h"
#include "engine/Preferences.h"
#include "model/AccountEvents.h"
#include "storage/LocalStorage.h"

namespace qmtest {
namespace {

class SDKMgrCallbacksTest : public PlatformTest {};

struct StoredKeysCase {
    const char* name;
    const char* callback;
    const char* payload;
    // Expected values after the call; "" means untouched (still the seed "seed").
    const char* pushNovelId;
    const char* pushTicketCnt;
    const char* pushDiamondCnt;
    const char* afNovelId;
};

TEST_F(SDKMgrCallbacksTest, PushAndAttributionPayloadsWriteOnlyTheirPresentFields) {
    const std::vector<StoredKeysCase> cases = {
        {"push, all three", "ReceivedPushMsg", R"({"novel_id":"812","ticket_cnt":"2","diamond_cnt":"15"})",
         "812", "2", "15", ""},
        {"push, counts as numbers", "ReceivedPushMsg", R"({"ticket_cnt":3,"diamond_cnt":20})", "", "3", "20",
         ""},
        {"push, only tickets", "ReceivedPushMsg", R"({"ticket_cnt":"1"})", "", "1", "", ""},
        {"push, empty novel id", "ReceivedPushMsg", R"({"novel_id":"","diamond_cnt":"5"})", "", "", "5", ""},
        {"push, count that is no integer", "ReceivedPushMsg", R"({"ticket_cnt":"many","novel_id":"9"})", "9",
         "", "", ""},
        // A reward of 0 or below is refused (and logged); the other fields still count.
        {"push, zero diamonds", "ReceivedPushMsg", R"({"diamond_cnt":"0","ticket_cnt":"2"})", "", "2", "",
         ""},
        {"push, negative tickets", "ReceivedPushMsg", R"({"ticket_cnt":-5,"novel_id":"7"})", "7", "", "", ""},
        {"push, both negative", "ReceivedPushMsg", R"({"ticket_cnt":"-1","diamond_cnt":"-100"})", "", "", "",
         ""},
        {"push, empty object", "ReceivedPushMsg", "{}", "", "", "", ""},
        {"push, empty text", "ReceivedPushMsg", "", "", "", "", ""},
        {"push, no JSON", "ReceivedPushMsg", "novel_id=3", "", "", "", ""},
        {"push, JSON array", "ReceivedPushMsg", R"(["novel_id"])", "", "", "", ""},
        {"attribution", "ReceivedAppsFlyerMsg", R"({"novel_id":"4411","media_source":"x"})", "", "", "",
         "4411"},
        {"attribution, numeric id", "ReceivedAppsFlyerMsg", R"({"novel_id":4412})", "", "", "", "4412"},
        {"attribution, empty id", "ReceivedAppsFlyerMsg", R"({"novel_id":""})", "", "", "", ""},
        {"attribution, truncated JSON", "ReceivedAppsFlyerMsg", R"({"novel_id":"44)", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key :
             {"push_novel_id", "push_ticket_cnt", "push_diamond_cnt", "af_recommend_novel_id"})
            LocalStorage::SetString(key, "seed");
        EXPECT_TRUE(SDKMgr::DeliverNativeCallback(c.callback, c.payload));
        auto expect = [](const char* key, const char* value) {
            EXPECT_EQ(LocalStorage::GetString(key), *value ? value : "seed") << key;
        };
        expect("push_novel_id", c.pushNovelId);
        expect("push_ticket_cnt", c.pushTicketCnt);
        expect("push_diamond_cnt", c.pushDiamondCnt);
        expect("af_recommend_novel_id", c.afNovelId);
    }
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Info, "接收到推送消息: "));
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Info, "接收到appsFlyer的参数: "));
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "ReceivedPushMsg: payload is no JSON object"));
    EXPECT_TRUE(
        env.Log().Contains(engine::LogLevel::Error, "push reward refused: diamond_cnt must be above 0"));
    EXPECT_TRUE(
        env.Log().Contains(engine::LogLevel::Error, "push reward refused: ticket_cnt must be above 0"));
}

TEST_F(SDKMgrCallbacksTest, StoredPushKeysEnterTheUploadJournal) {
    LocalStorage::ClearUploadData();
    SDKMgr::DeliverNativeCallback("ReceivedPushMsg", R"({"diamond_cnt":"15"})");
    EXPECT_EQ(LocalStorage::GetUploadData().at("push_diamond_cnt"), "15");
}

struct ForwardCase {
    const char* callback;
    const char* payload;
    const char* hook;
    const char* hookArg;
    const char* logPrefix;
};

TEST_F(SDKMgrCallbacksTest, OrderSubscriptionAndSignInPayloadsAreHandedOn) {
    const std::vector<ForwardCase> cases = {
        {"OnBuyResult",
         R"({"content_id":"gem_pack_1","order_id":"GPA.77","revenue":"4.99","content_type":"USD"})",
         "OnPayCallback",
         R"({"content_id":"gem_pack_1","order_id":"GPA.77","revenue":"4.99","content_type":"USD"})",
         "内购结果:"},
        {"OnBuyResult", "", "OnPayCallback", "", "内购结果:"},
        {"OnBuyResult", "garbage{", "OnPayCallback", "garbage{", "内购结果:"},
        {"OnSubscriptionResult", R"({"state":2,"order_id":"GPA.9"})", "OnSubscriptionResult",
         R"({"state":2,"order_id":"GPA.9"})", "订阅结果:"},
        {"OnSubscriptionResult", "", "OnSubscriptionResult", "", "订阅结果:"},
        {"OnLoginSuccess", R"({"type":2,"id":"g-1","token":"provider-secret","name":"Ann"})",
         "HandlerSDKLoginResult", "account", "OnLoginSuccess"},
        {"OnLoginFail", "", "HandlerSDKLoginResult", "", "OnLoginFail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.callback) + " " + c.payload);
        hooks.clear();
        env.Log().Clear();
        EXPECT_TRUE(SDKMgr::DeliverNativeCallback(c.callback, c.payload));
        ASSERT_EQ(HookArgs(c.hook).size(), 1u);
        EXPECT_EQ(HookArgs(c.hook)[0], c.hookArg);
        EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Info, c.logPrefix));
    }
}

TEST_F(SDKMgrCallbacksTest, SignInCallbacksEndTheProviderHalf) {
    struct Case {
        const char* callback;
        const char* payload;
        bool success;
    };
    const std::vector<Case> cases = {
        {"OnLoginSuccess", R"({"type":2,"id":"g-1","token":"t","name":"Ann","email":"","avatar":""})", true},
        {"OnLoginSuccess", "", false},
        {"OnLoginSuccess", "{not json", false},
        {"OnLoginFail", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.callback) + " " + c.payload);
        std::vector<bool> results;
        engine::EventBus::Inst().Register<SDKLoginStateEvent>(
            this, [&](const SDKLoginStateEvent& e) { results.push_back(e.isSuccess); });
        SDKMgr::DeliverNativeCallback(c.callback, c.payload);
        env.RunFrames(2);
        EXPECT_EQ(results, std::vector<bool>{c.success});
        engine::EventBus::Inst().UnregisterAll(this);
    }
}

TEST_F(SDKMgrCallbacksTest, SecretsInPayloadsNeverReachTheLog) {
    SDKMgr::DeliverNativeCallback("OnLoginSuccess",
                                  R"({"type":1,"id":"f-1","token":"EAAB-provider-secret","name":"Ann"})");
    SDKMgr::DeliverNativeCallback("OnBuyResult", R"({"content_id":"p","purchaseToken":"pt-secret-1"})");
    SDKMgr::DeliverNativeCallback("ReceivedDeviceToken", "push-secret-token-123");
    const std::string log = env.Log().Dump();
    EXPECT_EQ(log.find("EAAB-provider-secret"), std::string::npos);
    EXPECT_EQ(log.find("pt-secret-1"), std::string::npos);
    EXPECT_EQ(log.find("push-secret-token-123"), std::string::npos);
    EXPECT_NE(log.find(R"("name":"Ann")"), std::string::npos) << "the rest of the payload is still logged";
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Info, "接收到PushToken:"));
}

TEST_F(SDKMgrCallbacksTest, APushTokenIsReportedOncePerChange) {
    EXPECT_EQ(SDKMgr::Inst().GetPushToken(), "empty");
    for (const char* token : {"tok-A", "tok-A", "", "tok-B", "tok-B", "tok-A"})
        SDKMgr::DeliverNativeCallback("ReceivedDeviceToken", token);
    EXPECT_EQ(HookArgs("ReportPushDeviceToken"), (std::vector<std::string>{"tok-A", "tok-B", "tok-A"}));
    EXPECT_EQ(SDKMgr::Inst().GetPushToken(), "tok-A");
}

TEST_F(SDKMgrCallbacksTest, AnAnswerWhoseOwnerIsNotBuiltIsDroppedAndLoggedOnce) {
    BridgeHooks::payResult.Clear();
    SDKMgr::DeliverNativeCallback("OnBuyResult", R"({"content_id":"d1"})");
    SDKMgr::DeliverNativeCallback("OnBuyResult", R"({"content_id":"d2"})");
    env.RunFrames(2);
    EXPECT_EQ(HookArgs("OnPayCallback").size(), 2u) << "both reach the bridge";
    size_t warnings = 0;
    for (const auto& line : env.Log().Lines())
        if (line.text.find("BridgeHooks::payResult: no owner filled this slot") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1u) << env.Log().Dump();
}

TEST_F(SDKMgrCallbacksTest, AnUnknownCallbackNameIsRefused) {
    EXPECT_FALSE(SDKMgr::DeliverNativeCallback("OnSomethingElse", "{}"));
    EXPECT_FALSE(SDKMgr::DeliverNativeCallback("onbuyresult", "{}")) << "names are exact";
    EXPECT_TRUE(hooks.empty());
}

TEST_F(SDKMgrCallbacksTest, CallbacksPostedFromAnotherThreadRunOnTheMainThread) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    BridgeHooks::SetObserver([&](std::string_view hook, std::string_view) {
        if (hook == "ReportPushDeviceToken") ranOn = std::this_thread::get_id();
    });
    std::thread([] { SDKMgr::PostNativeCallback("ReceivedDeviceToken", "tok-from-java"); }).join();
    EXPECT_EQ(SDKMgr::Inst().GetPushToken(), "empty") << "nothing runs before the main thread's queue pass";
    env.RunFrames(1);
    EXPECT_EQ(SDKMgr::Inst().GetPushToken(), "tok-from-java");
    EXPECT_EQ(ranOn, mainThread);
}

TEST_F(SDKMgrCallbacksTest, TheSceneComponentPublishesItselfAndKeepsItsState) {
    engine::GameObject* object = engine::Scene::Create("SDKMgr");
    SDKMgr* component = object->AddComponent<SDKMgr>();
    engine::Scene::RunPendingHooks();
    ASSERT_TRUE(SDKMgr::HasInst());
    EXPECT_EQ(&SDKMgr::Inst(), component);
    SDKMgr::DeliverNativeCallback("ReceivedDeviceToken", "tok-scene");
    EXPECT_EQ(component->GetPushToken(), "tok-scene");
    engine::Scene::Destroy(object);
    engine::Scene::DestroyMarked();
    EXPECT_FALSE(SDKMgr::HasInst());
}

}  // namespace
}  // namespace qmtest
