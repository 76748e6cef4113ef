// Sign-in against the real development service (guest accounts with their
// proof), and the sign-in answer's codes against a scripted one.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "AccountTestSupport.h"
#include "LocalService.h"
#include "ScriptedService.h"
#include "account/GameDataMgr.h"
#include "account/LoginControl.h"
#include "account/LoginMgr.h"
#include "account/Player.h"
#include "engine/EventBus.h"
#include "engine/Hash.h"
#include "engine/Preferences.h"
#include "engine/ProtectedStorage.h"
#include "gui/TestDriver.h"
#include "model/AccountEvents.h"
#include "model/GameData.h"
#include "net/NetConfig.h"
#include "platform/SDKMgr.h"
#include "storage/FileUtil.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace accounttest {
namespace {

class SignInTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        LoginMgr::Inst().Init();
        Player::Inst().Init();
        engine::EventBus::Inst().Register<LoginStateEvent>(
            this, [this](const LoginStateEvent& e) { states.push_back(e); });
    }
    static std::string Stored(const std::string& key) { return engine::Preferences::Inst().GetString(key); }
    static bool ToastShown(const std::string& text) {
        return gui::TestDriver::DumpTree().find(text) != std::string::npos;
    }
    bool SignInWith(AccountType type) {
        const size_t before = states.size();
        SDKMgr::Inst().Login(type);
        return PumpUntil(
            [&] { return states.size() > before && !UIMgr::Inst().CheckViewOpen("LoadingWaitView"); });
    }
    // Waits for the uploads the sign-in started.
    bool UploadsDone(size_t count) {
        return PumpUntil([&] {
            size_t n = 0;
            for (const auto& line : env.Log().Lines())
                if (line.text.find("上传数据成功") != std::string::npos) ++n;
            return n >= count;
        });
    }

    std::vector<LoginStateEvent> states;
};

class GuestSignInTest : public SignInTest {
protected:
    void SetUp() override {
        SignInTest::SetUp();
        std::string error;
        ASSERT_TRUE(service.Start(&error)) << error;
        NetConfig::baseUrl = service.Origin();
    }
    LocalService service;
};

TEST_F(GuestSignInTest, ANewGuestIsSignedInWithItsProofAndItsLocalDataGoesUp) {
    LocalStorage::SetInt(LocalStorageKeys::CURRENT_DIAMONDS_COUNT, 44);
    ASSERT_TRUE(SignInWith(AccountType::Facebook)) << env.Log().Dump();

    ASSERT_EQ(states.size(), 1u);
    ASSERT_TRUE(states[0].isLogin);
    ASSERT_TRUE(states[0].loginData);
    EXPECT_EQ(states[0].loginData->isNewUser, 1);
    EXPECT_EQ(states[0].loginData->code, 5001);
    auto& gameData = GameData::Inst();
    EXPECT_FALSE(gameData.token.empty());
    EXPECT_EQ(gameData.channel, "facebook");
    ASSERT_TRUE(gameData.accountData);
    EXPECT_EQ(gameData.accountData->name.rfind("guest", 0), 0u);
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::LAST_LOGIN_CHANNEL), 1);
    EXPECT_TRUE(Called("OpenTextToast:login successful"));
    EXPECT_TRUE(env.Log().Contains(R"([Sensors Log] home_myloginsource_click  {"source":"facebook")"));
    EXPECT_TRUE(env.Log().Contains("[DataPointMgr Track] user_login"));
    ASSERT_TRUE(UploadsDone(1)) << "a new account receives all local data";

    const std::string secret = LoginControl::GuestSecret();
    EXPECT_GE(secret.size(), 32u);
    EXPECT_FALSE(env.Log().Contains(secret)) << "the proof never reaches the log";
    EXPECT_FALSE(env.Log().Contains(gameData.token));
    EXPECT_EQ(FileUtil::ReadFile(GameDataMgr::DesktopAccountPath()).find(secret), std::string::npos);
}

