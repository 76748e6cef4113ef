// My page on the real home window: when its content is built, how it shows
// the account, the avatar, the membership and the red points, and what its
// taps lead to.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "MyPageFixture.h"
#include "account/GameDataControl.h"
#include "account/LoginView.h"
#include "economy/CheckInMgr.h"
#include "engine/EventBus.h"
#include "gui/Controller.h"
#include "gui/GLoader.h"
#include "model/AccountEvents.h"
#include "model/AppEvents.h"
#include "model/AvatarEvents.h"
#include "net/NetConfig.h"
#include "storage/FileUtil.h"
#include "support/LoopbackHttpServer.h"
#include "support/PumpUntil.h"
#include "support/TestImages.h"
#include "ui/CommonLoadUtil.h"

namespace {

using mypagetest::MyPageTest;

// Builds a signed-in account that differs between tests only in its name and picture address. An
// empty address stands for an account without a picture.
AccountData Account(const std::string& name, const std::string& avatar = "") {
    AccountData account;
    account.type = 2;
    account.id = "g-1";
    account.name = name;
    account.avatar = avatar;
    return account;
}

class MyViewTest : public MyPageTest {};

// The MyView component exists as soon as the window opens, but its content waits for the tab. The
// event's line in the log serves as the count of builds.
TEST_F(MyViewTest, TheContentIsBuiltOnceAtTheFirstVisitOfTheMyTab) {
    MyView* my = OpenHome(0);
    ASSERT_TRUE(my && my->content);
    EXPECT_FALSE(my->isInit);
    EXPECT_EQ(Tracked("home_mypage_show"), 0u) << "nothing before the tab is shown";
    SelectTab(MyView::MY_TAB);
    EXPECT_TRUE(my->isInit);
    EXPECT_EQ(Tracked("home_mypage_show"), 1u);
    ASSERT_TRUE(my->myNovelsItem);
    // The permission request is caught between two points: after about 0.4 s it must not have been
    // made, and after about 0.6 s it must have been made once.
    env.RunSeconds(0.4);
    EXPECT_EQ(sdk->attRequests, 0) << "the tracking permission waits 0.5 s";
    env.RunSeconds(0.2);
    EXPECT_EQ(sdk->attRequests, 1);
    SelectTab(1);
    SelectTab(MyView::MY_TAB);
    // A full second is longer than the delay, so a second request started by coming back to the
    // tab would have been counted by now.
    env.RunSeconds(1);
    EXPECT_EQ(Tracked("home_mypage_show"), 1u) << "switching away and back builds nothing again";
    EXPECT_EQ(sdk->attRequests, 1);
}

TEST_F(MyViewTest, OpeningOnTheMyTabBuildsAtOnce) {
    MyView* my = OpenHome(MyView::MY_TAB);
    ASSERT_TRUE(my);
    EXPECT_TRUE(my->isInit);
    EXPECT_EQ(Tracked("home_mypage_show"), 1u);
}

TEST_F(MyViewTest, TheAccountLineFollowsTheSignInWithoutReopening) {
    struct Case {
        std::optional<AccountData> account;
        std::string text;
        bool loginBtn, loginOutBtn, rewardTip;
    } cases[] = {
        {std::nullopt, "Guest", true, false, true},
        {Account("Ada Moor"), "Ada Moor", false, true, false},
        {Account(""), "", false, true, false},  // a provider without a name shows no "Guest"
    };
    // The text rule is a static function and is checked by itself first, so a failure here is told
    // apart from one in the page's handling of the event. No account gives "Guest", while an
    // account with an empty name gives an empty line.
    for (const Case& c : cases) EXPECT_EQ(MyView::LoginText(c.account), c.text);

    MyView* my = OpenHome(MyView::MY_TAB);
    ASSERT_TRUE(my && my->loginTxt && my->loginBtn && my->loginOutBtn && my->loginRewardTip);
    for (const Case& c : cases) {
        // The account is stored before the event goes out, because the event carries no name and
        // the page takes it from GameData. The checks follow without a frame, so the page must
        // update inside Send.
        GameData::Inst().accountData = c.account;
        engine::EventBus::Inst().Send(LoginStateEvent{c.account.has_value(), nullptr});
        EXPECT_EQ(my->loginTxt->Text(), c.text);
        EXPECT_EQ(my->loginBtn->Visible(), c.loginBtn) << c.text;
        EXPECT_EQ(my->loginOutBtn->Visible(), c.loginOutBtn) << c.text;
        EXPECT_EQ(my->loginRewardTip->Visible(), c.rewardTip) << c.text;
    }
}

TEST_F(MyViewTest, TheAvatarIsTheChosenPictureElseTheDefault) {
    MyView* my = OpenHome(MyView::MY_TAB);
    ASSERT_TRUE(my && my->headIconLoader);
    // The size is noted before a picture is chosen and compared afterwards, to show that the
    // loader does not take on the size of the new picture.
    const gui::Vec2 size = my->iconSize;
    EXPECT_GT(size.x, 0);
    EXPECT_EQ(my->headIconLoader->Url(), MyView::DEFAULT_HEAD);
    AvatarMgr::Inst().userAvatar = "male4";
    // This event has no data: the page reads the chosen avatar from AvatarMgr, which therefore has
    // to be set first.
    engine::EventBus::Inst().Send(UserAvatarUpdateEvent{});
    EXPECT_EQ(my->headIconLoader->Url(), "ui://Home/male4");
    EXPECT_EQ(my->headIconLoader->Size().x, size.x) << "shown at the laid-out size";
    // A signed-in account without a picture keeps the default one.
    GameData::Inst().accountData = Account("Ada");
    // With the chosen avatar cleared the account is next in line, and as it has no picture address
    // the default remains.
    AvatarMgr::Inst().userAvatar.clear();
    engine::EventBus::Inst().Send(UserAvatarUpdateEvent{});
    EXPECT_EQ(my->headIconLoader->Url(), MyView::DEFAULT_HEAD);
}

TEST_F(MyViewTest, AnAccountPictureArrivingAfterAnAvatarWasChosenIsDropped) {
    // The account's picture waits at the service until the avatar has been chosen.
    qmtest::LoopbackHttpServer service;
    // The answer is held back by a promise, which fixes the order: the page asks for the picture,
    // the avatar is chosen, and only then does the picture arrive.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> asked{0};
    service.server.Get("/avatar.png", [&, released](const httplib::Request&, httplib::Response& res) {
        ++asked;
        released.wait();
        // The answer is a real PNG, so the picture is not dropped merely because it cannot be
        // decoded.
        res.set_content(qmtest::PngBytes(40, 40), "image/png");
    });
    // One request per connection: nothing holds the server open when the test ends.
    service.server.set_keep_alive_max_count(1);
    service.Start();
    const std::string url = service.Url() + "/avatar.png";
    GameData::Inst().accountData = Account("Ada", url);
    // Opening on the My tab builds the content at once and so starts the request for the account's
    // picture.
    MyView* my = OpenHome(MyView::MY_TAB);
    ASSERT_TRUE(my && my->headIconLoader);
    // The avatar is chosen only after the request has reached the service, since an earlier choice
    // could keep the page from asking at all.
    ASSERT_TRUE(qmtest::PumpUntil([&] { return asked == 1; }));
    AvatarMgr::Inst().userAvatar = "male4";
    engine::EventBus::Inst().Send(UserAvatarUpdateEvent{});
    release.set_value();
    // The cache file shows that the download has ended, but not that the page has finished
    // handling it.
    ASSERT_TRUE(qmtest::PumpUntil([&] { return FileUtil::HasFile(CommonLoadUtil::CacheFileOf(url)); }));
    // The condition is never true, so this simply keeps the loop running for 0.3 s and its result
    // is ignored. A late picture that replaced the avatar would do so in this time.
    qmtest::PumpUntil([] { return false; }, 0.3);
    EXPECT_EQ(my->headIconLoader->Url(), "ui://Home/male4") << "the chosen avatar stays";
}

// The first three columns say which rewards wait, the last two which points must show. The
// check-in entry follows check-in alone, while the tab's point shows if at least one of the three
// says yes.
TEST_F(MyViewTest, RedPointsShowForTheRewardsThatWait) {
    struct Case {
        bool achievement, checkIn, ticket;
        bool checkInPoint, myPoint;
    } cases[] = {
        {false, false, false, false, false}, {true, false, false, false, true},
        {false, true, false, true, true},    {false, false, true, false, true},
        {true, true, true, true, true},
    };
    MyView* my = OpenHome(MyView::MY_TAB);
    ASSERT_TRUE(my && my->checkInRedPoint && my->myRedPoint);
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        auto answer = [&asked](const char* name, bool value) {
            return [&asked, name, value] {
                asked.push_back(name);
                return value;
            };
        };
        MyPageLinks::achievementCanGetReward = answer("achievement", c.achievement);
        MyPageLinks::checkInCanGetReward = answer("checkIn", c.checkIn);
        MyPageLinks::freeTicketCanGetReward = answer("ticket", c.ticket);
        // A sign-out or a restored cloud save changes whose rewards wait: both set the points again.
        engine::EventBus::Inst().Send(GameDataChangeEvent{});
        EXPECT_EQ(my->checkInRedPoint->Visible(), c.checkInPoint);
        EXPECT_EQ(my->myRedPoint->Visible(), c.myPoint);
        // The tab's point asks achievements, check-in and the free ticket in that order, and stops at a yes.
        std::vector<std::string> tabOrder(asked.begin() + 1, asked.end());
        // The first question recorded belongs to the check-in entry's own point and is left out of
        // tabOrder. With only check-in waiting, the tab asks "achievement", gets a no, asks
        // "checkIn", gets a yes and never reaches "ticket".
        std::vector<std::string> want = {"achievement"};
        if (!c.achievement) want.push_back("checkIn");
        if (!c.achievement && !c.checkIn) want.push_back("ticket");
        EXPECT_EQ(tabOrder, want);
        // The record is emptied so that a name found in it later can only come from the sign-in
        // event.
        asked.clear();
        engine::EventBus::Inst().Send(LoginStateEvent{false, nullptr});
        EXPECT_EQ(my->myRedPoint->Visible(), c.myPoint);
        EXPECT_FALSE(asked.empty()) << "a sign-in change sets the points again";
    }
}

