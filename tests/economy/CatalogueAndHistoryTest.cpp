// The store catalogue and the four local histories: ids per platform, counts,
// lists, the purchase context, and the records each spend and credit leaves.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "account/Player.h"
#include "economy/ConsumeOrderHistory.h"
#include "economy/DiamondConsumeOrder.h"
#include "economy/DiamondPayCheckOrder.h"
#include "economy/PurchaseProductData.h"
#include "economy/TicketConsumeOrder.h"
#include "economy/TicketPayCheckOrder.h"
#include "model/PurchaseProduct.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/TestEnv.h"

namespace {

using Type = PurchaseProductType;

// Starts each test from a reset purchase context with the spend histories listening. Stored reads
// the raw JSON from local storage, so the tests see what was written and not what the history
// classes make of it.
class CatalogueTest : public qmtest::EngineTest {
protected:
    void SetUp() override {
        // The purchase context is static and would otherwise carry the last test's product type
        // and source into this one.
        PurchaseCache::Reset();
        // Spends reach their histories through this listener: the last test only calls
        // ConsumeDiamond and ConsumeTicket and expects a record to appear.
        ConsumeOrderHistory::Listen();
    }
    static nlohmann::json Stored(const std::string& key) {
        // The parse throws on text that is not JSON, so a record that was never written fails the
        // test instead of passing as an empty list.
        return nlohmann::json::parse(LocalStorage::GetString(key));
    }
};

TEST_F(CatalogueTest, EveryProductHasItsIdsPriceAndCountsOnBothKindsOfPlatform) {
    // The rows stand in the order of AllProductsList and are compared by index. The two id sets
    // cannot be derived from each other: the 19.99 diamonds are 100878 on Android but 100876
    // elsewhere, and the two larger packs are shifted by one. showCount is also separate from the
    // credited amount, as with the same pack's 200 shown and 250 credited.
    struct Row {
        const char* android;
        const char* other;
        float money, showCount, tickets, diamonds;
        Type type;
        const char* bgName;
    } rows[] = {
        {"100872_1.99_20", "quillmoor_100872", 1.99f, 20, 0, 20, Type::DiamondsProduct,
         "diamond_item_icon_1"},
        {"100874_4.99_55", "quillmoor_100874", 4.99f, 55, 0, 55, Type::DiamondsProduct,
         "diamond_item_icon_2"},
        {"100877_9.99_120", "quillmoor_100877", 9.99f, 120, 0, 120, Type::DiamondsProduct,
         "diamond_item_icon_3"},
        {"100878_19.99_250", "quillmoor_100876", 19.99f, 200, 0, 250, Type::DiamondsProduct,
         "diamond_item_icon_4"},
        {"100879_39.99_550", "quillmoor_100878", 39.99f, 400, 0, 550, Type::DiamondsProduct,
         "diamond_item_icon_5"},
        {"100880_99.99_1500", "quillmoor_100879", 99.99f, 1000, 0, 1500, Type::DiamondsProduct,
         "diamond_item_icon_6"},
        {"200873_1.99_5", "quillmoor_200873", 1.99f, 5, 5, 0, Type::TicketsProduct, "ticket_item_icon_1"},
        {"200875_9.99_30", "quillmoor_200875", 9.99f, 25, 30, 0, Type::TicketsProduct, "ticket_item_icon_2"},
        {"200876_39.99_110", "quillmoor_200876", 39.99f, 100, 110, 0, Type::TicketsProduct,
         "ticket_item_icon_3"},
        {"300871_0.99_30", "quillmoor_300871", 0.99f, 0, 5, 30, Type::CrushIce, "package_item_icon_1"},
        {"300872_4.99_60", "quillmoor_300872", 4.99f, 0, 10, 60, Type::Package, "package_item_icon_2"},
        {"300873_9.99_150", "quillmoor_300873", 9.99f, 0, 10, 150, Type::Package, "package_item_icon_3"},
        {"400871_0.99_1", "quillmoor_400871", 0.99f, 0, 0, 0, Type::NovelDayPass, ""},
        {"500001_9.99", "quillmoor_500001", 9.99f, 0, 10, 120, Type::Subscribe, ""},
    };
    // UNKNOWN stands for a platform that is neither of the two phones; it must get the same ids as
    // IOS.
    for (const char* platform : {"ANDROID", "IOS", "UNKNOWN"}) {
        const auto catalogue = PurchaseProductData::Build(platform);
        // A fatal check, because the loop below indexes the list by the row count.
        ASSERT_EQ(catalogue.AllProductsList.size(), std::size(rows));
        for (size_t i = 0; i < std::size(rows); ++i) {
            const Row& row = rows[i];
            const PurchaseProduct& p = *catalogue.AllProductsList[i];
            EXPECT_EQ(p.productId, std::string(platform) == "ANDROID" ? row.android : row.other) << platform;
            EXPECT_EQ(p.money, row.money) << row.android;
            EXPECT_EQ(p.showCount, row.showCount) << row.android;
            EXPECT_EQ(p.ticketCount, row.tickets) << row.android;
            EXPECT_EQ(p.diamondCount, row.diamonds) << row.android;
            EXPECT_EQ(p.type, row.type) << row.android;
            EXPECT_EQ(p.bgName, row.bgName) << row.android;
        }
        EXPECT_EQ(catalogue.diamondList.size(), 6u);
        // The elements compared are pointers, so the lists must hold the very objects the named
        // members point to, in this order.
        EXPECT_EQ(catalogue.ticketList,
                  (std::vector<PurchaseProductPtr>{catalogue.Tickets_199, catalogue.Tickets_999,
                                                   catalogue.Tickets_3999}));
        EXPECT_EQ(catalogue.packageList,
                  (std::vector<PurchaseProductPtr>{catalogue.Crush_Ice, catalogue.Package_499,
                                                   catalogue.Package_999}));
    }
    // The id without a price goes with the second set, where this number means the 250-diamond
    // pack.
    EXPECT_EQ(PurchaseProductData::FindByProductId("quillmoor_100876")->DiamondCount(), 250);
    EXPECT_EQ(PurchaseProductData::FindByProductId("100878_19.99_250"), nullptr)
        << "the desktop uses the second ids";
    EXPECT_EQ(PurchaseProductData::FindByProductId(""), nullptr);
}

TEST_F(CatalogueTest, TheOneTimeProductsLeaveTheOfferOnceBoughtAndComeBackWhenTheRecordIsCleared) {
    const auto& c = PurchaseProductData::Get();
    EXPECT_EQ(PurchaseProductData::GetCanBuyPackageList().size(), 3u);
    // Buying is remembered as a flag in local storage. Crush_Ice has a key of its own, while the
    // packages use a numbered one, 3 for Package_999.
    c.Crush_Ice->SetBuyRecord();
    EXPECT_TRUE(LocalStorage::GetBool("purchase_is_buy_crush_ice", false));
    c.Package_999->SetBuyRecord();
    EXPECT_TRUE(LocalStorage::GetBool("package_purchase_product_buy_record_3", false));
    // With the first and last of the three bought, only the middle one is still on offer.
    EXPECT_EQ(PurchaseProductData::GetCanBuyPackageList(), std::vector<PurchaseProductPtr>{c.Package_499});
    EXPECT_TRUE(c.Diamonds_499->CheckCanBuy()) << "plain products can always be bought";
    c.Crush_Ice->ClearBuyRecord();
    c.Package_999->ClearBuyRecord();
    EXPECT_EQ(PurchaseProductData::GetCanBuyPackageList().size(), 3u);
}

TEST_F(CatalogueTest, TheKindOfAPurchaseIsNotedExceptForDayPassesBundlesAndTheSubscription) {
    struct Case {
        Type type;
        const char* kind;
    } cases[] = {
        {Type::DiamondsProduct, "diamonds"},
        {Type::Package, "diamonds"},
        {Type::CrushIce, "banner0.99"},
        {Type::NovelDayPass, "banner0.99"},
        {Type::TicketsProduct, "tickets"},
        {Type::Subscribe, "tickets"},
        {Type::Banner, "banner"},
    };
    // The value straight after the reset in SetUp, before any product type was set.
    EXPECT_EQ(PurchaseCache::Type(), "banner");
    // The order of the rows matters, since the context is not reset between them. Package,
    // NovelDayPass and Subscribe leave the kind as it was, so each expects the value of the row
    // before it: Package follows diamonds and therefore still reads diamonds.
    for (const auto& c : cases) {
        PurchaseCache::SetProductType(c.type);
        EXPECT_EQ(PurchaseCache::Type(), c.kind) << static_cast<int>(c.type);
    }
    // false selects tickets. The source was never set in this test, so it still has its reset
    // value, Home.
    PurchaseCache::SetScType(false);
    EXPECT_EQ(PurchaseCache::ScType(), "tickets");
    EXPECT_EQ(PurchaseCache::Sc(), "Home");
}

TEST_F(CatalogueTest, APayRecordHoldsTheCreditedCountAsTextAndWhereTheUserReads) {
    Player& player = Player::Inst();
    // Before any story was read.
    DiamondPayCheckOrder::SavePay(*PurchaseProductData::Get().Diamonds_1999);
    // Then while reading chapter 3 of story 12.
    LocalStorage::SetInt(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_ID, 12);
    // The reading position is made by writing its keys directly: the story's id and name, then the
    // chapter and chat id under keys built from story id 12.
    LocalStorage::SetString(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_NAME,
                            std::string("The Lantern Keeper"));
    LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(12), 3);
    LocalStorage::SetString(LocalStorageKeys::GetChatIdKey(12), std::string("30017"));
    // The player keeps the position in memory, so the keys written above would go unnoticed
    // without this call.
    player.Init();  // forgets the reading position it held
    TicketPayCheckOrder::SavePay(*PurchaseProductData::Get().Tickets_999);

