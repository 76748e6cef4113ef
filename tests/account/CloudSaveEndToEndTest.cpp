// The cloud save end to end against the real development service, with other
// devices (and a device killed mid-upload) as real processes.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "AccountTestSupport.h"
#include "DeviceProcess.h"
#include "LocalService.h"
#include "account/GameDataMgr.h"
#include "account/GameDataUploader.h"
#include "account/LoginControl.h"
#include "account/LoginMgr.h"
#include "account/Player.h"
#include "engine/EventBus.h"
#include "engine/ProtectedStorage.h"
#include "gui/TestDriver.h"
#include "model/AccountEvents.h"
#include "model/AppEvents.h"
#include "model/GameData.h"
#include "net/NetConfig.h"
#include "platform/SDKMgr.h"
#include "storage/FileUtil.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/TempDir.h"
#include "ui/UIMgr.h"

namespace accounttest {
namespace {

class CloudSaveEndToEndTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        std::string error;
        ASSERT_TRUE(service.Start(&error)) << error;
        std::filesystem::create_directories(devices.File("a"));
        std::filesystem::create_directories(devices.File("c"));
        BecomeDevice(env.DataDir());
    }
    void TearDown() override {
        AccountTest::TearDown();
        engine::Preferences::Inst().Close();
    }
    // This process runs the app on the data directory, from a fresh start.
    void BecomeDevice(const std::string& dir) {
        OpenDevice(dir);
        NetConfig::baseUrl = service.Origin();
        engine::Scene::Create("GameDataUploader")->AddComponent<GameDataUploader>();
        Player::Inst().Init();
        engine::EventBus::Inst().Register<RequestReEnterEvent>(
            this, [this](const RequestReEnterEvent&) { ++reEnters; });
        engine::RunFrames(1);
    }
    // Signing in with the same account on another device: its account file
    // and its proof, then the last channel, as the sign-in screen leaves them.
    static void TakeAccountOf(const std::string& from) {
        const std::string to = engine::DataDir();
        FileUtil::WriteFile(GameDataMgr::DesktopAccountPath(),
                            FileUtil::ReadFile(from + "/account/account_pc.json"));
        engine::SetDataDir(from);
        auto secret = engine::ProtectedStorage::Get(LoginControl::GUEST_SECRET_ENTRY);
        engine::SetDataDir(to);
        ASSERT_TRUE(secret);
        engine::ProtectedStorage::Put(LoginControl::GUEST_SECRET_ENTRY, *secret);
        LocalStorage::SetInt(LocalStorageKeys::LAST_LOGIN_CHANNEL, 1);
    }
    // The start-up sign-in with the stored account.
    static bool SignInAtStartUp() {
        GameData::Inst().accountData = GameDataMgr::GetLastAccountData();
        if (!GameData::Inst().accountData) return false;
        bool done = false;
        LoginControl::Login([&](std::shared_ptr<LoginData>) { done = true; }, nullptr, true);
        return PumpUntil([&] { return done; });
    }

    LocalService service;
    qmtest::TempDir devices{"qm-devices"};
    int reEnters = 0;  // restarts asked for
};

TEST_F(CloudSaveEndToEndTest, ASecondDeviceRestoresTheAccountAndIsToldWhenTheFirstWritesAgain) {
    const std::string first = devices.File("a");
    auto run = RunDevice("first-sign-in", first, service.Origin(), 20);
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.output;

    // This process is the second device.
    TakeAccountOf(first);
    ASSERT_TRUE(SignInAtStartUp()) << env.Log().Dump();
    EXPECT_EQ(Player::Inst().DiamondCnt(), 50) << "the first device's balance is restored";
    EXPECT_TRUE(env.Log().Contains("服务器数据版本号大于本地数据版本号"));

    run = RunDevice("start-and-add", first, service.Origin(), 5);
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.output;

    // A change here goes up and meets the other device's newer writes.
    Player::Inst().AddDiamond(1, false);
    ASSERT_TRUE(PumpUntil([] { return UIMgr::Inst().CheckViewOpen("AlertMessageView"); }))
        << env.Log().Dump();
    auto* content = gui::TestDriver::Find("AlertMessageView/contentTxt");
    ASSERT_NE(content, nullptr);
    EXPECT_NE(content->Text().find("logged in on other mobile phone"), std::string::npos);
    ASSERT_TRUE(gui::TestDriver::Tap("AlertMessageView/confirmBtn"));
    EXPECT_EQ(reEnters, 1);
    EXPECT_FALSE(GameData::Inst().accountData);
    EXPECT_FALSE(engine::Preferences::Inst().HasKey(LocalStorageKeys::LAST_LOGIN_CHANNEL));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30) << "the signed-out device starts afresh";
}

