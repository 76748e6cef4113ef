// The day pass: the offer, the purchase through the store flow, the end time
// of server time plus a day for the story the purchase was asked for, and
// the story's free window that follows from it.
#include <gtest/gtest.h>

#include <memory>

#include "EconomyTestSupport.h"
#include "economy/NovelDayPassMgr.h"
#include "economy/NovelDayPassView.h"
#include "economy/PurchaseMgr.h"
#include "economy/PurchaseProductData.h"
#include "engine/Settings.h"
#include "model/HomeEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace economytest {
namespace {

class DayPassTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        engine::EventBus::Inst().Register<ForceUpdateNovelDetailViewEvent>(
            this, [this](const ForceUpdateNovelDetailViewEvent&) { ++detailRefreshes; });
    }
    static NovelPtr Story(int id) {
        auto novel = std::make_shared<Novel>();
        novel->id = id;
        novel->title = "Story " + std::to_string(id);
        novel->dayPass = 1;
        return novel;
    }
    static bool FreeNow(const NovelPtr& novel) {
        NovelUtils::UpdateNovelShowTag(novel);
        return novel->limitFreeTime > 0;
    }
    void BuyOn(const NovelPtr& novel) {
        NovelDayPassMgr::Inst().OpenNovelDayPassView(novel);
        env.RunSeconds(0.3);
        ASSERT_TRUE(Tap("NovelDayPassView/buyBtn"));
    }
    static int64_t EndOf(int id) {
        return LocalStorage::GetInt(LocalStorageKeys::GetDayPassBookEndTimeKey(id), -1);
    }

    static void Deliver(const PurchaseProductPtr& product, const std::string& orderId) {
        SDKMgr::DeliverNativeCallback(
            "OnBuyResult", nlohmann::json{{"content_id", product->productId}, {"order_id", orderId}}.dump());
    }
    // A store that takes the request and does not answer.
    class SilentStore : public SDKInterface {
    public:
        void RequestBuy(const std::string&) override {}
    };

    int detailRefreshes = 0;
};

TEST_F(DayPassTest, APassBoughtAtTFreesTheStoryUntilTPlusADay) {
    NovelPtr story = Story(101);
    EXPECT_FALSE(FreeNow(story));
    EXPECT_EQ(story->limitFreeTime, -1 - serverTime) << "no pass stored";
    const int64_t t = serverTime;
    BuyOn(story);
    EXPECT_EQ(Events("day_pass_view_enter")[0]["novelId"], 101);
    EXPECT_EQ(Events("day_pass_buy_btn_click")[0]["novel_name"], "Story 101");
    env.RunSeconds(1.6);
    EXPECT_EQ(EndOf(101), t + 86400);
    EXPECT_EQ(story->limitFreeTime, 86400) << "the offered story's tag is renewed at once";
    EXPECT_EQ(story->showTag, ShowTagType::Free);
    EXPECT_FALSE(IsOpen("NovelDayPassView"));
    EXPECT_EQ(detailRefreshes, 1);
    EXPECT_EQ(Events("day_pass_buy_success").size(), 1u);
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30);

    serverTime = t + 86399;
    EXPECT_TRUE(FreeNow(story));
    serverTime = t + 86400;
    EXPECT_FALSE(FreeNow(story));
    EXPECT_EQ(story->showTag, ShowTagType::None);
}

TEST_F(DayPassTest, ASecondPassStartsAgainFromItsPurchase) {
    const int64_t t = serverTime;
    BuyOn(Story(101));
    env.RunSeconds(1.6);
    serverTime = t + 3600;
    BuyOn(Story(101));
    env.RunSeconds(1.6);
    EXPECT_EQ(EndOf(101), t + 3600 + 86400);
}

