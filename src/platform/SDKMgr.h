#pragma once
// The one door between the app and its native module. A component of the
// start scene that publishes itself as the single instance when created and
// owns the platform implementation for the process's life; every request is
// forwarded to it. The native module answers by calling this component's
// callbacks by name with one text argument (JSON where there is structure).
//
// Invariants: at most one rewarded-ad callback is held, replaced by each new
// show, called only with true and at most once. Every handler runs on the main
// thread; PostNativeCallback is the way in from other threads.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "gui/TimerCallback.h"
#include "model/AccountType.h"
#include "model/CommonParams.h"
#include "platform/AdData.h"
#include "platform/SDKInterface.h"

class SDKMgr : public engine::Component {
public:
    using RewardCallback = SDKInterface::RewardCallback;

    SDKMgr();
    ~SDKMgr() override;

    // The published instance. Used before the start scene made one (tools,
    // other layers' tests), a detached instance is made and published.
    static SDKMgr& Inst();
    static bool HasInst() { return inst != nullptr; }

    void Awake() override;
    void OnDestroy() override;

    // Picks the implementation for the running platform and initialises it.
    void Init();
    // Replaces the implementation (tests: an AndroidSDK on a recording channel) and initialises it.
    void UseInterface(std::unique_ptr<SDKInterface> implementation);
    SDKInterface& Interface() { return *sdkInterface; }

    // ---- Forwarding operations ----
    std::optional<CommonParams> GetCommonParams();
    void RequestBuy(const std::string& productId);
    void SubscriptionBuild(const std::string& productId);
    void Subscribe(const std::string& productId);
    void RestoreSubscribe(const std::string& productId);
    void QuerySubscriptionState(const std::string& productId);
    void SendEmail(const std::string& to, const std::string& cc, const std::string& bcc,
                   const std::string& subject, const std::string& body);
    void RegisterPushNotifications();
    void ProfileSet();
    void Track(const std::string& param);
    void Share(const std::string& text, const std::string& subject);
    void OpenWithStore(const std::string& appId);
    void OpenUrl(const std::string& url);
    void Copy(const std::string& content);
    void ShowRewardAd(RewardCallback cb, AdType adType);
    void ShowToast(const std::string& msg);
    void ReportException(const std::string& json);
    void Login(AccountType accountType);
    std::string GetCocosPlatformData();
    std::string GetAllLocalData();
    int64_t GetFreeMemory();
    int64_t GetDeviceTotalRam();
    void Vibrate(int64_t milliseconds);
    void RequestAttPermission();
    void SetSensorsCommonProperties(const nlohmann::ordered_json& jsonData);
    std::string GetShareText();
    std::string GetStoreShareText();

    // ---- Operations with logic of their own ----
    // An app version of more than three dot-separated parts is a debug build.
    bool IsDebug();
    static bool IsDebugVersion(const std::string& appVersion);
    // Sent only outside debug builds.
    void TrackAppsFlyerEvent(const std::string& name, const nlohmann::ordered_json& param = nullptr);
    void TrackFirebaseEvent(const std::string& name, const nlohmann::ordered_json& param = nullptr);
    void TrackInAppPurchase(const std::string& revenue, const std::string& content_type,
                            const std::string& content_id, const std::string& order_id);
    // Loads the two rewarded-ad units for the install referrer (Other first, then Reader).
    void InitRewardAd();
    // The entry of every rewarded-ad offer; cb runs only with true, when the reward is earned.
    void TryPlayAdVideo(RewardCallback cb, AdSC sc, AdType type);
    const std::string& GetPushToken() const { return pushToken; }
    bool HasPendingReward() const { return static_cast<bool>(watchRewardVedioCb); }

    // ---- Callbacks of the native module ----
    void OnRewardAdResult(const std::string& payload);
    void OnBuyResult(const std::string& payload);
    void OnSubscriptionResult(const std::string& payload);
    void ReceivedDeviceToken(const std::string& token);
    void ReceivedPushMsg(const std::string& payload);
    void ReceivedAppsFlyerMsg(const std::string& payload);
    void OnLoginSuccess(const std::string& payload);
    void OnLoginFail();

    // Delivers a callback by its method name, as the native module does
    // (main thread). False for a name that is no callback.
    static bool DeliverNativeCallback(const std::string& method, const std::string& payload);
    // The same from any thread: runs on the main thread's next queue pass.
    static void PostNativeCallback(const std::string& method, const std::string& payload);

private:
    // The time-out that resumes the audio of an ad that never answered, and its end.
    gui::TimerCallback AdWaitTimeout();
    void EndAdWait();

    std::unique_ptr<SDKInterface> sdkInterface;
    static inline SDKMgr* inst = nullptr;
    RewardCallback watchRewardVedioCb;
    std::string pushToken = "empty";
};
