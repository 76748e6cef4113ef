#include "platform/BridgeHooks.h"

#include "account/AccountEvents.h"
#include "account/GameData.h"
#include "account/GameDataMgr.h"
#include "account/LoginControl.h"
#include "account/Player.h"
#include "engine/Audio.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "net/NetMgr.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/CommonWinMgr.h"

namespace {

BridgeHooks::Observer& ObserverSlot() {
    static BridgeHooks::Observer observer;
    return observer;
}

void Missing(std::string_view what) {
    engine::LogWarning("FIXME: " + std::string(what) + " is not built yet");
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
    CommonWinMgr::Inst().OpenLoadingWait(tipTxt, showIcon, timeout, maskAlpha);
}

void BridgeHooks::CloseLoadingWait() {
    Notify("CloseLoadingWait", "");
    CommonWinMgr::Inst().CloseLoadingWait();
}

void BridgeHooks::OpenTextToast(const std::string& msg, float seconds) {
    Notify("OpenTextToast", msg);
    CommonWinMgr::Inst().OpenTextToast(msg, seconds);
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
    // FIXME: hand the answer to VipMgr::OnSubscriptionResult(info) once the membership manager exists.
    Missing("VipMgr::OnSubscriptionResult");
}

void BridgeHooks::OnPayCallback(const std::string& order) {
    Notify("OnPayCallback", order);
    // FIXME: hand the order to PurchaseMgr::OnPayCallback(order) once the purchase flow exists.
    Missing("PurchaseMgr::OnPayCallback");
}

void BridgeHooks::HandlerSDKLoginResult(const std::optional<std::string>& data) {
    // The account JSON carries the provider's token: observers only learn whether there was one.
    Notify("HandlerSDKLoginResult", data ? "account" : "");
    LoginControl::HandlerSDKLoginResult(data);
}

void BridgeHooks::ReportPushDeviceToken(const std::string& token) {
    Notify("ReportPushDeviceToken", token);
    NetMgr::ReportPushDeviceToken(token);
}

void BridgeHooks::DesktopGuestLogin(int accountType) {
    Notify("DesktopGuestLogin", std::to_string(accountType));
    // A switch of type first uploads the old account's pending changes, then clears them.
    LoginControl::DesktopGuestLogin(accountType);
}

int BridgeHooks::PlayerNovelId() {
    return Player::Inst().GetNovelId();
}
std::string BridgeHooks::PlayerNovelTitle() {
    return Player::Inst().GetNovelTitle();
}
int BridgeHooks::PlayerNovelVersion() {
    return Player::Inst().GetNovelVersion();
}
int BridgeHooks::PlayerChapterIndex() {
    return Player::Inst().GetChapterIndex();
}
std::string BridgeHooks::PlayerChatId() {
    return Player::Inst().GetChatId();
}
int BridgeHooks::PlayerDiamonds() {
    return Player::Inst().DiamondCnt();
}
