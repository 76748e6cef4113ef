/*
 * Finds the widgets of the My tab, binds their taps and repaints them when the account, avatar,
 * membership or rewards change. Init does the lookups and ends with InitView, which adds the books
 * section and the achievement strip once, either at that moment or on a later tab change. The
 * event handlers take no data from the event: they read the managers again and repaint. Widgets
 * missing from the layout stay null, so their users check first. Callbacks that need to know
 * whether the page still exists hold a weak pointer to alive.
 */
#include "home/MyView.h"

#include "account/LoginMgr.h"
#include "account/LoginView.h"
#include "economy/CheckInMgr.h"
#include "economy/DailyCheckInView.h"
#include "economy/VipMgr.h"
#include "economy/WatchAdGetDiamondItem.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/Controller.h"
#include "gui/GList.h"
#include "gui/GLoader.h"
#include "gui/GRichTextField.h"
#include "gui/UIPanel.h"
#include "home/AvatarMgr.h"
#include "home/HomeData.h"
#include "home/MyNovelsItem.h"
#include "home/MyPageLinks.h"
#include "model/AccountEvents.h"
#include "model/AppEvents.h"
#include "model/AvatarEvents.h"
#include "model/EconomyEvents.h"
#include "model/GameData.h"
#include "platform/SDKMgr.h"
#include "platform/SensorsService.h"
#include "storage/Util.h"
#include "ui/CommonLoadUtil.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

namespace {

// Binds a tap of obj to fn for owner.
void OnTap(gui::GObject* obj, const void* owner, std::function<void()> fn) {
    if (obj) obj->onClick.Add(std::move(fn), owner);
}

}  // namespace

// Defined here because the header only forward-declares the two item classes, and a unique_ptr
// needs the complete type to delete its object.
MyView::MyView() = default;
MyView::~MyView() = default;

std::string MyView::LoginText(const std::optional<AccountData>& account) {
    return account ? account->name : GUEST;
}

// Only a positive height on "IOS" is replaced: 44 there gives 80, 44 on another platform stays 44,
// and 0 stays 0 on both.
float MyView::FitHeight(float unsafeHeight, const std::string& platform) {
    if (unsafeHeight > 0 && platform == "IOS") return IOS_UNSAFE_HEIGHT;
    return unsafeHeight;
}

void MyView::Init() {
    BaseView::Init();
    myView = Child<gui::GComponent>("myView");
    list = myView ? myView->GetChild<gui::GList>("list") : nullptr;
    // The page content is the list's first child. It is looked up before InitView hands the same
    // list to the books section.
    content = list && list->NumChildren() > 0 ? dynamic_cast<gui::GComponent*>(list->GetChildAt(0)) : nullptr;
    if (!content) engine::LogError("MyView: the page has no content in myView/list");
    if (auto* myBtn = Child<gui::GComponent>("myBtn")) myRedPoint = myBtn->GetChild("redPoint");
    tabControl = ui ? ui->GetController("tabControl") : nullptr;
    if (content) {
        if (auto* head = content->GetChild<gui::GComponent>("headIconCmp"))
            headIconLoader = head->GetChild<gui::GLoader>("headIconLoader");
        vipHeadFrame = content->GetChild("vipHeadFrame");
        loginTxt = content->GetChild<gui::GRichTextField>("loginTxt");
        loginBtn = content->GetChild("loginBtn");
        loginOutBtn = content->GetChild("loginOutBtn");
        resetAvatarBtn = content->GetChild("resetAvatarBtn");
        loginRewardTip = content->GetChild("loginRewardTip");
        checkInBtn = content->GetChild("checkInBtn");
        checkInRedPoint = content->GetChild("checkInRedPoint");
        achievementMyViewItem = content->GetChild<gui::GComponent>("achievementMyViewItem");
        readTimeTicketRewardCom = content->GetChild<gui::GComponent>("readTimeTicketRewardCom");
        missionFreeAdItem =
            std::make_unique<WatchAdGetDiamondItem>(content->GetChild<gui::GComponent>("missionFreeAdItem"));
    }
    // Must be read before UpdateLoginUI below: UpdateHeadIcon sets the loader back to this size
    // after each change of picture.
    if (headIconLoader) iconSize = headIconLoader->Size();

    OnTap(loginBtn, this, [this] { OnLoginClick(); });
    OnTap(loginOutBtn, this, [this] { OnLoginOutClick(); });
    OnTap(headIconLoader, this, [this] { OnHeadIconClick(); });
    OnTap(resetAvatarBtn, this, [this] { OnResetAvatarClick(); });
    OnTap(checkInBtn, this, [this] { OnSignClick(); });

    UpdateLoginUI();
    // The change listener reports only later switches, so the current tab is taken from HomeData,
    // and the InitView call below covers a window that opens on this tab.
    selectedIndex = HomeData::Inst().TabIndex;
    if (tabControl) tabControl->onChanged.Add([this] { OnTabChanged(); }, this);
    InitView();
}

