// The debug panel as a tester uses it: the gate at opening, the password
// form, every command's answer, the service and channel picks with their
// delayed quit, clearing local data as a guest and signed in, the gift reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "GmTestSupport.h"
#include "account/GameDataControl.h"
#include "account/ScriptedService.h"
#include "economy/CheckInMgr.h"
#include "economy/PurchaseProductData.h"
#include "economy/ReadTimeTicketRewardMgr.h"
#include "engine/Loop.h"
#include "engine/Preferences.h"
#include "gui/GTextField.h"
#include "gui/GTextInput.h"
#include "model/AppEvents.h"
#include "model/GameData.h"
#include "net/NetConfig.h"
#include "platform/AdData.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace devtoolstest {
namespace {

// Adds a count of restart requests and lookups by control name to the panel fixture. Names are
// relative to "GmView/", so a lookup finds nothing once the panel is closed.
class GmViewTest : public GmTest {
protected:
    void SetUp() override {
        GmTest::SetUp();
        // The handler just counts, so a test can tell no restart from one restart and go on
        // inspecting the panel afterwards.
        engine::EventBus::Inst().Register<RequestReEnterEvent>(
            this, [this](const RequestReEnterEvent&) { ++reEnters; });
    }
    // A null result from Find is taken as "not on show". This is how the tests tell the password
    // form from the commands, since both belong to the same view.
    static bool Shows(const char* name) {
        auto* obj = gui::TestDriver::Find("GmView/" + std::string(name));
        return obj != nullptr;
    }
    // The "<hidden>" answer keeps a control that is not there apart from one with empty text. A
    // check for "" therefore also proves that the control is still on show.
    static std::string TextOf(const char* name) {
        auto* obj = gui::TestDriver::Find("GmView/" + std::string(name));
        return obj ? obj->Text() : "<hidden>";
    }
    // Skips the password form: GmTest::SetUp has turned the tools flag on, and with a four-part
    // version the gate opens at once. The version has to be set before the view opens.
    GmView* OpenUnlocked() {
        engine::Settings::Inst().Set("app.version", "1.2.3.4");
        return Open();
    }
    // Compares whole texts, not parts. The list keeps earlier toasts, so a test that repeats a
    // command must clear it first.
    bool SawToast(const std::string& text) const {
        return std::find(toasts.begin(), toasts.end(), text) != toasts.end();
    }
    int reEnters = 0;
};

TEST_F(GmViewTest, AReleaseVersionAsksForThePasswordADebugOneShowsTheCommands) {
    struct Case {
        bool tools;
        const char* version;
        bool commands;
    };
    // Both conditions are needed: the four-part version opens the commands with the tools built,
    // and the same version without them still gets the password form.
    for (const Case& c :
         {Case{true, "1.2.3", false}, Case{true, "1.2.3.4", true}, Case{false, "1.2.3.4", false}}) {
        GmGate::SetToolsBuiltForTest(c.tools);
        engine::Settings::Inst().Set("app.version", c.version);
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(Shows("addDiamond"), c.commands) << c.version;
        EXPECT_EQ(Shows("passwordTxt"), !c.commands) << c.version;
        // The panel is closed and given half a second to go, so that the next case opens it afresh
        // under its own flag and version.
        UIMgr::Inst().CloseView("GmView");
        env.RunSeconds(0.5);
    }
}

// Both tries run on one opened panel: the wrong text must leave the form in place, and the right
// one must swap it for the commands without being opened again.
TEST_F(GmViewTest, AWrongPasswordChangesNothingAndIsNeverLoggedTheSettingUnlocks) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(gui::TestDriver::TypeText("GmView/passwordTxt", "123456"));
    ASSERT_TRUE(Tap("GmView/confirmBtn"));
    env.RunFrames(2);
    EXPECT_FALSE(Shows("addDiamond"));
    // TextOf would give "<hidden>" if the form had gone, so this also shows that the form is still
    // up for the second try.
    EXPECT_EQ(TextOf("passwordTxt"), "") << "cleared after each try";
    EXPECT_FALSE(env.Log().Contains("123456"));
    EXPECT_TRUE(toasts.empty());

