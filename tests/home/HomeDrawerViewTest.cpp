// The home drawer: what it shows to guests and signed-in users, the Apple
// button by system version, the terms box, the legal pages by platform, the
// feedback mail, and the settings opened only after the slide out.
#include <gtest/gtest.h>

#include <filesystem>

#include "DrawerFixtures.h"
#include "engine/EventBus.h"
#include "engine/Settings.h"
#include "gui/GButton.h"
#include "gui/UIPanel.h"
#include "home/HomeDrawerView.h"
#include "model/AccountEvents.h"
#include "model/GameData.h"
#include "platform/BaseInfo.h"
#include "platform/SDKMgr.h"
#include "ui/CommonWinMgr.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace {

namespace fs = std::filesystem;

// An empty view under the settings view's name, enough to see whether and when the drawer opens
// it.
class SettingStub : public BaseView {};

// The drawer is built from the real Home assets, while a recording bridge takes the place of the
// platform SDK. Tests call the click handlers directly, advance time with env.RunSeconds, and read
// the outcome from the view, from UIMgr or from the bridge's log. The platform is switched by
// writing the view's own field.
class HomeDrawerViewTest : public uitest::UiTest {
protected:
    // Owned by the fixture; the recording bridge given to SDKMgr only holds its address.
    hometest::BridgeLog bridge;

    void SetUp() override {
        UiTest::SetUp();
        fs::copy(engine::AssetsDir() + "/ui/Home", assets.Path() + "/ui/Home", fs::copy_options::recursive);
        CommonWinMgr::RegisterViewClasses();
        ViewFactory::Register<HomeDrawerView>("HomeDrawerView");
        WritePackage("Stub", {"SettingView"});
        // The template refers to the class by its text name, which is why the same name is
        // registered on the next line.
        WriteTemplate("SettingView", "Stub", "SettingView", R"([{"class": "SettingStub"}])");
        ViewFactory::Register<SettingStub>("SettingStub");
        SDKMgr::Inst().UseInterface(std::make_unique<hometest::RecordingBridge>(&bridge));
        // The account lives in a singleton, so one left by an earlier test would make this one
        // start signed in.
        GameData::Inst().accountData.reset();
        BaseInfo::ResetForTests();
    }
    HomeDrawerView* Open() {
        // ASSERT_TRUE cannot be used in a function that returns a value. A failed opening
        // therefore gives null, and callers assert on the pointer before using it.
        EXPECT_TRUE(UIMgr::Inst().OpenView("HomeDrawerView"));
        gui::UIPanel* panel = UIMgr::Inst().GetView("HomeDrawerView");
        return panel ? panel->Owner().GetComponent<HomeDrawerView>() : nullptr;
    }
};

TEST_F(HomeDrawerViewTest, SlidesInUnderTheModalWaitAndShowsSignInToGuestsOnly) {
    HomeDrawerView* view = Open();
    ASSERT_TRUE(view && view->content);
    // The panel starts wholly off the left edge with half its width to spare: 400 wide, it would
    // begin at -600.
    EXPECT_FLOAT_EQ(view->content->X(), -1.5f * view->content->Width());
    EXPECT_TRUE(gui::GRoot::Inst().ModalWaiting());
    // Long enough for the slide in to finish, after which the modal wait must be lifted as well.
    env.RunSeconds(0.3);
    EXPECT_FLOAT_EQ(view->content->X(), 0);
    EXPECT_FALSE(gui::GRoot::Inst().ModalWaiting());
    EXPECT_TRUE(view->loginGroup->Visible());
    // A sign-in that failed leaves it open with the block shown; a sign-out shows it again.
    engine::EventBus::Inst().Send(LoginStateEvent{false, nullptr});
    EXPECT_TRUE(view->loginGroup->Visible());
    // The account is stored before the event is sent, so a listener that looks it up already finds
    // a signed-in user.
    GameData::Inst().accountData = AccountData{};
    engine::EventBus::Inst().Send(LoginStateEvent{true, nullptr});
    EXPECT_FALSE(view->loginGroup->Visible());
    env.RunSeconds(0.5);
    EXPECT_EQ(UIMgr::Inst().GetView("HomeDrawerView"), nullptr) << "closed after the sign-in";
    // Opened while signed in: no sign-in block.
    view = Open();
    // The earlier view was closed, so its pointer must not be used again; Open() has replaced it.
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->loginGroup->Visible());
}