void MyView::Adapative() {
    auto* area = ui ? ui->GetChild<gui::GComponent>("myView") : nullptr;
    gui::GObject* fit = area ? area->GetChild("fitComponent") : nullptr;
    if (!fit) return;
    // The desktop window is all safe area.
    const float unsafeHeight = 0;
    fit->SetHeight(FitHeight(unsafeHeight, Util::GetPlatform()));
}

void MyView::AddEvent() {
    BaseView::AddEvent();
    auto& bus = engine::EventBus::Inst();
    MyPageLinks::ListenRewardEvents(this, [this] { UpdateRedPoint(); });
    bus.Register<LoginStateEvent>(this, [this](const LoginStateEvent&) {
        UpdateLoginUI();
        // A sign-out replaced the user: the old user's rewards are no longer waiting.
        UpdateRedPoint();
    });
    bus.Register<UserAvatarUpdateEvent>(this, [this](const UserAvatarUpdateEvent&) { UpdateHeadIcon(); });
    bus.Register<VipDataChangeEvent>(this, [this](const VipDataChangeEvent&) { UpdateVipView(); });
    bus.Register<GameDataChangeEvent>(this, [this](const GameDataChangeEvent&) { UpdateRedPoint(); });
    if (missionFreeAdItem) missionFreeAdItem->AddEvent();
    // The day check runs before the red points are asked, so freeTicketCanGetReward answers for
    // the state after it. The two updates that follow paint what changed before the subscriptions
    // existed.
    MyPageLinks::freeTicketCheckNeedReset();
    UpdateRedPoint();
    UpdateVipView();
}

// The handlers capture this, so each subscription made in AddEvent has to be undone here, or a
// later event would call into a destroyed view.
void MyView::RemoveEvent() {
    BaseView::RemoveEvent();
    if (missionFreeAdItem) missionFreeAdItem->RemoveEvent();
    auto& bus = engine::EventBus::Inst();
    MyPageLinks::UnlistenRewardEvents(this);
    bus.Unregister<LoginStateEvent>(this);
    bus.Unregister<UserAvatarUpdateEvent>(this);
    bus.Unregister<VipDataChangeEvent>(this);
    bus.Unregister<GameDataChangeEvent>(this);
    // This listener comes from Init, so a further AddEvent would not bring it back.
    if (tabControl) tabControl->onChanged.RemoveOwner(this);
}

void MyView::OnViewDestroyed() {
    BaseView::OnViewDestroyed();
    if (missionFreeAdItem) missionFreeAdItem->Destroy();
    // The section's AddEvent ran in InitView, not in AddEvent, so it is undone here. It is null if
    // the tab was not selected while the window lived.
    if (myNovelsItem) myNovelsItem->RemoveEvent();
}

void MyView::OnTabChanged() {
    if (tabControl) selectedIndex = tabControl->SelectedIndex();
    InitView();
}

void MyView::InitView() {
    // Going from tab 3 to tab 1 and back builds nothing new. Without isInit the second visit would
    // replace the books section and ask for the permission again.
    if (selectedIndex != MY_TAB || isInit) return;
    SensorsService::Track("home_mypage_show");
    CallLater(ATT_DELAY, gui::TimerCallback(this, "RequestAttPermission",
                                            [] { SDKMgr::Inst().RequestAttPermission(); }));
    MyPageLinks::initAchievementStrip(achievementMyViewItem);
    if (list) {
        // The order of 100 is lowered to the list's child count, so in a list of 3 items the
        // section gets order 3, behind them.
        myNovelsItem = std::make_unique<MyNovelsItem>(list, MY_NOVELS_ORDER, mResLoader);
        myNovelsItem->AddEvent();
    }
    isInit = true;
}

void MyView::UpdateLoginUI() {
    UpdateHeadIcon();
    const std::optional<AccountData>& account = GameData::Inst().accountData;
    const bool signedIn = account.has_value();
    if (loginBtn) loginBtn->SetVisible(!signedIn);
    if (loginOutBtn) loginOutBtn->SetVisible(signedIn);
    if (loginRewardTip) loginRewardTip->SetVisible(!signedIn);
    if (loginTxt) loginTxt->SetText(LoginText(account));
}