TEST_F(GuestSignInTest, AnotherSecretForAKnownGuestIsRefusedAndTheAccountStays) {
    ASSERT_TRUE(SignInWith(AccountType::Google));
    ASSERT_TRUE(UploadsDone(1));
    engine::ProtectedStorage::Put(LoginControl::GUEST_SECRET_ENTRY, "someone-elses-secret-0123456789");
    GameData::Inst().token.clear();

    std::optional<std::string> failure;
    LoginControl::Login(nullptr, [&](const std::string& message) { failure = message; });
    ASSERT_TRUE(PumpUntil([&] { return failure.has_value(); }));
    EXPECT_NE(failure->find("proof"), std::string::npos) << *failure;
    EXPECT_TRUE(GameData::Inst().token.empty());
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "登录失败："));

    const size_t before = states.size();
    SDKMgr::Inst().Login(AccountType::Google);
    ASSERT_TRUE(PumpUntil([] { return ToastShown("login failed"); }));
    ASSERT_TRUE(PumpUntil([] { return !UIMgr::Inst().CheckViewOpen("LoadingWaitView"); }));
    EXPECT_EQ(states.size(), before) << "no sign-in is announced";
    ASSERT_TRUE(GameData::Inst().accountData) << "the provider account stays";
    EXPECT_EQ(GameData::Inst().accountData->type, 2);
}

TEST_F(GuestSignInTest, SwitchingProvidersUploadsTheOldAccountsChangesBeforeStartingAfresh) {
    ASSERT_TRUE(SignInWith(AccountType::Facebook));
    ASSERT_TRUE(UploadsDone(1));
    Player::Inst().AddDiamond(20, false);  // pending: no uploader runs in this test
    ASSERT_EQ(Player::Inst().DiamondCnt(), 50);

    ASSERT_TRUE(SignInWith(AccountType::Google));
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::LAST_LOGIN_CHANNEL), 2);
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30) << "the new account starts from the defaults";
    EXPECT_EQ(GameData::Inst().channel, "google");
    ASSERT_TRUE(UploadsDone(3));

    // Back to the first account: its copy holds the change made just before the switch.
    ASSERT_TRUE(SignInWith(AccountType::Facebook));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 50);
    EXPECT_TRUE(env.Log().Contains("服务器数据版本号大于本地数据版本号"));
}

TEST_F(GuestSignInTest, SigningInAgainWithTheSameProviderKeepsTheLocalData) {
    ASSERT_TRUE(SignInWith(AccountType::Apple));
    ASSERT_TRUE(UploadsDone(1));
    Player::Inst().AddTicket(3, false);
    ASSERT_TRUE(SignInWith(AccountType::Apple));
    EXPECT_EQ(Player::Inst().TicketCnt(), 5);
}

TEST_F(GuestSignInTest, TheStartUpSignInUsesTheLastAccountQuietly) {
    ASSERT_TRUE(SignInWith(AccountType::Facebook));
    ASSERT_TRUE(UploadsDone(1));
    // As after a new start of the app: no account in memory, none given by a provider.
    GameData::Inst().accountData.reset();
    GameData::Inst().token.clear();
    bridgeCalls.clear();
    states.clear();

    auto last = GameDataMgr::GetLastAccountData();
    ASSERT_TRUE(last);
    GameData::Inst().accountData = last;
    std::shared_ptr<LoginData> answer;
    LoginControl::Login([&](std::shared_ptr<LoginData> data) { answer = data; }, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return answer != nullptr; }));
    EXPECT_EQ(answer->isNewUser, 0);
    EXPECT_FALSE(GameData::Inst().token.empty());
    EXPECT_TRUE(states.empty());
    EXPECT_FALSE(Called("OpenTextToast:login successful"));
}

TEST_F(SignInTest, AProviderTokenIsOfferedAsProofOnlyToAnHttpsService) {
    const AccountData google{2, "g-1", "provider-token", "Gil", "", ""};
    struct Case {
        const char* baseUrl;
        AccountData account;
        std::string proof;
    } cases[] = {
        {"https://api.quillmoor.example", google, "google provider-token"},
        {"HTTPS://API.quillmoor.example", google, "google provider-token"},
        {"http://127.0.0.1:18480", google, ""},
        {"http://api.quillmoor.example", google, ""},
        {"https://", google, ""},
        {"", google, ""},
        {"https://api.quillmoor.example", AccountData{2, "g-1", "", "Gil", "", ""}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoginControl::ProviderProof(c.account, c.baseUrl), c.proof) << c.baseUrl;
    }
    EXPECT_FALSE(env.Log().Contains("provider-token"));
    // The desktop guest's proof goes to the plain-http local service as before.
    EXPECT_EQ(LoginControl::AccountProof(google, "http://127.0.0.1:18480").rfind("guest ", 0), 0u);
}

