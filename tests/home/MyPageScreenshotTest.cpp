// My page, the avatar picker, the settings and the membership screen as a
// user sees them, drawn offscreen at the design size; each main part must
// show on the picture, not a blank patch. QM_SCREENSHOT_DIR, when set, keeps a copy.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "economy/VipMgr.h"
#include "engine/EventBus.h"
#include "gui/FontManager.h"
#include "gui/GRoot.h"
#include "gui/UIObjectFactory.h"
#include "gui/render/SdlDisplay.h"
#include "home/AvatarMgr.h"
#include "home/AvatarView.h"
#include "home/BaseTokenBar.h"
#include "home/HomeData.h"
#include "home/HomeView.h"
#include "home/MyPageLinks.h"
#include "home/MyView.h"
#include "home/MyViewSubscribeItemCom.h"
#include "home/SettingView.h"
#include "home/StoryView.h"
#include "home/SubscribeView.h"
#include "home/VipHomeIconCom.h"
#include "model/AvatarEvents.h"
#include "model/GameData.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace {

namespace fs = std::filesystem;

struct Pixel {
    int r, g, b;
};

class MyPageScreenshotTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        for (const char* package : {"Home", "Avatar", "Setting", "Subscribe"})
            fs::copy(engine::AssetsDir() + "/ui/" + package, assets.Path() + "/ui/" + package,
                     fs::copy_options::recursive);
        ViewFactory::Register<HomeView>("HomeView");
        ViewFactory::Register<StoryView>("StoryView");
        ViewFactory::Register<BaseTokenBar>("BaseTokenBar");
        ViewFactory::Register<MyView>("MyView");
        ViewFactory::Register<AvatarView>("AvatarView");
        ViewFactory::Register<SettingView>("SettingView");
        ViewFactory::Register<SubscribeView>("SubscribeView");
        gui::UIObjectFactory::SetPackageItemExtension<VipHomeIconCom>(VipHomeIconCom::ITEM_URL);
        gui::UIObjectFactory::SetPackageItemExtension<MyViewSubscribeItemCom>(
            MyViewSubscribeItemCom::ITEM_URL);
        ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
        ASSERT_TRUE(display.OpenOffscreen());
        HomeData& data = HomeData::Inst();
        data.novelListList.clear();
        data.categoryNovelDic.clear();
        data.allNovelDic.clear();
        data.lastReadNovelIdList.clear();
        data.storyBannerList.reset();
        data.recommendNovel.reset();
        data.TabIndex = 3;
        LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
        GameData::Inst().accountData.reset();
        AvatarMgr::Inst().curAvatar.clear();
        AvatarMgr::Inst().userAvatar.clear();
        MyPageLinks::Reset();
    }
    void TearDown() override {
        if (shot) SDL_FreeSurface(shot);
        HomeData::Inst().TabIndex = 0;
        UiTest::TearDown();
    }
    void Shoot(const std::string& name) {
        const std::string path = env.DataDir() + "/" + name;
        ASSERT_TRUE(display.SaveScreenshot(path));
        if (const char* keep = std::getenv("QM_SCREENSHOT_DIR"))
            fs::copy_file(path, fs::path(keep) / name, fs::copy_options::overwrite_existing);
        SDL_Surface* loaded = IMG_Load(path.c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        if (shot) SDL_FreeSurface(shot);
        shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_EQ(shot->w, 750);
        ASSERT_EQ(shot->h, 1334);
    }
    Pixel At(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    // Distinct colours in a rectangle, coarsely binned: a blank patch has one or two.
    int Colours(int x, int y, int w, int h) const {
        std::set<int> bins;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const Pixel p = At(i, j);
                bins.insert((p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4));
            }
        return static_cast<int>(bins.size());
    }
    // Pixels of a rectangle brighter than `level` in every channel (light text and icons).
    int Bright(int x, int y, int w, int h, int level = 200) const {
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const Pixel p = At(i, j);
                n += p.r > level && p.g > level && p.b > level;
            }
        return n;
    }
    gui::SdlDisplay display;
    SDL_Surface* shot = nullptr;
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
    VipMgr::Inst().isVip = false;
    GameData::Inst().accountData.reset();

    int gold = 0;
    for (int x = 80; x < 300; ++x) {
        const Pixel p = At(x, 230);
        gold += p.r > 220 && p.g > 150 && p.g < 210 && p.b < 110;
    }
    EXPECT_GT(gold, 4) << "the member frame around the avatar";
    EXPECT_GT(Colours(110, 166, 120, 120), 8) << "the chosen avatar";
    EXPECT_GT(Bright(292, 146, 300, 64), 150) << "the account name";
    EXPECT_EQ(Colours(272, 18, 64, 64), 1) << "no membership button for a member";
}