TEST_F(HomeDrawerViewTest, TheTermsBoxGatesTheThreeSignInButtons) {
    HomeDrawerView* view = Open();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->loginPolicyBtn->Selected()) << "ticked at each opening";
    // The box starts ticked, so this order tries both changes: ticked to clear, clear to ticked,
    // and back again.
    for (bool ticked : {false, true, false}) {
        view->loginPolicyBtn->SetSelected(ticked);
        view->OnClickLoginPolicyBtn();
        for (gui::GButton* b : {view->fbBtn, view->googleBtn, view->appleBtn})
            EXPECT_EQ(b->Enabled(), ticked);
    }
    // The loop ended with the box clear and the buttons disabled, so it is ticked again before the
    // sign-ins.
    view->loginPolicyBtn->SetSelected(true);
    view->OnClickLoginPolicyBtn();
    view->OnClickFbBtn();
    view->OnClickGoogleBtn();
    view->OnClickAppleBtn();
    // The fb, Google and Apple buttons must ask for login types 1, 2 and 3, once each and in the
    // order they were called.
    EXPECT_EQ(bridge.logins, (std::vector<int>{1, 2, 3}));
    EXPECT_NE(UIMgr::Inst().GetView("LoadingWaitView"), nullptr);
}

TEST_F(HomeDrawerViewTest, TheAppleButtonFollowsPlatformAndSystemVersion) {
    // The version counts on IOS only, where 13 is the lowest that shows the button: "12.4" hides
    // it, while "13" without a minor part and "13.0.1" show it. ANDROID hides it even at "14", and
    // an unknown platform shows it even at "1".
    struct Case {
        const char* platform;
        const char* version;
        bool shown;
    } cases[] = {
        {"IOS", "12.4", false}, {"IOS", "13", true},      {"IOS", "13.0.1", true},
        {"IOS", "14.2", true},  {"ANDROID", "14", false}, {"UNKNOWN", "1", true},
    };
    HomeDrawerView* view = Open();
    ASSERT_TRUE(view);
    for (const Case& c : cases) {
        // Without this, the button hidden by the "12.4" case would still be hidden when the "13"
        // case starts.
        view->appleBtn->SetVisible(true);  // as laid out
        CommonParams params;
        params.system_version = c.version;
        bridge.commonParams = params;
        view->platform = c.platform;
        view->UpdateAppleBtn();
        EXPECT_EQ(view->appleBtn->Visible(), c.shown) << c.platform << " " << c.version;
    }
}

