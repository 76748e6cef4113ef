#include "platform/BridgeHooks.h"

#include "engine/Audio.h"

namespace {

BridgeHooks::Observer& ObserverSlot() {
    static BridgeHooks::Observer observer;
    return observer;
}

}  // namespace

void BridgeHooks::SetObserver(Observer observer) {
    ObserverSlot() = std::move(observer);
}

void BridgeHooks::Notify(std::string_view hook, std::string_view arg) {
    if (auto& o = ObserverSlot()) o(hook, arg);
}

void BridgeHooks::OpenLoadingWait(const std::string& tipTxt, bool showIcon, int timeout, float maskAlpha) {
    Notify("OpenLoadingWait", tipTxt);
    openLoadingWait(tipTxt, showIcon, timeout, maskAlpha);
}

void BridgeHooks::CloseLoadingWait() {
    Notify("CloseLoadingWait", "");
    closeLoadingWait();
}

void BridgeHooks::OpenTextToast(const std::string& msg, float seconds) {
    Notify("OpenTextToast", msg);
    textToast(msg, seconds);
}

void BridgeHooks::PauseAudio() {
    Notify("PauseAudio", "");
    engine::Audio::Inst().PauseAll();
}

void BridgeHooks::ResumeAudio() {
    Notify("ResumeAudio", "");
    engine::Audio::Inst().ResumeAll();
}

bool BridgeHooks::AudioPaused() {
    return engine::Audio::Inst().Paused();
}

void BridgeHooks::OnSubscriptionResult(const std::string& info) {
    Notify("OnSubscriptionResult", info);
    subscriptionResult(info);
}

void BridgeHooks::OnPayCallback(const std::string& order) {
    Notify("OnPayCallback", order);
    payResult(order);
}

void BridgeHooks::HandlerSDKLoginResult(const std::optional<std::string>& data) {
    // The account JSON carries the provider's token: observers only learn whether there was one.
    Notify("HandlerSDKLoginResult", data ? "account" : "");
    loginResult(data);
}

void BridgeHooks::ReportPushDeviceToken(const std::string& token) {
    Notify("ReportPushDeviceToken", token);
    pushToken(token);
}

void BridgeHooks::DesktopGuestLogin(int accountType) {
    Notify("DesktopGuestLogin", std::to_string(accountType));
    desktopGuestLogin(accountType);
}

int BridgeHooks::PlayerNovelId() {
    return playerState().novelId;
}
std::string BridgeHooks::PlayerNovelTitle() {
    return playerState().novelTitle;
}
int BridgeHooks::PlayerNovelVersion() {
    return playerState().novelVersion;
}
int BridgeHooks::PlayerChapterIndex() {
    return playerState().chapterIndex;
}
std::string BridgeHooks::PlayerChatId() {
    return playerState().chatId;
}
int BridgeHooks::PlayerDiamonds() {
    return playerState().diamonds;
}