TEST_F(CloudSaveEndToEndTest, AChangeMadeJustBeforeTheAppIsKilledIsStillUploaded) {
    const std::string device = devices.File("a");
    auto run = RunDevice("kill-during-upload", device, service.Origin(), 7);
    ASSERT_FALSE(run.exited) << run.output;
    ASSERT_EQ(run.signal, SIGKILL) << run.output;

    // The app starts again on that device: the change is still pending.
    BecomeDevice(device);
    const auto& journal = LocalStorage::GetUploadData();
    ASSERT_TRUE(journal.count(LocalStorageKeys::CURRENT_DIAMONDS_COUNT))
        << "the journal outlived the process";
    EXPECT_EQ(journal.at(LocalStorageKeys::CURRENT_DIAMONDS_COUNT), "37");
    ASSERT_TRUE(SignInAtStartUp()) << env.Log().Dump();
    ASSERT_TRUE(PumpUntil([] { return !GameDataMgr::GetUploadData() && !GameDataControl::isUploading; }))
        << env.Log().Dump();

    // Another device with the account finds the change in the cloud copy.
    BecomeDevice(devices.File("c"));
    TakeAccountOf(device);
    ASSERT_TRUE(SignInAtStartUp()) << env.Log().Dump();
    EXPECT_EQ(Player::Inst().DiamondCnt(), 37);
}

// Two devices of one user, in the ways the cloud save used to lose money and
// progress: this process and child processes take turns on their own data
// directories against the real development service.
class TwoDevicesTest : public CloudSaveEndToEndTest {
protected:
    void SetUp() override {
        CloudSaveEndToEndTest::SetUp();
        WithSignInScreenPieces();
    }
    void WithSignInScreenPieces() {
        LoginMgr::Inst().Init();
        engine::EventBus::Inst().Register<LoginStateEvent>(this, [this](const LoginStateEvent& e) {
            if (e.isLogin) ++signIns;
        });
    }
    // Every request asked of the cloud save answered and handled.
    static bool Settled() {
        return PumpUntil([] { return GameDataControl::IsIdle(); });
    }
    // A provider's sign-in on this device, through the bridge callback, to the service's answer.
    bool SignInWithProvider(const std::string& accountJson) {
        const int before = signIns;
        SDKMgr::DeliverNativeCallback("OnLoginSuccess", accountJson);
        return PumpUntil([&] { return signIns > before; }) && Settled();
    }
    // Holds the next upload in the service for a while.
    void HoldTheNextUpload(int ms) {
        devservice::FaultRule hold;
        hold.path = NetConfig::uploadData;
        hold.delayMs = ms;
        hold.times = 1;
        service.Service().Faults().Set(hold);
    }
    // The service took the one-time rule: it has the upload in hand.
    bool ServiceHasTheUpload() {
        return PumpUntil([this] { return service.Service().Faults().List()["faults"].empty(); });
    }
    // The desktop guest proof of one data directory, given to another (as the same provider account would
    // prove itself on both devices).
    static void ShareGuestSecret(const std::string& from, const std::string& to) {
        const std::string here = engine::DataDir();
        engine::SetDataDir(from);
        auto secret = engine::ProtectedStorage::Get(LoginControl::GUEST_SECRET_ENTRY);
        engine::SetDataDir(to);
        if (secret) engine::ProtectedStorage::Put(LoginControl::GUEST_SECRET_ENTRY, *secret);
        engine::SetDataDir(here);
        ASSERT_TRUE(secret);
    }
    static std::string Stored(const std::string& key) { return engine::Preferences::Inst().GetString(key); }
    static bool Alerted() { return UIMgr::Inst().CheckViewOpen("AlertMessageView"); }

    int signIns = 0;
};

