// The cloud save end to end against the real development service, with other
// devices (and a device killed mid-upload) as real processes.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "AccountTestSupport.h"
#include "DeviceProcess.h"
#include "LocalService.h"
#include "model/GameData.h"
#include "account/GameDataMgr.h"
#include "account/GameDataUploader.h"
#include "account/LoginControl.h"
#include "account/Player.h"
#include "model/AppEvents.h"
#include "engine/EventBus.h"
#include "engine/ProtectedStorage.h"
#include "gui/TestDriver.h"
#include "storage/FileUtil.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/TempDir.h"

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
        engine::EventBus::Inst().Register<RequestReEnterEvent>(this, [this](const RequestReEnterEvent&) { ++reEnters; });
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
        LoginControl::Login([&](std::shared_ptr<LoginData>) { done = true; }, nullptr);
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

}  // namespace
}  // namespace accounttest
