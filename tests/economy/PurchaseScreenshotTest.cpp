// The store's screens as a user sees them, drawn offscreen at the design size:
// a fresh store, the four-cell offer, the gift dialog and My page's free-ticket
// widget. Each picture must show its main objects where the layout puts them.
// QM_SCREENSHOT_DIR, when set, keeps a copy of each.
#include <gtest/gtest.h>

#include <filesystem>

#include "EconomyScreenshotFixture.h"
#include "economy/PurchaseMgr.h"
#include "economy/PurchaseProductData.h"
#include "economy/PurchaseView.h"
#include "economy/ReadTimeTicketRewardMgr.h"
#include "gui/GList.h"
#include "gui/GRoot.h"
#include "gui/ScrollPane.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPackage.h"
#include "model/GameData.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace economytest {
namespace {

class PurchaseScreenshotTest : public EconomyScreenshotFixture {
protected:
    void SetUp() override {
        EconomyScreenshotFixture::SetUp();
        std::filesystem::copy(engine::AssetsDir() + "/ui/Home", assets.Path() + "/ui/Home",
                              std::filesystem::copy_options::recursive);
        // Signed-in, so the guest notice stays out of the pictures.
        GameData::Inst().accountData = AccountData{1, "fb-1", "", "Ann", "", ""};
    }
    void TearDown() override {
        GameData::Inst().accountData.reset();
        for (auto& object : extras) object->Dispose();
        extras.clear();
        EconomyScreenshotFixture::TearDown();
    }
    void Backdrop(const char* color) {
        auto page = gui::UIObjectFactory::NewObject("graph");
        page->SetSize(750, 1334);
        page->SetColor(gui::Color::FromHex(color));
        gui::GRoot::Inst().AddChildAt(page, 0);
        extras.push_back(page);
    }
    // Distinct colours in a rectangle, a coarse check that it is not blank (every second pixel).
    int Colours(int x, int y, int w, int h) const { return shot.Colours(x, y, w, h, 2); }

    static constexpr Pixel CORAL{244, 96, 112};
    static constexpr Pixel NIGHT{46, 28, 86};

