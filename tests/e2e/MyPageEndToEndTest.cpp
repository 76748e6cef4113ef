// My page end to end: the app started headless on the virtual clock against
// the development service; the My tab as a guest, the desktop sign-in, an
// avatar saved into the cloud copy and reset, the settings' switches and the
// developer unlock, the membership screen for a guest and a member, and the
// sign-out that keeps the device's own switches.
#include <gtest/gtest.h>

#include <filesystem>

#include "AppHarness.h"
#include "ServiceStore.h"
#include "account/LoginView.h"
#include "economy/VipMgr.h"
#include "engine/Settings.h"
#include "gui/Controller.h"
#include "gui/GButton.h"
#include "gui/GList.h"
#include "gui/GLoader.h"
#include "gui/GRichTextField.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "home/AvatarItem.h"
#include "home/AvatarView.h"
#include "home/HomeView.h"
#include "home/MyView.h"
#include "home/MyViewSubscribeItemCom.h"
#include "home/NovelDetailsView.h"
#include "home/SettingView.h"
#include "home/VipHomeIconCom.h"
#include "model/GameData.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/UIMgr.h"

namespace {

namespace fs = std::filesystem;

// Fixture for the My page tests. The lookups are static and answer false or null while the UI
// manager or the view is missing, so captureless lambdas can poll them from the first frame of
// start-up. The other helpers leave the screens settled, because the tests tap real paths and a
// view still on top would take the tap.
class MyPageEndToEndTest : public e2e::AppTest {
protected:
    static bool Open(const std::string& view) {
        return UIMgr::HasInst() && UIMgr::Inst().CheckViewOpen(view);
    }
    // The component is looked up on the panel's owner object, so T need not match the view's name:
    // My() finds MyView on "HomeView". Null also means the view is there but has no such
    // component.
    template <class T>
    static T* View(const std::string& name) {
        gui::UIPanel* panel = UIMgr::HasInst() ? UIMgr::Inst().GetView(name) : nullptr;
        return panel ? panel->Owner().GetComponent<T>() : nullptr;
    }
    // Start-up to the home window, the first start's recommended story put away.
    void StartAtHome() {
        StartService();
        LaunchApp();
        ASSERT_TRUE(PumpUntil([] { return Open("HomeView"); })) << env->Log().Dump();
        // The recommendation opens after the home window, so it is waited for before being closed.
        // Closing too early would let it appear later and cover the page.
        ASSERT_TRUE(PumpUntil([] { return NovelDetailsView::Opened() != nullptr; })) << env->Log().Dump();
        UIMgr::Inst().CloseView("NovelDetailsView");
        env->RunSeconds(1);
    }
    // Retries while the target is missing or covered and stops at the first tap that lands, so the
    // control is pressed once.
    bool Tap(const std::string& path) {
        return PumpUntil([&] { return gui::TestDriver::Tap(path); }, 10);
    }
    // Taps, then lets the screens settle (open animations hold the screen briefly).
    void TapAndSettle(const std::string& path) {
        // Collected before tapping, so a failure names the views that stood in the way at the
        // start. A failed ASSERT here returns from this helper only; the calling test carries on
        // with its next line.
        std::string views;
        for (const auto& [name, panel] : UIMgr::Inst().GetAllUiPanel()) views += name + " ";
        ASSERT_TRUE(Tap(path)) << path << " over the views " << views;
        env->RunSeconds(0.5);
    }
    MyView* My() { return View<MyView>("HomeView"); }
    // Needs the My tab in front, since it starts from the login button there, and ends with the
    // home window alone.
    void SignInOnTheDesktop() {
        TapAndSettle("HomeView/loginBtn");
        ASSERT_TRUE(Open("LoginView"));
        LoginView* login = View<LoginView>("LoginView");
        ASSERT_TRUE(login && login->policyBtn);
        // Tapped only when off, so the policy box ends up selected whichever way the view opened.
        if (!login->policyBtn->Selected()) TapAndSettle("LoginView/policyBtn");
        TapAndSettle("LoginView/googleLoginBtn");
        // Both conditions matter: the token shows that the sign-in went through, the closed view
        // that the page below can be tapped again.
        ASSERT_TRUE(PumpUntil([] { return !GameData::Inst().token.empty() && !Open("LoginView"); }))
            << env->Log().Dump();
        // A first sign-in is rewarded: take it, and let its fly animation end.
        env->RunSeconds(1);
        if (Open("RewardGetBaseView")) TapAndSettle("RewardGetBaseView/getRewardBtn");
        // One view left means home alone; the reward's view must be gone before the next tap.
        ASSERT_TRUE(PumpUntil([] { return UIMgr::Inst().GetViewCount() == 1; })) << env->Log().Dump();
    }
    // The service's stored copy of the user's data.
    std::string CloudCopy() {
        // Reads the service's database file directly, in the test's state folder. A failed open or
        // no copy yet gives an empty string, so a polling caller simply tries again. Ids 1 to 4
        // are tried in order and the first existing copy is returned, which spares the test from
        // knowing the account's id.
        devservice::ServiceStore store;
        std::string error;
        if (!store.Open((fs::path(state->Path()) / "devservice.sqlite").string(), &error)) return "";
        for (long long id = 1; id <= 4; ++id)
            if (auto copy = store.GetCloud(id); copy.exists) return copy.data;
        return "";
    }
};

// One continuous session in which each stage starts from the state the last one left. The home
// window stays open throughout, so the MyView pointer taken at the start serves until after the
// sign-out.
TEST_F(MyPageEndToEndTest, AGuestSignsInPicksAnAvatarAndSignsOutKeepingTheDeviceSwitches) {
    StartAtHome();
    TapAndSettle("HomeView/myBtn");
    MyView* my = My();
    ASSERT_TRUE(my && my->loginTxt);
    EXPECT_EQ(my->loginTxt->Text(), "Guest");
    EXPECT_TRUE(my->loginBtn->Visible());
    EXPECT_TRUE(my->loginRewardTip->Visible());
    TapAndSettle("HomeView/storiesBtn");
    TapAndSettle("HomeView/myBtn");
    // The tab was entered twice, yet the show event is counted once.
    EXPECT_EQ(Tracked("home_mypage_show"), 1u);

    // The desktop's guest account: the page shows its name without reopening.
    SignInOnTheDesktop();
    ASSERT_TRUE(GameData::Inst().accountData);
    EXPECT_EQ(my->loginTxt->Text(), GameData::Inst().accountData->name);
    EXPECT_NE(my->loginTxt->Text(), "Guest");
    EXPECT_TRUE(my->loginOutBtn->Visible());
    EXPECT_FALSE(my->loginBtn->Visible());

    // Avatar: male4, saved on return, uploaded, shown.
    TapAndSettle("HomeView/headIconLoader");
    AvatarView* picker = View<AvatarView>("AvatarView");
    ASSERT_TRUE(picker && picker->maleList);
    // The index counts from zero, so 3 is the fourth male avatar; the next check ties it to its
    // name.
    AvatarItem* male4 = dynamic_cast<AvatarItem*>(picker->maleList->GetChildAt(3));
    ASSERT_TRUE(male4 && male4->avatarUrl == "male4");
    ASSERT_TRUE(gui::TestDriver::Tap(male4));
    TapAndSettle("AvatarView/returnBtn");
    ASSERT_TRUE(PumpUntil([] { return !Open("AvatarView"); }));
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::USER_AVATAR, ""), "male4");
    EXPECT_EQ(my->headIconLoader->Url(), "ui://Home/male4");
    // The upload finishes some time after the picker closes, so the stored copy is polled. The
    // closing quote in the pattern keeps a longer name such as male40 from matching.
    ASSERT_TRUE(PumpUntil([&] { return CloudCopy().find(R"("UserAvatar":"male4")") != std::string::npos; }))
        << CloudCopy();

    // Reset: the account's picture, or the default one when it has none.
    TapAndSettle("HomeView/resetAvatarBtn");
    TapAndSettle("AlertMessageView/confirmBtn");
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::USER_AVATAR, ""), "");
    if (GameData::Inst().accountData->avatar.empty()) {
        EXPECT_EQ(my->headIconLoader->Url(), MyView::DEFAULT_HEAD);
    }
    // The reset has just emptied the avatar, so a new one is stored to give the sign-out something
    // to remove, beside two switches it must keep.
    LocalStorage::SetString(LocalStorageKeys::USER_AVATAR, "female3");
    LocalStorage::SetString(LocalStorageKeys::MUSIC, "0");
    LocalStorage::SetBool(LocalStorageKeys::GM_SWITCH_ON, true);

    // Sign-out: the guest again; the user's data goes, the device's switches stay.
    TapAndSettle("HomeView/loginOutBtn");
    EXPECT_EQ(gui::TestDriver::Find("AlertMessageView/titleTxt")->Text(), "Notice");
    TapAndSettle("AlertMessageView/confirmBtn");
    ASSERT_TRUE(PumpUntil([] { return !GameData::Inst().accountData.has_value(); })) << env->Log().Dump();
    env->RunSeconds(0.5);
    EXPECT_EQ(my->loginTxt->Text(), "Guest");
    EXPECT_TRUE(my->loginBtn->Visible());
    // The fallback "gone" comes back only if the key was removed; a stored empty string would be
    // returned as empty and fail.
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::USER_AVATAR, "gone"), "gone");
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::MUSIC, ""), "0");
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::GM_SWITCH_ON, false));
}

