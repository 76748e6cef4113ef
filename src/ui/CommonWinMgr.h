#pragma once
// The one entry for the shared windows: alert, one-button message, loading
// wait, text and reward toasts, the terms dialog and the low-storage alert.
// The alert, message, wait and dialog are single views named after their
// classes: opening one while it shows reuses it, and the last caller's texts
// and callbacks win. Toasts are new each time and can show together.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Singleton.h"

class CommonWinMgr : public engine::Singleton<CommonWinMgr> {
public:
    using Callback = std::function<void()>;

    // Free storage below this (and above 0) asks the user to clear the cache.
    static constexpr int64_t LOW_STORAGE_BYTES = 524'288'000;

    void OpenAlertMessageView(const std::string& title, const std::string& content,
                              Callback confirmCallback = nullptr, Callback closeCallback = nullptr,
                              bool showCloseBtn = false, const std::string& btnTitle = "YES");
    void CloseAlertMessageView();
    void OpenNormalMessageView(const std::string& content, const std::string& btnName,
                               Callback callback = nullptr);
    void CloseNormalMessageView();
    // timeout in seconds, -1 for none.
    void OpenLoadingWait(const std::string& tipTxt, bool showIcon, int timeout, float maskAlpha);
    void CloseLoadingWait();
    void OpenTextToast(const std::string& tipTxt, float timeout);
    void OpenRewardToast(int ticketCount, int diamondCount);
    void OpenUserPrivacyView(Callback callback);
    void CloseUserPrivacyView();
    // True when the low-storage alert was shown (its button then runs trueCb);
    // otherwise fasleCb runs at once.
    bool OpenStorageMemoryNotEnoughTipView(Callback trueCb, Callback fasleCb);

    // Registers the window classes with the view factory.
    static void RegisterViewClasses();
    // Gives the bridge its loading wait and text toast.
    static void FillSlots();

private:
    friend class engine::Singleton<CommonWinMgr>;
    CommonWinMgr() = default;
};
