// The sign-in screen, headless: its authored layout, the policy box, the
// carousel on the virtual clock, and signing in and out through it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AccountTestSupport.h"
#include "LocalService.h"
#include "ScriptedService.h"
#include "account/LoginMgr.h"
#include "account/LoginView.h"
#include "account/Player.h"
#include "app/Main.h"
#include "engine/EventBus.h"
#include "engine/Preferences.h"
#include "gui/GButton.h"
#include "gui/GList.h"
#include "gui/GLoader.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "model/AccountEvents.h"
#include "model/GameData.h"
#include "net/NetConfig.h"
#include "platform/SDKInterface.h"
#include "platform/SDKMgr.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace accounttest {
namespace {

// The desktop bridge, noting the pages it is asked to open.
class RecordingBridge : public SDKInterface {
public:
    explicit RecordingBridge(std::vector<std::string>* urls) : urls_(urls) {}
    void OpenUrl(const std::string& url) override { urls_->push_back(url); }

private:
    std::vector<std::string>* urls_;
};

class LoginViewTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        Main::RegisterClasses();
        SDKMgr::Inst().UseInterface(std::make_unique<RecordingBridge>(&openedUrls));
        LoginMgr::Inst().Init();
        Player::Inst().Init();
        auto& bus = engine::EventBus::Inst();
        bus.Register<LoginViewAutoCloseEvent>(this, [this](const LoginViewAutoCloseEvent&) { ++autoCloses; });
        bus.Register<LoginStateEvent>(this,
                                      [this](const LoginStateEvent& e) { states.push_back(e.isLogin); });
    }
    LoginView* Open() {
        UIMgr::Inst().OpenView("LoginView");
        env.RunSeconds(0.5);  // the slide-in
        auto* panel = UIMgr::Inst().GetView("LoginView");
        return panel ? panel->Owner().GetComponent<LoginView>() : nullptr;
    }
    static bool IsOpen() { return UIMgr::Inst().CheckViewOpen("LoginView"); }
    static gui::GButton* Button(const std::string& name) {
        return gui::TestDriver::Find<gui::GButton>("LoginView/" + name);
    }
    static bool SignInEnabled() {
        bool all = true, any = false;
        for (const char* name : {"fbLoginBtn", "googleLoginBtn", "appleLoginBtn"}) {
            auto* button = Button(name);
            EXPECT_NE(button, nullptr) << name;
            if (!button) continue;
            all = all && button->Enabled();
            any = any || button->Enabled();
        }
        EXPECT_EQ(all, any) << "the three buttons are enabled together";
        return all;
    }

    std::vector<std::string> openedUrls;
    std::vector<bool> states;
    int autoCloses = 0;
};

TEST_F(LoginViewTest, TheLayoutHoldsEveryChildAndOpensWithThePolicyTicked) {
    LoginView* view = Open();
    ASSERT_NE(view, nullptr) << env.Log().Dump();
    for (auto* child :
         std::initializer_list<void*>{view->fbBtn, view->googleBtn, view->appleBtn, view->policyBtn,
                                      view->desc, view->returnBtn, view->list, view->dotList})
        EXPECT_NE(child, nullptr);
    EXPECT_EQ(view->logoutBtn, nullptr);
    EXPECT_FALSE(env.Log().Contains(engine::LogLevel::Error, "LoginView")) << env.Log().Dump();
    EXPECT_TRUE(view->policyBtn->Selected());
    EXPECT_TRUE(SignInEnabled());
    EXPECT_TRUE(view->appleBtn->Visible()) << "the desktop offers every provider";
    EXPECT_EQ(view->list->NumItems(), LoginView::TIP_COUNT);
}

