// The purchase flow from a buy button to the credit, on the desktop bridge:
// the simulated store's answer, what each kind of answer credits, one credit
// per request and order, the wait and its time-out, a request that outlives
// the process, the daily count and the analytics of a credited purchase.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "EconomyTestSupport.h"
#include "economy/PurchaseMgr.h"
#include "economy/PurchaseProductData.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "model/AppEvents.h"
#include "model/GameData.h"
#include "net/NetConfig.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/PumpUntil.h"
#include "ui/LoadingWaitView.h"

namespace economytest {
namespace {

// The desktop bridge, noting the products the store is asked for; with
// `answers` false the store stays silent, as a phone's may.
class StoreBridge : public SDKInterface {
public:
    // The list is borrowed, not owned: it must outlive each RequestBuy call made on this bridge.
    explicit StoreBridge(std::vector<std::string>* asked, bool answers) : asked_(asked), answers_(answers) {}
    void RequestBuy(const std::string& productId) override {
        asked_->push_back(productId);
        // The product is noted before this check, so a silent store still counts as asked and
        // tests can tell "not asked" from "not answered".
        if (answers_) SDKInterface::RequestBuy(productId);
    }

private:
    std::vector<std::string>* asked_;
    bool answers_;
};

// Tests drive a purchase in one of two ways. Either the simulated store answers by itself while
// env runs time forward, or OpenRequestFor leaves a request waiting and Deliver hands in an answer
// of the test's choosing. The expected balances start from 30 diamonds and 2 tickets.
class PurchaseMgrTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        UseStore(true);
    }
    // Swaps the bridge in the middle of a test if needed. Each new bridge writes to the same
    // `asked`, so the list keeps growing across swaps and shows the order of all requests.
    void UseStore(bool answers) {
        SDKMgr::Inst().UseInterface(std::make_unique<StoreBridge>(&asked, answers));
    }

    static const PurchaseProductData::Catalogue& C() { return PurchaseProductData::Get(); }
    // Goes in where a buy button does, with the product's own type. The store is not reached
    // inside this call, so a test must run frames before it looks at `asked`.
    static void Buy(const PurchaseProductPtr& product, int32_t novelId = 0) {
        PurchaseProduct::BuyProduct(product, product->type, novelId);
    }
    // Builds a store answer by hand. Revenue and currency are the same for each product, so it
    // suits checks of what is credited, which follows from content_id, and not checks of the
    // price.
    static std::string Answer(const PurchaseProductPtr& product, const std::string& orderId) {
        return nlohmann::json{{"content_id", product->productId},
                              {"order_id", orderId},
                              {"revenue", "4.99"},
                              {"content_type", "USD"}}
            .dump();
    }
    // The answer is handled within the call: balances, credited orders and finish events can be
    // checked right after it without running a frame.
    static void Deliver(const std::string& answer) { SDKMgr::DeliverNativeCallback("OnBuyResult", answer); }
    // A buy that went to a silent store: the request is open and waits.
    void OpenRequestFor(const PurchaseProductPtr& product) {
        // The silent bridge stays in place after the helper returns, so later buys in the same
        // test get no answer by themselves either.
        UseStore(false);
        Buy(product);
        env.RunFrames(2);
        // A failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_TRUE(PurchaseMgr::Inst().IsWaitingForStore());
    }
    // Gives an empty string when the view is closed or has no text, so a comparison fails with a
    // readable message instead of a null access.
    static std::string WaitTip() {
        auto* wait = View<LoadingWaitView>("LoadingWaitView");
        return wait && wait->tipTxt ? wait->tipTxt->Text() : std::string();
    }

    // Product ids in the order the store was asked. Its address also serves as a listener key of
    // its own on the event bus, apart from the fixture's `this`.
    std::vector<std::string> asked;
};

