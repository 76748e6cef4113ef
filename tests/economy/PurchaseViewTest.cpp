// The store screen and its success dialog on the real "Purchase" package: the
// sections and rows a fresh install shows, the bundle section after purchases,
// the guest notice, the analytics, and the success dialog's close and flight
// through the desktop's simulated store.
#include <gtest/gtest.h>

#include "EconomyTestSupport.h"
#include "economy/PurchaseMgr.h"
#include "economy/PurchaseProductData.h"
#include "economy/PurchaseSuccessView.h"
#include "economy/PurchaseView.h"
#include "economy/TopResFlyAnimMgr.h"
#include "gui/GList.h"
#include "gui/GLoader.h"
#include "model/GameData.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace economytest {
namespace {

// Opens the store through PurchaseMgr and reads the outcome back from the live view tree, the
// balances, the event bus and the recorded analytics. The static helpers walk from the open view
// to a section, a row and a child's text by index, so the store must be open before a section is
// asked for. Purchases come in three ways: a record plus a finish event sent by the test, a row's
// own click answered by the simulated store, or the finish event handed straight to the manager.
// Timing checks run the fixture's clock to just before and just after the expected moment.
class PurchaseViewTest : public EconomyTest {
protected:
    static const PurchaseProductData::Catalogue& C() { return PurchaseProductData::Get(); }
    static PurchaseView* Store() { return View<PurchaseView>(PurchaseView::VIEW_NAME); }
    // Store() is used here without a null check, so the view has to be open. On a fresh store
    // index 0 is the banner, 1 the bundles, 2 the tickets and 3 the diamonds. Once the bundle
    // section goes, the later ones move up by one. A child that is no component gives null, which
    // Row passes on.
    static gui::GComponent* Section(int index) {
        return dynamic_cast<gui::GComponent*>(Store()->purchaseList->GetChildAt(index));
    }
    static gui::GComponent* Row(gui::GComponent* section, int index) {
        auto* list = section ? section->GetChild<gui::GList>("list") : nullptr;
        return list ? dynamic_cast<gui::GComponent*>(list->GetChildAt(index)) : nullptr;
    }
    static std::string Text(gui::GComponent* row, const char* child) {
        gui::GObject* field = row ? row->GetChild(child) : nullptr;
        return field ? field->Text() : "<none>";
    }
    static std::string Icon(gui::GComponent* row) {
        auto* icon = row ? row->GetChild<gui::GLoader>("icon") : nullptr;
        return icon ? icon->Url() : "<none>";
    }
    // A purchase the store answered: the gift or a bundle marked bought, then the finish event.
    static void Bought(const PurchaseProductPtr& product) {
        // The record has to be written before the event goes out. Tests read the section right
        // after this call without running a frame, so the view must find the product already
        // bought while it handles the event.
        product->SetBuyRecord();
        engine::EventBus::Inst().Send(BuyProductFinishEvent{true, product, 0});
    }
    static int AlertCount() { return IsOpen("AlertMessageView") ? 1 : 0; }
};

TEST_F(PurchaseViewTest, AFreshStoreShowsTheBannerTheThreeBundlesAndThePacksWithTheirTextsAndBadges) {
    ASSERT_TRUE(PurchaseMgr::Inst().OpenPurchaseView("Home", false));
    ASSERT_NE(Store(), nullptr);
    ASSERT_EQ(Store()->purchaseList->NumChildren(), 4);
    EXPECT_EQ(Section(0), Store()->topBannerItem.get());
    EXPECT_EQ(Section(0)->GetChild<gui::GLoader>("topBanner")->Url(), "ui://Purchase/purchase_banner");
    EXPECT_EQ(Section(1), Store()->packageListItem.get());

    struct BundleRow {
        const char *diamonds, *tickets, *price, *icon;
    } bundles[] = {{"x 30", "x 5", "$0.99", "ui://Purchase/package_item_icon_1"},
                   {"x 60", "x 10", "$4.99", "ui://Purchase/package_item_icon_2"},
                   {"x 150", "x 10", "$9.99", "ui://Purchase/package_item_icon_3"}};
    for (int i = 0; i < 3; ++i) {
        gui::GComponent* row = Row(Section(1), i);
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(Text(row, "diamondTxt"), bundles[i].diamonds) << i;
        EXPECT_EQ(Text(row, "ticketTxt"), bundles[i].tickets) << i;
        EXPECT_EQ(Text(row, "priceTxt"), bundles[i].price) << i;
        EXPECT_EQ(Icon(row), bundles[i].icon) << i;
    }

    // Section and row are the indices of a fresh store. The badge column is the expected
    // visibility of bestSaleIcon, checked for false as well as true, so a badge left on by default
    // would fail too.
    struct PackRow {
        int section, row;
        const char *count, *price;
        bool badge;
    } packs[] = {
        {2, 0, "x 5", "$1.99", true},         {2, 1, "25 + 5", "$9.99", false},
        {2, 2, "100 + 10", "$39.99", false},  {3, 0, "x 20", "$1.99", true},
        {3, 1, "x 55", "$4.99", false},       {3, 2, "x 120", "$9.99", true},
        {3, 3, "200 + 50", "$19.99", true},   {3, 4, "400 + 150", "$39.99", true},
        {3, 5, "1000 + 500", "$99.99", true},
    };
    for (const auto& p : packs) {
        gui::GComponent* row = Row(Section(p.section), p.row);
        ASSERT_NE(row, nullptr) << p.count;
        EXPECT_EQ(Text(row, "countTxt"), p.count);
        EXPECT_EQ(Text(row, "priceTxt"), p.price) << p.count;
        EXPECT_EQ(row->GetChild("bestSaleIcon")->Visible(), p.badge) << p.count;
    }
    EXPECT_EQ(Icon(Row(Section(2), 1)), "ui://Purchase/ticket_item_icon_2");
    EXPECT_EQ(Icon(Row(Section(3), 5)), "ui://Purchase/diamond_item_icon_6");

    // Sections may leave a gap but must not overlap: the top of one is at or below the bottom of
    // the one before it.
    for (int s = 1; s < 4; ++s)
        EXPECT_GE(Section(s)->Y(), Section(s - 1)->Y() + Section(s - 1)->Height()) << s;
    // Every section list holds all its rows: only the outer list scrolls.
    for (int s = 1; s < 4; ++s) {
        auto* list = Section(s)->GetChild<gui::GList>("list");
        // A list that made rows just for its visible part would have fewer children than items, so
        // equal counts mean that every row exists.
        EXPECT_EQ(list->NumChildren(), list->NumItems()) << s;
        const gui::GObject* last = list->GetChildAt(list->NumChildren() - 1);
        // The half unit allows for rounding in the layout. A last row reaching further down would
        // be cut off, since the inner list is not meant to scroll.
        EXPECT_LE(last->Y() + last->Height(), list->Height() + 0.5f) << s;
        EXPECT_GE(Section(s)->Height(), list->Y() + list->Height()) << s;
    }

    const auto shown = Events("recharge_page_show");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["sc"], "Home");
    EXPECT_EQ(shown[0]["purchase_sc_type"], "tickets");
    EXPECT_TRUE(shown[0].contains("novelId"));
}