    ASSERT_TRUE(gui::TestDriver::TypeText("GmView/passwordTxt", "915837290"));
    ASSERT_TRUE(Tap("GmView/confirmBtn"));
    env.RunFrames(2);
    EXPECT_TRUE(Shows("addDiamond"));
    EXPECT_FALSE(Shows("passwordTxt"));
    EXPECT_FALSE(env.Log().Contains("915837290"));
    // Nor does any analytics or marketing event carry either text.
    for (const std::string& path : {SDKInterface::SensorsEventsPath(), SDKInterface::MarketingEventsPath()}) {
        // The whole file is read into one string, so the typed text is found in whatever event or
        // field it might sit. A path with no file reads as empty text.
        std::ifstream in(path);
        const std::string events((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(events.find("123456"), std::string::npos) << path;
        EXPECT_EQ(events.find("915837290"), std::string::npos) << path;
    }
}

TEST_F(GmViewTest, TheShippedDigestOfThePasswordOpensThePanelForThisRunOnly) {
    std::ifstream in(engine::AssetsDir() + "/settings.json");
    // The last argument turns exceptions off: malformed JSON gives a discarded value, which fails
    // the is_object check below. That check must come before value(), which throws on anything but
    // an object.
    const nlohmann::json shipped = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(shipped.is_object());
    const std::string setting = shipped.value("debug.password", std::string());
    // With a start position of 0, rfind can match only at the very beginning, so this is a "starts
    // with" test.
    EXPECT_EQ(setting.rfind("sha256:", 0), 0u) << "the shipped settings hold no password in clear";
    // Replaces the plain password that GmTest::SetUp configured, so the unlocking below has to go
    // through the digest form.
    engine::Settings::Inst().Set("debug.password", setting);
    EXPECT_FALSE(GmGate::CommandsAllowed());
    ASSERT_NE(Open(), nullptr);
    // The wrong text differs from the right one in its last digit alone, so a near match is
    // refused too.
    ASSERT_TRUE(gui::TestDriver::TypeText("GmView/passwordTxt", "915837291"));
    ASSERT_TRUE(Tap("GmView/confirmBtn"));
    env.RunFrames(2);
    EXPECT_FALSE(Shows("addDiamond"));
    EXPECT_FALSE(GmGate::CommandsAllowed());
    ASSERT_TRUE(gui::TestDriver::TypeText("GmView/passwordTxt", "915837290"));
    ASSERT_TRUE(Tap("GmView/confirmBtn"));
    env.RunFrames(2);
    EXPECT_TRUE(Shows("addDiamond"));
    // The unlock is held by GmGate and not just by the view. The fixture calls ResetForTest before
    // and after each test, or one test's unlock would carry over into the next.
    EXPECT_TRUE(GmGate::CommandsAllowed()) << "the other testers' tools open with it";
    EXPECT_FALSE(engine::Preferences::Inst().GetString(LocalStorageKeys::GM_SWITCH_ON) == "915837290");
    // Goes through every stored key and looks inside each value, so a copy under another name or
    // within a longer text is found as well.
    for (const std::string& key : engine::Preferences::Inst().Keys())
        EXPECT_EQ(engine::Preferences::Inst().GetString(key).find("915837290"), std::string::npos) << key;
}

TEST_F(GmViewTest, TheInputShowsDotsWhileTyping) {
    GmView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->passwordTxt, nullptr);
    EXPECT_TRUE(view->passwordTxt->Password());
}

// The typed text and the setting are both empty and so equal. Comparing them alone would unlock,
// which is why an empty setting has to be refused by itself.
TEST_F(GmViewTest, EmptyPasswordSettingUnlocksNothing) {
    engine::Settings::Inst().Set("debug.password", "");
    ASSERT_NE(Open(), nullptr);
    gui::TestDriver::TypeText("GmView/passwordTxt", "");
    ASSERT_TRUE(Tap("GmView/confirmBtn"));
    env.RunFrames(2);
    EXPECT_FALSE(Shows("addDiamond"));
}

TEST_F(GmViewTest, BalanceCommandsAnswerWithTheirToastAndLogLine) {
    struct Case {
        const char* button;
        const char* answer;
        int diamonds;
        int tickets;
    };
    ASSERT_NE(OpenUnlocked(), nullptr);
    // The ticket balance is read rather than assumed, and the expected values below are offsets
    // from it. The diamonds are pinned to 30 instead, which gives 130 after the first command.
    const int startTickets = Player::Inst().TicketCnt();
    ASSERT_EQ(Player::Inst().DiamondCnt(), 30);
    // The cases are one sequence and not independent: the expected balances are running totals.
    // Diamonds go 30, 130, 130, 0, 0, 0, so moving or removing a case changes the numbers after
    // it.
    const Case cases[] = {
        {"addDiamond", "AddDiamond 100 Success", 130, startTickets},
        {"addTicket", "AddTicket 100 Success", 130, startTickets + 100},
        {"clearDiamond", "ClearDiamond Success", 0, startTickets + 100},
        {"clearDiamond", "ClearDiamond Success", 0, startTickets + 100},  // at 0 it stays 0
        {"clearTicket", "ClearTicket Success", 0, 0},
    };
    for (const Case& c : cases) {
        // Toasts and log are emptied before each tap. Otherwise the second clearDiamond would pass
        // on the answer left by the first.
        toasts.clear();
        env.Log().Clear();
        ASSERT_TRUE(Tap(std::string("GmView/") + c.button)) << c.button;
        env.RunFrames(1);
        EXPECT_TRUE(SawToast(c.answer)) << c.button;
        EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Info, c.answer)) << c.button;
        EXPECT_EQ(Player::Inst().DiamondCnt(), c.diamonds) << c.button;
        EXPECT_EQ(Player::Inst().TicketCnt(), c.tickets) << c.button;
    }
}