// Follows one purchase through all its traces: the click event, the wait, the credit, the finish
// event, the daily count, both analytics channels and the pay record.
TEST_F(PurchaseMgrTest, AGuestIsAskedNothingWaitsAtOnceAndGetsThePackAfterOneAndAHalfSeconds) {
    Buy(C().Diamonds_499);
    env.RunFrames(1);
    EXPECT_EQ(asked, std::vector<std::string>{"quillmoor_100874"}) << "no probe for a guest";
    EXPECT_TRUE(IsOpen("LoadingWaitView"));
    EXPECT_EQ(WaitTip(), "waiting");
    ASSERT_NE(View<LoadingWaitView>("LoadingWaitView")->mask, nullptr);
    EXPECT_FLOAT_EQ(View<LoadingWaitView>("LoadingWaitView")->mask->Alpha(), 0.7f);
    ASSERT_EQ(Events("recharge_page_click").size(), 1u);
    EXPECT_EQ(Events("recharge_page_click")[0]["purchase_price"], 4.99);
    EXPECT_EQ(Events("recharge_page_click")[0]["purchase_type"], "diamonds");

    // The simulated answer is due at 1.5 s. At 1.4 s the balance must still be the starting 30,
    // and at 1.6 s it must be 30 + 55 = 85.
    env.RunSeconds(1.4);
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30);
    env.RunSeconds(0.2);
    EXPECT_EQ(Player::Inst().DiamondCnt(), 85);
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_TRUE(finishes[0].result);
    EXPECT_EQ(finishes[0].product, C().Diamonds_499);
    EXPECT_FALSE(IsOpen("LoadingWaitView"));
    EXPECT_TRUE(IsOpen("PurchaseSuccessView"));
    EXPECT_EQ(PurchaseMgr::Inst().GetTodayTotalPurchaseCount(), 1);
    EXPECT_FALSE(PurchaseMgr::Inst().GetOpenRequest());

    const auto payed = Events("recharge_buy_payed");
    ASSERT_EQ(payed.size(), 1u);
    EXPECT_EQ(payed[0]["diamondCount"], 55);
    EXPECT_EQ(payed[0]["ticketCount"], 0);
    EXPECT_EQ(payed[0]["purchase_productid"], "quillmoor_100874");
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // check.
    EXPECT_EQ(payed[0]["purchase_order_id"].get<std::string>().rfind("SIM-", 0), 0u);
    EXPECT_EQ(payed[0]["novelId"], -1) << "the story properties ride along";
    const auto paySuccess = MarketingEvents("pay_success");
    ASSERT_EQ(paySuccess.size(), 1u);
    // Both channels must name the same order, or one purchase would look like two when the reports
    // are compared.
    EXPECT_EQ(paySuccess[0]["purchase_order_id"], payed[0]["purchase_order_id"]);
    EXPECT_EQ(paySuccess[0]["novel_name"], "");
    EXPECT_EQ(nlohmann::json::parse(LocalStorage::GetString("DiamondsPayCheckHistory")).size(), 1u);
}

// Two guards are checked here: a second buy is dropped while one is under way, even for another
// product, and an answer is refused when its order id has been credited before.
TEST_F(PurchaseMgrTest, ADoubleTapReachesTheStoreOnceAndARepeatedAnswerCreditsNothing) {
    Buy(C().Diamonds_499);
    Buy(C().Diamonds_499);
    env.RunFrames(1);
    Buy(C().Tickets_199);  // under the wait, before the answer
    env.RunSeconds(2);
    EXPECT_EQ(asked, std::vector<std::string>{"quillmoor_100874"});
    EXPECT_EQ(Player::Inst().DiamondCnt(), 85);
    // The simulated store makes up its own order id, so it is read back from the event. This local
    // hides the fixture's `order` list for the rest of the test.
    const std::string order = Events("recharge_buy_payed")[0]["purchase_order_id"];

    // The store repeats its answer, also once another purchase of the same pack is open.
    Deliver(Answer(C().Diamonds_499, order));
    // With the same pack open again, product and request match the repeated answer. Only the order
    // id tells it from a new purchase.
    OpenRequestFor(C().Diamonds_499);
    Deliver(Answer(C().Diamonds_499, order));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 85);
    EXPECT_EQ(finishes.size(), 1u);
    EXPECT_TRUE(PurchaseMgr::Inst().GetOpenRequest()) << "the open request still waits for its own answer";
    EXPECT_TRUE(env.Log().Contains("was credited before"));
    // A new order id for the same pack is a purchase of its own: 85 + 55 = 140.
    Deliver(Answer(C().Diamonds_499, "GPA.3344-5566"));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 140);
    EXPECT_EQ(finishes.size(), 2u);
}

