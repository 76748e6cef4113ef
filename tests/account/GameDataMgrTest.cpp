#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "account/GameDataMgr.h"
#include "engine/EventBus.h"
#include "engine/Hash.h"
#include "engine/Preferences.h"
#include "engine/ProtectedStorage.h"
#include "model/AppEvents.h"
#include "model/GameData.h"
#include "storage/FileUtil.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/PathUtil.h"
#include "support/TestEnv.h"

namespace {

class GameDataMgrTest : public qmtest::EngineTest {
protected:
    void SetUp() override {
        engine::EventBus::Inst().Register<GameDataChangeEvent>(
            this, [this](const GameDataChangeEvent& e) { changes.push_back(e.isReEnter); });
    }
    static void Store(const std::string& key, const std::string& text) {
        engine::Preferences::Inst().SetString(key, text);
    }
    static std::string Stored(const std::string& key) { return engine::Preferences::Inst().GetString(key); }
    static bool Has(const std::string& key) { return engine::Preferences::Inst().HasKey(key); }
    static std::string Encoded(const nlohmann::json& object) { return engine::Base64Encode(object.dump()); }
    static void SignIn() {
        GameData::Inst().accountData = AccountData{1, "fb-1", "", "Ann", "", ""};
        GameData::Inst().token = "service-token";
        GameData::Inst().channel = "facebook";
    }

    std::vector<bool> changes;
};

TEST_F(GameDataMgrTest, KeysStayOnTheDeviceOrSurviveAResetByTheirSubstrings) {
    EXPECT_EQ(GameDataMgr::notUploadSymbols().size(), 38u);
    EXPECT_EQ(GameDataMgr::notDeleterSymbols().size(), 20u);
    struct Case {
        const char* key;
        bool localOnly, isProtected;
    } cases[] = {
        {"currentDiamondsCount", false, false},
        {"diamondsConsumed", false, false},
        {"DiamondsConsumeHistory", true, false},
        {"music", true, true},
        {"bg_music_volume", true, true},
        {"Music", false, false},  // substrings compare case-sensitively
        {"novel_12_md5", true, true},
        {"meta_novel_12_chapter_config", true, true},
        {"gm_connect_url_tag", true, true},
        {"gm_switch_on", true, true},
        {"deviceCode", true, true},
        {"last_login_channel", true, false},
        {"uploadVersion", true, false},
        {"local_vip_test_tag", true, false},
        {"novel_3_role_1110001_cloth", false, false},
        {"push_novel_id", true, true},
        {"testReferrer", true, true},
        {"qm_engine_window_size", true, false},
        {"qm_log_viewer_filter", true, false},
        // A sign-out must not run the legacy import again or give the channel reward twice.
        {"cocos_data_migration_completed", true, true},
        {"reward_is_get_velkaads_reward", true, true},
        {"purchase_local_open_request", true, true},
        {"purchase_local_credited_orders", true, true},
        {"purchase_daily_success_count", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameDataMgr::IsLocalOnly(c.key), c.localOnly) << c.key;
        EXPECT_EQ(GameDataMgr::IsProtected(c.key), c.isProtected) << c.key;
    }
}

TEST_F(GameDataMgrTest, UploadTextsLeaveOutLocalOnlyKeys) {
    LocalStorage::SetString("music", std::string("0"));
    LocalStorage::SetString("novel_1_md5", std::string("abc"));
    EXPECT_FALSE(GameDataMgr::GetUploadData()) << "a journal of local-only keys sends nothing";
    EXPECT_EQ(GameDataMgr::GetAllUploadData(), "{}");

    LocalStorage::SetInt("currentDiamondsCount", 50);
    LocalStorage::Remove("music");
    Store("TicketsConsumed", "7_4");  // stored without the journal
    EXPECT_EQ(GameDataMgr::GetUploadData(), std::optional<std::string>(R"({"currentDiamondsCount":"50"})"));
    EXPECT_EQ(nlohmann::json::parse(GameDataMgr::GetAllUploadData()),
              (nlohmann::json{{"currentDiamondsCount", "50"}, {"TicketsConsumed", "7_4"}}));
    auto copy = GameDataMgr::GetUploadDictionary();
    EXPECT_EQ(copy.size(), 3u) << "the journal copy holds the local-only keys too";
}

TEST_F(GameDataMgrTest,
       ARestoreWritesTheServiceCopyExceptDeviceLocalKeysAndDropsOnlyTheJournalEntriesItReplaces) {
    Store("gm_connect_url_tag", "0");
    Store("deviceCode", "this-device");
    Store("untouched", "stays");
    LocalStorage::SetInt("currentDiamondsCount", 77);  // pending, replaced by the newer copy
    LocalStorage::SetInt("currentTicketsCount", 9);    // pending, and not in the copy
    const nlohmann::json cloud = {{"currentDiamondsCount", "50"}, {"gm_connect_url_tag", "2"},
                                  {"gm_switch_on", "1"},          {"deviceCode", "other-device"},
                                  {"novel_4_md5", "x"},           {"TicketsConsumed", "1_1"},
                                  {"novel_4_chapter_index", 3}};

    GameDataMgr::UpdateUserData(Encoded(cloud), 42);

    EXPECT_EQ(Stored("currentDiamondsCount"), "50");
    EXPECT_EQ(Stored("TicketsConsumed"), "1_1");
    EXPECT_EQ(Stored("novel_4_chapter_index"), "3") << "a number arrives as its text";
    EXPECT_EQ(Stored("gm_connect_url_tag"), "0") << "the server choice is never set from the cloud";
    EXPECT_FALSE(Has("gm_switch_on"));
    EXPECT_EQ(Stored("deviceCode"), "this-device");
    EXPECT_FALSE(Has("novel_4_md5"));
    EXPECT_EQ(Stored("untouched"), "stays");
    EXPECT_EQ(Stored("currentTicketsCount"), "9");
    EXPECT_EQ(GameData::Inst().uploadVersion, 42);
    EXPECT_EQ(Stored("uploadVersion"), "42");
    EXPECT_EQ(GameDataMgr::GetUploadData(), std::optional<std::string>(R"({"currentTicketsCount":"9"})"))
        << "a local change the copy does not hold still goes up";
    EXPECT_EQ(LocalStorage::GetUploadData().count("currentDiamondsCount"), 0u);
    EXPECT_EQ(changes, std::vector<bool>{false});
}

TEST_F(GameDataMgrTest, KeptChangesAreWrittenOnTopOfTheRestoredCopyThroughTheJournal) {
    LocalStorage::SetInt("currentDiamondsCount", 135);
    LocalStorage::SetString("music", std::string("0"));
    const LocalStorage::UploadMap kept = {{"currentDiamondsCount", "135"}, {"music", "0"}};
    std::vector<std::string> seenAtEvent;
    engine::EventBus::Inst().Register<GameDataChangeEvent>(&seenAtEvent, [&](const GameDataChangeEvent&) {
        seenAtEvent.push_back(Stored("currentDiamondsCount"));
    });

    ASSERT_TRUE(GameDataMgr::UpdateUserData(
        Encoded({{"currentDiamondsCount", "35"}, {"TicketsConsumed", "1_1"}, {"music", "1"}}), 12, kept));

    EXPECT_EQ(seenAtEvent, std::vector<std::string>{"135"}) << "listeners reload the kept value";
    EXPECT_EQ(Stored("TicketsConsumed"), "1_1");
    EXPECT_EQ(Stored("music"), "0");
    EXPECT_EQ(GameData::Inst().uploadVersion, 12);
    EXPECT_EQ(GameDataMgr::GetUploadData(), std::optional<std::string>(R"({"currentDiamondsCount":"135"})"));
    engine::EventBus::Inst().UnregisterAll(&seenAtEvent);
}

TEST_F(GameDataMgrTest, AnUnreadableServiceCopyChangesNothing) {
    const std::string texts[] = {"%%% not base64", engine::Base64Encode("[1,2]"),
                                 engine::Base64Encode("{oops")};
    for (const auto& text : texts) {
        Store("currentDiamondsCount", "30");
        LocalStorage::SetInt("pending", 1);
        GameDataMgr::UpdateUserData(text, 9);
        EXPECT_EQ(Stored("currentDiamondsCount"), "30");
        EXPECT_TRUE(GameDataMgr::GetUploadData()) << "pending changes are kept";
        EXPECT_EQ(GameData::Inst().uploadVersion, 1);
        EXPECT_TRUE(changes.empty());
        EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "cannot be read"));
    }
}

