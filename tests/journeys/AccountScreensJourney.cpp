// Journey 4: the store (a diamond pack bought, the success dialog, the
// balance), the daily check-in claim, an achievement claim, the avatar,
// settings and, behind the settings' swipe sequence, the debug panel.
#include "JourneySupport.h"

namespace journeys {
namespace {

class AccountScreens : public JourneyTest {
protected:
    int Diamonds() { return app->State().value("diamonds", -1); }
    int Tickets() { return app->State().value("tickets", -1); }
    // Taps and waits for the view to come on top and settle.
    void Open(const std::string& button, const std::string& below, const std::string& view) {
        ASSERT_TRUE(app->TapNamed(button, below)) << app->LastError();
        ASSERT_TRUE(app->WaitView(view)) << app->LastError() << "; on top: " << app->TopView();
        // A view may fill in a moment after it opens.
        app->Pause(0.5);
        ASSERT_TRUE(app->WaitIdle());
    }
    void Back(const std::string& view, const std::string& to = "HomeView") {
        ASSERT_TRUE(app->TapNamed("returnBtn", view) || app->TapNamed("closeBtn", view)) << app->LastError();
        ASSERT_TRUE(app->WaitView(to)) << app->LastError() << "; on top: " << app->TopView();
        ASSERT_TRUE(app->WaitIdle());
    }
};

TEST_F(AccountScreens, store_checkin_achievement_avatar_settings_debug) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(ReachHome());

    // A chapter of the chat story, read first: the achievement below counts it.
    ASSERT_NO_FATAL_FAILURE(OpenStory("Midnight Group Chat", "ChatReadView"));
    qmtest::ReadOptions read;
    read.seed = 4;
    read.until = InSecondChapter;
    const qmtest::ReadResult chat = qmtest::ReadAsPerson(*app, read);
    ASSERT_TRUE(chat.done) << "the chat story stopped: " << chat.stuck;
    ASSERT_NO_FATAL_FAILURE(BackHome());

    // The store, from the balance's "+".
    ASSERT_TRUE(app->TapNamed("diamondBtn", "HomeView")) << app->LastError();
    ASSERT_TRUE(app->WaitView("PurchaseView") || app->TopView() == "AlertMessageView");
    app->WaitIdle();
    Snap("store");
    int diamonds = Diamonds(), tickets = Tickets();
    // A guest is asked to sign in first (the question may come a moment
    // after the store opens); a person says yes and taps the pack again.
    bool success = false;
    for (int attempt = 0; attempt < 3 && !success; ++attempt) {
        if (app->TopView() == "PurchaseView") {
            ASSERT_TRUE(app->TapNamed("$0.99", "PurchaseView")) << app->LastError();
        }
        success = app->WaitView("PurchaseSuccessView", 5);
        if (!success && app->TopView() == "AlertMessageView") {
            app->WaitIdle();
            Snap("store-sign-in");
            ASSERT_TRUE(app->TapNamed("confirmBtn", "AlertMessageView")) << app->LastError();
            ASSERT_TRUE(app->WaitView("PurchaseView")) << app->LastError();
            ASSERT_TRUE(app->WaitIdle());
        }
    }
    ASSERT_TRUE(success) << "no success dialog; on top: " << app->TopView();
    ASSERT_TRUE(app->WaitIdle());
    Snap("purchase-success");
    EXPECT_EQ(Diamonds(), diamonds + 30);
    EXPECT_EQ(Tickets(), tickets + 5);
    EXPECT_TRUE(app->FindNode(std::to_string(diamonds + 30), "PurchaseView")) << "the store's balance";
    ASSERT_TRUE(app->TapAt(375, 1250));  // outside the dialog's panel
    ASSERT_TRUE(app->WaitView("PurchaseView")) << app->LastError();
    ASSERT_TRUE(app->WaitIdle());
    ASSERT_NO_FATAL_FAILURE(Back("PurchaseView"));
    ASSERT_NO_FATAL_FAILURE(ClosePopups());

