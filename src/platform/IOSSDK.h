#pragma once
// The iPhone bridge: empty operations. Init, Copy and GetDeviceTotalRam keep
// the desktop behaviour.
#include "platform/SDKInterface.h"

class IOSSDK : public SDKInterface {
public:
    std::optional<CommonParams> GetCommonParams() override;
    void RequestBuy(const std::string& productId) override;
    void SubscriptionBuild(const std::string& productId) override;
    void Subscribe(const std::string& productId) override;
    void RestoreSubscribe(const std::string& productId) override;
    void QuerySubscriptionState(const std::string& productId) override;
    void TrackAppsFlyerEvent(const std::string& name, const nlohmann::ordered_json& param) override;
    void TrackFirebaseEvent(const std::string& name, const nlohmann::ordered_json& param) override;
    void TrackInAppPurchase(const std::string& revenue, const std::string& content_type,
                            const std::string& content_id, const std::string& order_id) override;
    void SendEmail(const std::string& to, const std::string& cc, const std::string& bcc,
                   const std::string& subject, const std::string& body) override;
    void RegisterPushNotifications() override;
    void ProfileSet() override;
    void Track(const std::string& param) override;
    void Share(const std::string& text, const std::string& subject) override;
    void OpenWithStore(const std::string& appId) override;
    void OpenUrl(const std::string& url) override;
    void InitRewardAd(AdType adType, const std::string& adId) override;
    void ShowRewardAd(RewardCallback cb, AdType adType) override;
    void ShowToast(const std::string& msg) override;
    void ReportException(const std::string& json) override;
    std::string GetCocosPlatformData() override;
    void Login(AccountType accountType) override;
    std::string GetAllLocalData() override;
    void SetSensorsCommonProperties(const nlohmann::ordered_json& jsonData) override;
    int64_t GetFreeMemory() override;
    void Vibrate(int64_t milliseconds) override;
    void RequestAttPermission() override;
    std::string GetShareText() override;
    std::string GetStoreShareText() override;
};