void MyView::UpdateHeadIcon() {
    if (!headIconLoader) return;
    headIconLoader->SetAutoSize(false);
    const std::string& chosen = AvatarMgr::Inst().userAvatar;
    headIconLoader->SetUrl(chosen.empty() ? DEFAULT_HEAD : AVATAR_PREFIX + chosen);
    // Size and scale are written back because the loader may still carry those of the previous
    // picture.
    headIconLoader->SetSize(iconSize.x, iconSize.y);
    headIconLoader->SetScale(1, 1);
    // Asked for every time, also with no URL: an account picture still on its way
    // must not replace a chosen avatar or the default after signing out.
    const std::optional<AccountData>& account = GameData::Inst().accountData;
    const std::string url = chosen.empty() && account ? account->avatar : std::string();
    CommonLoadUtil::LoadAndCacheTexture(url, headIconLoader, iconSize, mResLoader);
}

void MyView::UpdateVipView() {
    if (vipHeadFrame) vipHeadFrame->SetVisible(VipMgr::Inst().isVip);
}

void MyView::SetCheckInRedPoint() {
    if (checkInRedPoint) checkInRedPoint->SetVisible(MyPageLinks::checkInCanGetReward());
}

void MyView::SetMyViewRedPoint() {
    if (!myRedPoint) return;
    // Asked in this order; the first that answers yes decides.
    const bool show = MyPageLinks::achievementCanGetReward() || MyPageLinks::checkInCanGetReward() ||
                      MyPageLinks::freeTicketCanGetReward();
    myRedPoint->SetVisible(show);
}

// Both points depend on checkInCanGetReward, so they are refreshed together; otherwise the button
// and the tab could disagree.
void MyView::UpdateRedPoint() {
    SetCheckInRedPoint();
    SetMyViewRedPoint();
}

bool MyView::WaitShown() {
    // The check goes by view name, so a wait opened by another screen blocks this page's taps as
    // well.
    return UIMgr::Inst().CheckViewOpen("LoadingWaitView");
}

void MyView::OnLoginClick() {
    UIMgr::Inst().OpenView("LoginView");
    SensorsService::Track("home_mylogin_click");
}

void MyView::OnLoginOutClick() {
    // The alert can outlive the page. The weak pointer expires with the page's alive member, and
    // it is tested before this is touched.
    std::weak_ptr<bool> life = alive;
    CommonWinMgr::Inst().OpenAlertMessageView(
        LoginView::LOGOUT_TITLE, LoginView::LOGOUT_CONTENT,
        [this, life] {
            if (!life.expired()) Logout();
        },
        nullptr, true, "YES");
}

void MyView::Logout() {
    // One sign-out at a time: its wait shows until the upload answers or 60 s pass.
    if (WaitShown()) return;
    LoginView::Logout();
}

void MyView::OnHeadIconClick() {
    SensorsService::Track("head_icon_click");
    UIMgr::Inst().OpenView("AvatarView");
}

void MyView::OnResetAvatarClick() {
    // Without a chosen avatar there is nothing to reset, so a toast replaces the question. Nothing
    // here repaints the icon after the reset; that is left to the UserAvatarUpdateEvent handler.
    if (AvatarMgr::Inst().userAvatar.empty()) {
        SDKMgr::Inst().ShowToast(THIRD_PARTY_AVATAR);
        return;
    }
    CommonWinMgr::Inst().OpenAlertMessageView(
        RESET_TITLE, RESET_CONTENT, [] { AvatarMgr::Inst().ClearUserAvatar(); }, nullptr, true, "YES");
}

void MyView::OnSignClick() {
    // The wait has no time-out of its own: it lasts until the request answers or times out.
    if (WaitShown()) return;
    CommonWinMgr::Inst().OpenLoadingWait(LoginMgr::LOADING_TIP, true, -1, CHECK_IN_MASK_ALPHA);
    std::weak_ptr<bool> life = alive;
    CheckInMgr::Inst().FetchDailyCheckinMissions(
        [life](std::shared_ptr<std::vector<CheckinMission>> missions) {
            // The wait is closed before the page is checked. In the other order, an answer
            // arriving after the page is gone would leave the wait on screen with no time-out to
            // end it.
            CommonWinMgr::Inst().CloseLoadingWait();
            if (life.expired()) return;
            gui::UIPanel* panel = UIMgr::Inst().OpenView(DailyCheckInView::VIEW_NAME);
            if (auto* view = panel ? panel->Owner().GetComponent<DailyCheckInView>() : nullptr)
                view->InitData(missions);
        },
        [](const std::string&) {
            // No life check is needed on this path, since it uses nothing of the page.
            CommonWinMgr::Inst().CloseLoadingWait();
            SDKMgr::Inst().ShowToast("please try again");
        });
    SensorsService::Track("home_mypage_loginclick");
}