// Each case opens a request for the 55-diamond pack and delivers one answer. An unreadable answer
// or an unknown product fails the open request. A valid answer for another product is credited by
// its order id and leaves the request waiting.
TEST_F(PurchaseMgrTest, EachKindOfAnswerCreditsOnlyWhatItShould) {
    struct Case {
        const char* name;
        std::string answer;
        int diamonds;       // credited
        int finish;         // -1 none, 0 failure, 1 success
        bool stillOpen;     // the request waits on
        const char* toast;  // the toast it shows, "" for none
    };
    const auto& c = C();
    const Case cases[] = {
        {"empty", "", 0, 0, false, "Purchase failed"},
        {"not JSON", "{content_id: 1", 0, 0, false, "Purchase failed"},
        {"no object", R"(["quillmoor_100874"])", 0, 0, false, "Purchase failed"},
        {"unknown product", R"({"content_id":"quillmoor_999999","order_id":"GPA.1"})", 0, 0, false,
         "Purchase failed"},
        // Another request's answer is credited; the open request waits on for its own.
        {"other product", Answer(c.Diamonds_999, "GPA.2"), 120, -1, true, ""},
        {"bought bundle", Answer(c.Package_499, "GPA.3"), 60, -1, true, ""},
        {"other product without an order id", R"({"content_id":"quillmoor_100877"})", 0, -1, true, ""},
        {"repeated order", Answer(c.Diamonds_499, "GPA.credited"), 0, -1, true, ""},
        {"the open product", Answer(c.Diamonds_499, "GPA.4"), 55, 1, false, ""},
        {"without an order id", R"({"content_id":"quillmoor_100874"})", 55, 1, false, ""},
    };
    // The bundle is recorded as bought before its case runs. A new buy of it would be refused, but
    // an answer from the store is still credited with its 60 diamonds.
    c.Package_499->SetBuyRecord();
    for (const Case& k : cases) {
        // Rewritten for each case, so that only the "repeated order" case meets an id that is
        // already known and no case depends on the ids credited before it.
        LocalStorage::SetString(LocalStorageKeys::PURCHASE_LOCAL_CREDITED_ORDERS,
                                std::string(R"(["GPA.credited"])"));
        finishes.clear();
        toasts.clear();
        OpenRequestFor(c.Diamonds_499);
        // The balance carries over from case to case, so only the difference made by this answer
        // is compared.
        const int before = Player::Inst().DiamondCnt();
        Deliver(k.answer);
        env.RunFrames(1);
        EXPECT_EQ(Player::Inst().DiamondCnt() - before, k.diamonds) << k.name;
        if (k.finish < 0) {
            EXPECT_TRUE(finishes.empty()) << k.name;
        } else {
            ASSERT_EQ(finishes.size(), 1u) << k.name;
            EXPECT_EQ(finishes[0].result, k.finish == 1) << k.name;
            // A failed finish carries a null product; listeners have to look at the result before
            // they use it.
            EXPECT_EQ(finishes[0].product != nullptr, k.finish == 1) << k.name;
        }
        EXPECT_EQ(PurchaseMgr::Inst().GetOpenRequest().has_value(), k.stillOpen) << k.name;
        EXPECT_EQ(IsOpen("LoadingWaitView"), k.stillOpen) << k.name;
        // For "" the first character is the terminator, which selects the empty list: no toast at
        // all, rather than one with an empty text.
        EXPECT_EQ(toasts, k.toast[0] ? std::vector<std::string>{k.toast} : std::vector<std::string>{})
            << k.name;
        // Settle what is left open before the next case.
        if (k.stillOpen) Deliver("");
        // The empty answer has just failed the open request, as in the first case. If it were left
        // waiting, the next case's buy would be dropped.
        env.RunFrames(1);
    }
    // With nothing open, an answer with a new order id is still credited (a store delivers every
    // completed purchase); one without an order id cannot be told from a repeat and credits nothing.
    const int before = Player::Inst().DiamondCnt();
    // Cleared so that the last check covers only answers that came with no request open: they may
    // credit, but must not send a finish event.
    finishes.clear();
    Deliver(Answer(c.Diamonds_499, "GPA.5"));
    EXPECT_EQ(Player::Inst().DiamondCnt(), before + 55);
    Deliver(R"({"content_id":"quillmoor_100874"})");
    Deliver("");
    EXPECT_EQ(Player::Inst().DiamondCnt(), before + 55);
    EXPECT_TRUE(finishes.empty()) << "no request of the screens ended";
    EXPECT_TRUE(env.Log().Contains("nothing is open"));
}