    const nlohmann::json diamonds = Stored("DiamondsPayCheckHistory");
    ASSERT_EQ(diamonds.size(), 1u);
    // The whole object is compared, so an extra or missing field fails too. The field named
    // diamonds holds the price, 19.99, while diamondCount holds the credited 250 and not the 200
    // shown in the store. The time is 1 January 2026, midnight UTC, in milliseconds.
    EXPECT_EQ(diamonds[0], (nlohmann::json{{"time", std::to_string(1767225600000LL)},
                                           {"diamonds", "19.99"},
                                           {"payID", "quillmoor_100876"},
                                           {"chapter", "0"},
                                           {"index", ""},
                                           {"novelId", "-1"},
                                           {"novelName", ""},
                                           {"diamondCount", "250"}}));
    const nlohmann::json tickets = Stored("TicketsPayCheckHistory");
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_EQ(tickets[0]["tickets"], "9.99");
    EXPECT_EQ(tickets[0]["payID"], "quillmoor_200875");
    EXPECT_EQ(tickets[0]["diamondCount"], "30") << "the ticket record keeps the diamond field's name";
    EXPECT_EQ(tickets[0]["novelId"], "12");
    EXPECT_EQ(tickets[0]["novelName"], "The Lantern Keeper");
    EXPECT_EQ(tickets[0]["chapter"], "3");
    EXPECT_EQ(tickets[0]["index"], "30017");
    // Text matters for reading back: the next test shows that a pay history with the bare number
    // 9.99 in it counts as empty.
    for (const auto& [key, value] : tickets[0].items()) EXPECT_TRUE(value.is_string()) << key;
    EXPECT_EQ(TicketPayCheckOrder::GetPayHistory().size(), 1u);
}