TEST_F(HomeDrawerViewTest, LegalPagesOpenByPlatform) {
    // Read from the same settings as the app uses, so the expected addresses follow the configured
    // host.
    const std::string host = engine::Settings::Inst().GetString("legal.url");
    HomeDrawerView* view = Open();
    ASSERT_TRUE(view);
    struct Case {
        const char* platform;
        std::function<void()> tap;
        std::string url;  // empty: nothing opens
    };
    // The buttons and the text links follow different rules. In these cases a button opens a page
    // on ANDROID only, while a link also works on IOS, with the page name without a suffix, and
    // falls back to the _android page on an unknown platform. An unknown link name opens nothing.
    const std::vector<Case> cases = {
        {"ANDROID", [&] { view->OnClickPolicyBtn(); }, host + "/infos/quillmoor/privacy_android.html"},
        {"ANDROID", [&] { view->OnClickServiceBtn(); }, host + "/infos/quillmoor/terms_android.html"},
        {"ANDROID", [&] { view->OnClickCopyRightBtn(); }, host + "/infos/quillmoor/copyright_android.html"},
        {"IOS", [&] { view->OnClickPolicyBtn(); }, ""},
        {"IOS", [&] { view->OnClickCopyRightBtn(); }, ""},
        {"UNKNOWN", [&] { view->OnClickServiceBtn(); }, ""},
        {"IOS", [&] { view->OnClickDesc("link_license"); }, host + "/infos/quillmoor/terms.html"},
        {"IOS", [&] { view->OnClickDesc("link_privacy"); }, host + "/infos/quillmoor/privacy.html"},
        {"ANDROID", [&] { view->OnClickDesc("link_privacy"); },
         host + "/infos/quillmoor/privacy_android.html"},
        {"UNKNOWN", [&] { view->OnClickDesc("link_license"); }, host + "/infos/quillmoor/terms_android.html"},
        {"ANDROID", [&] { view->OnClickDesc("link_other"); }, ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Emptied for each case, so a page opened by the case before cannot count for this one.
        bridge.urls.clear();
        view->platform = cases[i].platform;
        cases[i].tap();
        // The whole list is compared, so a case with an address must open exactly one page and a
        // case without one must open none.
        EXPECT_EQ(bridge.urls,
                  cases[i].url.empty() ? std::vector<std::string>{} : std::vector<std::string>{cases[i].url})
            << "case " << i;
    }
    view->platform = "ANDROID";
    view->OnClickVersionBtn();
    view->platform = "IOS";
    view->OnClickVersionBtn();
    view->platform = "UNKNOWN";
    view->OnClickVersionBtn();
    // Three taps leave two entries: ANDROID opens the store by package name, IOS by the configured
    // id, and the unknown platform opens nothing.
    EXPECT_EQ(bridge.stores,
              (std::vector<std::string>{"quillmoorapp", engine::Settings::Inst().GetString("store.ios.id")}));
}

TEST_F(HomeDrawerViewTest, TheFeedbackMailCarriesTheDeviceInSubject) {
    // Each field has its own value, so two fields swapped in the subject would be noticed.
    CommonParams p;
    p.app_version = "2.3.1";
    p.uuid = "u-42";
    p.model = "Pixel 8";
    p.system_version = "14";
    p.sys_lang = "en";
    // The provider captures the parameters by value and is installed before the drawer opens, so
    // the handler finds them when the mail is built.
    BaseInfo::Init("ANDROID", [p] { return std::optional<CommonParams>(p); });
    HomeDrawerView* view = Open();
    ASSERT_TRUE(view);
    view->OnClickContactBtn();
    ASSERT_EQ(bridge.mails.size(), 1u);
    const auto& mail = bridge.mails[0];
    EXPECT_EQ(mail.to, engine::Settings::Inst().GetString("support.mail"));
    // Needed beside the comparison above, which would also hold if both the setting and the
    // address were empty.
    EXPECT_FALSE(mail.to.empty());
    EXPECT_EQ(mail.cc, "");
    EXPECT_EQ(mail.bcc, "");
    EXPECT_EQ(mail.subject,
              "Help with Quillmoor 2.3.1-Feedback u-42 from Model - Pixel 8 of Android Version-14 en");
    EXPECT_EQ(
        mail.body,
        "THANK YOU! \r\nThank you! Do you have any questions or concerns? Let us know so we can improve your "
        "experience!");
    const nlohmann::json* event = bridge.Last("setting_tap_feedback");
    ASSERT_TRUE(event);
    // The default makes a missing key fail the comparison instead of throwing.
    EXPECT_EQ(event->value("sc", ""), "setting");
}

TEST_F(HomeDrawerViewTest, SettingsOpenOnlyAfterTheDrawerHasClosed) {
    HomeDrawerView* view = Open();
    ASSERT_TRUE(view);
    // Lets the slide in finish first, so the modal wait seen further down belongs to the slide
    // out.
    env.RunSeconds(0.3);
    view->OnClickSettingBtn();
    view->OnClickSettingBtn();  // a second tap while sliding out does nothing more
    EXPECT_EQ(UIMgr::Inst().GetView("SettingView"), nullptr) << "not while the drawer slides out";
    EXPECT_TRUE(gui::GRoot::Inst().ModalWaiting());
    env.RunSeconds(0.5);
    EXPECT_EQ(UIMgr::Inst().GetView("HomeDrawerView"), nullptr);
    EXPECT_NE(UIMgr::Inst().GetView("SettingView"), nullptr);
    // One view in all: the drawer is gone, and the two taps opened the settings only once.
    EXPECT_EQ(UIMgr::Inst().GetViewCount(), 1);
    // A tap on the mask closes it without a follow-up.
    view = Open();
    ASSERT_TRUE(view);
    env.RunSeconds(0.3);
    // The settings view from the first half is still open here, so only the drawer and the modal
    // wait are checked afterwards.
    view->OnClickMask();
    env.RunSeconds(0.5);
    EXPECT_EQ(UIMgr::Inst().GetView("HomeDrawerView"), nullptr);
    EXPECT_FALSE(gui::GRoot::Inst().ModalWaiting());
}

}  // namespace