// A refusal before the store shows the same toast as a store failure but sends no finish event, so
// a screen must not count on one after each buy.
TEST_F(PurchaseMgrTest, ABoughtOneTimeProductIsRefusedBeforeTheStore) {
    C().Crush_Ice->SetBuyRecord();
    Buy(C().Crush_Ice);
    env.RunFrames(2);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(toasts, std::vector<std::string>{"Purchase failed"});
    EXPECT_TRUE(finishes.empty()) << "nothing reached the store";
    EXPECT_FALSE(IsOpen("LoadingWaitView"));
}

// The order matters to listeners: whoever hears of the new tickets must already find the gift
// marked as bought, or could offer it again.
TEST_F(PurchaseMgrTest, TheGiftIsMarkedBoughtBeforeItsTicketsAndThenItsDiamondsAreCredited) {
    bool boughtAtTickets = false;
    // The flag is read inside the ticket event, because after the purchase it would be set
    // whatever the order had been. The listeners are registered under the address of `asked`, so
    // that they can be removed apart from the fixture's own.
    engine::EventBus::Inst().Register<PlayerTicketChangedEvent>(&asked, [&](const PlayerTicketChangedEvent&) {
        boughtAtTickets = LocalStorage::GetBool("purchase_is_buy_crush_ice", false);
    });
    int recharged = 0;
    engine::EventBus::Inst().Register<UpdateAchievementDataEvent>(
        &asked, [&](const UpdateAchievementDataEvent& e) {
            if (e.achType == AchievementType::Recharge_Diamond) recharged += e.value;
        });
    Buy(C().Crush_Ice);
    env.RunSeconds(1.6);
    EXPECT_TRUE(boughtAtTickets);
    // The gift holds 5 tickets and 30 diamonds: 2 + 5 = 7 and 30 + 30 = 60, with one event for
    // each balance.
    EXPECT_EQ(order, (std::vector<std::string>{"tickets 7", "diamonds 60"}));
    // The recharge achievement counts the 30 diamonds credited, not the new balance of 60.
    EXPECT_EQ(recharged, 30);
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_TRUE(finishes[0].result);
    EXPECT_TRUE(PurchaseProductData::GetCanBuyPackageList().size() == 2u);
    EXPECT_EQ(Events("recharge_buy_payed")[0]["purchase_type"], "banner0.99");
    EXPECT_TRUE(LocalStorage::GetString("DiamondsPayCheckHistory").empty()) << "bundles get no pay record";
    EXPECT_TRUE(LocalStorage::GetString("TicketsPayCheckHistory").empty());
    // These listeners hold references to locals of this test, so they must be gone before it
    // returns.
    engine::EventBus::Inst().UnregisterAll(&asked);
}

// The general credit leaves both balances at their starting values for a day pass. The finish
// event carries the story id, while the count and the reports work as for any other product.
TEST_F(PurchaseMgrTest, ADayPassIsCountedAndReportedButCreditedByItsOwnManagerForTheRequestedStory) {
    Buy(C().NovelDayPass, 101);
    env.RunSeconds(1.6);
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30);
    EXPECT_EQ(Player::Inst().TicketCnt(), 2);
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0].novelId, 101);
    EXPECT_EQ(PurchaseMgr::Inst().GetTodayTotalPurchaseCount(), 1);
    EXPECT_EQ(Events("recharge_buy_payed").size(), 1u);
    EXPECT_EQ(MarketingEvents("pay_success").size(), 1u);
}