TEST_F(TwoDevicesTest, TheProbeWaitsBehindADelayedUploadAndTheCreditStaysOnBothDevices) {
    const std::string first = devices.File("a");
    auto run = RunDevice("first-sign-in", first, service.Origin(), 5);
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.output;
    TakeAccountOf(first);
    ASSERT_TRUE(SignInAtStartUp()) << env.Log().Dump();
    ASSERT_EQ(Player::Inst().DiamondCnt(), 35);

    // A credit goes up and the service holds it; meanwhile the app comes back and probes.
    HoldTheNextUpload(1500);
    Player::Inst().AddDiamond(100, false);
    ASSERT_TRUE(ServiceHasTheUpload());
    engine::EventBus::Inst().Send(OnAppResumeEvent{});
    EXPECT_EQ(GameDataControl::QueuedCount(), 1u) << "the probe waits for the upload's answer";
    ASSERT_TRUE(Settled()) << env.Log().Dump();

    EXPECT_EQ(Player::Inst().DiamondCnt(), 135);
    EXPECT_FALSE(GameDataMgr::GetUploadData()) << "the credit was stored, not answered with an older copy";
    EXPECT_EQ(Stored(LocalStorageKeys::CURRENT_DIAMONDS_COUNT), "135");
    EXPECT_FALSE(Alerted());
    // The other device finds the credit too.
    run = RunDevice("sign-in-and-expect", first, service.Origin(), {{"EXPECT", "currentDiamondsCount=135"}});
    EXPECT_TRUE(run.exited && run.exitCode == 0) << run.output;
}

TEST_F(TwoDevicesTest, AnIdleDeviceWithAHighCounterReceivesTheNewerCopyAndNothingIsCleared) {
    const std::string first = devices.File("a");
    auto run = RunDevice("first-sign-in", first, service.Origin(), 5);
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.output;
    TakeAccountOf(first);
    ASSERT_TRUE(SignInAtStartUp()) << env.Log().Dump();
    Player::Inst().AddDiamond(100, false);
    ASSERT_TRUE(Settled());
    ASSERT_FALSE(GameDataMgr::GetUploadData());

    // The first device, idle meanwhile with a counter far above the copy's version, starts again.
    run = RunDevice("sign-in-and-expect", first, service.Origin(),
                    {{"VERSION", "900"}, {"EXPECT", "currentDiamondsCount=135"}});
    EXPECT_TRUE(run.exited && run.exitCode == 0) << run.output;

    // It overwrote nothing: this device goes on writing and is not signed out.
    Player::Inst().AddDiamond(1, false);
    ASSERT_TRUE(Settled()) << env.Log().Dump();
    EXPECT_FALSE(GameDataMgr::GetUploadData());
    EXPECT_FALSE(Alerted());
    EXPECT_TRUE(GameData::Inst().accountData);
    EXPECT_EQ(Player::Inst().DiamondCnt(), 136);
    EXPECT_EQ(reEnters, 0);
}

TEST_F(TwoDevicesTest, AnotherAccountOfTheSameProviderKeepsItsOwnWallet) {
    const std::string ann =
        R"({"type":1,"id":"fb-ann","token":"tok-ann","name":"Ann","email":"","avatar":""})";
    const std::string bo = R"({"type":1,"id":"fb-bo","token":"tok-bo","name":"Bo","email":"","avatar":""})";
    ASSERT_TRUE(SignInWithProvider(ann)) << env.Log().Dump();
    Player::Inst().AddDiamond(20, false);

    // Bo signs in on the same device with the same provider: Ann's change goes up, then her data goes.
    ASSERT_TRUE(SignInWithProvider(bo)) << env.Log().Dump();
    EXPECT_TRUE(env.Log().Contains("切换账号，清空数据"));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30) << "Bo starts from the defaults, not from Ann's wallet";
    Player::Inst().AddDiamond(3, false);
    ASSERT_TRUE(Settled());

    ASSERT_TRUE(SignInWithProvider(ann)) << env.Log().Dump();
    EXPECT_EQ(Player::Inst().DiamondCnt(), 50) << "Ann's wallet comes back as she left it";

    // Other devices see each wallet as its own.
    struct Case {
        const char* dir;
        const std::string& account;
        const char* diamonds;
    } cases[] = {{"c", bo, "33"}, {"d", ann, "50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        const std::string dir = devices.File(c.dir);
        std::filesystem::create_directories(dir);
        ShareGuestSecret(env.DataDir(), dir);
        auto run = RunDevice(
            "sign-in-and-expect", dir, service.Origin(),
            {{"ACCOUNT", c.account}, {"EXPECT", std::string("currentDiamondsCount=") + c.diamonds}});
        EXPECT_TRUE(run.exited && run.exitCode == 0) << run.output;
    }
}