TEST_F(GmViewTest, TheTipNamesTheStoredServiceTag) {
    struct Case {
        std::optional<int> tag;
        const char* tip;
    };
    for (const Case& c :
         {Case{std::nullopt, ""}, Case{0, "Online"}, Case{1, "Offline"}, Case{2, "Dev"}, Case{7, ""}}) {
        // Starts each case without a stored tag, so the case with none does not depend on its
        // place in the list. A missing tag and the unknown tag 7 both give an empty tip.
        engine::Preferences::Inst().DeleteKey(LocalStorageKeys::GM_CONNECT_URL_TAG);
        if (c.tag) LocalStorage::SetInt(LocalStorageKeys::GM_CONNECT_URL_TAG, *c.tag);
        ASSERT_NE(OpenUnlocked(), nullptr);
        EXPECT_EQ(TextOf("urlTipTxt"), c.tip);
        UIMgr::Inst().CloseView("GmView");
        env.RunSeconds(0.5);
    }
}

TEST_F(GmViewTest, PushTokenLineShowsTheBridgeToken) {
    ASSERT_NE(OpenUnlocked(), nullptr);
    // The expected text is built from the bridge's own answer, so the test holds whatever token
    // the desktop bridge makes up.
    EXPECT_EQ(TextOf("pushTokenTxt"), "Push Token: " + SDKMgr::Inst().GetPushToken());
}

struct ServicePick {
    const char* button;
    std::optional<int> tag;  // none: the key is deleted
};

// Runs each button as a test of its own, because a pick ends with the engine loop quitting and a
// second pick needs a fresh environment.
class GmServicePickTest : public GmViewTest, public ::testing::WithParamInterface<ServicePick> {};