TEST_F(PurchaseViewTest, BoughtBundlesLeaveTheSectionAndTheLastOneTakesItAway) {
    PurchaseMgr::Inst().OpenPurchaseView("Home", true);
    // This is the $0.99 bundle, the first row. With it gone two rows remain and the $4.99 bundle
    // moves up to row 0.
    Bought(C().Crush_Ice);
    ASSERT_NE(Store()->packageListItem, nullptr);
    auto* list = Store()->packageListItem->GetChild<gui::GList>("list");
    EXPECT_EQ(list->NumChildren(), 2);
    EXPECT_EQ(Text(Row(Section(1), 0), "priceTxt"), "$4.99");
    // A failed purchase comes with a null product, so the view has to look at the success flag
    // before it touches the product.
    engine::EventBus::Inst().Send(BuyProductFinishEvent{false, nullptr, 0});
    EXPECT_EQ(list->NumChildren(), 2) << "a failure changes nothing";
    Bought(C().Package_499);
    Bought(C().Package_999);
    // The list pointer taken above belongs to the section that has just gone, so from here on rows
    // are reached through Section again.
    EXPECT_EQ(Store()->packageListItem, nullptr);
    ASSERT_EQ(Store()->purchaseList->NumChildren(), 3);
    EXPECT_EQ(Text(Row(Section(1), 0), "countTxt"), "x 5") << "the tickets moved up below the banner";
}

