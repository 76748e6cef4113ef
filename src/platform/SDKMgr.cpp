#include "platform/SDKMgr.h"

#include <charconv>
#include <limits>

#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/Singleton.h"
#include "gui/Timers.h"
#include "platform/AdLog.h"
#include "platform/AndroidSDK.h"
#include "platform/BridgeHooks.h"
#include "platform/IOSSDK.h"
#include "platform/LogMask.h"
#include "platform/SensorsEnums.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"

using Json = nlohmann::json;

namespace {

constexpr int AD_WAIT_TIMEOUT = 30;
constexpr float AD_WAIT_MASK_ALPHA = 0.7f;

// The instance made when the bridge is used before the start scene exists.
std::unique_ptr<SDKMgr>& Detached() {
    static std::unique_ptr<SDKMgr> detached;
    return detached;
}

// A JSON object from a callback payload; nullopt (logged) when it is none.
std::optional<Json> ParseObject(const std::string& callback, const std::string& payload) {
    Json j = Json::parse(payload, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::LogError("[SDKMgr] " + callback + ": payload is no JSON object, ignored");
        return std::nullopt;
    }
    return j;
}

// A flag as the native module may send it: a bool, 0/1, or their texts.
// Missing or anything else is unreadable (nullopt).
std::optional<bool> ReadFlag(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number_integer()) {
        int64_t v = it->get<int64_t>();
        if (v == 0 || v == 1) return v == 1;
    }
    if (it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        if (s == "true" || s == "1") return true;
        if (s == "false" || s == "0") return false;
    }
    return std::nullopt;
}

// A present, non-empty field as text (a number keeps its digits).
std::optional<std::string> ReadText(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    std::string text;
    if (it->is_string())
        text = it->get<std::string>();
    else if (it->is_number_integer())
        text = it->dump();
    else
        return std::nullopt;
    if (text.empty()) return std::nullopt;
    return text;
}

