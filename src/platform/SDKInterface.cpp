#include "platform/SDKInterface.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "engine/DelayedCall.h"
#include "engine/Hash.h"
#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/Settings.h"
#include "platform/BridgeHooks.h"
#include "platform/JsonText.h"
#include "platform/ProcessLauncher.h"
#include "platform/SDKMgr.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

const char* SDKInterface::SHARE_TEXT_PREFIX = "I\xE2\x80\x99m playing Quillmoor! Check it out! ";

namespace {

constexpr double SUBSCRIPTION_TEST_DELAY = 1.0;
constexpr double PURCHASE_SIMULATION_DELAY = 1.5;

// Appends one line whole with a single write, so a crash leaves at most a
// partial last line and never damages earlier ones.
void AppendLine(const std::string& path, const std::string& line) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        engine::LogWarning("[Sensors Log] cannot open " + path);
        return;
    }
    std::string text = line + "\n";
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        engine::LogWarning("[Sensors Log] short write to " + path);
    close(fd);
}

// One marketing event as the line the events file keeps; no values are written as an empty object.
std::string MarketingLine(const char* sdk, const std::string& name, const nlohmann::ordered_json& param) {
    nlohmann::ordered_json line = {
        {"sdk", sdk},
        {"eventName", name},
        {"eventValues", param.is_null() ? nlohmann::ordered_json::object() : param}};
    return JsonText::Dump(line);
}

bool IsWebUrl(const std::string& url) {
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string head = lower(url.substr(0, 8));
    const bool scheme = head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
    if (!scheme) return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f || c == ' ') return false;
    return true;
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

}  // namespace

SDKInterface::~SDKInterface() {
    engine::DelayedCalls::CancelAll(this);
}

std::string SDKInterface::SensorsEventsPath() {
    return engine::DataDir() + "/sensors_events.jsonl";
}
std::string SDKInterface::MarketingEventsPath() {
    return engine::DataDir() + "/marketing_events.jsonl";
}

std::string SDKInterface::AndroidStoreLink() {
    // The same setting as the forced-update alert's link: one store page for the app.
    return engine::Settings::Inst().GetString("store.link");
}

std::string SDKInterface::IosStoreLink() {
    return engine::Settings::Inst().GetString("store.link.ios", "https://apps.apple.com/app/id0000000000");
}

void SDKInterface::Init() {}

std::optional<CommonParams> SDKInterface::GetCommonParams() {
    CommonParams p;
    p.app_version = engine::Settings::Inst().GetString("app.version");
    std::string code = LocalStorage::GetString(LocalStorageKeys::DEVICE_CODE);
    if (code.empty()) {
        // A full random GUID: the id must not repeat across devices.
        code = engine::NewGuid();
        LocalStorage::SetString(LocalStorageKeys::DEVICE_CODE, code);
    }
    p.uuid = code;
    // The install referrer a phone's store would report (campaign installs).
    p.referrer = engine::Settings::Inst().GetString("platform.referrer");
    return p;
}

void SDKInterface::RequestBuy(const std::string& productId) {
    // The desktop has no store: it answers the way a phone's store does, once,
    // through the native callback, so the purchase flow has one path everywhere.
    if (!engine::Settings::Inst().GetBool("store.simulate", true)) {
        SDKMgr::DeliverNativeCallback("OnBuyResult", "");
        return;
    }
    const std::string answer = nlohmann::ordered_json{
        {"content_id", productId},
        {"order_id", "SIM-" + engine::NewGuid()},
        {"revenue", ""},
        {"content_type", ""}}.dump();
    engine::DelayedCalls::Call(this, PURCHASE_SIMULATION_DELAY,
                               [answer] { SDKMgr::DeliverNativeCallback("OnBuyResult", answer); });
}

void SDKInterface::SubscriptionBuild(const std::string&) {
    BridgeHooks::OnSubscriptionResult(LocalStorage::GetBool(LocalStorageKeys::LOCAL_VIP_TEST_TAG, false)
                                          ? R"({"state":1})"
                                          : R"({"state":-1})");
}

void SDKInterface::QuerySubscriptionState(const std::string& productId) {
    SubscriptionBuild(productId);
}