TEST_F(LoginViewTest, ThePolicyBoxEnablesTheSignInButtonsExactlyWhileTicked) {
    ASSERT_NE(Open(), nullptr);
    const bool expected[] = {false, true, false};
    for (bool enabled : expected) {
        ASSERT_TRUE(gui::TestDriver::Tap("LoginView/policyBtn"));
        EXPECT_EQ(SignInEnabled(), enabled);
    }
    EXPECT_FALSE(gui::TestDriver::Tap("LoginView/fbLoginBtn") &&
                 UIMgr::Inst().CheckViewOpen("LoadingWaitView"))
        << "a disabled button signs nobody in";
}

TEST_F(LoginViewTest, TheAppleButtonFollowsThePlatformAndItsVersion) {
    struct Case {
        const char* platform;
        const char* version;
        bool shown;
    } cases[] = {
        {"ANDROID", "14", false}, {"ANDROID", "", false},  {"IOS", "12.4", false},  {"IOS", "13.0", true},
        {"IOS", "13", true},      {"IOS", "16.1.2", true}, {"IOS", "9.3.5", false}, {"UNKNOWN", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoginView::ShowsAppleButton(c.platform, c.version), c.shown)
            << c.platform << " " << c.version;
}

TEST_F(LoginViewTest, LinksOpenTheLegalPagesOfThePlatform) {
    engine::Settings::Inst().Set("legal.url", "https://legal.example");
    struct Case {
        const char* link;
        const char* platform;
        const char* url;
    } cases[] = {
        {"link_license", "IOS", "https://legal.example/infos/quillmoor/terms.html"},
        {"link_privacy", "IOS", "https://legal.example/infos/quillmoor/privacy.html"},
        {"link_license", "ANDROID", "https://legal.example/infos/quillmoor/terms_android.html"},
        {"link_privacy", "UNKNOWN", "https://legal.example/infos/quillmoor/privacy_android.html"},
        {"goTerms", "ANDROID", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LoginView::LegalPageUrl(c.link, c.platform), c.url) << c.link;

    LoginView* view = Open();
    ASSERT_NE(view, nullptr);
    view->OnClickDesc("link_privacy");
    view->OnClickDesc("somewhere_else");
    EXPECT_EQ(openedUrls,
              std::vector<std::string>{"https://legal.example/infos/quillmoor/privacy_android.html"});
}

TEST_F(LoginViewTest, TheCarouselTurnsEveryFiveSecondsAndComesBackToTheFirstPicture) {
    LoginView* view = Open();
    ASSERT_NE(view, nullptr);
    auto dotSelected = [&](int i) {
        auto* dot = dynamic_cast<gui::GComponent*>(view->dotList->GetChildAt(i));
        return dot && dot->GetChild("select")->Visible() && !dot->GetChild("unselect")->Visible();
    };
    auto shownPicture = [&] {
        auto* cell =
            dynamic_cast<gui::GComponent*>(view->list->GetChildAt(view->list->GetFirstChildInView()));
        auto* iconCom = cell ? cell->GetChild<gui::GComponent>("iconCom") : nullptr;
        auto* icon = iconCom ? iconCom->GetChild<gui::GLoader>("icon") : nullptr;
        return icon ? icon->Url() : std::string();
    };
    EXPECT_EQ(shownPicture(), "ui://Login/login_tip_icon_1");
    EXPECT_TRUE(dotSelected(0));
    const int pages[] = {1, 2, 0};
    for (int page : pages) {
        env.RunSeconds(LoginView::AUTO_SCROLL_SECONDS);
        env.RunSeconds(1);  // the scroll's own animation
        EXPECT_EQ(view->listIndex, page);
        EXPECT_EQ(shownPicture(), "ui://Login/login_tip_icon_" + std::to_string(page + 1));
        for (int i = 0; i < LoginView::TIP_COUNT; ++i)
            EXPECT_EQ(dotSelected(i), i == page) << page << " " << i;
    }
}

TEST_F(LoginViewTest, TheReturnButtonClosesTheScreen) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(gui::TestDriver::Tap("LoginView/returnBtn"));
    env.RunSeconds(0.5);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(autoCloses, 0);
}

TEST_F(LoginViewTest, ASignOutEventOrAFailedSignInLeavesTheScreenOpen) {
    ScriptedService scripted;
    NetConfig::baseUrl = scripted.Origin();
    scripted.Queue(
        ScriptedService::Fail(4003, "Sign-in failed: the account proof does not match this account."));
    ASSERT_NE(Open(), nullptr);
    engine::EventBus::Inst().Send(LoginStateEvent{false, nullptr});
    env.RunSeconds(0.5);
    EXPECT_TRUE(IsOpen());

    ASSERT_TRUE(gui::TestDriver::Tap("LoginView/googleLoginBtn"));
    ASSERT_TRUE(
        PumpUntil([] { return gui::TestDriver::DumpTree().find("login failed") != std::string::npos; }));
    env.RunSeconds(0.5);
    EXPECT_TRUE(IsOpen());
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("LoadingWaitView"));
    EXPECT_EQ(autoCloses, 0);
}

