#include "account/LoginView.h"

#include <sstream>
#include <vector>

#include "account/GameDataControl.h"
#include "account/GameDataMgr.h"
#include "account/LoginMgr.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GButton.h"
#include "gui/GList.h"
#include "gui/GLoader.h"
#include "gui/GRichTextField.h"
#include "gui/GRoot.h"
#include "gui/ScrollPane.h"
#include "model/AccountEvents.h"
#include "model/AccountType.h"
#include "model/GameData.h"
#include "platform/BaseInfo.h"
#include "platform/SDKMgr.h"
#include "storage/Util.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"
#include "ui/UserPrivacyView.h"

namespace {

std::vector<int> VersionParts(const std::string& version) {
    std::vector<int> parts;
    std::stringstream in(version);
    std::string part;
    while (std::getline(in, part, '.')) parts.push_back(Util::Int(part));
    return parts;
}

// Compares dotted versions part by part; missing parts count as 0.
bool VersionAtLeast(const std::string& version, const std::string& minimum) {
    auto a = VersionParts(version);
    auto b = VersionParts(minimum);
    const size_t n = std::max(a.size(), b.size());
    a.resize(n, 0);
    b.resize(n, 0);
    return a >= b;
}

}  // namespace

bool LoginView::ShowsAppleButton(const std::string& platform, const std::string& systemVersion) {
    if (platform == "ANDROID") return false;
    if (platform == "IOS") return VersionAtLeast(systemVersion, "13.0");
    return true;
}

std::string LoginView::LegalPageUrl(const std::string& linkId, const std::string& platform) {
    const bool terms = linkId == "link_license";
    if (!terms && linkId != "link_privacy") return "";
    return UserPrivacyView::LegalPage(terms, platform == "IOS");
}

void LoginView::Init() {
    BaseView::Init();
    if (!ui) return;
    fbBtn = Child<gui::GButton>("fbLoginBtn");
    googleBtn = Child<gui::GButton>("googleLoginBtn");
    appleBtn = Child<gui::GButton>("appleLoginBtn");
    policyBtn = Child<gui::GButton>("policyBtn");
    desc = Child<gui::GRichTextField>("desc");
    returnBtn = Child<gui::GButton>("returnBtn");
    list = Child<gui::GList>("list");
    dotList = Child<gui::GList>("dotList");

    if (list) {
        if (gui::ScrollPane* pane = list->GetScrollPane()) {
            pane->SetDecelerationRate(0.5f);
            pane->SetPageMode(true);
            pane->SetPageSnapThreshold(true, 0.005f);
            pane->onScrollEnd.Add([this] { OnScrollEnd(); }, this);
        }
        list->itemRenderer = [this](int index, gui::GObject* item) { RenderListItem(index, item); };
        list->SetVirtualAndLoop();
        list->SetNumItems(TIP_COUNT);
    }
    if (dotList) {
        dotList->itemRenderer = [this](int index, gui::GObject* item) { RenderDotItem(index, item); };
        dotList->SetNumItems(TIP_COUNT);
    }
    if (appleBtn) appleBtn->SetVisible(ShowsAppleButton(Util::GetPlatform(), BaseInfo::SysVersion()));
    if (policyBtn) policyBtn->SetSelected(true);
    OnClickPolicyBtn();
}

void LoginView::AddEvent() {
    BaseView::AddEvent();
    if (fbBtn) fbBtn->onClick.Add([this] { OnClickFbBtn(); }, this);
    if (googleBtn) googleBtn->onClick.Add([this] { OnClickGoogleBtn(); }, this);
    if (appleBtn) appleBtn->onClick.Add([this] { OnClickAppleIdBtn(); }, this);
    if (policyBtn) policyBtn->onChanged.Add([this] { OnClickPolicyBtn(); }, this);
    if (desc)
        desc->onClickLink.Add([this](gui::EventContext& context) { OnClickDesc(context.DataString()); },
                              this);
    if (returnBtn) returnBtn->onClick.Add([this] { OnClickReturnBtn(); }, this);
    engine::EventBus::Inst().Register<LoginStateEvent>(this,
                                                       [this](const LoginStateEvent& e) { OnLoginState(e); });
    autoScrollTimer = gui::TimerCallback(this, "AutoScroll", [this] { AutoScroll(); });
    StartTimer(AUTO_SCROLL_SECONDS, 0, autoScrollTimer);
}