void SDKInterface::Subscribe(const std::string&) {
    AnswerSubscriptionLater(2);
}

void SDKInterface::RestoreSubscribe(const std::string&) {
    AnswerSubscriptionLater(3);
}

void SDKInterface::AnswerSubscriptionLater(int state) {
    engine::DelayedCalls::Call(this, SUBSCRIPTION_TEST_DELAY, [state] {
        LocalStorage::SetBool(LocalStorageKeys::LOCAL_VIP_TEST_TAG, true);
        BridgeHooks::OnSubscriptionResult(nlohmann::ordered_json{{"state", state}}.dump());
    });
}

void SDKInterface::TrackAppsFlyerEvent(const std::string& name, const nlohmann::ordered_json& param) {
    AppendLine(MarketingEventsPath(), MarketingLine("appsflyer", name, param));
}

void SDKInterface::TrackFirebaseEvent(const std::string& name, const nlohmann::ordered_json& param) {
    AppendLine(MarketingEventsPath(), MarketingLine("firebase", name, param));
}

void SDKInterface::TrackInAppPurchase(const std::string&, const std::string&, const std::string&,
                                      const std::string&) {}

void SDKInterface::SendEmail(const std::string&, const std::string&, const std::string&, const std::string&,
                             const std::string&) {}

void SDKInterface::RegisterPushNotifications() {}

void SDKInterface::ProfileSet() {}

void SDKInterface::Track(const std::string& param) {
    AppendLine(SensorsEventsPath(), param);
}

void SDKInterface::Share(const std::string&, const std::string&) {}

void SDKInterface::OpenWithStore(const std::string&) {}

void SDKInterface::OpenUrl(const std::string& url) {
    if (!IsWebUrl(url)) {
        engine::LogWarning("OpenUrl refused (only http and https open): " + url.substr(0, 200));
        return;
    }
    std::string opener = engine::Settings::Inst().GetString("platform.url_opener");
    if (opener.empty()) {
        // Without a desktop session the system opener may fall back to an
        // interactive text browser on our terminal; nothing is opened then.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
            engine::LogWarning("OpenUrl: no desktop session, not opened: " + url);
            return;
        }
        opener = "xdg-open";
    }
    std::vector<std::string> argv = SplitWords(opener);
    if (argv.empty()) return;
    argv.push_back(url);
    ProcessLauncher::Spawn(argv);
}

void SDKInterface::Copy(const std::string& content) {
    std::vector<std::string> argv =
        SplitWords(engine::Settings::Inst().GetString("platform.clipboard", "xclip -selection clipboard"));
    if (argv.empty()) return;
    ProcessLauncher::Spawn(argv, content);
}

void SDKInterface::InitRewardAd(AdType, const std::string&) {}

void SDKInterface::ShowRewardAd(RewardCallback cb, AdType) {
    BridgeHooks::CloseLoadingWait();
    BridgeHooks::ResumeAudio();
    // No ad on the desktop: the reward is earned at once, handed over on the
    // next pass of the main queue so the caller's request has returned first.
    if (cb) engine::MainQueue::Post([cb = std::move(cb)] { cb(true); });
}

void SDKInterface::ShowToast(const std::string& msg) {
    BridgeHooks::OpenTextToast(msg, 1.5f);
}

void SDKInterface::ReportException(const std::string&) {}

std::string SDKInterface::GetCocosPlatformData() {
    return "[]";
}

void SDKInterface::Login(AccountType accountType) {
    BridgeHooks::DesktopGuestLogin(static_cast<int>(accountType));
}

std::string SDKInterface::GetAllLocalData() {
    return "";
}

void SDKInterface::SetSensorsCommonProperties(const nlohmann::ordered_json&) {}

int64_t SDKInterface::GetFreeMemory() {
    return 1073741824;
}

int64_t SDKInterface::GetDeviceTotalRam() {
    return -1;
}

void SDKInterface::Vibrate(int64_t) {}

void SDKInterface::RequestAttPermission() {}

std::string SDKInterface::GetShareText() {
    return IosStoreLink();
}

std::string SDKInterface::GetStoreShareText() {
    // No store page for the desktop: the sentence alone.
    return SHARE_TEXT_PREFIX;
}
