#pragma once
// The bridge's calls into other layers (shared windows, audio, membership,
// purchases, sign-in, push registration) gathered in one place. Each forwards
// to its manager when that layer is part of the build; a layer not built yet
// leaves a logged FIXME hook. Tests may watch every call through an observer,
// which sees the hook's name and its argument as text.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class BridgeHooks {
public:
    BridgeHooks() = delete;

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

    // The reading position and wallet of Player, for analytics properties.
    static int PlayerNovelId();
    static std::string PlayerNovelTitle();
    static int PlayerNovelVersion();
    static int PlayerChapterIndex();
    static std::string PlayerChatId();
    static int PlayerDiamonds();

    // Desktop guest sign-in of the given account type (account layer).
    static void DesktopGuestLogin(int accountType);

private:
    static void Notify(std::string_view hook, std::string_view arg);
};