TEST_F(PurchaseMgrTest, AStoreThatStaysSilentEndsTheWaitAfterTwoMinutesAndALateAnswerStillCredits) {
    OpenRequestFor(C().Tickets_199);
    // 119 s lies inside the two-minute wait, so a second buy is still dropped. The 1.5 s further
    // down take the clock past 120 s.
    env.RunSeconds(119);
    EXPECT_TRUE(IsOpen("LoadingWaitView"));
    Buy(C().Tickets_199);
    env.RunFrames(2);
    EXPECT_EQ(asked.size(), 1u) << "still waiting: a second buy is dropped";
    env.RunSeconds(1.5);
    EXPECT_FALSE(IsOpen("LoadingWaitView"));
    EXPECT_EQ(toasts, std::vector<std::string>{"The store has not answered yet."});
    // A time-out is not a failure: it closes the wait and shows a toast, but sends no finish event
    // and keeps the request, so the late answer can still settle it.
    EXPECT_TRUE(finishes.empty());
    ASSERT_TRUE(PurchaseMgr::Inst().GetOpenRequest());

    Deliver(Answer(C().Tickets_199, "GPA.late"));
    EXPECT_EQ(Player::Inst().TicketCnt(), 7);
    ASSERT_EQ(finishes.size(), 1u);

    // After a time-out a later buy goes to the store and replaces the open request.
    OpenRequestFor(C().Tickets_199);
    // 121 s is past the wait, which is what allows the next buy to replace the request that is
    // still open.
    env.RunSeconds(121);
    Buy(C().Diamonds_199);
    env.RunFrames(2);
    EXPECT_EQ(asked.back(), "quillmoor_100872");
    EXPECT_EQ(PurchaseMgr::Inst().GetOpenRequest()->productId, "quillmoor_100872");
    finishes.clear();
    // The tickets rise from 7 to 12 because the order id is new. The open request is for another
    // product, so it goes on waiting for its own answer.
    Deliver(Answer(C().Tickets_199, "GPA.stale"));
    EXPECT_EQ(Player::Inst().TicketCnt(), 12) << "the replaced request's answer is credited";
    EXPECT_TRUE(finishes.empty()) << "the diamonds' wait is not ended by the tickets";
    ASSERT_TRUE(PurchaseMgr::Inst().GetOpenRequest());
    EXPECT_EQ(PurchaseMgr::Inst().GetOpenRequest()->productId, "quillmoor_100872");
    EXPECT_TRUE(PurchaseMgr::Inst().IsWaitingForStore());
    Deliver(Answer(C().Diamonds_199, "GPA.diamonds"));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 50);
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0].product, C().Diamonds_199);
}

// The first answer matches the open request by product and settles it. The second then finds
// nothing open and is credited for its new order id alone: 30 + 55 + 55 = 140, with two pay
// records.
TEST_F(PurchaseMgrTest, TwoBuysOfThePackAcrossATimeOutAreBothCredited) {
    OpenRequestFor(C().Diamonds_499);
    env.RunSeconds(121);
    OpenRequestFor(C().Diamonds_499);
    // The slow store answers both at last, the first one late.
    Deliver(Answer(C().Diamonds_499, "GPA.first"));
    Deliver(Answer(C().Diamonds_499, "GPA.second"));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30 + 110);
    EXPECT_EQ(PurchaseMgr::Inst().GetTodayTotalPurchaseCount(), 2);
    EXPECT_EQ(nlohmann::json::parse(LocalStorage::GetString("DiamondsPayCheckHistory")).size(), 2u);
    // And a repeat of either is refused.
    Deliver(Answer(C().Diamonds_499, "GPA.first"));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 140);
}

// A kill inside the credit stands for every write of it failing at once: the
// balance's write fails here, and the store is then read again from its file.
TEST_F(PurchaseMgrTest, ACreditThatCannotBeStoredLeavesNothingHalfWrittenAndTheRepeatedAnswerCreditsIt) {
    OpenRequestFor(C().Diamonds_499);
    const std::string answer = Answer(C().Diamonds_499, "GPA.kill");
    // Only the write of the diamond balance is refused. Any other part of the credit found in the
    // file afterwards would have been stored without the balance.
    engine::Preferences::Inst().SetWriteCheckForTests(
        [](const std::string& key) { return key != LocalStorageKeys::CURRENT_DIAMONDS_COUNT; });
    Deliver(answer);
    engine::Preferences::Inst().SetWriteCheckForTests(nullptr);

    // As the next start finds the store file.
    engine::Preferences::Inst().Close();
    Player::Inst().ReloadBalances();
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30);
    EXPECT_TRUE(PurchaseMgr::Inst().CreditedOrders().empty()) << "the order id is not remembered alone";
    EXPECT_EQ(PurchaseMgr::Inst().GetTodayTotalPurchaseCount(), 0) << "nor the daily count";
    EXPECT_FALSE(LocalStorage::GetString(LocalStorageKeys::PURCHASE_LOCAL_OPEN_REQUEST).empty())
        << "the request is still open";
    EXPECT_EQ(LocalStorage::GetUploadData().count(LocalStorageKeys::PURCHASE_DAILY_SUCCESS_COUNT), 0u)
        << "no journal entry of the credit";
    EXPECT_TRUE(finishes.empty());

    // The store delivers the purchase again.
    Deliver(answer);
    EXPECT_EQ(Player::Inst().DiamondCnt(), 85);
    EXPECT_EQ(PurchaseMgr::Inst().CreditedOrders(), std::vector<std::string>{"GPA.kill"});
    EXPECT_EQ(PurchaseMgr::Inst().GetTodayTotalPurchaseCount(), 1);
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_TRUE(finishes[0].result);
    EXPECT_EQ(LocalStorage::GetUploadData().at(LocalStorageKeys::CURRENT_DIAMONDS_COUNT), "85")
        << "the credit is journalled for the upload with it";
}