    std::vector<std::shared_ptr<gui::GObject>> extras;
};

TEST_F(PurchaseScreenshotTest, AFreshStoreShowsTheBannerTheBundlesAndTheTicketPacks) {
    PurchaseMgr::Inst().OpenPurchaseView("Home", true);
    env.RunSeconds(0.6);
    Shoot("purchase_store");
    EXPECT_GT(Count(0, 0, 750, 128, {61, 38, 112}, 20), 750 * 128 / 2) << "the header";
    EXPECT_GT(Count(100, 40, 200, 64, WHITE, 30), 150) << "the title";
    EXPECT_GT(Count(346, 44, 380, 56, WHITE, 30), 300) << "the balances";
    EXPECT_GT(Colours(30, 148, 690, 240), 20) << "the banner picture";
    EXPECT_GT(Count(520, 170, 180, 180, GOLD, 60), 1500) << "the banner's crown";
    // The bundle rows below the banner: white rows, gift pictures, gold prices.
    EXPECT_GT(Count(30, 480, 690, 200, WHITE, 20), 690 * 200 / 3) << "the first bundle row";
    EXPECT_GT(Count(58, 500, 160, 160, CORAL, 60), 2000) << "the gift picture";
    EXPECT_GT(Count(494, 542, 196, 76, GOLD, 60), 4000) << "the price pill";
    EXPECT_GT(Count(298, 520, 150, 60, INK, 60), 150) << "x 30";
    EXPECT_GT(Count(30, 696, 690, 200, WHITE, 20), 690 * 200 / 3) << "the second bundle row";
    EXPECT_GT(Count(30, 912, 690, 200, WHITE, 20), 690 * 200 / 3) << "the third bundle row";

    // Scrolled to the end: the six diamond packs, two lines of three.
    View<PurchaseView>(PurchaseView::VIEW_NAME)->purchaseList->GetScrollPane()->ScrollBottom();
    env.RunFrames(2);
    Shoot("purchase_store_packs");
    EXPECT_GT(Count(30, 1334 - 16 - 320, 220, 320, WHITE, 20), 220 * 320 / 3) << "the last line's first pack";
    EXPECT_GT(Count(50, 1334 - 16 - 320 + 22, 180, 160, ICE, 60), 1500) << "its diamonds";
    EXPECT_GT(Count(50, 1334 - 16 - 80, 180, 64, GOLD, 60), 4000) << "its price";
}

TEST_F(PurchaseScreenshotTest, TheFourCellOfferShowsItsCellsWithTheCentreZoomed) {
    Backdrop("#2E1C56");
    PurchaseMgr::Inst().TryGoToPurchase("reading", true);
    env.RunSeconds(0.6);
    Shoot("coin_not_enough_tip");
    EXPECT_GT(Count(60, 380, 630, 64, {120, 64, 180}, 50), 400) << "the title";
    // Three cells in view, their prices on gold pills, the middle one larger.
    EXPECT_GT(Count(30, 505, 690, 420, WHITE, 20), 60000) << "the cells";
    EXPECT_GT(Count(30, 700, 690, 300, GOLD, 60), 8000) << "the price pills";
    EXPECT_GT(Colours(250, 520, 250, 200), 12) << "the centre cell's picture";
    // The side cards stand whole inside the dialog: both price pills in full.
    EXPECT_GT(Count(56, 796, 168, 58, GOLD, 60), 168 * 58 * 3 / 4) << "the left card's price";
    EXPECT_GT(Count(526, 796, 168, 58, GOLD, 60), 168 * 58 * 3 / 4) << "the right card's price";
    EXPECT_GT(Count(672, 326, 64, 64, WHITE, 20), 1000) << "the close button";
}

// The wait while the store answers a purchase, over the store screen.
TEST_F(PurchaseScreenshotTest, ThePurchaseWaitShowsTheSharedWaitingLook) {
    PurchaseMgr::Inst().OpenPurchaseView("Home", true);
    env.RunSeconds(0.6);
    PurchaseProduct::BuyProduct(PurchaseProductData::Get().Diamonds_499,
                                PurchaseProductType::DiamondsProduct);
    env.RunSeconds(0.3);
    ASSERT_TRUE(IsOpen("LoadingWaitView"));
    Shoot("purchase_wait");
    // The dark card every wait shows, the spinner on it and the tip readable in white.
    EXPECT_GT(Count(265, 557, 220, 220, INK, 30), 220 * 220 / 2) << "the dark card";
    EXPECT_LT(Count(265, 557, 220, 220, WHITE, 30), 2000) << "no white square";
    EXPECT_GT(Count(335, 577, 80, 80, LILAC, 70), 300) << "the spinner";
    EXPECT_GT(Count(265, 672, 220, 50, WHITE, 60), 150) << "\"waiting\"";
}

TEST_F(PurchaseScreenshotTest, TheGiftDialogShowsTheGiftItsContentsAndTheBuyButton) {
    Backdrop("#2E1C56");
    PurchaseMgr::Inst().OpenCrushIceGiftView("home");
    env.RunSeconds(0.6);
    Shoot("purchase_crush_ice_gift");
    EXPECT_GT(Count(99, 304, 552, 110, CORAL, 40), 40000) << "the title band";
    EXPECT_GT(Count(250, 430, 250, 250, CORAL, 60), 10000) << "the gift";
    EXPECT_GT(Count(250, 430, 250, 250, GOLD, 60), 2000) << "its ribbon";
    EXPECT_GT(Count(170, 712, 56, 56, ICE, 60), 200) << "the diamond";
    EXPECT_GT(Count(232, 706, 140, 68, INK, 60), 200) << "x 30";
    EXPECT_GT(Count(135, 900, 480, 96, {193, 104, 249}, 40), 30000) << "the buy button";
}

TEST_F(PurchaseScreenshotTest, MyPagesFreeTicketWidgetShowsItsCountdownOrItsClaim) {
    Backdrop("#1E1236");
    gui::UIPackage::AddPackage("Home");
    LocalStorage::SetLongInt(LocalStorageKeys::TICKET_REWARD_DATA_INIT_TIME,
                             static_cast<int64_t>(env.Clock().UnixSecondsPrecise()));
    static_cast<BaseMgr&>(ReadTimeTicketRewardMgr::Inst()).Init();
    auto waiting = gui::UIPackage::CreateObject("Home", "ReadTimeTicketRewardCom");
    ASSERT_NE(waiting, nullptr);
    waiting->SetXY(30, 400);
    gui::GRoot::Inst().AddChild(waiting);
    extras.push_back(waiting);
    ReadTimeTicketRewardMgr::Inst().readTime = 7200;
    auto ready = gui::UIPackage::CreateObject("Home", "ReadTimeTicketRewardCom");
    ready->SetXY(30, 600);
    gui::GRoot::Inst().AddChild(ready);
    extras.push_back(ready);
    env.RunFrames(2);
    Shoot("read_time_ticket_reward");
    EXPECT_GT(Count(54, 415, 120, 120, GOLD, 60), 2000) << "the ticket";
    EXPECT_GT(Count(30, 400, 690, 150, {52, 32, 96}, 20), 690 * 150 / 2) << "the dark row";
    EXPECT_GT(Count(482, 437, 210, 76, {30, 18, 56}, 20), 6000) << "the countdown's pill";
    EXPECT_GT(Count(482, 437, 210, 76, {255, 228, 138}, 40), 300) << "02:00:00";
    EXPECT_GT(Count(482, 637, 210, 76, GOLD, 30), 10000) << "the claim button";
    EXPECT_GT(Count(680, 628, 24, 24, CORAL, 50), 100) << "the red point";
    EXPECT_GT(Count(190, 424, 200, 48, {255, 244, 232}, 40), 300) << "the title";
    EXPECT_GT(Count(190, 476, 280, 48, {185, 169, 214}, 40), 300) << "the line below it";
    // Shrunk to fit, it ends before the countdown instead of running under it.
    EXPECT_EQ(Count(470, 476, 12, 48, {185, 169, 214}, 40), 0) << "the line's end";
}

}  // namespace
}  // namespace economytest