TEST_F(TwoDevicesTest, ARestoreKeepsAnUnrelatedLocalChangeJournalledAndUploadsIt) {
    const std::string first = devices.File("a");
    auto run = RunDevice("first-sign-in", first, service.Origin(), 5);
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.output;

    // This device was used before signing in: a reading position and a balance of its own.
    TakeAccountOf(first);
    LocalStorage::SetInt("novel_7_chapter_index", 4);
    Player::Inst().AddDiamond(1, false);
    ASSERT_TRUE(SignInAtStartUp()) << env.Log().Dump();
    ASSERT_TRUE(Settled());

    // The start-up sign-in writes this device's pending changes back on top of the copy and sends them.
    EXPECT_EQ(Player::Inst().DiamondCnt(), 31) << "the pending change is written over the copy";
    EXPECT_EQ(LocalStorage::GetInt("novel_7_chapter_index"), 4);
    EXPECT_FALSE(GameDataMgr::GetUploadData()) << "and went up";
    run = RunDevice("sign-in-and-expect", first, service.Origin(),
                    {{"EXPECT", "novel_7_chapter_index=4;currentDiamondsCount=31"}});
    EXPECT_TRUE(run.exited && run.exitCode == 0) << run.output;
}

TEST_F(TwoDevicesTest, APendingChangeSurvivesTheStartUpRestoreOfACopyAnotherDeviceWroteMeanwhile) {
    const std::string first = devices.File("a");
    auto run = RunDevice("first-sign-in", first, service.Origin(), 5);
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.output;
    TakeAccountOf(first);
    ASSERT_TRUE(SignInAtStartUp()) << env.Log().Dump();
    ASSERT_TRUE(Settled());
    // This device's reading position goes up, so the copy holds the key.
    LocalStorage::SetInt("novel_7_chapter_index", 97);
    engine::EventBus::Inst().Send(UploadGameDataEvent{});
    ASSERT_TRUE(Settled());
    ASSERT_FALSE(GameDataMgr::GetUploadData());
    // It moves on; the app dies before that change goes up.
    LocalStorage::SetInt("novel_7_chapter_index", 98);

    // Meanwhile the other device writes its own change (the balance, not the position).
    run = RunDevice("start-and-add", first, service.Origin(), 4);
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.output;

    // This device starts again and signs in: the copy is newer, and holds the position's old 97.
    BecomeDevice(env.DataDir());
    WithSignInScreenPieces();
    ASSERT_TRUE(SignInAtStartUp()) << env.Log().Dump();
    ASSERT_TRUE(Settled()) << env.Log().Dump();
    EXPECT_EQ(LocalStorage::GetInt("novel_7_chapter_index"), 98) << "the pending change is kept";
    EXPECT_EQ(Player::Inst().DiamondCnt(), 39) << "the other device's change is taken";
    EXPECT_FALSE(GameDataMgr::GetUploadData()) << "the kept change went up";
    EXPECT_FALSE(Alerted());

    // The other device finds both.
    run = RunDevice("sign-in-and-expect", first, service.Origin(),
                    {{"EXPECT", "novel_7_chapter_index=98;currentDiamondsCount=39"}});
    EXPECT_TRUE(run.exited && run.exitCode == 0) << run.output;
}

TEST_F(TwoDevicesTest, ADeviceKilledWhileTheServiceHoldsItsUploadLosesNothingOnRestart) {
    const std::string device = devices.File("a");
    auto run = RunDevice("kill-while-the-service-holds-the-upload", device, service.Origin(), 7);
    ASSERT_FALSE(run.exited) << run.output;
    ASSERT_EQ(run.signal, SIGKILL) << run.output;

    // The app starts again: the change it never heard an answer for is still pending, and goes up.
    BecomeDevice(device);
    WithSignInScreenPieces();
    ASSERT_EQ(LocalStorage::GetUploadData().count(LocalStorageKeys::CURRENT_DIAMONDS_COUNT), 1u);
    EXPECT_EQ(LocalStorage::GetUploadData().at(LocalStorageKeys::CURRENT_DIAMONDS_COUNT), "37");
    ASSERT_TRUE(SignInAtStartUp()) << env.Log().Dump();
    ASSERT_TRUE(Settled()) << env.Log().Dump();
    Player::Inst().AddDiamond(1, false);
    ASSERT_TRUE(Settled()) << env.Log().Dump();
    EXPECT_FALSE(GameDataMgr::GetUploadData());
    EXPECT_EQ(Player::Inst().DiamondCnt(), 38);
    EXPECT_FALSE(Alerted());

    // Another device with the account finds every change.
    const std::string other = devices.File("c");
    ShareGuestSecret(device, other);
    auto account = nlohmann::json::parse(FileUtil::ReadFile(GameDataMgr::DesktopAccountPath()));
    account["type"] = 1;  // the guest file keeps no type; the sign-in gives it the provider's
    run = RunDevice("sign-in-and-expect", other, service.Origin(),
                    {{"ACCOUNT", account.dump()}, {"EXPECT", "currentDiamondsCount=38"}});
    EXPECT_TRUE(run.exited && run.exitCode == 0) << run.output;
}

}  // namespace
}  // namespace accounttest