TEST_F(PurchaseMgrTest, AWalletCreditPastItsRangeTakesTheWholeAnswerBack) {
    // Only 10 diamonds fit below the int32 maximum and the pack brings 55, so the sum would
    // overflow. The credit is neither cut down to the maximum nor wrapped round; the order id and
    // the daily count are taken back with it.
    Player::Inst().DiamondCnt(std::numeric_limits<int32_t>::max() - 10);
    OpenRequestFor(C().Diamonds_499);
    Deliver(Answer(C().Diamonds_499, "GPA.full"));
    EXPECT_EQ(Player::Inst().DiamondCnt(), std::numeric_limits<int32_t>::max() - 10);
    EXPECT_TRUE(PurchaseMgr::Inst().CreditedOrders().empty());
    EXPECT_EQ(PurchaseMgr::Inst().GetTodayTotalPurchaseCount(), 0);
    EXPECT_TRUE(finishes.empty());
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "past the balance's range"));
}

TEST_F(PurchaseMgrTest, TheStoresAnswerReachesTheLogOnlyMasked) {
    OpenRequestFor(C().Diamonds_499);
    // The answer carries a made-up token as a marker to search for.
    Deliver(nlohmann::json{
        {"content_id", C().Diamonds_499->productId},
        {"order_id", "GPA.masked"},
        {"purchase_token", "tok-never-in-the-log-42"},
        {"revenue", "4.99"},
        {"content_type",
         "USD"}}.dump());
    EXPECT_EQ(Player::Inst().DiamondCnt(), 85);
    // The log line itself must be there; otherwise the missing token would prove nothing.
    EXPECT_TRUE(env.Log().Contains("onPayCallback json is "));
    EXPECT_FALSE(env.Log().Contains("tok-never-in-the-log-42")) << env.Log().Dump();
}

TEST_F(PurchaseMgrTest, AStoredOpenRequestIsSettledByItsAnswerInALaterRun) {
    // As a run that asked the store for a day pass of story 205 left it.
    LocalStorage::SetString(LocalStorageKeys::PURCHASE_LOCAL_OPEN_REQUEST,
                            std::string(R"({"productId":"quillmoor_400871","novelId":205})"));
    Deliver(Answer(C().NovelDayPass, "GPA.after-restart"));
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_TRUE(finishes[0].result);
    EXPECT_EQ(finishes[0].novelId, 205);
    EXPECT_TRUE(LocalStorage::GetString(LocalStorageKeys::PURCHASE_LOCAL_OPEN_REQUEST).empty());
    EXPECT_EQ(PurchaseMgr::Inst().CreditedOrders(), std::vector<std::string>{"GPA.after-restart"});
}

// The list runs from oldest to newest and drops from the front: old0 to old99 plus the new id make
// 101, so old0 goes and old1 becomes the first.
TEST_F(PurchaseMgrTest, OnlyTheLastHundredCreditedOrdersAreKept) {
    nlohmann::json old = nlohmann::json::array();
    for (int i = 0; i < 100; ++i) old.push_back("GPA.old" + std::to_string(i));
    LocalStorage::SetString(LocalStorageKeys::PURCHASE_LOCAL_CREDITED_ORDERS, old.dump());
    OpenRequestFor(C().Diamonds_199);
    Deliver(Answer(C().Diamonds_199, "GPA.new"));
    const auto orders = PurchaseMgr::Inst().CreditedOrders();
    ASSERT_EQ(orders.size(), 100u);
    EXPECT_EQ(orders.front(), "GPA.old1");
    EXPECT_EQ(orders.back(), "GPA.new");
    EXPECT_EQ(Player::Inst().DiamondCnt(), 50);
}