TEST_F(MyPageEndToEndTest, SettingsSwitchMusicAndSixDragsUnlockTheDeveloperButtons) {
    StartAtHome();
    ASSERT_TRUE(UIMgr::Inst().OpenView("SettingView"));  // the drawer's entry
    env->RunSeconds(0.5);
    SettingView* view = View<SettingView>("SettingView");
    ASSERT_TRUE(view && view->musicBtn);
    TapAndSettle("SettingView/musicBtn");
    // Each fallback is the opposite of the expected value, so a switch that was never stored fails
    // the check.
    EXPECT_FALSE(LocalStorage::GetBool(LocalStorageKeys::MUSIC, true));
    TapAndSettle("SettingView/musicBtn");
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::MUSIC, false));
    EXPECT_EQ(Tracked("setting_tap_music"), 2u);

    const gui::Vec2 from{375, 500};
    for (SwipeKind kind : SettingView::UNLOCK_SEQUENCE) {
        // Every drag starts at the same point, and y grows downwards. Right goes 200 across and 40
        // up, about 11 degrees off level, so a slightly slanted swipe must still count; the
        // diagonals move 150 each way, exactly 45 degrees. A kind not handled here would leave the
        // end at the start, a drag without movement.
        gui::Vec2 to = from;
        if (kind == SwipeKind::Right) to = {from.x + 200, from.y - 40};
        if (kind == SwipeKind::Down) to = {from.x, from.y + 200};
        if (kind == SwipeKind::DownLeft) to = {from.x - 150, from.y + 150};
        if (kind == SwipeKind::DownRight) to = {from.x + 150, from.y + 150};
        gui::TestDriver::DragAt(from, to);
        env->RunFrames(2);
    }
    EXPECT_TRUE(view->gmBtn->Visible() && view->closeGmBtn->Visible() && view->openLogBtn->Visible());
    TapAndSettle("SettingView/returnBtn");
    ASSERT_TRUE(PumpUntil([] { return !Open("SettingView"); }));
    ASSERT_TRUE(UIMgr::Inst().OpenView("SettingView"));
    env->RunSeconds(0.5);
    // Fetched again because the earlier pointer belongs to the view that was closed.
    view = View<SettingView>("SettingView");
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->gmBtn->Visible()) << "kept after reopening";
}