TEST_F(GameDataMgrTest, ClearingDeletesTheUserKeysButKeepsTheDeviceOnes) {
    struct Case {
        int64_t version;
        bool isReEnter;
    } cases[] = {{1, false}, {-1, true}};
    for (const auto& c : cases) {
        engine::Preferences::Inst().DeleteAll();
        changes.clear();
        Store("last_login_channel", "1");
        Store("uploadVersion", "7");
        Store("deviceCode", "dev-1");
        Store("music", "0");
        Store("sound", "1");
        Store("currentDiamondsCount", "5");
        Store("novel_3_md5", "m");
        Store("gm_connect_url_tag", "2");
        Store("local_vip_test_tag", "1");
        LocalStorage::SetString("novel_3_chat_id", std::string("c2"));
        SignIn();

        GameDataMgr::UpdateUserData(std::nullopt, c.version);

        for (const char* gone :
             {"last_login_channel", "currentDiamondsCount", "local_vip_test_tag", "novel_3_chat_id"})
            EXPECT_FALSE(Has(gone)) << gone;
        for (const char* kept : {"deviceCode", "music", "sound", "novel_3_md5", "gm_connect_url_tag"})
            EXPECT_TRUE(Has(kept)) << kept;
        EXPECT_EQ(Stored("uploadVersion"), "1");
        EXPECT_FALSE(GameDataMgr::GetUploadData());
        EXPECT_TRUE(GameData::Inst().token.empty());
        EXPECT_FALSE(GameData::Inst().accountData);
        EXPECT_EQ(changes, std::vector<bool>{c.isReEnter});
    }
}