TEST_F(PurchaseViewTest, AGuestSeesTheNoticeOnceADayAfterTheOpeningAndASignedInUserNever) {
    PurchaseMgr::Inst().OpenPurchaseView("Home", true);
    // Together with the next wait this brackets the delay: no notice at 0.2 s, the notice at 0.3
    // s. A change of the view's animation time moves both checks.
    env.RunSeconds(0.2);
    EXPECT_EQ(AlertCount(), 0) << "not before the view's animation time";
    env.RunSeconds(0.1);
    ASSERT_EQ(AlertCount(), 1);
    EXPECT_EQ(gui::TestDriver::Find("AlertMessageView/titleTxt")->Text(), "Notice");
    EXPECT_EQ(gui::TestDriver::Find("AlertMessageView/contentTxt")->Text(), PurchaseView::NOTICE_TEXT);
    EXPECT_EQ(gui::TestDriver::Find("AlertMessageView/confirmBtn")->Text(), "YES");
    UIMgr::Inst().CloseAllView();
    env.RunFrames(2);

    PurchaseMgr::Inst().OpenPurchaseView("Home", true);
    env.RunSeconds(0.5);
    EXPECT_EQ(AlertCount(), 0) << "once a day";
    UIMgr::Inst().CloseAllView();
    env.RunFrames(2);

    // A full day on the wall clock changes the local date at whatever hour the clock stands.
    env.Clock().AdvanceWall(86400);
    PurchaseMgr::Inst().OpenPurchaseView("Home", true);
    env.RunSeconds(0.5);
    EXPECT_EQ(AlertCount(), 1) << "again the next day";
    UIMgr::Inst().CloseAllView();
    env.RunFrames(2);

    // The date moves on once more before the sign-in. Without that, the once-a-day rule alone
    // would keep the notice away and the last check would prove nothing about accounts.
    env.Clock().AdvanceWall(86400);
    GameData::Inst().accountData = AccountData{1, "fb-1", "", "Ann", "", ""};
    PurchaseMgr::Inst().OpenPurchaseView("Home", true);
    env.RunSeconds(0.5);
    EXPECT_EQ(AlertCount(), 0) << "signed in";
    // The account sits in a singleton that outlives this test, so it is put back to signed out.
    GameData::Inst().accountData.reset();
}

TEST_F(PurchaseViewTest, TheBannerOpensMembershipAndTheReturnButtonClosesAndReportsTheBack) {
    PurchaseMgr::Inst().OpenPurchaseView("homebanner", true);
    env.RunSeconds(0.5);
    // The user is a guest, so by now the notice lies over the store and would take the tap meant
    // for the banner.
    UIMgr::Inst().CloseView("AlertMessageView");
    env.RunFrames(2);
    ASSERT_TRUE(gui::TestDriver::Tap(Store()->topBannerItem.get()));
    EXPECT_EQ(Events("vip_store_banner_click").size(), 1u);
    UIMgr::Inst().CloseAllView();
    env.RunFrames(2);
    PurchaseMgr::Inst().OpenPurchaseView("", true);
    env.RunSeconds(0.3);
    // Today's notice has already been shown during the first opening, so this time nothing covers
    // the button.
    ASSERT_TRUE(Tap("PurchaseView/returnBtn"));
    env.RunSeconds(0.4);
    EXPECT_FALSE(IsOpen(PurchaseView::VIEW_NAME));
    EXPECT_EQ(Events("recharge_page_back").size(), 1u);
    EXPECT_EQ(Events("recharge_page_show").back()["sc"], "homebanner") << "an empty source keeps the last";
}

