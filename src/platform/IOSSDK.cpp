#include "platform/IOSSDK.h"

std::optional<CommonParams> IOSSDK::GetCommonParams() {
    return std::nullopt;
}
void IOSSDK::RequestBuy(const std::string&) {}
void IOSSDK::SubscriptionBuild(const std::string&) {}
void IOSSDK::Subscribe(const std::string&) {}
void IOSSDK::RestoreSubscribe(const std::string&) {}
void IOSSDK::QuerySubscriptionState(const std::string&) {}
void IOSSDK::TrackAppsFlyerEvent(const std::string&, const nlohmann::ordered_json&) {}
void IOSSDK::TrackFirebaseEvent(const std::string&, const nlohmann::ordered_json&) {}
void IOSSDK::TrackInAppPurchase(const std::string&, const std::string&, const std::string&,
                                const std::string&) {}
void IOSSDK::SendEmail(const std::string&, const std::string&, const std::string&, const std::string&,
                       const std::string&) {}
void IOSSDK::RegisterPushNotifications() {}
void IOSSDK::ProfileSet() {}
void IOSSDK::Track(const std::string&) {}
void IOSSDK::Share(const std::string&, const std::string&) {}
void IOSSDK::OpenWithStore(const std::string&) {}
void IOSSDK::OpenUrl(const std::string&) {}
void IOSSDK::InitRewardAd(AdType, const std::string&) {}
void IOSSDK::ShowRewardAd(RewardCallback, AdType) {}
void IOSSDK::ShowToast(const std::string&) {}
void IOSSDK::ReportException(const std::string&) {}
std::string IOSSDK::GetCocosPlatformData() {
    return "";
}
void IOSSDK::Login(AccountType) {}
std::string IOSSDK::GetAllLocalData() {
    return "";
}
void IOSSDK::SetSensorsCommonProperties(const nlohmann::ordered_json&) {}
int64_t IOSSDK::GetFreeMemory() {
    return 0;
}
void IOSSDK::Vibrate(int64_t) {}
void IOSSDK::RequestAttPermission() {}
std::string IOSSDK::GetShareText() {
    return SHARE_TEXT_PREFIX + IosStoreLink();
}

std::string IOSSDK::GetStoreShareText() {
    return GetShareText();
}