TEST_P(GmServicePickTest, StoresTheTagAndQuitsTwoSecondsLater) {
    const ServicePick& c = GetParam();
    // Starts from tag 2 so that the tip reads "Dev" in all four cases. For the dev button the
    // stored value stays the same, and the toast and the quit show that the tap worked.
    LocalStorage::SetInt(LocalStorageKeys::GM_CONNECT_URL_TAG, 2);
    ASSERT_NE(OpenUnlocked(), nullptr);
    ASSERT_TRUE(Tap(std::string("GmView/") + c.button));
    env.RunFrames(1);
    EXPECT_TRUE(SawToast("change url wait 2s close app"));
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Info, "change url wait 2s close app"));
    if (c.tag)
        EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::GM_CONNECT_URL_TAG), *c.tag);
    else
        EXPECT_FALSE(engine::Preferences::Inst().HasKey(LocalStorageKeys::GM_CONNECT_URL_TAG));
    EXPECT_EQ(TextOf("urlTipTxt"), "Dev") << "the tip is not refreshed before quitting";
    // One frame and 1.9 seconds after the tap the wait of two seconds is still running; the
    // further 0.2 seconds take it past the end. Checking both sides catches a quit that comes too
    // early as well as one that does not come.
    env.RunSeconds(1.9);
    EXPECT_FALSE(engine::Loop::Inst().Quitting());
    env.RunSeconds(0.2);
    EXPECT_TRUE(engine::Loop::Inst().Quitting()) << "the engine's orderly stop";
}

// gtest allows only letters, digits and underscores in a generated test name and wants each name
// once, so the button names can serve as they are.
INSTANTIATE_TEST_SUITE_P(
    Buttons, GmServicePickTest,
    ::testing::Values(ServicePick{"forceUseOfflineUrlBtn", 1}, ServicePick{"forceUseOnlineUrlBtn", 0},
                      ServicePick{"forceUseDevUrlBtn", 2}, ServicePick{"clearForceUseUrlBtn", std::nullopt}),
    [](const ::testing::TestParamInfo<ServicePick>& info) { return std::string(info.param.button); });

TEST_F(GmViewTest, ClosingThePanelBeforeTheQuitCancelsIt) {
    ASSERT_NE(OpenUnlocked(), nullptr);
    ASSERT_TRUE(Tap("GmView/organicBtn"));
    env.RunFrames(1);
    EXPECT_TRUE(SawToast("change channel wait 2s close app"));
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::TEST_REFERRER), "organic");
    EXPECT_TRUE(env.Log().Contains("organic"));
    ASSERT_TRUE(Tap("GmView/returnBtn"));
    // Three seconds are longer than the two-second wait, so a quit still pending after the panel
    // closed would have happened by now. The stored channel was checked before closing, as the
    // cancel concerns the quit alone.
    env.RunSeconds(3);
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("GmView"));
    EXPECT_FALSE(engine::Loop::Inst().Quitting());
}

TEST_F(GmViewTest, ChannelButtonsStoreTheirTitles) {
    ASSERT_NE(OpenUnlocked(), nullptr);
    // The names come from GmView itself, so a button added to that list is covered here without
    // changing the test.
    for (const std::string& name : GmView::ChannelButtonNames()) {
        auto* button = gui::TestDriver::Find<gui::GButton>("GmView/" + name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(gui::TestDriver::Tap(button));
        env.RunFrames(1);
        EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::TEST_REFERRER), button->Title()) << name;
        // The title is stored as the referrer, so it must be one of the known sources exactly as
        // written. Renaming a button changes the stored value too.
        EXPECT_NE(std::find(AdData::Sources().begin(), AdData::Sources().end(), button->Title()),
                  AdData::Sources().end())
            << button->Title();
    }
}

TEST_F(GmViewTest, ClearDataAsAGuestKeepsTheSignInChannelAndRestartsAtOnce) {
    LocalStorage::SetInt(LocalStorageKeys::LAST_LOGIN_CHANNEL, 2);
    // Stands for ordinary local data, which must go, next to the sign-in channel, which must stay.
    // After the clearing, the erased key reads as empty text.
    LocalStorage::SetInt("currentDiamondsCount", 500);
    ASSERT_NE(OpenUnlocked(), nullptr);
    ASSERT_TRUE(Tap("GmView/clearDataBtn"));
    env.RunFrames(1);
    EXPECT_EQ(reEnters, 1);
    EXPECT_FALSE(IsOpen("LoadingWaitView"));
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::LAST_LOGIN_CHANNEL), 2);
    EXPECT_EQ(LocalStorage::GetString("currentDiamondsCount"), "");
}

