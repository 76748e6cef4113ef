// My page, the avatar picker, the settings and the membership screen as a
// user sees them, drawn offscreen at the design size; each main part must
// show on the picture, not a blank patch. QM_SCREENSHOT_DIR, when set, keeps a copy.
#include <gtest/gtest.h>

#include "MyPageFixture.h"
#include "engine/EventBus.h"
#include "gui/FontManager.h"
#include "model/AvatarEvents.h"
#include "support/Screenshot.h"

namespace {

using qmtest::Pixel;

// Opens windows with a font and an offscreen picture ready, then measures rectangles given as x,
// y, width and height. Counting colours suits pictures, because an empty patch has a single
// colour, and counting bright pixels suits light text. The limits sit low: they prove that
// something was drawn, not that it looks exactly right.
class MyPageScreenshotTest : public mypagetest::MyPageTest {
protected:
    void SetUp() override {
        MyPageTest::SetUp();
        // The text checks need a font that can be drawn, so it is registered before a window
        // opens.
        ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
        ASSERT_TRUE(shot.Open());
        // Index 3 is My page, so opening the home window shows it without a tab change.
        HomeData::Inst().TabIndex = 3;
    }
    void Shoot(const std::string& name) { shot.Take(env.DataDir(), name); }
    Pixel At(int x, int y) const { return shot.At(x, y); }
    int Colours(int x, int y, int w, int h) const { return shot.Colours(x, y, w, h); }
    int Bright(int x, int y, int w, int h, int level = 200) const { return shot.Bright(x, y, w, h, level); }
    qmtest::Screenshot shot;
};

TEST_F(MyPageScreenshotTest, AGuestSeesTheDefaultPictureTheSignInOfferAndTheEntries) {
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    env.RunSeconds(1.0);
    Shoot("my_guest.png");

    EXPECT_GT(Colours(100, 146, 160, 160), 6) << "the default picture";
    EXPECT_GT(Bright(292, 146, 200, 64), 150) << "the name line \"Guest\"";
    EXPECT_GT(Colours(292, 212, 400, 56), 4) << "the sign-in reward tip";
    EXPECT_GT(Bright(300, 322, 120, 50), 100) << "the sign-in button's label";
    EXPECT_GT(Colours(60, 436, 690, 140), 8) << "the membership entry";
    EXPECT_GT(Colours(60, 606, 330, 150), 8) << "the check-in entry";
    EXPECT_GT(Colours(420, 606, 330, 150), 8) << "the free-diamond item";
    EXPECT_GT(Colours(272, 18, 64, 64), 6) << "the membership button of the top bar";
    EXPECT_GT(Colours(0, 1210, 750, 124), 8) << "the tab bar";
}

TEST_F(MyPageScreenshotTest, AMemberSeesTheChosenAvatarInTheGoldFrame) {
    AccountData account;
    account.name = "Ada Moor";
    GameData::Inst().accountData = account;
    AvatarMgr::Inst().userAvatar = AvatarMgr::Inst().curAvatar = "female4";
    VipMgr::Inst().isVip = true;
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    env.RunSeconds(1.0);
    Shoot("my_member.png");
    // The picture has already been taken and the checks below read only its pixels, so the state
    // can be put back here.
    VipMgr::Inst().isVip = false;
    GameData::Inst().accountData.reset();

    int gold = 0;
    // The scan follows one row from left of the avatar to right of it, so it crosses the frame on
    // both sides. Gold here means strong red, green between 150 and 210 and little blue.
    for (int x = 80; x < 300; ++x) {
        const Pixel p = At(x, 230);
        gold += p.r > 220 && p.g > 150 && p.g < 210 && p.b < 110;
    }
    EXPECT_GT(gold, 4) << "the member frame around the avatar";
    // This rectangle lies inside the one used for the guest's picture, so that the colours counted
    // come mainly from the avatar and less from the frame.
    EXPECT_GT(Colours(110, 166, 120, 120), 8) << "the chosen avatar";
    EXPECT_GT(Bright(292, 146, 300, 64), 150) << "the account name";
    // Exactly one colour means that nothing but the plain background is left where the button was.
    EXPECT_EQ(Colours(272, 18, 64, 64), 1) << "no membership button for a member";
}

TEST_F(MyPageScreenshotTest, ThePickerShowsBothListsAndThePendingChoice) {
    AvatarMgr::Inst().userAvatar = AvatarMgr::Inst().curAvatar = "female2";
    // The picker opens from My page: the home window's package, with the pictures, is loaded.
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    env.RunSeconds(0.5);
    ASSERT_TRUE(UIMgr::Inst().OpenView("AvatarView"));
    env.RunSeconds(1.0);
    // The pending choice lives in curAvatar while userAvatar stays at "female2". The event then
    // tells the open picker to move its ring.
    AvatarMgr::Inst().curAvatar = "female7";
    engine::EventBus::Inst().Send(UserAvatarChangeEvent{"female7"});
    env.RunSeconds(0.2);
    Shoot("avatar_picker.png");

    EXPECT_GT(Bright(200, 40, 350, 70), 100) << "the title";
    // Pictures are 160 wide and start 176 apart, so the fourth begins at 31 + 3 * 176 = 559 and
    // ends at 719.
    for (int col = 0; col < 4; ++col)
        EXPECT_GT(Colours(31 + col * 176, 248, 160, 160), 8) << "the first row's picture " << col;
    // The width covers the whole row at once: 3 * 176 + 160 = 688.
    EXPECT_GT(Colours(31, 852, 688, 160), 20) << "the male row";
    // female7 is the third picture of the second row: its ring is gold.
    int gold = 0;
    // The second row starts at 248 + 176 = 424. The scan runs down the middle of the third column,
    // x = 31 + 352 + 80 = 463, and so crosses the ring at its top and bottom.
    for (int y = 424; y < 584; ++y) {
        const Pixel p = At(31 + 2 * 176 + 80, y);
        gold += p.r > 220 && p.g > 150 && p.g < 210 && p.b < 110;
    }
    EXPECT_GT(gold, 4) << "the ring of the pending choice";
}

TEST_F(MyPageScreenshotTest, TheSettingsShowTheSwitchesAndTheDeveloperButtons) {
    // The switch is stored before the view opens, so that the developer buttons are there when the
    // view is first drawn.
    LocalStorage::SetBool(LocalStorageKeys::GM_SWITCH_ON, true);
    ASSERT_TRUE(UIMgr::Inst().OpenView("SettingView"));
    env.RunSeconds(1.0);
    Shoot("settings_developer.png");

    EXPECT_GT(Bright(200, 40, 350, 70), 100) << "the title";
    for (int y : {170, 300, 430}) {
        EXPECT_GT(Bright(60, y + 27, 56, 56), 60) << "the row icon at " << y;
        EXPECT_GT(Bright(140, y + 30, 200, 50), 80) << "the row label at " << y;
    }
    // One pixel near the top of the switch is enough: strong red and blue with weaker green is the
    // colour of its on state.
    const Pixel on = At(640, 197 + 10);
    EXPECT_TRUE(on.r > 180 && on.b > 180 && on.g < 140) << "the music switch shows on";
    // The buttons sit 116 apart, and their labels are measured at level 180 instead of the default
    // 200.
    for (int y : {670, 786, 902})
        EXPECT_GT(Bright(150, y + 25, 450, 46, 180), 80) << "a developer button at " << y;
}

TEST_F(MyPageScreenshotTest, TheMembershipScreenShowsTheOfferItsActionsAndLinks) {
    ASSERT_TRUE(UIMgr::Inst().OpenView("SubscribeView"));
    env.RunSeconds(1.0);
    Shoot("membership.png");

    EXPECT_GT(Colours(30, 130, 690, 320), 12) << "the banner";
    EXPECT_GT(Bright(100, 480, 550, 60), 200) << "the heading";
    // The benefit rows are 100 apart, so the icons start at 608, 708, 808 and 908.
    for (int i = 0; i < 4; ++i) EXPECT_GT(Colours(60, 608 + i * 100, 72, 72), 6) << "the benefit icon " << i;
    // The discounts row's tag: white in the icon's middle-right, where a clock face has its ring's hole.
    const Pixel tag = At(60 + 50, 908 + 36);
    EXPECT_TRUE(tag.r > 230 && tag.g > 230 && tag.b > 230) << "the discount tag";
    // A single pixel stands for the button here, so its place must stay on the gold fill and clear
    // of the label.
    const Pixel gold = At(150, 1060);
    EXPECT_TRUE(gold.r > 220 && gold.g > 150 && gold.b < 110) << "the gold subscribe button";
    // The last two areas hold little more than text on an even ground, so a handful of shades is
    // enough to show that they were drawn.
    EXPECT_GT(Colours(570, 36, 160, 80), 3) << "the restore button";
    EXPECT_GT(Colours(50, 1134, 650, 130), 3) << "the legal text";
}

}  // namespace