TEST_F(GameDataMgrTest, ClearingWithNobodySignedInDoesNothingAtAll) {
    Store("currentDiamondsCount", "5");
    GameDataMgr::UpdateUserData(std::nullopt, 1);
    EXPECT_EQ(Stored("currentDiamondsCount"), "5");
    EXPECT_TRUE(changes.empty());
}

TEST_F(GameDataMgrTest, TheDebugResetEmptiesUserKeysThroughTheJournal) {
    Store("currentDiamondsCount", "5");
    Store("music", "0");
    Store("empty", "");
    GameDataMgr::InitUserData();
    EXPECT_EQ(Stored("currentDiamondsCount"), "");
    EXPECT_EQ(Stored("music"), "0");
    EXPECT_EQ(GameDataMgr::GetUploadData(), std::optional<std::string>(R"({"currentDiamondsCount":""})"));
}

TEST_F(GameDataMgrTest, ChannelNamesAndTheirAccountFiles) {
    struct Case {
        int type;
        const char* channel;
    } cases[] = {{1, "facebook"}, {2, "google"}, {3, "apple"}, {0, ""}, {4, ""}, {-1, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(GameDataMgr::GetChannel(c.type), c.channel);
        EXPECT_EQ(GameDataMgr::ChannelAccountPath(c.type),
                  PathUtil::DataPath() + "account/account_" + c.channel + ".json");
    }
}

TEST_F(GameDataMgrTest, AChannelAccountFileNeverHoldsTheProviderToken) {
    EXPECT_FALSE(GameDataMgr::ReadChannelAccount(2)) << "no file yet";
    const AccountData account{2, "g-77", "provider-secret-token", "Bo", "bo@mail.example", "https://a/b.png"};
    GameDataMgr::WriteAccountFile(GameDataMgr::ChannelAccountPath(2), 2, account);

    const std::string file = FileUtil::ReadFile(GameDataMgr::ChannelAccountPath(2));
    EXPECT_NE(file.find("g-77"), std::string::npos);
    EXPECT_EQ(file.find("provider-secret-token"), std::string::npos);
    EXPECT_EQ(engine::ProtectedStorage::Get(GameDataMgr::TokenEntryName("google")),
              std::optional<std::string>("provider-secret-token"));
    auto read = GameDataMgr::ReadChannelAccount(2);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, "g-77");
    EXPECT_EQ(read->token, "provider-secret-token");
    EXPECT_EQ(read->email, "bo@mail.example");

    FileUtil::WriteFile(GameDataMgr::ChannelAccountPath(1), "");
    EXPECT_FALSE(GameDataMgr::ReadChannelAccount(1)) << "an empty file is no account";
    FileUtil::WriteFile(GameDataMgr::ChannelAccountPath(3), "{broken");
    EXPECT_FALSE(GameDataMgr::ReadChannelAccount(3));
}

TEST_F(GameDataMgrTest, StoringTheSignedInAccountNamesItsChannelAndWritesTheDesktopFile) {
    GameData::Inst().accountData = AccountData{2, "guest-id", "", "guestname", "", "https://a/me.png"};
    GameDataMgr::UpdateAccountDataFile(2);
    EXPECT_EQ(LocalStorage::GetInt("last_login_channel"), 2);
    auto stored = nlohmann::json::parse(FileUtil::ReadFile(GameDataMgr::DesktopAccountPath()));
    EXPECT_EQ(stored["avatar"], "https://a/me.png");
    EXPECT_FALSE(stored.contains("token"));
}

TEST_F(GameDataMgrTest, TheDesktopGuestIsMadeOnceFromTheDeviceIdAndTakesTheAskedType) {
    Store("deviceCode", "0123abcd-ef45-4678-9abc-def012345678");
    auto first = GameDataMgr::GetAccountData(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, 1);
    EXPECT_EQ(first->id, "0123abcd");
    EXPECT_EQ(first->name, "guest0123ab");
    auto stored = nlohmann::json::parse(FileUtil::ReadFile(GameDataMgr::DesktopAccountPath()));
    EXPECT_EQ(stored["type"], 0);
    EXPECT_EQ(stored["name"], "guest0123ab");

    auto second = GameDataMgr::GetAccountData(2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->type, 2);
    EXPECT_EQ(second->id, "0123abcd");
}

TEST_F(GameDataMgrTest, TheLastAccountIsTheOneOfTheStoredChannel) {
    Store("deviceCode", "fedcba98-7654-4321-8765-43210fedcba9");
    const char* stored[] = {nullptr, "0", "-1", "junk"};
    for (const char* text : stored) {
        if (text) Store("last_login_channel", text);
        EXPECT_FALSE(GameDataMgr::GetLastAccountData()) << (text ? text : "absent");
    }
    Store("last_login_channel", "3");
    auto account = GameDataMgr::GetLastAccountData();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->type, 3);
    EXPECT_EQ(account->id, "fedcba98");
}

}  // namespace