// A present, non-empty count as a 32-bit integer, from a number or its text.
std::optional<int32_t> ReadCount(const Json& j, const char* key) {
    std::optional<std::string> text = ReadText(j, key);
    if (!text) return std::nullopt;
    int64_t value = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    if (*begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        engine::LogWarning(std::string("[SDKMgr] ") + key + " is no integer: " + *text);
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

// A reward count from a push message: one of 0 or below is no reward (it
// would take from the balance once credited), so it is refused here.
std::optional<int32_t> ReadRewardCount(const Json& j, const char* key) {
    std::optional<int32_t> count = ReadCount(j, key);
    if (count && *count <= 0) {
        engine::LogError(std::string("[SDKMgr] push reward refused: ") + key + " must be above 0, got " +
                         std::to_string(*count));
        return std::nullopt;
    }
    return count;
}

}  // namespace

SDKMgr::SDKMgr() = default;

SDKMgr::~SDKMgr() {
    if (inst == this) inst = nullptr;
    if (gui::Timers::HasInst()) gui::Timers::Inst().RemoveOwner(this);
}

SDKMgr& SDKMgr::Inst() {
    if (!inst) {
        engine::LogInfo("[SDKMgr] used before the start scene made it; a detached bridge serves");
        auto& detached = Detached();
        detached = std::make_unique<SDKMgr>();
        inst = detached.get();
        detached->Init();
        // Tests reset every singleton between cases; this goes with them.
        engine::SingletonRegistry::Add([] { Detached().reset(); });
    }
    return *inst;
}

void SDKMgr::Awake() {
    inst = this;
    Init();
}

void SDKMgr::OnDestroy() {
    if (inst == this) inst = nullptr;
    if (gui::Timers::HasInst()) gui::Timers::Inst().RemoveOwner(this);
}

void SDKMgr::Init() {
    const std::string platform = Util::GetPlatform();
    if (platform == "ANDROID")
        sdkInterface = std::make_unique<AndroidSDK>();
    else if (platform == "IOS")
        sdkInterface = std::make_unique<IOSSDK>();
    else
        sdkInterface = std::make_unique<SDKInterface>();
    sdkInterface->Init();
}

void SDKMgr::UseInterface(std::unique_ptr<SDKInterface> implementation) {
    sdkInterface = std::move(implementation);
    sdkInterface->Init();
}

// ---- Forwarding ----

std::optional<CommonParams> SDKMgr::GetCommonParams() {
    return sdkInterface->GetCommonParams();
}
void SDKMgr::RequestBuy(const std::string& productId) {
    sdkInterface->RequestBuy(productId);
}
void SDKMgr::SubscriptionBuild(const std::string& productId) {
    sdkInterface->SubscriptionBuild(productId);
}
void SDKMgr::Subscribe(const std::string& productId) {
    sdkInterface->Subscribe(productId);
}
void SDKMgr::RestoreSubscribe(const std::string& productId) {
    sdkInterface->RestoreSubscribe(productId);
}
void SDKMgr::QuerySubscriptionState(const std::string& productId) {
    sdkInterface->QuerySubscriptionState(productId);
}

void SDKMgr::SendEmail(const std::string& to, const std::string& cc, const std::string& bcc,
                       const std::string& subject, const std::string& body) {
    sdkInterface->SendEmail(to, cc, bcc, subject, body);
}

void SDKMgr::RegisterPushNotifications() {
    sdkInterface->RegisterPushNotifications();
}
void SDKMgr::ProfileSet() {
    sdkInterface->ProfileSet();
}
void SDKMgr::Track(const std::string& param) {
    sdkInterface->Track(param);
}
void SDKMgr::Share(const std::string& text, const std::string& subject) {
    sdkInterface->Share(text, subject);
}
void SDKMgr::OpenWithStore(const std::string& appId) {
    sdkInterface->OpenWithStore(appId);
}
void SDKMgr::OpenUrl(const std::string& url) {
    sdkInterface->OpenUrl(url);
}
void SDKMgr::Copy(const std::string& content) {
    sdkInterface->Copy(content);
}

void SDKMgr::ShowRewardAd(RewardCallback cb, AdType adType) {
    // One request, one reward at most, and only a true one: the held callback
    // and the one the platform gets share a fired flag.
    RewardCallback once;
    if (cb) {
        auto fired = std::make_shared<bool>(false);
        once = [this, cb = std::move(cb), fired](bool earned) {
            if (!earned || *fired) return;
            *fired = true;
            EndAdWait();
            cb(true);
        };
    }
    watchRewardVedioCb = once;
    sdkInterface->ShowRewardAd(std::move(once), adType);
}

void SDKMgr::ShowToast(const std::string& msg) {
    sdkInterface->ShowToast(msg);
}
void SDKMgr::ReportException(const std::string& json) {
    sdkInterface->ReportException(json);
}
void SDKMgr::Login(AccountType accountType) {
    sdkInterface->Login(accountType);
}
std::string SDKMgr::GetCocosPlatformData() {
    return sdkInterface->GetCocosPlatformData();
}
std::string SDKMgr::GetAllLocalData() {
    return sdkInterface->GetAllLocalData();
}
int64_t SDKMgr::GetFreeMemory() {
    return sdkInterface->GetFreeMemory();
}
int64_t SDKMgr::GetDeviceTotalRam() {
    return sdkInterface->GetDeviceTotalRam();
}
void SDKMgr::Vibrate(int64_t milliseconds) {
    sdkInterface->Vibrate(milliseconds);
}
void SDKMgr::RequestAttPermission() {
    sdkInterface->RequestAttPermission();
}

void SDKMgr::SetSensorsCommonProperties(const nlohmann::ordered_json& jsonData) {
    sdkInterface->SetSensorsCommonProperties(jsonData);
}

std::string SDKMgr::GetShareText() {
    return sdkInterface->GetShareText();
}

std::string SDKMgr::GetStoreShareText() {
    return sdkInterface->GetStoreShareText();
}

// ---- Own logic ----

bool SDKMgr::IsDebugVersion(const std::string& appVersion) {
    if (appVersion.empty()) return false;
    size_t parts = 1;
    for (char c : appVersion)
        if (c == '.') ++parts;
    return parts > 3;
}

bool SDKMgr::IsDebug() {
    std::optional<CommonParams> params = GetCommonParams();
    return params && IsDebugVersion(params->app_version);
}

void SDKMgr::TrackAppsFlyerEvent(const std::string& name, const nlohmann::ordered_json& param) {
    if (!IsDebug()) sdkInterface->TrackAppsFlyerEvent(name, param);
}

void SDKMgr::TrackFirebaseEvent(const std::string& name, const nlohmann::ordered_json& param) {
    if (!IsDebug()) sdkInterface->TrackFirebaseEvent(name, param);
}

void SDKMgr::TrackInAppPurchase(const std::string& revenue, const std::string& content_type,
                                const std::string& content_id, const std::string& order_id) {
    if (!IsDebug()) sdkInterface->TrackInAppPurchase(revenue, content_type, content_id, order_id);
}

void SDKMgr::InitRewardAd() {
    std::optional<CommonParams> params = GetCommonParams();
    const std::string referrer = params ? params->referrer : std::string();
    sdkInterface->InitRewardAd(AdType::Other, AdData::GetAdId(AdType::Other, referrer));
    sdkInterface->InitRewardAd(AdType::Reader, AdData::GetAdId(AdType::Reader, referrer));
}

void SDKMgr::TryPlayAdVideo(RewardCallback cb, AdSC sc, AdType type) {
    BridgeHooks::OpenLoadingWait("loading...", true, AD_WAIT_TIMEOUT, AD_WAIT_MASK_ALPHA);
    AdLog::ClickAdIcon(sc);
    BridgeHooks::PauseAudio();
    // When the native module never answers, the wait closes by its own time-out;
    // the audio paused for the ad must come back with it.
    gui::Timers::Inst().CallLater(static_cast<float>(AD_WAIT_TIMEOUT), AdWaitTimeout());
    AdLog::PlayAdBegin();
    ShowRewardAd(std::move(cb), type);
}

gui::TimerCallback SDKMgr::AdWaitTimeout() {
    return gui::TimerCallback(this, "AdWaitTimeout", [] {
        if (!BridgeHooks::AudioPaused()) return;
        engine::LogWarning("[SDKMgr] no rewarded-ad answer within the wait; audio resumes");
        BridgeHooks::ResumeAudio();
    });
}

void SDKMgr::EndAdWait() {
    if (gui::Timers::HasInst()) gui::Timers::Inst().Remove(AdWaitTimeout());
}

// ---- Native callbacks ----

void SDKMgr::OnRewardAdResult(const std::string& payload) {
    engine::LogInfo("激励视频回调:" + LogMask::MaskJsonText(payload));
    std::optional<Json> j = ParseObject("OnRewardAdResult", payload);
    std::optional<bool> isClickClose, isSuccess;
    if (j) {
        isClickClose = ReadFlag(*j, "isClickClose");
        isSuccess = ReadFlag(*j, "isSuccess");
    }
    EndAdWait();
    BridgeHooks::CloseLoadingWait();
    BridgeHooks::ResumeAudio();
    if (!isClickClose || !isSuccess) {
        if (j) engine::LogError("[SDKMgr] OnRewardAdResult: flags missing or no booleans, ignored");
        return;
    }

    if (*isClickClose && *isSuccess) {
        AdLog::CloseAdVideo();
        if (watchRewardVedioCb) {
            RewardCallback cb = std::move(watchRewardVedioCb);
            watchRewardVedioCb = nullptr;
            cb(true);
        }
        AdLog::EarnRewardedAd();
    } else if (*isClickClose) {
        AdLog::CloseAdVideo();
    } else if (!*isSuccess) {
        SensorsService::Track(SensorsEnums::REWARD_AD_NOT_READY);
        sdkInterface->ShowToast("AD is not ready yet, please try again");
    }
}

void SDKMgr::OnBuyResult(const std::string& payload) {
    engine::LogInfo("内购结果:" + LogMask::MaskJsonText(payload));
    BridgeHooks::OnPayCallback(payload);
}

void SDKMgr::OnSubscriptionResult(const std::string& payload) {
    engine::LogInfo("订阅结果:" + LogMask::MaskJsonText(payload));
    BridgeHooks::OnSubscriptionResult(payload);
}

void SDKMgr::ReceivedDeviceToken(const std::string& token) {
    engine::LogInfo("接收到PushToken:");
    if (token.empty()) {
        engine::LogWarning("[SDKMgr] empty push token ignored");
        return;
    }
    if (token == pushToken) return;
    pushToken = token;
    BridgeHooks::ReportPushDeviceToken(token);
}

void SDKMgr::ReceivedPushMsg(const std::string& payload) {
    engine::LogInfo("接收到推送消息: " + LogMask::MaskJsonText(payload));
    std::optional<Json> j = ParseObject("ReceivedPushMsg", payload);
    if (!j) return;
    if (auto novelId = ReadText(*j, "novel_id"))
        LocalStorage::SetString(LocalStorageKeys::PUSH_NOVEL_ID, *novelId);
    if (auto tickets = ReadRewardCount(*j, "ticket_cnt"))
        LocalStorage::SetInt(LocalStorageKeys::PUSH_TICKET_CNT, *tickets);
    if (auto diamonds = ReadRewardCount(*j, "diamond_cnt"))
        LocalStorage::SetInt(LocalStorageKeys::PUSH_DIAMOND_CNT, *diamonds);
}

void SDKMgr::ReceivedAppsFlyerMsg(const std::string& payload) {
    engine::LogInfo("接收到appsFlyer的参数: " + LogMask::MaskJsonText(payload));
    std::optional<Json> j = ParseObject("ReceivedAppsFlyerMsg", payload);
    if (!j) return;
    if (auto novelId = ReadText(*j, "novel_id"))
        LocalStorage::SetString(LocalStorageKeys::AF_RECOMMEND_NOVEL_ID, *novelId);
}

void SDKMgr::OnLoginSuccess(const std::string& payload) {
    engine::LogInfo("[SDKMgr] OnLoginSuccess:" + LogMask::MaskJsonText(payload));
    BridgeHooks::HandlerSDKLoginResult(payload);
}

void SDKMgr::OnLoginFail() {
    engine::LogInfo("[SDKMgr] OnLoginFail");
    BridgeHooks::HandlerSDKLoginResult(std::nullopt);
}

bool SDKMgr::DeliverNativeCallback(const std::string& method, const std::string& payload) {
    using Handler = void (SDKMgr::*)(const std::string&);
    static const std::pair<const char*, Handler> handlers[] = {
        {"OnRewardAdResult", &SDKMgr::OnRewardAdResult},
        {"OnBuyResult", &SDKMgr::OnBuyResult},
        {"OnSubscriptionResult", &SDKMgr::OnSubscriptionResult},
        {"ReceivedDeviceToken", &SDKMgr::ReceivedDeviceToken},
        {"ReceivedPushMsg", &SDKMgr::ReceivedPushMsg},
        {"ReceivedAppsFlyerMsg", &SDKMgr::ReceivedAppsFlyerMsg},
        {"OnLoginSuccess", &SDKMgr::OnLoginSuccess},
    };
    if (method == "OnLoginFail") {
        Inst().OnLoginFail();
        return true;
    }
    for (const auto& [name, handler] : handlers) {
        if (method == name) {
            (Inst().*handler)(payload);
            return true;
        }
    }
    engine::LogWarning("[SDKMgr] unknown native callback: " + method);
    return false;
}

void SDKMgr::PostNativeCallback(const std::string& method, const std::string& payload) {
    engine::MainQueue::Post([method, payload] { DeliverNativeCallback(method, payload); });
}
