#pragma once
// The platform operations of the native bridge. This base class is the
// desktop behaviour: a guest account, rewarded ads that pay at once, a test
// membership kept in "local_vip_test_tag", purchases that a simulated store
// answers after 1.5 s (setting store.simulate; off: a failed purchase at once).
// AndroidSDK turns each operation into one call of the native module;
// IOSSDK has empty operations. Subclasses keep this order of operations.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "model/AccountType.h"
#include "model/CommonParams.h"
#include "platform/AdData.h"

class SDKInterface {
public:
    using RewardCallback = std::function<void(bool)>;

    SDKInterface() = default;
    virtual ~SDKInterface();
    SDKInterface(const SDKInterface&) = delete;
    SDKInterface& operator=(const SDKInterface&) = delete;

    virtual void Init();
    // None only where the platform has no such record (iPhone).
    virtual std::optional<CommonParams> GetCommonParams();
    virtual void RequestBuy(const std::string& productId);
    virtual void SubscriptionBuild(const std::string& productId);
    virtual void Subscribe(const std::string& productId);
    virtual void RestoreSubscribe(const std::string& productId);
    virtual void QuerySubscriptionState(const std::string& productId);
    // A null param is an absent one.
    virtual void TrackAppsFlyerEvent(const std::string& name, const nlohmann::ordered_json& param);
    virtual void TrackFirebaseEvent(const std::string& name, const nlohmann::ordered_json& param);
    virtual void TrackInAppPurchase(const std::string& revenue, const std::string& content_type,
                                    const std::string& content_id, const std::string& order_id);
    virtual void SendEmail(const std::string& to, const std::string& cc, const std::string& bcc,
                           const std::string& subject, const std::string& body);
    virtual void RegisterPushNotifications();
    virtual void ProfileSet();
    virtual void Track(const std::string& param);
    virtual void Share(const std::string& text, const std::string& subject);
    virtual void OpenWithStore(const std::string& appId);
    virtual void OpenUrl(const std::string& url);
    virtual void Copy(const std::string& content);
    virtual void InitRewardAd(AdType adType, const std::string& adId);
    virtual void ShowRewardAd(RewardCallback cb, AdType adType);
    virtual void ShowToast(const std::string& msg);
    virtual void ReportException(const std::string& json);
    virtual std::string GetCocosPlatformData();
    virtual void Login(AccountType accountType);
    virtual std::string GetAllLocalData();
    virtual void SetSensorsCommonProperties(const nlohmann::ordered_json& jsonData);
    virtual int64_t GetFreeMemory();
    virtual int64_t GetDeviceTotalRam();
    virtual void Vibrate(int64_t milliseconds);
    virtual void RequestAttPermission();
    virtual std::string GetShareText();
    // The app's share sentence and the running platform's store page (the
    // readers' end page shares it).
    virtual std::string GetStoreShareText();

    // Desktop file of the product-analytics events, one JSON object a line.
    static std::string SensorsEventsPath();
    // Desktop file of the marketing events, one JSON object a line.
    static std::string MarketingEventsPath();

    // The app's one share sentence ("I'm playing ..."), put before a store link.
    static const char* SHARE_TEXT_PREFIX;

protected:
    static std::string AndroidStoreLink();
    static std::string IosStoreLink();

private:
    // Answers a subscription request on the desktop after the test delay.
    void AnswerSubscriptionLater(int state);
};