TEST_F(MyPageScreenshotTest, ThePickerShowsBothListsAndThePendingChoice) {
    AvatarMgr::Inst().userAvatar = AvatarMgr::Inst().curAvatar = "female2";
    // The picker opens from My page: the home window's package, with the pictures, is loaded.
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    env.RunSeconds(0.5);
    ASSERT_TRUE(UIMgr::Inst().OpenView("AvatarView"));
    env.RunSeconds(1.0);
    AvatarMgr::Inst().curAvatar = "female7";
    engine::EventBus::Inst().Send(UserAvatarChangeEvent{"female7"});
    env.RunSeconds(0.2);
    Shoot("avatar_picker.png");

    EXPECT_GT(Bright(200, 40, 350, 70), 100) << "the title";
    for (int col = 0; col < 4; ++col)
        EXPECT_GT(Colours(31 + col * 176, 248, 160, 160), 8) << "the first row's picture " << col;
    EXPECT_GT(Colours(31, 852, 688, 160), 20) << "the male row";
    // female7 is the third picture of the second row: its ring is gold.
    int gold = 0;
    for (int y = 424; y < 584; ++y) {
        const Pixel p = At(31 + 2 * 176 + 80, y);
        gold += p.r > 220 && p.g > 150 && p.g < 210 && p.b < 110;
    }
    EXPECT_GT(gold, 4) << "the ring of the pending choice";
}

TEST_F(MyPageScreenshotTest, TheSettingsShowTheSwitchesAndTheDeveloperButtons) {
    LocalStorage::SetBool(LocalStorageKeys::GM_SWITCH_ON, true);
    ASSERT_TRUE(UIMgr::Inst().OpenView("SettingView"));
    env.RunSeconds(1.0);
    Shoot("settings_developer.png");

    EXPECT_GT(Bright(200, 40, 350, 70), 100) << "the title";
    for (int y : {170, 300, 430}) {
        EXPECT_GT(Bright(60, y + 27, 56, 56), 60) << "the row icon at " << y;
        EXPECT_GT(Bright(140, y + 30, 200, 50), 80) << "the row label at " << y;
    }
    const Pixel on = At(640, 197 + 10);
    EXPECT_TRUE(on.r > 180 && on.b > 180 && on.g < 140) << "the music switch shows on";
    for (int y : {670, 786, 902})
        EXPECT_GT(Bright(150, y + 25, 450, 46, 180), 80) << "a developer button at " << y;
}

TEST_F(MyPageScreenshotTest, TheMembershipScreenShowsTheOfferItsActionsAndLinks) {
    ASSERT_TRUE(UIMgr::Inst().OpenView("SubscribeView"));
    env.RunSeconds(1.0);
    Shoot("membership.png");

    EXPECT_GT(Colours(30, 130, 690, 320), 12) << "the banner";
    EXPECT_GT(Bright(100, 480, 550, 60), 200) << "the heading";
    for (int i = 0; i < 4; ++i) EXPECT_GT(Colours(60, 608 + i * 100, 72, 72), 6) << "the benefit icon " << i;
    const Pixel gold = At(150, 1060);
    EXPECT_TRUE(gold.r > 220 && gold.g > 150 && gold.b < 110) << "the gold subscribe button";
    EXPECT_GT(Colours(570, 36, 160, 80), 3) << "the restore button";
    EXPECT_GT(Colours(50, 1134, 650, 130), 3) << "the legal text";
}

}  // namespace
