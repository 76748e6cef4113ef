#pragma once
// The Android bridge: every operation is one synchronous call of an instance
// method of the native module's Java object quillmoorapp.plugin.AndroidMethodChannel,
// reached through a NativeChannel. Answers of asynchronous work come back as
// SDKMgr's callbacks.
#include <functional>
#include <memory>

#include "platform/NativeChannel.h"
#include "platform/SDKInterface.h"

class AndroidSDK : public SDKInterface {
public:
    static constexpr const char* BRIDGE_CLASS = "quillmoorapp.plugin.AndroidMethodChannel";
    using ChannelFactory = std::function<std::unique_ptr<NativeChannel>(const std::string& className)>;

    // The factory makes the channel in Init; by default JNI on Android builds
    // and none elsewhere (every call is then dropped with a warning).
    explicit AndroidSDK(ChannelFactory factory = {});

    void Init() override;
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
    void Copy(const std::string& content) override;
    void InitRewardAd(AdType adType, const std::string& adId) override;
    void ShowRewardAd(RewardCallback cb, AdType adType) override;
    void ShowToast(const std::string& msg) override;
    void ReportException(const std::string& json) override;
    std::string GetCocosPlatformData() override;
    void Login(AccountType accountType) override;
    std::string GetAllLocalData() override;
    void SetSensorsCommonProperties(const nlohmann::ordered_json& jsonData) override;
    int64_t GetFreeMemory() override;
    int64_t GetDeviceTotalRam() override;
    void Vibrate(int64_t milliseconds) override;
    void RequestAttPermission() override;
    std::string GetShareText() override;
    std::string GetStoreShareText() override;

private:
    void Call(const std::string& method, const NativeArgs& args = {});
    void TrackEvent(const std::string& method, const std::string& name, const nlohmann::ordered_json& param);

    ChannelFactory factory;
    std::unique_ptr<NativeChannel> androidMethodChannel;
    bool isGetDeviceTotalRam = false;
    int64_t deviceTotalRam = -1;
};