TEST_F(SignInTest, AFailedProviderSignInStoresNothing) {
    const std::optional<std::string> results[] = {std::nullopt, std::string(""), std::string("{not json")};
    for (const auto& result : results) {
        bridgeCalls.clear();
        LoginControl::HandlerSDKLoginResult(result);
        EXPECT_TRUE(Called("OpenTextToast:login failed"));
        EXPECT_FALSE(GameData::Inst().accountData);
        EXPECT_FALSE(engine::Preferences::Inst().HasKey(LocalStorageKeys::LAST_LOGIN_CHANNEL));
    }
    EXPECT_TRUE(states.empty());
}

TEST_F(SignInTest, AProviderAccountIsStoredWithItsTokenApartFromTheFile) {
    ScriptedService scripted;
    NetConfig::baseUrl = scripted.Origin();
    scripted.Queue(ScriptedService::Fail(4003, "Sign-in failed"));
    LoginControl::HandlerSDKLoginResult(
        R"({"type":3,"id":"apple-9","token":"provider-token-xyz","name":"Cy","email":"c@y.example","avatar":""})");
    ASSERT_TRUE(GameData::Inst().accountData);
    EXPECT_EQ(GameData::Inst().accountData->id, "apple-9");
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::LAST_LOGIN_CHANNEL), 3);
    EXPECT_EQ(FileUtil::ReadFile(GameDataMgr::DesktopAccountPath()).find("provider-token-xyz"),
              std::string::npos);
    EXPECT_EQ(engine::ProtectedStorage::Get(GameDataMgr::TokenEntryName("apple")),
              std::optional<std::string>("provider-token-xyz"));
    ASSERT_TRUE(PumpUntil([] { return ToastShown("login failed"); }));
    EXPECT_FALSE(env.Log().Contains("provider-token-xyz"));
}

TEST_F(SignInTest, TheSignInAnswerDecidesWhetherLocalDataGoesUpOrIsReplaced) {
    const std::string copy = engine::Base64Encode(R"({"currentDiamondsCount":"70"})");
    struct Case {
        const char* name;
        int code;
        std::string userData;
        bool uploads;
        int diamonds;
        int64_t version;
    } cases[] = {
        {"a new cloud account", 5001, "", true, 33, 2},
        {"nothing newer on the service", 0, "", true, 33, 2},
        {"a newer copy on the service", 0, copy, false, 70, 12},
        {"an unknown code", 9, copy, false, 33, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedService scripted;
        NetConfig::baseUrl = scripted.Origin();
        engine::Preferences::Inst().DeleteAll();
        GameData::Inst().SetUploadVersion(1);
        Player::Inst().Init();
        Player::Inst().AddDiamond(3, false);
        GameData::Inst().accountData = AccountData{1, "fb-5", "", "old name", "", "https://old/a.png"};
        scripted.Queue(nlohmann::json{{"errno", 0},
                                      {"data",
                                       {{"token", "tk-1"},
                                        {"userData", c.userData},
                                        {"name", "Service Name"},
                                        {"portrait", engine::Base64Encode("https://pics/new.png")},
                                        {"code", c.code},
                                        {"dataVersion", 12},
                                        {"isNewUser", 0}}}}
                           .dump());
        bool done = false;
        LoginControl::Login([&](std::shared_ptr<LoginData>) { done = true; }, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return done; }));
        if (c.uploads) {
            ASSERT_TRUE(PumpUntil([&] { return scripted.Count() == 2 && !GameDataControl::isUploading; }));
        }
        env.RunFrames(2);

        auto login = scripted.Request(0);
        EXPECT_EQ(login.path, "/brindle/passport/login");
        EXPECT_EQ(login.proof.rfind("guest ", 0), 0u);
        EXPECT_NE(login.query.find("thirdType=facebook&"), std::string::npos) << login.query;
        EXPECT_NE(login.query.find("dataVersion=1&"), std::string::npos) << login.query;
        EXPECT_EQ(scripted.Count(), c.uploads ? 2u : 1u);
        if (c.uploads) {
            EXPECT_EQ(scripted.Request(1).Data()["currentDiamondsCount"], "33");
        }
        EXPECT_EQ(Player::Inst().DiamondCnt(), c.diamonds);
        EXPECT_EQ(GameData::Inst().uploadVersion, c.version);
        EXPECT_EQ(GameData::Inst().token, "tk-1");
        EXPECT_EQ(GameData::Inst().accountData->name, "Service Name");
        EXPECT_EQ(GameData::Inst().accountData->avatar, "https://pics/new.png");
    }
}

}  // namespace
}  // namespace accounttest