void LoginView::RemoveEvent() {
    BaseView::RemoveEvent();
    for (gui::GButton* button : {fbBtn, googleBtn, appleBtn, returnBtn})
        if (button) button->onClick.RemoveOwner(this);
    if (policyBtn) policyBtn->onChanged.RemoveOwner(this);
    if (desc) desc->onClickLink.RemoveOwner(this);
    if (list && list->GetScrollPane()) list->GetScrollPane()->onScrollEnd.RemoveOwner(this);
    if (engine::EventBus::HasInst()) engine::EventBus::Inst().Unregister<LoginStateEvent>(this);
    RemoveTimer(autoScrollTimer);
}

void LoginView::SignIn(int accountType) {
    CommonWinMgr::Inst().OpenLoadingWait(LoginMgr::LOADING_TIP, true, LoginMgr::LOADING_TIMEOUT_SECONDS, 0);
    SDKMgr::Inst().Login(static_cast<AccountType>(accountType));
}

void LoginView::OnClickFbBtn() {
    SignIn(static_cast<int>(AccountType::Facebook));
}

void LoginView::OnClickGoogleBtn() {
    SignIn(static_cast<int>(AccountType::Google));
}

void LoginView::OnClickAppleIdBtn() {
    SignIn(static_cast<int>(AccountType::Apple));
}

void LoginView::OnClickPolicyBtn() {
    const bool agreed = policyBtn && policyBtn->Selected();
    for (gui::GButton* button : {fbBtn, googleBtn, appleBtn})
        if (button) button->SetEnabled(agreed);
}

void LoginView::OnClickDesc(const std::string& linkId) {
    const std::string url = LegalPageUrl(linkId, Util::GetPlatform());
    if (!url.empty()) SDKMgr::Inst().OpenUrl(url);
}

void LoginView::OnClickReturnBtn() {
    ShowCloseAnim([this] { UIMgr::Inst().CloseView(this); });
}

void LoginView::OnLoginState(const LoginStateEvent& info) {
    if (!info.isLogin || !GameData::Inst().accountData) return;
    ShowCloseAnim([this] {
        UIMgr::Inst().CloseView(this);
        engine::EventBus::Inst().Send(LoginViewAutoCloseEvent{});
    });
}

void LoginView::OnClickLogout() {
    UIMgr::Inst().CloseView(this);
    CommonWinMgr::Inst().OpenAlertMessageView(
        LOGOUT_TITLE, LOGOUT_CONTENT, [] { Logout(); }, nullptr, true, "YES");
}

void LoginView::Logout() {
    CommonWinMgr::Inst().OpenLoadingWait(LoginMgr::LOADING_TIP, true, LoginMgr::LOADING_TIMEOUT_SECONDS, 0);
    GameDataControl::UploadAllUserData(
        [](const ::UploadData&) {
            CommonWinMgr::Inst().CloseLoadingWait();
            GameDataMgr::UpdateUserData(std::nullopt, 1);
            engine::EventBus::Inst().Send(LoginStateEvent{false, nullptr});
        },
        [](const std::string&) {
            CommonWinMgr::Inst().CloseLoadingWait();
            CommonWinMgr::Inst().OpenTextToast("logout failed", 1.5f);
        },
        false);
}

void LoginView::AutoScroll() {
    if (list && list->GetScrollPane()) list->GetScrollPane()->ScrollRight(1, true);
}

void LoginView::RenderListItem(int index, gui::GObject* item) {
    item->SetWidth(gui::GRoot::Inst().Width());
    auto* cell = dynamic_cast<gui::GComponent*>(item);
    auto* iconCom = cell ? cell->GetChild<gui::GComponent>("iconCom") : nullptr;
    auto* icon = iconCom ? iconCom->GetChild<gui::GLoader>("icon") : nullptr;
    if (icon) icon->SetUrl("ui://Login/login_tip_icon_" + std::to_string(index + 1));
}

void LoginView::RenderDotItem(int index, gui::GObject* item) {
    auto* cell = dynamic_cast<gui::GComponent*>(item);
    if (!cell) return;
    if (gui::GObject* select = cell->GetChild("select")) select->SetVisible(index == listIndex);
    if (gui::GObject* unselect = cell->GetChild("unselect")) unselect->SetVisible(index != listIndex);
}

void LoginView::OnScrollEnd() {
    if (!list) return;
    listIndex = list->ChildIndexToItemIndex(list->GetFirstChildInView()) % TIP_COUNT;
    if (dotList) dotList->SetNumItems(TIP_COUNT);
}