TEST_F(MyViewTest, BecomingAMemberShowsTheFrameAndTheEntryAtOnce) {
    MyView* my = OpenHome(MyView::MY_TAB);
    ASSERT_TRUE(my && my->vipHeadFrame);
    // The casts succeed only if the package items were created as their registered classes, so a
    // lost registration shows here as a null pointer.
    auto* entry = dynamic_cast<MyViewSubscribeItemCom*>(gui::TestDriver::Find("HomeView/subscribeItem"));
    auto* icon = dynamic_cast<VipHomeIconCom*>(my->ui->GetChild("vipHomeIcon"));
    ASSERT_TRUE(entry && entry->controller && icon);
    EXPECT_FALSE(my->vipHeadFrame->Visible());
    EXPECT_EQ(entry->controller->SelectedPage(), "unBuy");
    EXPECT_TRUE(icon->Visible());
    for (bool member : {true, false}) {
        // The change goes through UpdateVipVal and not through the isVip field, because the open
        // views have to hear of it. They are checked with no frame in between, first on becoming a
        // member and then on losing the membership.
        VipMgr::Inst().UpdateVipVal(member);
        EXPECT_EQ(my->vipHeadFrame->Visible(), member);
        EXPECT_EQ(entry->controller->SelectedPage(), member ? "hadBuy" : "unBuy");
        EXPECT_EQ(icon->Visible(), !member);
    }
}