TEST_F(LoginViewTest, ASuccessfulSignInClosesTheScreenAndTellsTheReader) {
    LocalService service;
    std::string error;
    ASSERT_TRUE(service.Start(&error)) << error;
    NetConfig::baseUrl = service.Origin();
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(gui::TestDriver::Tap("LoginView/fbLoginBtn"));
    EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("LoadingWaitView"));
    ASSERT_TRUE(PumpUntil([this] { return autoCloses == 1; })) << env.Log().Dump();
    env.RunFrames(2);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(states, std::vector<bool>{true});
    EXPECT_EQ(GameData::Inst().channel, "facebook");
}

TEST_F(LoginViewTest, SigningOutAsksFirstThenUploadsEverythingAndClears) {
    LocalService service;
    std::string error;
    ASSERT_TRUE(service.Start(&error)) << error;
    NetConfig::baseUrl = service.Origin();
    LoginView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(gui::TestDriver::Tap("LoginView/appleLoginBtn"));
    ASSERT_TRUE(PumpUntil([this] { return autoCloses == 1; }));
    Player::Inst().AddDiamond(15, false);
    LocalStorage::SetString(LocalStorageKeys::MUSIC, std::string("0"));

    view = Open();
    ASSERT_NE(view, nullptr);
    view->OnClickLogout();
    env.RunFrames(2);
    EXPECT_FALSE(IsOpen()) << "the screen closes before the question";
    ASSERT_TRUE(UIMgr::Inst().CheckViewOpen("AlertMessageView"));
    EXPECT_NE(gui::TestDriver::Find("AlertMessageView/closeBtn"), nullptr);
    EXPECT_TRUE(GameData::Inst().accountData) << "nothing happens before YES";

    ASSERT_TRUE(gui::TestDriver::Tap("AlertMessageView/confirmBtn"));
    ASSERT_TRUE(PumpUntil([this] { return states.size() == 2; })) << env.Log().Dump();
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_FALSE(GameData::Inst().accountData);
    EXPECT_TRUE(GameData::Inst().token.empty());
    EXPECT_FALSE(engine::Preferences::Inst().HasKey(LocalStorageKeys::LAST_LOGIN_CHANNEL));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30);
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::MUSIC), "0") << "device settings survive";
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("LoadingWaitView"));
    EXPECT_TRUE(env.Log().Contains("上传数据成功"));
}

TEST_F(LoginViewTest, ASignOutWhoseUploadFailsKeepsTheUserSignedIn) {
    GameData::Inst().accountData = AccountData{1, "fb-2", "", "Ann", "", ""};  // no service token
    LoginView::Logout();
    EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("LoadingWaitView"));
    ASSERT_TRUE(
        PumpUntil([] { return gui::TestDriver::DumpTree().find("logout failed") != std::string::npos; }));
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("LoadingWaitView"));
    EXPECT_TRUE(GameData::Inst().accountData);
    EXPECT_TRUE(states.empty());
}

}  // namespace
}  // namespace accounttest