TEST_F(PurchaseViewTest, ARowBoughtThroughTheStoreShowsTheSuccessDialogWhichFliesTheGainAfterItsTime) {
    PurchaseMgr::Inst().OpenPurchaseView("Home", true);
    env.RunSeconds(0.5);
    UIMgr::Inst().CloseView("AlertMessageView");
    env.RunFrames(2);
    std::vector<BuySuccessViewCloseEvent> closed;
    engine::EventBus::Inst().Register<BuySuccessViewCloseEvent>(
        this, [&](const BuySuccessViewCloseEvent& e) { closed.push_back(e); });
    int flights = 0;
    engine::EventBus::Inst().Register<ShowDiamondFlyAnim_Get_Node_Event>(
        this, [&](const ShowDiamondFlyAnim_Get_Node_Event&) { ++flights; });
    gui::GComponent* row = Row(Section(3), 1);
    ASSERT_NE(row, nullptr);
    // The row's click handlers are called directly, so the row need not be scrolled into view for
    // a pointer to hit it.
    row->onClick.Call(row);  // diamond row 2: 55 diamonds
    env.RunSeconds(1.6);
    // A fresh player has 30 diamonds, and 30 + 55 = 85. The credit is in place while the dialog is
    // still up; the flight that follows just shows it.
    EXPECT_EQ(Player::Inst().DiamondCnt(), 85);
    ASSERT_TRUE(IsOpen(PurchaseSuccessView::VIEW_NAME));
    EXPECT_EQ(View<PurchaseSuccessView>(PurchaseSuccessView::VIEW_NAME)->product, C().Diamonds_499);
    // This is 3.1 s after the click. With a flight 1.7 s after the dialog opens, the checks at 3.1
    // s and 3.4 s hold if it opened later than 1.4 s after the click, and the check above wants it
    // open by 1.6 s. A different answer time of the simulated store shifts this whole chain.
    env.RunSeconds(1.5);
    EXPECT_EQ(flights, 0);
    env.RunSeconds(0.3);
    EXPECT_EQ(flights, 1) << "after 1.7 s the gain flies";
    // The flight carries the gain of 55, not the new balance of 85.
    EXPECT_EQ(TopResFlyAnimMgr::Inst().diamondRewardCount, 55);
    env.RunSeconds(0.4);
    EXPECT_FALSE(IsOpen(PurchaseSuccessView::VIEW_NAME));
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].product, C().Diamonds_499);
}

TEST_F(PurchaseViewTest, TheSuccessDialogFliesNothingForADayPassAndAnEarlyCloseEndsEverything) {
    std::vector<BuySuccessViewCloseEvent> closed;
    engine::EventBus::Inst().Register<BuySuccessViewCloseEvent>(
        this, [&](const BuySuccessViewCloseEvent& e) { closed.push_back(e); });
    int flights = 0;
    // The generic parameter lets one counter serve both flight events, so a zero rules out
    // diamonds and tickets alike.
    auto count = [&](auto) { ++flights; };
    engine::EventBus::Inst().Register<ShowDiamondFlyAnim_Get_Node_Event>(this, count);
    engine::EventBus::Inst().Register<ShowTicketFlyAnim_Get_Node_Event>(this, count);

    // The manager's handler is called directly, so no store round trip comes first and the 2.3 s
    // count from the dialog's opening. That is long enough to pass the moment of a flight and the
    // close after it.
    PurchaseMgr::Inst().OnBuyProductFinish(BuyProductFinishEvent{true, C().NovelDayPass, 101});
    env.RunSeconds(2.3);
    EXPECT_FALSE(IsOpen(PurchaseSuccessView::VIEW_NAME));
    EXPECT_EQ(flights, 0);
    EXPECT_EQ(closed.size(), 1u);

    PurchaseMgr::Inst().OnBuyProductFinish(BuyProductFinishEvent{true, C().Diamonds_3999, 0});
    env.RunSeconds(0.5);
    UIMgr::Inst().CloseView(PurchaseSuccessView::VIEW_NAME);
    env.RunSeconds(2);
    EXPECT_EQ(flights, 0) << "closed early: no flight";
    // Still the one event of the day pass: a dialog closed from outside before its time sends no
    // close event, and its pending steps end with it.
    EXPECT_EQ(closed.size(), 1u);
}

TEST_F(PurchaseViewTest, CountsAndPricesReadAsTheRowsShowThem) {
    struct Case {
        // Credited is the total the player gets, shown the base amount. The difference is written
        // as a bonus: 30 credited with 25 shown gives "25 + 5", while equal numbers give "x 5".
        // Zero still reads as a count.
        int32_t credited, shown;
        const char* text;
    } counts[] = {{5, 5, "x 5"}, {30, 25, "25 + 5"}, {1500, 1000, "1000 + 500"}, {0, 0, "x 0"}};
    for (const auto& c : counts) EXPECT_EQ(PurchaseView::CountText(c.credited, c.shown), c.text);
    // A float cannot hold 0.99 exactly, so the text has to be rounded to cents. A whole price
    // drops its decimals: 5.0 reads "$5".
    struct Price {
        float money;
        const char* text;
    } prices[] = {{0.99f, "$0.99"}, {1.99f, "$1.99"}, {39.99f, "$39.99"}, {99.99f, "$99.99"}, {5.0f, "$5"}};
    for (const auto& p : prices) EXPECT_EQ(PurchaseView::PriceText(p.money), p.text);
}

}  // namespace
}  // namespace economytest