TEST_F(MyViewTest, TheMembershipEntriesOpenTheScreenAndSayWhichWasTapped) {
    MyView* my = OpenHome(MyView::MY_TAB);
    ASSERT_TRUE(my);
    ASSERT_TRUE(gui::TestDriver::Tap("HomeView/subscribeItem"));
    env.RunFrames(2);
    EXPECT_TRUE(Shown("SubscribeView"));
    EXPECT_EQ(Tracked("vip_my_btn_click"), 1u);
    // The screen is closed before the second tap, as otherwise the next check would pass on the
    // window left by the first.
    UIMgr::Inst().CloseView("SubscribeView");
    env.RunFrames(2);
    ASSERT_TRUE(gui::TestDriver::Tap("HomeView/vipHomeIcon"));
    env.RunFrames(2);
    EXPECT_TRUE(Shown("SubscribeView"));
    EXPECT_EQ(Tracked("vip_home_btn_click"), 1u);
}

TEST_F(MyViewTest, ResetAsksOnlyWhenABuiltInAvatarIsChosen) {
    MyView* my = OpenHome(MyView::MY_TAB);
    ASSERT_TRUE(my);
    ASSERT_TRUE(gui::TestDriver::Tap("HomeView/resetAvatarBtn"));
    env.RunFrames(2);
    // With no built-in avatar chosen there is nothing to reset, so the tap ends in a toast and no
    // question is asked.
    EXPECT_EQ(sdk->toasts, std::vector<std::string>{MyView::THIRD_PARTY_AVATAR});
    EXPECT_FALSE(Shown("AlertMessageView"));

    // The choice is set in memory and in storage, as the reset has to clear both: the page reads
    // the one and the check below the other.
    AvatarMgr::Inst().userAvatar = AvatarMgr::Inst().curAvatar = "female2";
    LocalStorage::SetString(LocalStorageKeys::USER_AVATAR, "female2");
    engine::EventBus::Inst().Send(UserAvatarUpdateEvent{});
    ASSERT_TRUE(gui::TestDriver::Tap("HomeView/resetAvatarBtn"));
    env.RunFrames(2);
    EXPECT_EQ(TextOf("AlertMessageView/titleTxt"), MyView::RESET_TITLE);
    EXPECT_EQ(TextOf("AlertMessageView/contentTxt"), MyView::RESET_CONTENT);
    ASSERT_TRUE(ConfirmAlert());
    // The fallback "none" comes back when the key is gone, so this proves that the stored choice
    // was removed and not just emptied.
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::USER_AVATAR, "none"), "none");
    EXPECT_EQ(my->headIconLoader->Url(), MyView::DEFAULT_HEAD) << "the guest's default picture again";
    EXPECT_EQ(Tracked("change_avatar"), 0u) << "a reset is no new choice";
    // The count is still the one toast from the first tap, so the confirmed reset showed none.
    EXPECT_EQ(sdk->toasts.size(), 1u);
}

