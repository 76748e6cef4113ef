/*
 * Looks up the drawer's controls by name, binds their taps and hands the work to the SDK layer or
 * the view manager. Init reads the platform once, and the handlers branch on that stored string.
 * Signing in is split in two: a button starts the SDK login and returns, and a later
 * LoginStateEvent closes the drawer if account data is there. The exits here, namely mask tap,
 * sign-in and settings, all go through CloseView, which runs once per drawer. A control missing
 * from the layout is a null pointer, so keep the null checks when adding code.
 */
#include "home/HomeDrawerView.h"

#include "account/LoginMgr.h"
#include "account/LoginView.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "gui/GButton.h"
#include "gui/GRichTextField.h"
#include "gui/GTween.h"
#include "gui/GTweener.h"
#include "model/AccountEvents.h"
#include "model/AccountType.h"
#include "model/GameData.h"
#include "platform/BaseInfo.h"
#include "platform/SDKMgr.h"
#include "platform/SensorsService.h"
#include "storage/Util.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

namespace {

// Being signed in means that account data is present; its contents are not looked at.
bool SignedIn() {
    return GameData::Inst().accountData.has_value();
}

}  // namespace

// The page name goes between the fixed path and the suffix: "privacy" ends as
// "/privacy_android.html". The "legal.url" setting needs no slash at its end, since one is added
// here.
std::string HomeDrawerView::AndroidLegalPage(const std::string& page) {
    return engine::Settings::Inst().GetString("legal.url") + "/infos/quillmoor/" + page + "_android.html";
}

void HomeDrawerView::Init() {
    BaseDialog::Init();
    content = Child<gui::GComponent>("content");
    // The panel's parts slide with it, so they live inside it.
    auto find = [this](const std::string& name) -> gui::GObject* {
        // The panel is searched first, then the window root. An unknown name gives null, and the
        // casts below also turn a child of another type into null.
        gui::GObject* found = content ? content->GetChild(name) : nullptr;
        return found ? found : (ui ? ui->GetChild(name) : nullptr);
    };
    auto button = [&find](const std::string& name) { return dynamic_cast<gui::GButton*>(find(name)); };
    loginGroup = find("loginGroup");
    versionBtn = button("versionBtn");
    policyBtn = button("policyBtn");
    serviceBtn = button("serviceBtn");
    copyRightBtn = button("copyRightBtn");
    contactBtn = button("contactBtn");
    settingBtn = button("settingBtn");
    fbBtn = button("fbLoginBtn");
    googleBtn = button("googleLoginBtn");
    appleBtn = button("appleLoginBtn");
    loginPolicyBtn = button("loginPolicyBtn");
    loginDescTxt = dynamic_cast<gui::GRichTextField*>(find("loginDescTxt"));

    if (loginGroup) loginGroup->SetVisible(!SignedIn());
    platform = Util::GetPlatform();
    UpdateAppleBtn();
    if (loginPolicyBtn) loginPolicyBtn->SetSelected(true);
    // Called directly, so the sign-in buttons match the freshly ticked box without depending on a
    // change event.
    OnClickLoginPolicyBtn();

    if (content) {
        content->SetX(0);
        // Parks the panel left of its resting place before sliding it in: a panel 400 wide starts
        // at -600 and ends at 0.
        content->SetX(-SLIDE_WIDTHS * content->Width());
        Slide(0);
    }
}

void HomeDrawerView::UpdateAppleBtn() {
    // Elsewhere the button stays as laid out.
    if (!appleBtn || (platform != "ANDROID" && platform != "IOS")) return;
    const std::optional<CommonParams> params = SDKMgr::Inst().GetCommonParams();
    appleBtn->SetVisible(LoginView::ShowsAppleButton(platform, params ? params->system_version : ""));
}

// Tweens the panel from its present X to the target. The modal wait is released by the tween's
// completion, so it must be taken after the null check: a hold without a tween would have nothing
// to release it.
void HomeDrawerView::Slide(float to) {
    if (!content) return;
    auto release = HoldModalWait();
    gui::GComponent* panel = content;
    gui::GTween::To(panel->X(), to, SLIDE_SECONDS)
        ->SetEase(gui::EaseType::QuadOut)
        ->SetTarget(panel)
        ->OnUpdate([panel](gui::GTweener& t) { panel->SetX(t.Value().x); })
        ->OnComplete(release);
}

void HomeDrawerView::AddEvent() {
    BaseDialog::AddEvent();
    // Every handler is added with this as its owner, which is the key RemoveEvent uses to take it
    // off again. A control bound here needs its counterpart there.
    auto bind = [this](gui::GButton* button, void (HomeDrawerView::*handler)()) {
        if (button) button->onClick.Add([this, handler] { (this->*handler)(); }, this);
    };
    bind(versionBtn, &HomeDrawerView::OnClickVersionBtn);
    bind(policyBtn, &HomeDrawerView::OnClickPolicyBtn);
    bind(serviceBtn, &HomeDrawerView::OnClickServiceBtn);
    bind(copyRightBtn, &HomeDrawerView::OnClickCopyRightBtn);
    bind(contactBtn, &HomeDrawerView::OnClickContactBtn);
    bind(settingBtn, &HomeDrawerView::OnClickSettingBtn);
    bind(fbBtn, &HomeDrawerView::OnClickFbBtn);
    bind(googleBtn, &HomeDrawerView::OnClickGoogleBtn);
    bind(appleBtn, &HomeDrawerView::OnClickAppleBtn);
    if (loginPolicyBtn) loginPolicyBtn->onChanged.Add([this] { OnClickLoginPolicyBtn(); }, this);
    if (loginDescTxt)
        loginDescTxt->onClickLink.Add(
            [this](gui::EventContext& context) { OnClickDesc(context.DataString()); }, this);
    engine::EventBus::Inst().Register<LoginStateEvent>(this,
                                                       [this](const LoginStateEvent& e) { OnLoginState(e); });
}