TEST_F(MyPageEndToEndTest, TheMembershipScreenSendsAGuestToSignInAndAMemberSeesItAtOnce) {
    StartAtHome();
    TapAndSettle("HomeView/myBtn");
    TapAndSettle("HomeView/vipHomeIcon");
    ASSERT_TRUE(Open("SubscribeView"));
    EXPECT_EQ(Tracked("vip_home_btn_click"), 1u);
    TapAndSettle("SubscribeView/subscribeBtn");
    EXPECT_EQ(gui::TestDriver::Find("AlertMessageView/titleTxt")->Text(), "Tip");
    TapAndSettle("AlertMessageView/confirmBtn");
    EXPECT_TRUE(Open("LoginView"));
    // The membership screen is still open under the sign-in view, so both are closed in turn, top
    // one first, to bring back the My tab that the sign-in helper starts from.
    TapAndSettle("LoginView/returnBtn");
    ASSERT_TRUE(PumpUntil([] { return !Open("LoginView"); }));
    TapAndSettle("SubscribeView/returnBtn");
    ASSERT_TRUE(PumpUntil([] { return !Open("SubscribeView"); }));

    SignInOnTheDesktop();
    // The member goes in by the page's list entry, the guest by the icon, so both ways to the
    // screen are covered.
    TapAndSettle("HomeView/subscribeItem");
    ASSERT_TRUE(Open("SubscribeView"));
    TapAndSettle("SubscribeView/subscribeBtn");
    ASSERT_TRUE(PumpUntil([] { return VipMgr::Inst().isVip; })) << env->Log().Dump();
    MyView* my = My();
    ASSERT_TRUE(my);
    EXPECT_TRUE(my->vipHeadFrame->Visible());
    auto* entry = dynamic_cast<MyViewSubscribeItemCom*>(my->content->GetChild("subscribeItem"));
    ASSERT_TRUE(entry && entry->controller);
    // Buying changes both entries on the page already open: the list entry turns to its bought
    // page and the icon disappears.
    EXPECT_EQ(entry->controller->SelectedPage(), "hadBuy");
    EXPECT_FALSE(my->ui->GetChild("vipHomeIcon")->Visible());
}

}  // namespace