// With the simulation off, the bridge reports a failure at once. Unlike a refused one-time
// product, this does send a finish event, with a false result, and it clears the open request.
TEST_F(PurchaseMgrTest, WithoutTheSimulatedStoreABuyFailsAtOnce) {
    engine::Settings::Inst().Set("store.simulate", "off");
    Buy(C().Diamonds_499);
    env.RunFrames(2);
    EXPECT_EQ(toasts, std::vector<std::string>{"Purchase failed"});
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_FALSE(finishes[0].result);
    EXPECT_FALSE(IsOpen("LoadingWaitView"));
    EXPECT_FALSE(PurchaseMgr::Inst().GetOpenRequest());
}

TEST_F(PurchaseMgrTest, ASignedInBuyerWhoseProbeCannotReachTheServiceBuysNothing) {
    // A token together with account data makes the buyer signed in, so the buy first asks the
    // service and turns to the store only after that.
    GameData::Inst().token = "service-token";
    GameData::Inst().accountData = AccountData{1, "fb-1", "", "Ann", "", ""};
    NetConfig::baseUrl = "http://127.0.0.1:1";
    Buy(C().Diamonds_499);
    // A real connection attempt has no fixed length in frames, so the test pumps until the toast
    // appears.
    ASSERT_TRUE(qmtest::PumpUntil([&] { return !toasts.empty(); })) << env.Log().Dump();
    // The probe's failure has its own text, different from the store's "Purchase failed".
    EXPECT_EQ(toasts, std::vector<std::string>{"Purchase fail, Please try again"});
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(IsOpen("LoadingWaitView"));
    // Without the token the next buy takes the guest's way, with no probe, and shows whether the
    // failed one still blocks purchases.
    GameData::Inst().token.clear();
    Buy(C().Diamonds_499);
    env.RunFrames(2);
    EXPECT_EQ(asked.size(), 1u) << "a failed probe leaves no purchase under way";
    // The base URL is static and would otherwise carry over into later tests.
    NetConfig::ResetForTests();
}

TEST_F(PurchaseMgrTest, AProbeOfTheRunBeforeARestartBuysNothing) {
    UseStore(false);
    Buy(C().Diamonds_499);  // its probe answers on the next pass
    // The restart falls between the first buy and its probe's answer. That answer must then be
    // ignored, and the first buy must no longer block the second as a double tap would.
    engine::EventBus::Inst().Send(GameReEnterEvent{});
    Buy(C().Tickets_199);
    // Enough passes for the old probe's answer to arrive too, so its absence from `asked` means it
    // was ignored and not merely late.
    env.RunFrames(3);
    EXPECT_EQ(asked, std::vector<std::string>{"quillmoor_200873"});
    EXPECT_EQ(PurchaseMgr::Inst().GetOpenRequest()->productId, "quillmoor_200873");
}

TEST_F(PurchaseMgrTest, TheDailyCountFollowsTheLocalDayOfEachZone) {
    struct Case {
        int64_t utcOffset;
        double firstLocal;  // seconds after 2026-03-10 00:00 local
        double secondLocal;
        size_t days;  // entries after the two purchases
    } cases[] = {
        {0, 100, 3600, 1},                       // same day
        {0, 86400 - 60, 86400 + 60, 2},          // 23:59 and 00:01
        {9 * 3600, 86400 - 60, 86400 + 60, 2},   // east of UTC
        {-5 * 3600, 86400 - 60, 86400 + 60, 2},  // west of UTC
        {-5 * 3600, 3600, 20 * 3600, 1},         // same local day across the UTC midnight
    };
    const double localMidnight = 1773100800;  // 2026-03-10 00:00 UTC
    for (const Case& c : cases) {
        // Each case starts with an empty map, or the counts of the case before would be added to
        // its own.
        LocalStorage::Remove(LocalStorageKeys::PURCHASE_DAILY_SUCCESS_COUNT);
        env.Clock().SetUtcOffset(c.utcOffset);
        // Local time is UTC plus the offset, so the offset is subtracted to get the wall time. At
        // +9 h, 23:59 and 00:01 local are 14:59 and 15:01 UTC on the same UTC day: counting by UTC
        // would give one entry instead of two.
        env.Clock().SetWallTime(localMidnight - static_cast<double>(c.utcOffset) + c.firstLocal);
        PurchaseMgr::Inst().AddTodayPurchaseCount();
        EXPECT_EQ(PurchaseMgr::Inst().GetPurchaseCountMap().begin()->first, "20260310") << c.utcOffset;
        env.Clock().SetWallTime(localMidnight - static_cast<double>(c.utcOffset) + c.secondLocal);
        PurchaseMgr::Inst().AddTodayPurchaseCount();
        const auto map = PurchaseMgr::Inst().GetPurchaseCountMap();
        EXPECT_EQ(map.size(), c.days) << c.utcOffset << " " << c.secondLocal;
        // Both purchases on one day make today's total 2. On two days only the second falls on
        // today, which gives 1.
        EXPECT_EQ(PurchaseMgr::Inst().GetTodayTotalPurchaseCount(), c.days == 1 ? 2 : 1);
    }
    // The last case left the clock at 20:00 local time on 10 March, so the unreadable entry is not
    // today's. A size of 1 shows that it is dropped all the same and only the new count remains.
    LocalStorage::SetString(LocalStorageKeys::PURCHASE_DAILY_SUCCESS_COUNT,
                            std::string(R"({"20260311": "two"})"));
    PurchaseMgr::Inst().AddTodayPurchaseCount();
    EXPECT_EQ(PurchaseMgr::Inst().GetPurchaseCountMap().size(), 1u) << "an unreadable count starts again";
    EXPECT_EQ(PurchaseMgr::Inst().GetTodayTotalPurchaseCount(), 1);
}