// A signed-in player whose uploads go to a scripted service on this machine. The tests queue the
// answer before tapping, then watch what the panel does while waiting and afterwards.
class GmClearSignedInTest : public GmViewTest {
protected:
    void SetUp() override {
        GmViewTest::SetUp();
        // The upload control is reset before the account is filled in and again before the base
        // teardown, so no upload state passes between tests.
        GameDataControl::ResetForTests();
        NetConfig::baseUrl = service.Origin();
        auto& gameData = GameData::Inst();
        gameData.accountData = AccountData{1, "fb-1", "", "Ann", "", ""};
        gameData.channel = "facebook";
        gameData.token = "service-token";
    }
    void TearDown() override {
        GameDataControl::ResetForTests();
        GmViewTest::TearDown();
    }
    accounttest::ScriptedService service;
};

TEST_F(GmClearSignedInTest, UploadsEverythingThenRestarts) {
    service.Queue(accounttest::ScriptedService::Upload(0));
    // Holding back the queued answer freezes the upload midway. The waiting view and the missing
    // restart can then be checked before Release lets it finish.
    service.HoldNext();
    ASSERT_NE(OpenUnlocked(), nullptr);
    ASSERT_TRUE(Tap("GmView/clearDataBtn"));
    ASSERT_TRUE(qmtest::PumpUntil([this] { return service.Holding(); }));
    EXPECT_TRUE(IsOpen("LoadingWaitView"));
    EXPECT_NE(gui::TestDriver::DumpTree().find("clearing..."), std::string::npos);
    EXPECT_EQ(reEnters, 0);
    service.Release();
    // The restart must follow the answer: the count was 0 while the request was held and reaches 1
    // after the release. The single request shows that everything went up in one call.
    ASSERT_TRUE(qmtest::PumpUntil([this] { return reEnters == 1; })) << env.Log().Dump();
    EXPECT_EQ(service.Count(), 1u);
}

TEST_F(GmClearSignedInTest, AFailedUploadStaysOnThePanelWithClearFailed) {
    service.Queue(accounttest::ScriptedService::Fail(500, "busy"));
    ASSERT_NE(OpenUnlocked(), nullptr);
    ASSERT_TRUE(Tap("GmView/clearDataBtn"));
    ASSERT_TRUE(qmtest::PumpUntil([] {
        return gui::TestDriver::DumpTree().find("clear failed") != std::string::npos;
    })) << env.Log().Dump();
    // Two more frames give a late restart request the chance to arrive before the checks that
    // there was none.
    env.RunFrames(2);
    EXPECT_EQ(reEnters, 0);
    EXPECT_FALSE(IsOpen("LoadingWaitView"));
    EXPECT_TRUE(IsOpen("GmView"));
}

TEST_F(GmViewTest, GiftResetPutsTheGiftKeysBackAndForgetsTheOneTimeBuys) {
    // Puts the gift into its used state first, bought, opened and with an end time, so that the
    // reset has something to undo in each key.
    LocalStorage::SetBool(LocalStorageKeys::PURCHASE_IS_BUY_CRUSH_ICE, true);
    LocalStorage::SetBool(LocalStorageKeys::PURCHASE_IS_OPEN_CRUSH_ICE, true);
    LocalStorage::SetLongInt(LocalStorageKeys::PURCHASE_CRUSH_ICE_GIFT_END_TIME, 1767225600);
    const auto& catalogue = PurchaseProductData::Get();
    for (const auto& product : {catalogue.Crush_Ice, catalogue.Package_499, catalogue.Package_999})
        product->SetBuyRecord();
    ASSERT_NE(OpenUnlocked(), nullptr);
    ASSERT_TRUE(Tap("GmView/clearCrushIceBtn"));
    env.RunFrames(1);
    EXPECT_TRUE(SawToast("Please ReEnter App"));
    // The default passed here is true, so a key that was merely deleted would read as true and
    // fail. The reset has to store false.
    EXPECT_FALSE(LocalStorage::GetBool(LocalStorageKeys::PURCHASE_IS_BUY_CRUSH_ICE, true));
    EXPECT_FALSE(LocalStorage::GetBool(LocalStorageKeys::PURCHASE_IS_OPEN_CRUSH_ICE, true));
    EXPECT_EQ(LocalStorage::GetLongInt(LocalStorageKeys::PURCHASE_CRUSH_ICE_GIFT_END_TIME), -1);
    for (const auto& product : {catalogue.Crush_Ice, catalogue.Package_499, catalogue.Package_999})
        EXPECT_TRUE(product->CheckCanBuy()) << product->productId;
}