TEST_F(MyViewTest, TheAvatarTapOpensThePicker) {
    ASSERT_TRUE(OpenHome(MyView::MY_TAB));
    ASSERT_TRUE(gui::TestDriver::Tap("HomeView/headIconLoader"));
    env.RunFrames(2);
    EXPECT_TRUE(Shown("AvatarView"));
    EXPECT_EQ(Tracked("head_icon_click"), 1u);
}

TEST_F(MyViewTest, TheCheckInEntryAsksOnceWhileItsWaitShowsAndTellsOfAFailure) {
    MyView* my = OpenHome(MyView::MY_TAB);
    ASSERT_TRUE(my);
    // The counter belongs to a singleton and may not start at 0, so the test compares it with its
    // value before the tap.
    const int before = CheckInMgr::Inst().fetchCount;
    ASSERT_TRUE(gui::TestDriver::Tap("HomeView/checkInBtn"));
    // No frame has run since the tap, so the wait view must open within the tap's own handling.
    EXPECT_TRUE(Shown("LoadingWaitView"));
    EXPECT_EQ(Tracked("home_mypage_loginclick"), 1u) << "sent at once, not with the answer";
    // The handler is called directly as the second tap, so the guard is tested in the page itself
    // and does not depend on the wait view covering the button.
    my->OnSignClick();
    EXPECT_EQ(CheckInMgr::Inst().fetchCount, before + 1) << "a second tap while the wait shows asks nothing";
    // No service answers here: the request fails.
    ASSERT_TRUE(env.RunUntil([&] { return !sdk->toasts.empty(); }));
    EXPECT_EQ(sdk->toasts, std::vector<std::string>{"please try again"});
    env.RunFrames(2);
    EXPECT_FALSE(Shown("LoadingWaitView"));
    EXPECT_FALSE(Shown("DailyCheckInView"));
}

TEST_F(MyViewTest, SignOutAsksFirstAndAFailedUploadKeepsTheAccount) {
    // A service that refuses every upload, and counts them.
    qmtest::LoopbackHttpServer service;
    std::atomic<int> uploads{0};
    service.server.Post(R"(.*)", [&](const httplib::Request&, httplib::Response& res) {
        ++uploads;
        // The request itself succeeds and the refusal is in the body, so the page has to read
        // errno to learn that the upload failed.
        res.set_content(R"({"errno":1,"errmsg":"refused","data":null})", "application/json");
    });
    service.Start();
    NetConfig::baseUrl = service.Url();
    // The account is set before the window opens, so that the page is built with the sign-out
    // button showing and the tap can reach it.
    GameData::Inst().accountData = Account("Ada Moor");
    GameData::Inst().token = "service-token";
    LocalStorage::SetString("currentDiamondsCount", "40");
    MyView* my = OpenHome(MyView::MY_TAB);
    ASSERT_TRUE(my);
    ASSERT_TRUE(gui::TestDriver::Tap("HomeView/loginOutBtn"));
    env.RunFrames(2);
    EXPECT_EQ(TextOf("AlertMessageView/titleTxt"), "Notice");
    EXPECT_EQ(TextOf("AlertMessageView/contentTxt"), LoginView::LOGOUT_CONTENT);
    // Confirming starts the upload, and the direct call after it stands for a second sign-out made
    // before the first has ended.
    ASSERT_TRUE(ConfirmAlert());
    my->Logout();  // again while the wait shows
    ASSERT_TRUE(env.RunUntil([&] { return !Shown("LoadingWaitView"); }));
    // The extra second lets a second upload reach the service before the count is read. Without it
    // the check could pass too early.
    env.RunSeconds(1);
    EXPECT_EQ(uploads.load(), 1) << "one sign-out while its wait shows";
    // The account, the name line and the button are checked together, because a failed upload must
    // leave both the data and the page as they were.
    EXPECT_TRUE(GameData::Inst().accountData.has_value()) << "the upload failed: still signed in";
    EXPECT_EQ(my->loginTxt->Text(), "Ada Moor");
    EXPECT_TRUE(my->loginOutBtn->Visible());
    // The shared TearDown resets the account but not the token or the state of GameDataControl, so
    // this test clears both itself.
    GameDataControl::ResetForTests();
    GameData::Inst().token.clear();
}

}  // namespace