    // The daily check-in, from My page.
    ASSERT_TRUE(app->TapNamed("myBtn", "HomeView")) << app->LastError();
    ASSERT_TRUE(app->WaitIdle());
    Snap("my");
    ASSERT_NO_FATAL_FAILURE(Open("checkInBtn", "HomeView/myView", "DailyCheckInView"));
    Snap("check-in");
    const int beforeClaim = Diamonds();
    ASSERT_TRUE(app->TapNamed("checkInBtn", "DailyCheckInView")) << app->LastError();
    app->Pause(0.5);
    ASSERT_TRUE(app->WaitIdle());
    Snap("check-in-claimed");
    EXPECT_GT(Diamonds(), beforeClaim) << "the claim paid nothing";
    for (int i = 0; i < 5 && app->TopView() != "HomeView"; ++i) {
        const std::string top = app->TopView();
        if (!app->TapNamed("closeBtn", top) && !app->TapNamed("confirmBtn", top)) app->Pause(0.5);
        app->WaitIdle();
    }
    ASSERT_EQ(app->TopView(), "HomeView");

    // An achievement: the chapter read first finished the first stage of "Page Turner".
    ASSERT_NO_FATAL_FAILURE(Open("clickNode", "HomeView/myView", "AchievementView"));
    Snap("achievements");
    bool claimed = false;
    const qmtest::json items = app->Nodes();
    for (const auto& node : items) {
        if (claimed) break;
        const std::string path = node.value("path", "");
        if (path.rfind("AchievementView/list", 0) != 0 || node.value("type", "") != "AchievementItemCom")
            continue;
        const auto& r = node["rect"];
        if (!app->TapAt(r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2))
            continue;
        app->Pause(0.3);
        app->WaitIdle();
        if (app->TopView() != "AchievementRewardView") continue;
        const int before = Diamonds();
        app->TapNamed("CLAIM", "AchievementRewardView");
        app->Pause(0.5);
        app->WaitIdle();
        claimed = Diamonds() > before;
        Snap(claimed ? "achievement-claimed" : "achievement-not-ready");
        for (int i = 0; i < 5 && app->TopView() != "AchievementView"; ++i) {
            const std::string top = app->TopView();
            if (!app->TapNamed("closeBtn", top) && !app->TapNamed("confirmBtn", top)) app->Pause(0.5);
            app->WaitIdle();
        }
    }
    EXPECT_TRUE(claimed) << "no achievement paid its reward";
    ASSERT_NO_FATAL_FAILURE(Back("AchievementView"));

    // The avatar.
    ASSERT_NO_FATAL_FAILURE(Open("headIconCmp", "HomeView/myView", "AvatarView"));
    Snap("avatar");
    ASSERT_TRUE(app->TapNamed("avatarIcon", "AvatarView/list/lists/femaleList")) << app->LastError();
    app->WaitIdle();
    Snap("avatar-chosen");
    ASSERT_NO_FATAL_FAILURE(Back("AvatarView"));

    // Settings, through the drawer, and the debug panel behind its swipes.
    ASSERT_NO_FATAL_FAILURE(Open("drawerBtn", "HomeView", "HomeDrawerView"));
    Snap("drawer");
    ASSERT_NO_FATAL_FAILURE(Open("settingBtn", "HomeDrawerView", "SettingView"));
    Snap("settings");
    // On the empty part of the screen, below the rows.
    const float swipes[6][4] = {{150, 700, 550, 700}, {375, 620, 375, 1100}, {550, 620, 150, 1100},
                                {150, 900, 550, 900}, {150, 620, 550, 1100}, {375, 620, 375, 1100}};
    for (const auto& s : swipes) {
        ASSERT_TRUE(app->Drag(s[0], s[1], s[2], s[3], 0.25)) << app->LastError();
        app->Pause(0.2);
    }
    ASSERT_TRUE(app->WaitIdle());
    Snap("settings-developer");
    ASSERT_NO_FATAL_FAILURE(Open("gmBtn", "SettingView", "GmView"));
    Snap("debug-panel");
    const int beforeGm = Diamonds();
    ASSERT_TRUE(app->TapNamed("addDiamond", "GmView")) << app->LastError();
    app->Pause(0.2);
    EXPECT_EQ(Diamonds(), beforeGm + 100);
}

}  // namespace
}  // namespace journeys
