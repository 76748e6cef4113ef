// The store end to end on the real home window: a guest opens the store from
// the balance bar, gets the day's notice once, buys a diamond pack on the
// desktop's simulated store and sees the success dialog and the gain fly, buys
// the gift and sees the bundles shrink; the offer for missing diamonds closes
// on its pack's purchase; the gift icon counts down on server time; and the
// free-ticket timer pays a ticket on the home window.
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "account/Player.h"
#include "economy/CoinNotEnoughTipView.h"
#include "economy/PurchaseMgr.h"
#include "economy/PurchaseSuccessView.h"
#include "economy/PurchaseView.h"
#include "economy/ReadTimeTicketRewardMgr.h"
#include "economy/TopResFlyAnimMgr.h"
#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "engine/Loop.h"
#include "gui/GList.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "home/CrushIceGiftIconCom.h"
#include "home/NovelDetailsView.h"
#include "model/AppEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/UIMgr.h"

namespace {

class StoreEndToEndTest : public e2e::AppTest {
protected:
    static bool Open(const std::string& view) {
        return UIMgr::HasInst() && UIMgr::Inst().CheckViewOpen(view);
    }
    template <class T>
    static T* View(const std::string& name) {
        gui::UIPanel* panel = UIMgr::Inst().GetView(name);
        return panel ? panel->Owner().GetComponent<T>() : nullptr;
    }
    // Home alone: the first start's recommendation and the start-up popups closed.
    void AtHomeAlone() {
        StartService();
        LaunchApp();
        ASSERT_TRUE(PumpUntil([] { return NovelDetailsView::Opened() != nullptr; })) << env->Log().Dump();
        NovelDetailsView::Opened()->OnCloseClick();
        engine::RunFrames(60 * 8);  // the popup chain's steps
        std::vector<std::string> others;
        for (const auto& [name, panel] : UIMgr::Inst().GetAllUiPanel())
            if (name != "HomeView") others.push_back(name);
        for (const auto& name : others) UIMgr::Inst().CloseView(name);
        engine::RunFrames(30);
        ASSERT_EQ(UIMgr::Inst().GetViewCount(), 1);
    }
    static gui::GComponent* StoreRow(int section, int row) {
        PurchaseView* store = View<PurchaseView>(PurchaseView::VIEW_NAME);
        auto* sec =
            store ? dynamic_cast<gui::GComponent*>(store->purchaseList->GetChildAt(section)) : nullptr;
        auto* list = sec ? sec->GetChild<gui::GList>("list") : nullptr;
        return list ? dynamic_cast<gui::GComponent*>(list->GetChildAt(row)) : nullptr;
    }
    // Scrolls the store to a row and taps it as a finger would.
    static bool TapRow(int section, int row) {
        PurchaseView* store = View<PurchaseView>(PurchaseView::VIEW_NAME);
        store->purchaseList->ScrollToView(section, false, true);
        engine::RunFrames(2);
        return gui::TestDriver::Tap(StoreRow(section, row));
    }
    static double Now() { return engine::Clock::Get().FrameTime(); }
};

TEST_F(StoreEndToEndTest, AGuestShopsFromTheBalanceBarAndTheGainFliesToIt) {
    AtHomeAlone();
    ASSERT_EQ(Player::Inst().DiamondCnt(), 30);
    auto* icon = dynamic_cast<CrushIceGiftIconCom*>(gui::TestDriver::Find("HomeView/crushIceGiftIcon"));
    ASSERT_NE(icon, nullptr) << gui::TestDriver::DumpTree();
    EXPECT_EQ(icon->timeTxt->Text().substr(0, 3), "23:") << "the countdown started at the first home showing";

    ASSERT_TRUE(gui::TestDriver::Tap("HomeView/topToken/diamondBtn"));
    ASSERT_TRUE(Open(PurchaseView::VIEW_NAME));
    EXPECT_EQ(Tracked("recharge_page_show"), 1u);
    EXPECT_EQ(PurchaseCache::Sc(), "Home");
    ASSERT_TRUE(PumpUntil([] { return Open("AlertMessageView"); }));
    engine::RunFrames(30);
    ASSERT_TRUE(gui::TestDriver::Tap("AlertMessageView/confirmBtn"));
    engine::RunFrames(30);

    // Diamond row 2: the simulated store answers after 1.5 s.
    const double tapped = Now();
    ASSERT_TRUE(TapRow(3, 1));
    ASSERT_TRUE(PumpUntil([] { return Open(PurchaseSuccessView::VIEW_NAME); })) << env->Log().Dump();
    EXPECT_NEAR(Now() - tapped, 1.5, 0.1);
    EXPECT_EQ(Player::Inst().DiamondCnt(), 85);
    const double shown = Now();
    ASSERT_TRUE(PumpUntil([] { return TopResFlyAnimMgr::Inst().isShowingDiamondAnim; }));
    EXPECT_NEAR(Now() - shown, 1.7, 0.1);
    EXPECT_EQ(TopResFlyAnimMgr::Inst().diamondRewardCount, 55);
    ASSERT_TRUE(PumpUntil([] { return !TopResFlyAnimMgr::Inst().isShowingDiamondAnim; }));
    EXPECT_EQ(gui::TestDriver::Find("HomeView/topToken/diamondTxt")->Text(), "85");
    EXPECT_FALSE(Open(PurchaseSuccessView::VIEW_NAME));

    // The gift row: afterwards the bundles show two rows.
    ASSERT_TRUE(TapRow(1, 0));
    ASSERT_TRUE(PumpUntil([] { return Open(PurchaseSuccessView::VIEW_NAME); })) << env->Log().Dump();
    EXPECT_EQ(Player::Inst().DiamondCnt(), 115);
    auto* bundles =
        View<PurchaseView>(PurchaseView::VIEW_NAME)->packageListItem->GetChild<gui::GList>("list");
    EXPECT_EQ(bundles->NumChildren(), 2);
    EXPECT_FALSE(icon->Visible()) << "the bought gift's icon is gone";

    // Once a day: the store opened again shows no notice.
    ASSERT_TRUE(PumpUntil([] { return !Open(PurchaseSuccessView::VIEW_NAME); }));
    UIMgr::Inst().CloseView(PurchaseView::VIEW_NAME);
    engine::RunFrames(30);
    ASSERT_TRUE(gui::TestDriver::Tap("HomeView/topToken/ticketBtn"));
    engine::RunFrames(60);
    EXPECT_TRUE(Open(PurchaseView::VIEW_NAME));
    EXPECT_FALSE(Open("AlertMessageView"));
}

TEST_F(StoreEndToEndTest, TheOfferForMissingDiamondsClosesWhenItsPackIsBought) {
    AtHomeAlone();
    ASSERT_TRUE(Player::Inst().ConsumeDiamond(Player::Inst().DiamondCnt()));
    PurchaseMgr::Inst().TryGoToPurchase("reading", true);
    ASSERT_TRUE(Open(CoinNotEnoughTipView::VIEW_NAME));
    CoinNotEnoughTipView* offer = View<CoinNotEnoughTipView>(CoinNotEnoughTipView::VIEW_NAME);
    ASSERT_EQ(offer->productList.size(), 4u);
    engine::RunFrames(30);
    // The pack is the last product; find a cell of it in view.
    gui::GObject* pack = nullptr;
    for (int i = 0; i < offer->list->NumChildren() && !pack; ++i)
        if (offer->list->ChildIndexToItemIndex(i) == 3) pack = offer->list->GetChildAt(i);
    if (!pack) {
        offer->list->ScrollToView(3);
        engine::RunFrames(2);
        pack = offer->list->GetChildAt(offer->list->ItemIndexToChildIndex(3));
    }
    ASSERT_NE(pack, nullptr);
    offer->OnClickListItem(pack);
    ASSERT_TRUE(PumpUntil([] { return !Open(CoinNotEnoughTipView::VIEW_NAME); })) << env->Log().Dump();
    EXPECT_EQ(Player::Inst().DiamondCnt(), 55);
    EXPECT_EQ(Tracked("coin_not_enough_tip_buy"), 1u);
}

TEST_F(StoreEndToEndTest, TheGiftIconFollowsServerTimeAcrossAStayInTheBackground) {
    AtHomeAlone();
    auto* icon = dynamic_cast<CrushIceGiftIconCom*>(gui::TestDriver::Find("HomeView/crushIceGiftIcon"));
    ASSERT_NE(icon, nullptr);
    const int64_t before = icon->secondsLeft;
    engine::EventBus::Inst().Send(OnAppPauseEvent{});
    env->Clock().AdvanceWall(3600);
    engine::EventBus::Inst().Send(OnAppResumeEvent{});
    engine::RunFrames(2);
    EXPECT_NEAR(static_cast<double>(before - icon->secondsLeft), 3600, 2);
}

TEST_F(StoreEndToEndTest, TheFreeTicketTimerPaysATicketOnTheHomeWindowAlone) {
    AtHomeAlone();
    auto& timer = ReadTimeTicketRewardMgr::Inst();
    timer.readTime = 7199;
    const int32_t tickets = Player::Inst().TicketCnt();
    engine::RunFrames(70);
    ASSERT_TRUE(Open("RewardGetBaseView")) << "one second later the claim opens";
    engine::RunFrames(30);
    ASSERT_TRUE(gui::TestDriver::Tap("RewardGetBaseView/getRewardBtn"));
    ASSERT_TRUE(PumpUntil([] { return !Open("RewardGetBaseView"); }));
    EXPECT_EQ(Player::Inst().TicketCnt(), tickets + 1);
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::TICKET_REWARD_GET_COUNT, 0), 1);
    EXPECT_LE(timer.readTime, 2);
    EXPECT_EQ(Tracked("online_2hours_get_ticket_reward"), 1u);
}

}  // namespace