void HomeDrawerView::RemoveEvent() {
    BaseDialog::RemoveEvent();
    for (gui::GButton* button : {versionBtn, policyBtn, serviceBtn, copyRightBtn, contactBtn, settingBtn,
                                 fbBtn, googleBtn, appleBtn})
        if (button) button->onClick.RemoveOwner(this);
    if (loginPolicyBtn) loginPolicyBtn->onChanged.RemoveOwner(this);
    if (loginDescTxt) loginDescTxt->onClickLink.RemoveOwner(this);
    // Teardown asks whether the bus exists before it touches it.
    if (engine::EventBus::HasInst()) engine::EventBus::Inst().Unregister<LoginStateEvent>(this);
}

void HomeDrawerView::OnClickMask() {
    CloseView();
}

// The flag is not set back, so the first call wins and a later call's callback is dropped: after a
// mask tap, a tap on settings no longer opens them.
void HomeDrawerView::CloseView(std::function<void()> callback) {
    // A second tap while sliding out would close twice and run its follow-up twice.
    if (closing) return;
    closing = true;
    if (content) Slide(-SLIDE_WIDTHS * content->Width());
    // The slide and the close animation start together. The callback runs after OnCloseClick, from
    // the lambda's own copy.
    ShowCloseAnim([this, callback] {
        OnCloseClick();
        if (callback) callback();
    });
}

void HomeDrawerView::OnLoginState(const LoginStateEvent& e) {
    // An event that reports a login while no account data is present counts as signed out: the
    // sign-in group shows and the drawer stays open.
    if (!e.isLogin || !SignedIn()) {
        if (loginGroup) loginGroup->SetVisible(true);
        return;
    }
    if (loginGroup) loginGroup->SetVisible(false);
    CloseView();
}

void HomeDrawerView::OnClickVersionBtn() {
    engine::LogInfo("OnVersionClick");
    // The iOS store id comes from the settings, the Android one from a constant. On another
    // platform the tap is only logged.
    if (platform == "IOS")
        SDKMgr::Inst().OpenWithStore(engine::Settings::Inst().GetString("store.ios.id"));
    else if (platform == "ANDROID")
        SDKMgr::Inst().OpenWithStore(ANDROID_APP_ID);
}

void HomeDrawerView::OnClickPolicyBtn() {
    engine::LogInfo("OnPolicyClick");
    if (platform == "ANDROID") SDKMgr::Inst().OpenUrl(AndroidLegalPage("privacy"));
}

void HomeDrawerView::OnClickServiceBtn() {
    engine::LogInfo("OnServiceClick");
    if (platform == "ANDROID") SDKMgr::Inst().OpenUrl(AndroidLegalPage("terms"));
}

void HomeDrawerView::OnClickCopyRightBtn() {
    engine::LogInfo("OnCopyrightClick");
    if (platform == "ANDROID") SDKMgr::Inst().OpenUrl(AndroidLegalPage("copyright"));
}

void HomeDrawerView::OnClickContactBtn() {
    engine::LogInfo("OnContactUsClick");
    SDKMgr::Inst().SendEmail(engine::Settings::Inst().GetString("support.mail"), "", "",
                             BaseInfo::FeedbackMailSubject(), MAIL_BODY);
    // The tap is tracked whatever became of the mail; no result is checked.
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    p["sc"] = "setting";
    SensorsService::Track("setting_tap_feedback", p);
}

void HomeDrawerView::OnClickSettingBtn() {
    // Opening waits for the drawer to close. The lambda captures nothing, so it does not depend on
    // the drawer any more.
    CloseView([] {
        if (!UIMgr::Inst().OpenView("SettingView"))
            engine::LogError("HomeDrawerView: the settings screen cannot be opened");
    });
}

void HomeDrawerView::SignIn(int accountType) {
    // The wait goes up before the login starts, so an answer that comes at once still finds it
    // open.
    CommonWinMgr::Inst().OpenLoadingWait(LoginMgr::LOADING_TIP, true, LoginMgr::LOADING_TIMEOUT_SECONDS, 0);
    SDKMgr::Inst().Login(static_cast<AccountType>(accountType));
}

void HomeDrawerView::OnClickFbBtn() {
    SignIn(static_cast<int>(AccountType::Facebook));
}

void HomeDrawerView::OnClickGoogleBtn() {
    SignIn(static_cast<int>(AccountType::Google));
}

void HomeDrawerView::OnClickAppleBtn() {
    SignIn(static_cast<int>(AccountType::Apple));
}

void HomeDrawerView::OnClickLoginPolicyBtn() {
    // A missing box counts as not agreed, which leaves the three sign-in buttons disabled.
    const bool agreed = loginPolicyBtn && loginPolicyBtn->Selected();
    for (gui::GButton* button : {fbBtn, googleBtn, appleBtn})
        if (button) button->SetEnabled(agreed);
}

void HomeDrawerView::OnClickDesc(const std::string& linkData) {
    if (linkData == "link_license" || linkData == "link_privacy")
        engine::LogInfo("homedrawer " + linkData + " click");
    // Another link opens nothing rather than an empty address.
    const std::string url = LoginView::LegalPageUrl(linkData, platform);
    if (!url.empty()) SDKMgr::Inst().OpenUrl(url);
}
