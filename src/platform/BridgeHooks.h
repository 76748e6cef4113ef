#pragma once
// The bridge's calls into higher layers (shared windows, membership,
// purchases, sign-in, push registration, the wallet), each a slot that its
// owner fills at start-up (the composition root lists them all). A slot no
// owner has filled yet logs once and does nothing. Tests may watch every call
// through an observer, which sees the hook's name and its argument as text.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/CallSlot.h"

class BridgeHooks {
public:
    BridgeHooks() = delete;

    // The reading position and wallet, for analytics properties.
    struct PlayerState {
        int novelId = 0;
        std::string novelTitle;
        int novelVersion = 0;
        int chapterIndex = 0;
        std::string chatId;
        int diamonds = 0;
    };

    // Filled by CommonWinMgr.
    static inline engine::CallSlot<void(const std::string& tipTxt, bool showIcon, int timeout,
                                        float maskAlpha)>
        openLoadingWait{"BridgeHooks::openLoadingWait"};
    static inline engine::CallSlot<void()> closeLoadingWait{"BridgeHooks::closeLoadingWait"};
    static inline engine::CallSlot<void(const std::string& msg, float seconds)> textToast{
        "BridgeHooks::textToast"};
    // Filled by the membership manager.
    static inline engine::CallSlot<void(const std::string& info)> subscriptionResult{
        "BridgeHooks::subscriptionResult"};
    // Filled by the purchase flow.
    static inline engine::CallSlot<void(const std::string& order)> payResult{"BridgeHooks::payResult"};
    // Filled by LoginControl: the provider's account JSON, nullopt when the provider sign-in failed.
    static inline engine::CallSlot<void(const std::optional<std::string>& data)> loginResult{
        "BridgeHooks::loginResult"};
    // Filled by LoginControl: the desktop guest sign-in of an account type.
    static inline engine::CallSlot<void(int accountType)> desktopGuestLogin{"BridgeHooks::desktopGuestLogin"};
    // Filled by NetMgr.
    static inline engine::CallSlot<void(const std::string& token)> pushToken{"BridgeHooks::pushToken"};
    // Filled by Player.
    static inline engine::CallSlot<PlayerState()> playerState{"BridgeHooks::playerState"};

    using Observer = std::function<void(std::string_view hook, std::string_view arg)>;
    static void SetObserver(Observer observer);

    static void OpenLoadingWait(const std::string& tipTxt, bool showIcon, int timeout, float maskAlpha);
    static void CloseLoadingWait();
    static void OpenTextToast(const std::string& msg, float seconds);

    // The engine's global audio pause.
    static void PauseAudio();
    static void ResumeAudio();
    static bool AudioPaused();

    static void OnSubscriptionResult(const std::string& info);
    static void OnPayCallback(const std::string& order);
    // nullopt: the provider sign-in failed.
    static void HandlerSDKLoginResult(const std::optional<std::string>& data);
    static void ReportPushDeviceToken(const std::string& token);

    static int PlayerNovelId();
    static std::string PlayerNovelTitle();
    static int PlayerNovelVersion();
    static int PlayerChapterIndex();
    static std::string PlayerChatId();
    static int PlayerDiamonds();

    // Desktop guest sign-in of the given account type.
    static void DesktopGuestLogin(int accountType);

private:
    static void Notify(std::string_view hook, std::string_view arg);
};
