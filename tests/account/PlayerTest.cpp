#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "account/Player.h"
#include "economy/ConsumeOrderHistory.h"
#include "engine/EventBus.h"
#include "engine/Preferences.h"
#include "model/AccountEvents.h"
#include "model/AppEvents.h"
#include "model/EconomyEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/TestEnv.h"

namespace {

class PlayerTest : public qmtest::EngineTest {
protected:
    void SetUp() override {
        ConsumeOrderHistory::Listen();
        auto& bus = engine::EventBus::Inst();
        bus.Register<UpdateAchievementDataEvent>(this, [this](const UpdateAchievementDataEvent& e) {
            events.push_back("achievement " + std::to_string(static_cast<int>(e.achType)) + " " +
                             std::to_string(e.value));
        });
        bus.Register<PlayerDiamondChangedEvent>(this, [this](const auto&) { events.push_back("diamonds"); });
        bus.Register<PlayerTicketChangedEvent>(this, [this](const auto&) { events.push_back("tickets"); });
        bus.Register<UploadGameDataEvent>(this, [this](const auto&) { events.push_back("upload"); });
    }
    static void Store(const std::string& key, const std::string& text) {
        engine::Preferences::Inst().SetString(key, text);
    }
    static std::string Stored(const std::string& key) { return engine::Preferences::Inst().GetString(key); }
    static Player& player() { return Player::Inst(); }

    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(PlayerTest, AFreshInstallReadsTheDefaultsAndStoresNothingUntilAChange) {
    EXPECT_EQ(player().TicketCnt(), 2);
    EXPECT_EQ(player().DiamondCnt(), 30);
    EXPECT_FALSE(engine::Preferences::Inst().HasKey(LocalStorageKeys::CURRENT_TICKETS_COUNT));
    EXPECT_FALSE(engine::Preferences::Inst().HasKey(LocalStorageKeys::CURRENT_DIAMONDS_COUNT));
    EXPECT_TRUE(events.empty());
}

TEST_F(PlayerTest, EachBalanceChangeStoresItSendsItsProgressOneBalanceEventAndThenOneUploadRequest) {
    struct Case {
        const char* name;
        std::function<bool()> change;  // false: the change was refused
        int diamonds, tickets;
        Events events;
    } cases[] = {
        {"bought diamonds",
         [] {
             player().AddDiamond(100, true);
             return true;
         },
         130,
         2,
         {"achievement 4 100", "diamonds", "upload"}},
        {"rewarded diamonds",
         [] {
             player().AddDiamond(7, false);
             return true;
         },
         37,
         2,
         {"diamonds", "upload"}},
        {"diamond spend counts one paid option",
         [] {
             player().DecreaseDiamond(5);
             return true;
         },
         25,
         2,
         {"achievement 2 1", "diamonds", "upload"}},
        {"bought tickets get no progress",
         [] {
             player().AddTicket(3, true);
             return true;
         },
         30,
         5,
         {"tickets", "upload"}},
        {"ticket spend",
         [] {
             player().DecreaseTicket(2);
             return true;
         },
         30,
         0,
         {"achievement 5 2", "tickets", "upload"}},
        {"spend of the whole balance",
         [] { return player().ConsumeDiamond(30); },
         0,
         2,
         {"achievement 2 1", "diamonds", "upload"}},
        {"diamond spend over the balance", [] { return player().ConsumeDiamond(31); }, 30, 2, {}},
        {"ticket spend over the balance", [] { return player().ConsumeTicket(3); }, 30, 2, {}},
        {"recorded chapter unlock",
         [] { return player().ConsumeTicket(7, 4, 2); },
         30,
         0,
         {"achievement 5 2", "tickets", "upload"}},
        {"recorded unlock over the balance", [] { return player().ConsumeTicket(7, 4, 3); }, 30, 2, {}},
        {"recorded purchase over the balance",
         [] { return player().ConsumeDiamond(7, "opt1", 31); },
         30,
         2,
         {}},
        {"ad unlock changes no balance", [] { return player().ConsumeByWatchAD(7, "opt1"); }, 30, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Preferences::Inst().DeleteAll();
        LocalStorage::ClearUploadData();
        player().Init();
        events.clear();

        const bool refused = !c.change();
        EXPECT_EQ(player().DiamondCnt(), c.diamonds);
        EXPECT_EQ(player().TicketCnt(), c.tickets);
        EXPECT_EQ(events, c.events);
        const auto& journal = LocalStorage::GetUploadData();
        if (refused) {
            EXPECT_TRUE(journal.empty()) << "a refused spend writes nothing";
        } else if (!c.events.empty()) {
            const bool diamonds = c.events[c.events.size() - 2] == "diamonds";
            const std::string& key =
                diamonds ? LocalStorageKeys::CURRENT_DIAMONDS_COUNT : LocalStorageKeys::CURRENT_TICKETS_COUNT;
            const std::string text = std::to_string(diamonds ? c.diamonds : c.tickets);
            EXPECT_EQ(Stored(key), text);
            ASSERT_TRUE(journal.count(key));
            EXPECT_EQ(journal.at(key), text);
        }
    }
}

TEST_F(PlayerTest, CountsOfZeroOrBelowAreRefusedAndLoggedWithoutAnyChange) {
    struct Case {
        const char* name;
        std::function<std::optional<bool>()> change;  // a spend's answer; none for a credit
    } cases[] = {
        {"diamond credit of 0", [] { return player().AddDiamond(0, false), std::optional<bool>(); }},
        {"negative bought diamonds", [] { return player().AddDiamond(-3, true), std::optional<bool>(); }},
        {"negative ticket credit", [] { return player().AddTicket(-1, false), std::optional<bool>(); }},
        {"diamond decrease of 0", [] { return player().DecreaseDiamond(0), std::optional<bool>(); }},
        {"negative ticket decrease", [] { return player().DecreaseTicket(-2), std::optional<bool>(); }},
        {"negative diamond spend", [] { return std::optional<bool>(player().ConsumeDiamond(-5)); }},
        {"ticket spend of 0", [] { return std::optional<bool>(player().ConsumeTicket(0)); }},
        {"recorded unlock of 0 tickets", [] { return std::optional<bool>(player().ConsumeTicket(7, 4, 0)); }},
        {"recorded purchase for a negative price",
         [] { return std::optional<bool>(player().ConsumeDiamond(7, "opt1", -10)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Preferences::Inst().DeleteAll();
        LocalStorage::ClearUploadData();
        player().Init();
        events.clear();
        env.Log().Clear();

        const std::optional<bool> answer = c.change();
        if (answer) {
            EXPECT_FALSE(*answer);
        }
        EXPECT_EQ(player().DiamondCnt(), 30);
        EXPECT_EQ(player().TicketCnt(), 2);
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(LocalStorage::GetUploadData().empty());
        EXPECT_FALSE(player().IsConsumedTicket(7, 4));
        EXPECT_FALSE(player().IsConsumedDiamond(7, "opt1"));
        EXPECT_TRUE(env.Log().Contains("the count must be above 0")) << env.Log().Dump();
    }
    // The smallest accepted count still goes through.
    player().AddDiamond(1, false);
    EXPECT_EQ(player().DiamondCnt(), 31);
    EXPECT_TRUE(player().ConsumeTicket(1));
    EXPECT_EQ(player().TicketCnt(), 1);
}

TEST_F(PlayerTest, SpendTestsLoadAStoredBalanceThatWasNeverShown) {
    Store(LocalStorageKeys::CURRENT_TICKETS_COUNT, "5");
    Store(LocalStorageKeys::CURRENT_DIAMONDS_COUNT, "1");
    EXPECT_TRUE(player().ConsumeTicket(9, 1, 5));
    EXPECT_FALSE(player().ConsumeDiamond(9, "look", 2));
    EXPECT_EQ(Stored(LocalStorageKeys::CURRENT_TICKETS_COUNT), "0");
    EXPECT_EQ(Stored(LocalStorageKeys::CURRENT_DIAMONDS_COUNT), "1");
}

TEST_F(PlayerTest, SpendRecordsAppendWithoutDuplicateTestsAndKeepAHistory) {
    Store(LocalStorageKeys::CURRENT_TICKETS_COUNT, "10");
    Store(LocalStorageKeys::CURRENT_DIAMONDS_COUNT, "100");
    Store(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_NAME, "The Lantern Keeper");
    Store(LocalStorageKeys::DIAMONDS_CONSUME_HISTORY, "not json");  // an unreadable list counts as empty

    ASSERT_TRUE(player().ConsumeTicket(7, 4, 1));
    ASSERT_TRUE(player().ConsumeTicket(7, 4, 1));
    ASSERT_TRUE(player().ConsumeDiamond(7, "sel_12", 20));
    ASSERT_TRUE(player().ConsumeByWatchAD(8, "cloth_3"));

    EXPECT_EQ(Stored(LocalStorageKeys::TICKETS_CONSUMED), "7_4,7_4");
    EXPECT_EQ(Stored(LocalStorageKeys::DIAMONDS_CONSUMED), "7_sel_12");
    EXPECT_EQ(Stored(LocalStorageKeys::DIAMONDS_CONSUMED_AD), "8_cloth_3");
    struct Query {
        std::function<bool()> ask;
        bool expected;
    } queries[] = {
        {[] { return player().IsConsumedTicket(7, 4); }, true},
        {[] { return player().IsConsumedTicket(7, 5); }, false},
        {[] { return player().IsConsumedTicket(74, 0); }, false},
        {[] { return player().IsConsumedDiamond(7, "sel_12"); }, true},
        {[] { return player().IsConsumedAd(7, "sel_12"); }, false},
        {[] { return player().IsConsumedAd(8, "cloth_3"); }, true},
        {[] { return player().IsConsumedDiamond(8, "cloth_3"); }, false},
    };
    for (size_t i = 0; i < std::size(queries); ++i) EXPECT_EQ(queries[i].ask(), queries[i].expected) << i;

    auto tickets = nlohmann::json::parse(Stored(LocalStorageKeys::TICKETS_CONSUME_HISTORY));
    ASSERT_EQ(tickets.size(), 2u);
    EXPECT_EQ(tickets[0]["tickets"], 1);
    EXPECT_EQ(tickets[0]["orderId"], "4");
    EXPECT_EQ(tickets[0]["novelId"], 7);
    EXPECT_EQ(tickets[0]["novelTitle"], "The Lantern Keeper");
    auto diamonds = nlohmann::json::parse(Stored(LocalStorageKeys::DIAMONDS_CONSUME_HISTORY));
    ASSERT_EQ(diamonds.size(), 1u);
    EXPECT_EQ(diamonds[0]["diamonds"], 20);
    EXPECT_EQ(diamonds[0]["orderId"], "sel_12");
}

// The spend calls' story and chapter arguments once shared their names with
// the reading-position fields; a spend on another story must use its own.
TEST_F(PlayerTest, SpendingOnAnotherStoryRecordsThatStoryAndLeavesTheReadingPositionAlone) {
    Store(LocalStorageKeys::CURRENT_TICKETS_COUNT, "5");
    Store(LocalStorageKeys::CURRENT_DIAMONDS_COUNT, "50");
    player().novelId = 3;
    player().chapterIndex = 9;
    ASSERT_TRUE(player().ConsumeTicket(7, 4, 1));
    ASSERT_TRUE(player().ConsumeDiamond(8, "look_2", 5));
    ASSERT_TRUE(player().ConsumeByWatchAD(6, "cloth_1"));
    EXPECT_EQ(Stored(LocalStorageKeys::TICKETS_CONSUMED), "7_4");
    EXPECT_EQ(Stored(LocalStorageKeys::DIAMONDS_CONSUMED), "8_look_2");
    EXPECT_EQ(Stored(LocalStorageKeys::DIAMONDS_CONSUMED_AD), "6_cloth_1");
    EXPECT_FALSE(player().IsConsumedTicket(3, 9));
    EXPECT_EQ(player().novelId, 3);
    EXPECT_EQ(player().chapterIndex, 9);
}

TEST_F(PlayerTest, RecordListsAreReadFromTheStoreOnFirstUse) {
    Store(LocalStorageKeys::TICKETS_CONSUMED, "3_1,3_2");
    Store(LocalStorageKeys::DIAMONDS_CONSUMED, "");
    EXPECT_TRUE(player().IsConsumedTicket(3, 2));
    EXPECT_FALSE(player().IsConsumedTicket(3, 3));
    EXPECT_FALSE(player().IsConsumedDiamond(3, ""));
}

TEST_F(PlayerTest, ReadingPositionFallsBackToTheStoredLastStory) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> stored;
        NovelPtr novel;
        int novelId, version, chapter;
        std::string title, chatId;
    };
    auto novel = std::make_shared<Novel>();
    novel->id = 12;
    novel->title = "Midnight";
    novel->novelVersion = 7;
    Case cases[] = {
        {"nothing read yet", {}, nullptr, -1, -1, 0, "", ""},
        {"a story set",
         {{"novel_12_chapter_index", "3"}, {"novel_12_chat_id", "c9"}},
         novel,
         12,
         7,
         3,
         "Midnight",
         "c9"},
        {"the stored last story",
         {{"novel_last_reading_novel_id", "5"},
          {"novel_last_reading_novel_name", "Lantern"},
          {"novel_last_reading_novel_version", "2"}},
         nullptr,
         5,
         2,
         0,
         "Lantern",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Preferences::Inst().DeleteAll();
        for (const auto& [key, text] : c.stored) Store(key, text);
        player().Init();
        player().SetNovel(c.novel);
        EXPECT_EQ(player().GetNovelId(), c.novelId);
        EXPECT_EQ(player().GetNovelVersion(), c.version);
        EXPECT_EQ(player().GetNovelTitle(), c.title);
        EXPECT_EQ(player().GetChapterIndex(), c.chapter);
        EXPECT_EQ(player().GetChatId(), c.chatId);
    }
}

TEST_F(PlayerTest, ReplacedLocalDataReloadsBothBalancesAndWritesThemBack) {
    player().Init();
    EXPECT_EQ(player().DiamondCnt(), 30);
    player().hadEnterRead = true;
    // The cloud save wrote straight into the preferences.
    Store(LocalStorageKeys::CURRENT_DIAMONDS_COUNT, "50");
    engine::EventBus::Inst().Send(GameDataChangeEvent{false});
    EXPECT_EQ(player().DiamondCnt(), 50);
    EXPECT_EQ(player().TicketCnt(), 2);
    EXPECT_FALSE(player().hadEnterRead);
    EXPECT_EQ(events, (Events{"tickets", "diamonds"}));
    const auto& journal = LocalStorage::GetUploadData();
    EXPECT_EQ(journal.at(LocalStorageKeys::CURRENT_DIAMONDS_COUNT), "50");
    EXPECT_EQ(journal.at(LocalStorageKeys::CURRENT_TICKETS_COUNT), "2");
}

TEST_F(PlayerTest, InitForgetsTheCacheButNotTheStore) {
    player().Init();
    player().AddDiamond(5, false);
    Store(LocalStorageKeys::CURRENT_DIAMONDS_COUNT, "80");
    EXPECT_EQ(player().DiamondCnt(), 35) << "the cache is what the wallet reads";
    player().Init();
    EXPECT_EQ(player().DiamondCnt(), 80);
}

}  // namespace
