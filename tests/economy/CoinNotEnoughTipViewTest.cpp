// The not-enough-currency offer and the first-purchase gift dialog on the real
// "Purchase" package: the cells for one, two and four products, the centre
// zoom, taps on looping clones, and when each dialog closes.
#include <gtest/gtest.h>

#include "EconomyTestSupport.h"
#include "economy/CoinNotEnoughTipView.h"
#include "economy/PurchaseCrushIceGiftView.h"
#include "economy/PurchaseMgr.h"
#include "economy/PurchaseProductData.h"
#include "gui/Controller.h"
#include "gui/GList.h"
#include "gui/ScrollPane.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace economytest {
namespace {

// Opens the dialogs through PurchaseMgr as the game does, then reads the open view's list, cells
// and reported events back. Purchase requests are caught on the event bus into requests, and store
// answers are played by sending BuyProductFinishEvent by hand, so a test decides what was bought
// and when. Time moves through env, so a check on an opened, scrolled or closed view has to come
// after the frames or seconds that bring it about.
class CoinNotEnoughTipViewTest : public EconomyTest {
protected:
    static const PurchaseProductData::Catalogue& C() { return PurchaseProductData::Get(); }
    // Looks the view up at each call and gives null once it is closed, which is how the tests
    // check closing. A pointer or reference kept from it is good just while that view stays open.
    static CoinNotEnoughTipView* Offer() {
        return IsOpen(CoinNotEnoughTipView::VIEW_NAME)
                   ? View<CoinNotEnoughTipView>(CoinNotEnoughTipView::VIEW_NAME)
                   : nullptr;
    }
    // Takes a child index, not a product index. In a looping list the two differ, so go through
    // ItemIndexToChildIndex first when a certain product is wanted.
    static gui::GComponent* Cell(int child) {
        return dynamic_cast<gui::GComponent*>(Offer()->list->GetChildAt(child));
    }
    static std::string Text(gui::GComponent* cell, const char* child) {
        return cell->GetChild(child)->Text();
    }
    // Requests the tapped cell makes, by product id.
    std::vector<std::string> requests;
    void SetUp() override {
        EconomyTest::SetUp();
        engine::EventBus::Inst().Register<RequestBuyProductEvent>(
            this, [this](const RequestBuyProductEvent& e) { requests.push_back(e.product->productId); });
    }
};

// Each case marks bundles as bought, opens the offer and compares it with the pages expected by
// item index. With Crush_Ice and Package_499 bought, one bundle and the ticket pack remain: two
// cells, no looping and the wide gap of 200. One and four cells both have a gap of 35, and of the
// three cases the four-cell list is the one that loops.
TEST_F(CoinNotEnoughTipViewTest, TheOfferHoldsTheBuyableBundlesAndOnePackOfTheMissingCurrency) {
    struct Case {
        const char* name;
        std::vector<PurchaseProductPtr> bought;
        bool diamonds;
        std::vector<std::string> pages;
        bool looping;
        float gap;
    } cases[] = {
        {"fresh, diamonds", {}, true, {"package", "package", "package", "diamond"}, true, 35},
        {"one bundle left, tickets",
         {C().Crush_Ice, C().Package_499},
         false,
         {"package", "ticket"},
         false,
         200},
        {"all bought, diamonds",
         {C().Crush_Ice, C().Package_499, C().Package_999},
         true,
         {"diamond"},
         false,
         35},
    };
    for (const auto& c : cases) {
        // The records must be set before the offer opens, because its product list is checked
        // right after opening. They are cleared at the end of the case so the next one starts with
        // all bundles for sale.
        for (const auto& product : c.bought) product->SetBuyRecord();
        PurchaseMgr::Inst().TryGoToPurchase("reading", c.diamonds);
        ASSERT_NE(Offer(), nullptr) << c.name;
        CoinNotEnoughTipView& offer = *Offer();
        EXPECT_EQ(offer.productList.size(), c.pages.size()) << c.name;
        EXPECT_EQ(offer.list->IsLooping(), c.looping) << c.name;
        EXPECT_FLOAT_EQ(offer.list->ColumnGap(), c.gap) << c.name;
        ASSERT_GT(offer.list->NumChildren(), 0) << c.name;
        for (int child = 0; child < offer.list->NumChildren(); ++child) {
            // Children of a looping list need not stand in product order, so the expected page is
            // looked up by item index.
            const int index = offer.list->ChildIndexToItemIndex(child);
            ASSERT_GE(index, 0) << c.name << child;
            gui::GComponent* cell = Cell(child);
            EXPECT_EQ(cell->GetController("state")->SelectedPage(), c.pages[index]) << c.name << child;
            // A list that does not loop shows its cells at the full zoom wherever they stand. In a
            // looping list the scale depends on the distance to the centre, which the next test
            // covers.
            if (!c.looping) {
                EXPECT_FLOAT_EQ(cell->ScaleX(), 1.24f) << c.name << child;
            }
        }
        // The currency pack is the last item: index 3 of four, or 0 when it stands alone.
        // Scrolling to it and running a frame makes sure a child shows it before its texts are
        // read.
        offer.list->ScrollToView(static_cast<int>(c.pages.size()) - 1);
        env.RunFrames(1);
        const int last = offer.list->ItemIndexToChildIndex(static_cast<int>(c.pages.size()) - 1);
        const char* count = c.diamonds ? "diamondCountTxt" : "ticketCountTxt";
        EXPECT_EQ(Text(Cell(last), count), c.diamonds ? "x 55" : "x 5") << c.name;
        EXPECT_EQ(Text(Cell(last), "priceTxt"), c.diamonds ? "$4.99" : "$1.99") << c.name;
        // The view has to be gone before the next case opens, or that case could be checked
        // against this one's cells.
        UIMgr::Inst().CloseAllView();
        env.RunFrames(2);
        for (const auto& product : c.bought) product->ClearBuyRecord();
    }
    // With the records cleared, item 0 is again the first bundle, which carries both currencies.
    PurchaseMgr::Inst().TryGoToPurchase("reading", true);
    gui::GComponent* gift = Cell(Offer()->list->ItemIndexToChildIndex(0));
    EXPECT_EQ(Text(gift, "diamondPackageTxt"), "x 30");
    EXPECT_EQ(Text(gift, "ticketPackageTxt"), "x 5");
    EXPECT_EQ(Text(gift, "priceTxt"), "$0.99");
}

TEST_F(CoinNotEnoughTipViewTest, TheCentreCellIsZoomedAndItsNeighboursShrinkToOneAtOneCellWidth) {
    struct Case {
        float d;
        float scale;
    } cases[] = {{0, 1.24f}, {110, 1.12f}, {220, 1.0f}, {221, 1.0f}, {55, 1.18f}};
    // The zoom falls in a straight line from 1.24 at the centre to 1 at one cell width, and stays
    // at 1 beyond. At 110 of 220 half of the extra 0.24 is left, giving 1.12; at 55 three quarters
    // are left, giving 1.18.
    for (const auto& c : cases) EXPECT_NEAR(CoinNotEnoughTipView::ZoomAt(c.d, 220), c.scale, 1e-5) << c.d;

    PurchaseMgr::Inst().TryGoToPurchase("reading", true);
    CoinNotEnoughTipView& offer = *Offer();
    gui::ScrollPane* pane = offer.list->GetScrollPane();
    ASSERT_NE(pane, nullptr);
    // The three positions are worked out once, before the loop moves the pane, so 130 and 260
    // count from the opening position and do not add up.
    for (float x : {pane->PosX(), pane->PosX() + 130, pane->PosX() + 260}) {
        pane->SetPosX(x);
        env.RunFrames(1);
        // The centre is read back from the pane after the frame instead of taken from x, since the
        // pane may have moved on from the value it was given. It is in the same coordinates as the
        // cells' X.
        const float centre = pane->PosX() + offer.list->ViewWidth() * 0.5f;
        float biggest = 0;
        for (int i = 0; i < offer.list->NumChildren(); ++i) {
            gui::GObject* cell = offer.list->GetChildAt(i);
            const float d = std::fabs(centre - (cell->X() + cell->Width() * 0.5f));
            EXPECT_NEAR(cell->ScaleX(), CoinNotEnoughTipView::ZoomAt(d, cell->Width()), 1e-4)
                << x << " " << i;
            biggest = std::max(biggest, cell->ScaleX());
        }
        // For a cell 220 wide, a scale above 1.1 means a distance under about 128. With a gap of
        // 35 the nearest cell is at most 127.5 away, so the limit holds even midway between two
        // cells.
        EXPECT_GT(biggest, 1.1f) << "a cell is near the centre at " << x;
    }
}

// The offer scrolls a cell at a time: wherever a drag or a throw lets go, the
// list settles with every card it shows whole inside its view (the dialog),
// the middle one zoomed, none cut by the edges.
TEST_F(CoinNotEnoughTipViewTest, WhereverADragEndsTheOfferSettlesWithWholeCardsInside) {
    PurchaseMgr::Inst().TryGoToPurchase("reading", true);
    CoinNotEnoughTipView& offer = *Offer();
    ASSERT_EQ(offer.productList.size(), 4u);
    gui::ScrollPane* pane = offer.list->GetScrollPane();
    ASSERT_NE(pane, nullptr);
    env.RunSeconds(0.6);
    // A drag of 0 checks the position the offer opens at. The others follow one another from
    // wherever the last one settled, so they also cover the list's looping.
    const float view = offer.list->ViewWidth();
    // Each drag is past the toolkit's drag start, so none is a tap that buys.
    for (float dx : {0.0f, -14.0f, -60.0f, -150.0f, 15.0f, 140.0f, -520.0f, 300.0f}) {
        if (dx != 0) gui::TestDriver::DragAt({375, 640}, {375 + dx, 640});  // on the list, above the prices
        // Long enough for a throw and the snap after it to end; a sooner reading would catch cards
        // still on their way past the edge.
        env.RunSeconds(1.5);
        const float left = pane->PosX(), right = left + view;
        int shown = 0;
        float biggest = 0;
        for (int i = 0; i < offer.list->NumChildren(); ++i) {
            gui::GObject* cell = offer.list->GetChildAt(i);
            if (!cell->Visible()) continue;
            // The zoom grows a card about its middle without changing Width. A card 220 wide at
            // 1.24 reaches 136.4 to either side, so the edges are checked with the scaled half.
            const float half = cell->Width() * cell->ScaleX() * 0.5f;
            const float centre = cell->X() + cell->Width() * 0.5f;
            // Cards wholly outside the view are skipped, otherwise the looping list's spare cells
            // would be reported as cut.
            if (centre + half <= left || centre - half >= right) continue;  // out of view
            ++shown;
            biggest = std::max(biggest, cell->ScaleX());
            EXPECT_GE(centre - half, left - 0.5f) << "drag " << dx << ": cell " << i << " cut on the left";
            EXPECT_LE(centre + half, right + 0.5f) << "drag " << dx << ": cell " << i << " cut on the right";
        }
        EXPECT_EQ(shown, 3) << "drag " << dx;
        EXPECT_NEAR(biggest, 1.24f, 1e-3) << "drag " << dx << ": a card sits in the middle";
    }
    EXPECT_TRUE(requests.empty()) << "dragging buys nothing";
}

TEST_F(CoinNotEnoughTipViewTest, ATapOnALoopingCloneBuysTheProductAtItsIndexAndOnlyItsSuccessClosesTheOffer) {
    PurchaseMgr::Inst().TryGoToPurchase("reading", true);
    CoinNotEnoughTipView& offer = *Offer();
    const std::vector<PurchaseProductPtr> products = offer.productList;
    ASSERT_EQ(products.size(), 4u);
    for (int child = 0; child < offer.list->NumChildren(); ++child) {
        requests.clear();
        // The click handler is called directly, so cells outside the view are tried too. Clearing
        // requests first makes the count of one belong to this child alone.
        offer.OnClickListItem(offer.list->GetChildAt(child));
        const int index = offer.list->ChildIndexToItemIndex(child);
        ASSERT_GE(index, 0);
        ASSERT_EQ(requests.size(), 1u) << child;
        EXPECT_EQ(requests[0], products[index % 4]->productId) << child;
        engine::EventBus::Inst().Send(GameReEnterEvent{});  // drops the probe so the next tap asks again
    }
    const auto clicks = Events("coin_not_enough_tip_click");
    ASSERT_FALSE(clicks.empty());
    EXPECT_TRUE(clicks.back().contains("purchase_productid"));

    // The awaited product is set by hand, so the answers below do not depend on which child the
    // loop tapped last.
    offer.buyProduct = C().Diamonds_499;
    engine::EventBus::Inst().Send(BuyProductFinishEvent{true, C().Tickets_199, 0});
    env.RunSeconds(0.4);
    EXPECT_NE(Offer(), nullptr) << "another product's success leaves the offer";
    // A failure carries no product, so the view must look at the result before it reads the
    // product.
    engine::EventBus::Inst().Send(BuyProductFinishEvent{false, nullptr, 0});
    env.RunSeconds(0.4);
    EXPECT_NE(Offer(), nullptr) << "a failure leaves it open for another try";
    engine::EventBus::Inst().Send(BuyProductFinishEvent{true, C().Diamonds_499, 0});
    // The same wait as after the two answers above. That it suffices for closing here shows that
    // the offer really stayed open there.
    env.RunSeconds(0.4);
    EXPECT_EQ(Offer(), nullptr);
    const auto bought = Events("coin_not_enough_tip_buy");
    // A single buy event also proves that the other product's success and the failure reported
    // none.
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0]["diamondCount"], 55);
    EXPECT_EQ(bought[0]["purchase_price"], 4.99);
}