TEST_F(DayPassTest, ThePassGoesToTheStoryItWasBoughtForEvenAfterAnotherOfferOpened) {
    NovelPtr first = Story(101);
    BuyOn(first);
    env.RunFrames(2);
    // Another story's offer opens before the store answers.
    UIMgr::Inst().CloseView("NovelDayPassView");
    NovelDayPassMgr::Inst().OpenNovelDayPassView(Story(202));
    env.RunSeconds(1.6);
    EXPECT_EQ(EndOf(101), serverTime + 86400);
    EXPECT_EQ(EndOf(202), -1);
    EXPECT_EQ(Events("day_pass_buy_success")[0]["novelId"], 101);
}

TEST_F(DayPassTest, AFailedPurchaseLeavesTheOfferOpenAndASuccessForNoStoryGrantsNothing) {
    engine::Settings::Inst().Set("store.simulate", "false");
    BuyOn(Story(101));
    env.RunFrames(2);
    EXPECT_TRUE(IsOpen("NovelDayPassView"));
    EXPECT_EQ(EndOf(101), -1);
    EXPECT_EQ(detailRefreshes, 0);

    // The failed request's story waits for no answer: a day pass delivered later has no story.
    EXPECT_TRUE(PurchaseMgr::Inst().DayPassStories().empty());
    Deliver(PurchaseProductData::NovelDayPass(), "GPA.nobody");
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "a day pass was bought for no story"));
    EXPECT_EQ(detailRefreshes, 0);
    EXPECT_EQ(EndOf(101), -1);
    // Another product's success is no day pass.
    engine::EventBus::Inst().Send(BuyProductFinishEvent{true, PurchaseProductData::Diamonds_499(), 101});
    EXPECT_EQ(EndOf(101), -1);
}

TEST_F(DayPassTest, ALateDayPassAnswerGoesToTheStoryItsRequestWasFor) {
    // A silent store: the pass for 101 waits out its two minutes, then diamonds are asked for.
    SDKMgr::Inst().UseInterface(std::make_unique<SilentStore>());
    BuyOn(Story(101));
    env.RunSeconds(121);
    PurchaseProduct::BuyProduct(PurchaseProductData::Diamonds_499(), PurchaseProductType::DiamondsProduct, 0);
    env.RunFrames(2);
    ASSERT_EQ(PurchaseMgr::Inst().GetOpenRequest()->productId,
              PurchaseProductData::Diamonds_499()->productId);

    // The store answers the pass at last: the story comes from its own request, not from the open one.
    Deliver(PurchaseProductData::NovelDayPass(), "GPA.late-pass");
    EXPECT_EQ(EndOf(101), serverTime + 86400);
    EXPECT_EQ(Events("day_pass_buy_success")[0]["novelId"], 101);
    EXPECT_TRUE(PurchaseMgr::Inst().DayPassStories().empty());
    EXPECT_TRUE(PurchaseMgr::Inst().IsWaitingForStore()) << "the diamonds still wait";

    // A pass asked for while the open request is another pass takes that one's story.
    Deliver(PurchaseProductData::Diamonds_499(), "GPA.diamonds");
    UIMgr::Inst().CloseView("NovelDayPassView");
    UIMgr::Inst().CloseView("PurchaseSuccessView");
    env.RunSeconds(1);
    BuyOn(Story(202));
    env.RunFrames(2);
    UIMgr::Inst().CloseView("NovelDayPassView");
    Deliver(PurchaseProductData::NovelDayPass(), "GPA.pass-202");
    EXPECT_EQ(EndOf(202), serverTime + 86400);
}

TEST_F(DayPassTest, TheCloseButtonClosesTheOfferAfterItsAnimation) {
    NovelDayPassMgr::Inst().OpenNovelDayPassView(Story(101));
    env.RunSeconds(0.3);
    ASSERT_TRUE(Tap("NovelDayPassView/closeBtn"));
    env.RunFrames(2);
    EXPECT_TRUE(IsOpen("NovelDayPassView"));
    env.RunSeconds(0.4);
    EXPECT_FALSE(IsOpen("NovelDayPassView"));
}

}  // namespace
}  // namespace economytest
