#include "ui/CommonWinMgr.h"

#include "gui/UIPanel.h"
#include "platform/BridgeHooks.h"
#include "platform/SDKMgr.h"
#include "ui/AlertMessageView.h"
#include "ui/LoadingWaitView.h"
#include "ui/NormalMessageView.h"
#include "ui/RewardToastView.h"
#include "ui/TextToastView.h"
#include "ui/UIMgr.h"
#include "ui/UserPrivacyView.h"
#include "ui/ViewFactory.h"

namespace {

template <class T>
T* OpenAs(const std::string& name) {
    gui::UIPanel* panel = UIMgr::Inst().OpenView(name);
    return panel ? panel->Owner().GetComponent<T>() : nullptr;
}

template <class T>
T* ToastAs(const std::string& name) {
    gui::UIPanel* panel = UIMgr::Inst().OpenToast(name);
    return panel ? panel->Owner().GetComponent<T>() : nullptr;
}

}  // namespace

void CommonWinMgr::RegisterViewClasses() {
    ViewFactory::Register<AlertMessageView>("AlertMessageView");
    ViewFactory::Register<NormalMessageView>("NormalMessageView");
    ViewFactory::Register<LoadingWaitView>("LoadingWaitView");
    ViewFactory::Register<TextToastView>("TextToastView");
    ViewFactory::Register<RewardToastView>("RewardToastView");
    ViewFactory::Register<UserPrivacyView>("UserPrivacyView");
}

void CommonWinMgr::OpenAlertMessageView(const std::string& title, const std::string& content,
                                        Callback confirmCallback, Callback closeCallback, bool showCloseBtn,
                                        const std::string& btnTitle) {
    if (auto* view = OpenAs<AlertMessageView>("AlertMessageView"))
        view->SetUp(title, content, std::move(confirmCallback), std::move(closeCallback), showCloseBtn,
                    btnTitle);
}

void CommonWinMgr::CloseAlertMessageView() {
    UIMgr::Inst().CloseView("AlertMessageView");
}

void CommonWinMgr::OpenNormalMessageView(const std::string& content, const std::string& btnName,
                                         Callback callback) {
    if (auto* view = OpenAs<NormalMessageView>("NormalMessageView"))
        view->SetUp(content, btnName, std::move(callback));
}

void CommonWinMgr::CloseNormalMessageView() {
    UIMgr::Inst().CloseView("NormalMessageView");
}

void CommonWinMgr::OpenLoadingWait(const std::string& tipTxt, bool showIcon, int timeout, float maskAlpha) {
    if (auto* view = OpenAs<LoadingWaitView>("LoadingWaitView"))
        view->SetUp(tipTxt, showIcon, timeout, maskAlpha);
}

void CommonWinMgr::CloseLoadingWait() {
    UIMgr::Inst().CloseView("LoadingWaitView");
}

void CommonWinMgr::OpenTextToast(const std::string& tipTxt, float timeout) {
    if (auto* view = ToastAs<TextToastView>("TextToastView")) view->Show(tipTxt, timeout);
}

void CommonWinMgr::OpenRewardToast(int ticketCount, int diamondCount) {
    if (auto* view = ToastAs<RewardToastView>("RewardToastView")) view->Show(ticketCount, diamondCount);
}

void CommonWinMgr::OpenUserPrivacyView(Callback callback) {
    if (auto* view = OpenAs<UserPrivacyView>("UserPrivacyView")) view->callback = std::move(callback);
}

void CommonWinMgr::CloseUserPrivacyView() {
    UIMgr::Inst().CloseView("UserPrivacyView");
}

bool CommonWinMgr::OpenStorageMemoryNotEnoughTipView(Callback trueCb, Callback fasleCb) {
    const int64_t freeBytes = SDKMgr::Inst().GetFreeMemory();
    if (freeBytes > 0 && freeBytes < LOW_STORAGE_BYTES) {
        OpenAlertMessageView(
            "Clear Cache",
            "The internal memory of your phone is less than 500M. In order to ensure you can use our "
            "app normally, please clear cache.",
            std::move(trueCb), nullptr, false, "YES");
        return true;
    }
    if (fasleCb) fasleCb();
    return false;
}

void CommonWinMgr::FillSlots() {
    BridgeHooks::openLoadingWait.Fill(
        [](const std::string& tipTxt, bool showIcon, int timeout, float maskAlpha) {
            Inst().OpenLoadingWait(tipTxt, showIcon, timeout, maskAlpha);
        });
    BridgeHooks::closeLoadingWait.Fill([] { Inst().CloseLoadingWait(); });
    BridgeHooks::textToast.Fill(
        [](const std::string& msg, float seconds) { Inst().OpenTextToast(msg, seconds); });
}