TEST_F(CoinNotEnoughTipViewTest, TheOffersCloseButtonClosesItAndReportsIt) {
    PurchaseMgr::Inst().TryGoToPurchase("reading", false);
    env.RunSeconds(0.3);
    ASSERT_TRUE(Tap("CoinNotEnoughTipView/closeBtn"));
    env.RunSeconds(0.4);
    EXPECT_EQ(Offer(), nullptr);
    EXPECT_EQ(Events("coin_not_enough_tip_close").size(), 1u);
}

// Follows the gift dialog from its first opening through a purchase to a second opening, with the
// stored flag telling the two apart.
TEST_F(CoinNotEnoughTipViewTest,
       TheGiftDialogKnowsItsFirstOpeningBuysTheGiftAndClosesOnAGiftOrBundleSuccess) {
    auto gift = [] {
        return IsOpen(PurchaseCrushIceGiftView::VIEW_NAME)
                   ? View<PurchaseCrushIceGiftView>(PurchaseCrushIceGiftView::VIEW_NAME)
                   : nullptr;
    };
    PurchaseMgr::Inst().OpenCrushIceGiftView("home");
    ASSERT_NE(gift(), nullptr);
    EXPECT_TRUE(gift()->isFirstOpen);
    // Opening stores the flag at once, yet isFirstOpen is still true: the view keeps the answer
    // from before the flag was written.
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::PURCHASE_IS_OPEN_CRUSH_ICE, false));
    env.RunSeconds(0.3);
    ASSERT_TRUE(Tap("PurchaseCrushIceGiftView/buyBtn"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], C().Crush_Ice->productId);
    EXPECT_EQ(PurchaseCache::Type(), "banner0.99");
    struct Case {
        PurchaseProductPtr product;
        bool result;
        // The closing case has to stand last, because the cases before it need the dialog open.
        // Package_999 closes it although the tap asked for Crush_Ice, so any bundle counts here,
        // while a diamond pack does not.
        bool closes;
    } cases[] = {
        {C().Diamonds_499, true, false}, {C().Crush_Ice, false, false}, {C().Package_999, true, true}};
    for (const auto& c : cases) {
        engine::EventBus::Inst().Send(BuyProductFinishEvent{c.result, c.result ? c.product : nullptr, 0});
        env.RunSeconds(0.4);
        EXPECT_EQ(gift() == nullptr, c.closes) << c.product->productId;
    }
    const auto opened = Events("home_packpagepurchase_open");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["sc"], "firstTime");
    EXPECT_EQ(opened[0]["purchase_productid"], C().Crush_Ice->productId);

    PurchaseMgr::Inst().OpenCrushIceGiftView("reading");
    ASSERT_NE(gift(), nullptr);
    EXPECT_FALSE(gift()->isFirstOpen);
    env.RunSeconds(0.3);
    ASSERT_TRUE(Tap("PurchaseCrushIceGiftView/closeBtn"));
    env.RunSeconds(0.4);
    EXPECT_EQ(gift(), nullptr);
    // The show event is counted for both openings and tells them apart by sc. The close event
    // below is counted once, for the button; closing after a purchase does not report it.
    const auto shown = Events("home_packpagepurchase_show");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["sc"], "firstTime");
    EXPECT_EQ(shown[1]["sc"], "notFirstTime");
    EXPECT_EQ(shown[1]["source"], "reading");
    EXPECT_EQ(Events("home_packpagepurchase_close").size(), 1u);
}

}  // namespace
}  // namespace economytest

namespace economytest {
namespace {

// The gap of 200 for two cells overwrites the list's own gap, so the view has to remember the
// authored value to restore it when the same open list is filled with another count.
TEST_F(CoinNotEnoughTipViewTest, AnOfferFilledAnewWhileOpenTakesTheGapOfItsNewCount) {
    PurchaseMgr::Inst().TryGoToPurchase("reading", true);
    ASSERT_NE(Offer(), nullptr);
    // Read while four products are shown, a count that leaves the authored gap in place.
    const float authored = Offer()->list->ColumnGap();
    Offer()->InitView({C().Package_999, C().Diamonds_499});
    EXPECT_FLOAT_EQ(Offer()->list->ColumnGap(), 200);
    Offer()->InitView({C().Diamonds_499});
    EXPECT_FLOAT_EQ(Offer()->list->ColumnGap(), authored);
}

}  // namespace
}  // namespace economytest
