#include "platform/AndroidSDK.h"

#include "engine/Log.h"
#include "platform/JsonText.h"

#ifdef __ANDROID__
#include "platform/JniNativeChannel.h"
#endif

namespace {

using Json = nlohmann::ordered_json;

AndroidSDK::ChannelFactory DefaultFactory() {
#ifdef __ANDROID__
    return [](const std::string& className) -> std::unique_ptr<NativeChannel> {
        return JniNativeChannel::Create(className);
    };
#else
    return [](const std::string&) -> std::unique_ptr<NativeChannel> { return nullptr; };
#endif
}

}  // namespace

AndroidSDK::AndroidSDK(ChannelFactory factory) : factory(factory ? std::move(factory) : DefaultFactory()) {}

void AndroidSDK::Init() {
    androidMethodChannel = factory(BRIDGE_CLASS);
    if (!androidMethodChannel) engine::LogError(std::string("[AndroidSDK] no bridge object ") + BRIDGE_CLASS);
}

void AndroidSDK::Call(const std::string& method, const NativeArgs& args) {
    if (!androidMethodChannel) {
        engine::LogWarning("[AndroidSDK] dropped " + method + ": no bridge object");
        return;
    }
    androidMethodChannel->Call(method, args);
}

void AndroidSDK::TrackEvent(const std::string& method, const std::string& name, const Json& param) {
    Json body = Json::object();
    body["eventName"] = name;
    body["eventValues"] = param.is_null() ? Json::object() : param;
    Call(method, {JsonText::Dump(body)});
}

std::optional<CommonParams> AndroidSDK::GetCommonParams() {
    if (!androidMethodChannel) return CommonParams{};
    const std::string text = androidMethodChannel->CallString("getCommonParams", {});
    std::optional<CommonParams> params = CommonParams::FromJson(text);
    if (!params) {
        // Callers need a record; one with the defaults keeps them going.
        engine::LogError("[AndroidSDK] getCommonParams answer is no JSON object");
        return CommonParams{};
    }
    return params;
}

void AndroidSDK::RegisterPushNotifications() {
    Call("registerPushNotifications");
}
void AndroidSDK::RequestBuy(const std::string& productId) {
    Call("pay", {productId});
}
void AndroidSDK::SubscriptionBuild(const std::string& productId) {
    Call("subscriptionBuild", {productId});
}
void AndroidSDK::Subscribe(const std::string& productId) {
    Call("subscribe", {productId});
}
void AndroidSDK::RestoreSubscribe(const std::string& productId) {
    Call("restoreSubscribe", {productId});
}
void AndroidSDK::QuerySubscriptionState(const std::string& productId) {
    Call("querySubscriptionState", {productId});
}

void AndroidSDK::TrackAppsFlyerEvent(const std::string& name, const Json& param) {
    TrackEvent("trackAppsFlyerEvent", name, param);
}

void AndroidSDK::TrackFirebaseEvent(const std::string& name, const Json& param) {
    TrackEvent("trackFirebaseEvent", name, param);
}

void AndroidSDK::TrackInAppPurchase(const std::string& revenue, const std::string& content_type,
                                    const std::string& content_id, const std::string& order_id) {
    Json values = Json::object();
    values["af_revenue"] = revenue;
    values["af_currency"] = content_type;
    values["af_content_id"] = content_id;
    values["af_order_id"] = order_id;
    TrackEvent("trackAppsFlyerEvent", "af_purchase", values);
}

void AndroidSDK::SendEmail(const std::string& to, const std::string& cc, const std::string& bcc,
                           const std::string& subject, const std::string& body) {
    Json mail = Json::object();
    mail["to"] = Json::array({to});
    mail["cc"] = Json::array({cc});
    mail["bcc"] = Json::array({bcc});
    mail["subject"] = subject;
    mail["body"] = body;
    Call("launchEmail", {JsonText::Dump(mail)});
}

void AndroidSDK::ProfileSet() {
    Call("profileSet");
}
void AndroidSDK::Track(const std::string& param) {
    Call("track", {param});
}

void AndroidSDK::Share(const std::string& text, const std::string& subject) {
    Json share = Json::object();
    share["text"] = text;
    share["subject"] = subject;
    Call("share", {JsonText::Dump(share)});
}

void AndroidSDK::OpenWithStore(const std::string& appId) {
    Call("openWithStore", {appId});
}
void AndroidSDK::OpenUrl(const std::string& url) {
    Call("openUrl", {url});
}
void AndroidSDK::Copy(const std::string& content) {
    Call("copy", {content});
}

void AndroidSDK::InitRewardAd(AdType adType, const std::string& adId) {
    Call("initRewardAd", {static_cast<int32_t>(adType), adId});
}

void AndroidSDK::ShowRewardAd(RewardCallback, AdType adType) {
    // The callback stays with SDKMgr; the result comes back as OnRewardAdResult.
    Call("showRewardAd", {static_cast<int32_t>(adType)});
}

void AndroidSDK::ShowToast(const std::string& msg) {
    Json toast = Json::object();
    toast["msg"] = msg;
    Call("showToast", {JsonText::Dump(toast)});
}

void AndroidSDK::ReportException(const std::string& json) {
    Call("reportException", {json});
}

std::string AndroidSDK::GetCocosPlatformData() {
    return androidMethodChannel ? androidMethodChannel->CallString("getCocosPlatformData", {})
                                : std::string();
}

void AndroidSDK::Login(AccountType accountType) {
    Call("login", {static_cast<int32_t>(accountType)});
}

std::string AndroidSDK::GetAllLocalData() {
    return androidMethodChannel ? androidMethodChannel->CallString("getAllLocalData", {}) : std::string();
}

void AndroidSDK::SetSensorsCommonProperties(const Json& jsonData) {
    Call("setSensorsCommonProperties", {jsonData.is_null() ? std::string("{}") : JsonText::Dump(jsonData)});
}

int64_t AndroidSDK::GetFreeMemory() {
    return androidMethodChannel ? androidMethodChannel->CallLong("getFreeMemory", {}) : 0;
}

int64_t AndroidSDK::GetDeviceTotalRam() {
    if (!isGetDeviceTotalRam && androidMethodChannel) {
        deviceTotalRam = androidMethodChannel->CallLong("getDeviceTotalRam", {});
        isGetDeviceTotalRam = true;
    }
    return deviceTotalRam;
}

void AndroidSDK::Vibrate(int64_t milliseconds) {
    Call("vibrate", {milliseconds});
}

void AndroidSDK::RequestAttPermission() {}

std::string AndroidSDK::GetShareText() {
    return SHARE_TEXT_PREFIX + AndroidStoreLink();
}

std::string AndroidSDK::GetStoreShareText() {
    return GetShareText();
}