TEST_F(CatalogueTest, AnUnreadableHistoryCountsAsEmptyAndTheNextSaveReplacesIt) {
    // The rows cover the ways a stored history can be unreadable: no JSON at all, a list whose
    // field has the wrong content, an object in place of a list, a list cut short, and a number
    // where text is expected.
    struct Case {
        const char* key;
        const char* stored;
        const char* errorLine;  // spend histories log; pay histories stay silent
    } cases[] = {
        {"DiamondsConsumeHistory", "not json", "DiamondConsumeOrder GetConsumeHistory Error   "},
        {"DiamondsConsumeHistory", R"([{"diamonds": "twelve"}])",
         "DiamondConsumeOrder GetConsumeHistory Error   "},
        {"TicketsConsumeHistory", R"({"a": 1})", "TicketConsumeOrder GetConsumeHistory Error   "},
        {"DiamondsPayCheckHistory", "[1, 2", nullptr},
        {"TicketsPayCheckHistory", R"([{"tickets": 9.99}])", nullptr},
    };
    for (const auto& c : cases) {
        LocalStorage::SetString(c.key, std::string(c.stored));
        // Each row judges only its own log lines, so the errors of the row before must go first.
        env.Log().Clear();
        const std::string key = c.key;
        if (key == "DiamondsConsumeHistory") {
            // The read is checked before the spend. The balance is then set high enough for the
            // spend to succeed, 50 against a price of 5, since a refused spend would leave no
            // record.
            EXPECT_TRUE(DiamondConsumeOrder::GetConsumeHistory().empty());
            Player::Inst().DiamondCnt(50);
            ASSERT_TRUE(Player::Inst().ConsumeDiamond(7, "1_2", 5));
        } else if (key == "TicketsConsumeHistory") {
            EXPECT_TRUE(TicketConsumeOrder::GetConsumeHistory().empty());
            Player::Inst().TicketCnt(5);
            ASSERT_TRUE(Player::Inst().ConsumeTicket(12, 3, 1));
        } else if (key == "DiamondsPayCheckHistory") {
            EXPECT_TRUE(DiamondPayCheckOrder::GetPayHistory().empty());
            DiamondPayCheckOrder::SavePay(*PurchaseProductData::Get().Diamonds_499);
        } else {
            EXPECT_TRUE(TicketPayCheckOrder::GetPayHistory().empty());
            TicketPayCheckOrder::SavePay(*PurchaseProductData::Get().Tickets_199);
        }
        // One entry means that the new record replaced the unreadable content. The second diamond
        // row also overwrites the good record left by the first, so the count does not build up.
        EXPECT_EQ(Stored(c.key).size(), 1u) << c.key << " " << c.stored;
        if (c.errorLine)
            EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, c.errorLine)) << env.Log().Dump();
        else
            EXPECT_EQ(env.Log().Count(engine::LogLevel::Error), 0u) << env.Log().Dump();
    }
    // No later row touches the ticket spends, so the record of ConsumeTicket(12, 3, 1) is still
    // there: story 12, order "3", one ticket.
    const auto spends = TicketConsumeOrder::GetConsumeHistory();
    ASSERT_EQ(spends.size(), 1u);
    EXPECT_EQ(spends[0].orderId, "3");
    EXPECT_EQ(spends[0].novelId, 12);
    EXPECT_EQ(spends[0].tickets, 1);
    // Spend records keep the time as a readable date, whereas pay records keep milliseconds as
    // text.
    EXPECT_EQ(spends[0].time, "1/1/2026 12:00:00 AM");
}

}  // namespace