// On Android the id must begin with "GPA." in capitals, which keeps simulated orders out. On
// iPhone any id is reported, even an empty one, and on any other platform none is.
TEST_F(PurchaseMgrTest, AttributionHearsOfIPhonePurchasesAndOfTheStoresOwnAndroidOrders) {
    struct Case {
        const char* platform;
        const char* orderId;
        bool reported;
    } cases[] = {
        {"ANDROID", "GPA.3312-1234-5678", true},
        {"ANDROID", "SIM-1234", false},
        {"ANDROID", "gpa.1", false},
        {"IOS", "1000000812345678", true},
        {"IOS", "", true},
        {"UNKNOWN", "GPA.1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PurchaseMgr::ReportsAttribution(c.platform, c.orderId), c.reported)
            << c.platform << c.orderId;
}

TEST_F(PurchaseMgrTest, TheStoreAndTheOffersSetTheirContextAndTheGiftShowsOnceADayUntilBought) {
    EXPECT_TRUE(PurchaseMgr::Inst().OpenPurchaseView("reading", false));
    EXPECT_EQ(PurchaseCache::Sc(), "reading");
    EXPECT_EQ(PurchaseCache::ScType(), "tickets");
    // A refused opening must leave the context alone: the store on screen still belongs to
    // "reading", and its events would otherwise name the wrong source.
    EXPECT_FALSE(PurchaseMgr::Inst().OpenPurchaseView("home", true)) << "the store is open already";
    EXPECT_EQ(PurchaseCache::Sc(), "reading");
    UIMgr::Inst().CloseView("PurchaseView");
    EXPECT_TRUE(PurchaseMgr::Inst().OpenPurchaseView("", true));
    EXPECT_EQ(PurchaseCache::Sc(), "reading") << "an empty source keeps the last";

    PurchaseMgr::Inst().TryGoToPurchase("role", true);
    const auto shown = Events("coin_not_enough_tip_show");
    ASSERT_EQ(shown.size(), 1u);
    // Comparing the whole object also proves that the event carries no further fields.
    EXPECT_EQ(shown[0], (nlohmann::json{{"source", "role"}, {"eventName", "coin_not_enough_tip_show"}}));

    EXPECT_TRUE(PurchaseMgr::Inst().TryToOpenCrushIcePurchaseView());
    EXPECT_FALSE(PurchaseMgr::Inst().TryToOpenCrushIcePurchaseView()) << "once a day";
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::GetCurshIceGiftOpenRecordKey(), false));
    UIMgr::Inst().CloseView("PurchaseCrushIceGiftView");
    // A whole day forward always lands on the next date, so the daily limit no longer applies and
    // the later refusal can come only from the purchase record.
    env.Clock().AdvanceWall(86400);
    EXPECT_TRUE(PurchaseMgr::Inst().IsCanOpenCrushIceGiftView());
    C().Crush_Ice->SetBuyRecord();
    EXPECT_FALSE(PurchaseMgr::Inst().IsCanOpenCrushIceGiftView());
}

}  // namespace
}  // namespace economytest