TEST_F(GmViewTest, ClearLocalVipRemovesTheTestKeys) {
    LocalStorage::SetBool(LocalStorageKeys::LOCAL_VIP_TEST_TAG, true);
    LocalStorage::SetBool(LocalStorageKeys::ALREADY_BE_VIP_MEMBER, true);
    ASSERT_NE(OpenUnlocked(), nullptr);
    ASSERT_TRUE(Tap("GmView/clearLocalVipBtn")) << "shown off a device";
    env.RunFrames(1);
    // Reading the flags as strings tells a removed key from a stored false, which a boolean read
    // with its default could not.
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::LOCAL_VIP_TEST_TAG), "");
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::ALREADY_BE_VIP_MEMBER), "");
}

TEST_F(GmViewTest, ServerDayButtonsMoveTheCheckInDayAndRetitle) {
    struct Step {
        const char* button;
        const char* title;  // both titles' number after the tap
    };
    ASSERT_NE(OpenUnlocked(), nullptr);
    EXPECT_EQ(TextOf("addServerTimeDayBtn"), "+ServerTimeDay: 0");
    EXPECT_EQ(TextOf("decreaseServerTimeDayBtn"), "-ServerTimeDay: 0");
    // The first step lowers the day at 0 and must stay at 0. Then it goes up to 1 and 2, down to
    // 1, and the clear button takes it back to 0. The steps build on each other.
    for (const Step& step : {Step{"decreaseServerTimeDayBtn", "0"}, Step{"addServerTimeDayBtn", "1"},
                             Step{"addServerTimeDayBtn", "2"}, Step{"decreaseServerTimeDayBtn", "1"},
                             Step{"clearServerTimeDayBtn", "0"}}) {
        ASSERT_TRUE(Tap(std::string("GmView/") + step.button));
        env.RunFrames(1);
        EXPECT_EQ(TextOf("addServerTimeDayBtn"), std::string("+ServerTimeDay: ") + step.title) << step.button;
        EXPECT_EQ(TextOf("decreaseServerTimeDayBtn"), std::string("-ServerTimeDay: ") + step.title);
        // Compares the manager's own offset with the number in the titles, so a title that changes
        // without moving the day would fail.
        EXPECT_EQ(std::to_string(CheckInMgr::Inst().ServerTimeOffsetDays()), step.title);
    }
}

TEST_F(GmViewTest, FreeTicketButtonsAddOnlineTimeAndReset) {
    auto& timer = ReadTimeTicketRewardMgr::Inst();
    ASSERT_NE(OpenUnlocked(), nullptr);
    const int64_t before = timer.GetOnlineTime();
    ASSERT_TRUE(Tap("GmView/addTicketOnlineTimeBtn"));
    env.RunFrames(1);
    // A lower bound, because online time may go on counting while the frame runs. For the same
    // reason the check after the reset allows a few seconds instead of exactly 0.
    EXPECT_GE(timer.GetOnlineTime(), before + 3540);
    ASSERT_TRUE(Tap("GmView/resetTicketRewardBtn"));
    env.RunFrames(1);
    EXPECT_LT(timer.GetOnlineTime(), 5);
}

TEST_F(GmViewTest, RestartButtonAsksForTheRestart) {
    ASSERT_NE(OpenUnlocked(), nullptr);
    ASSERT_TRUE(Tap("GmView/reEnterBtn"));
    env.RunFrames(1);
    EXPECT_EQ(reEnters, 1);
}

}  // namespace
}  // namespace devtoolstest
