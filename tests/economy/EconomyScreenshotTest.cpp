// The economy's screens as a user sees them, drawn offscreen at the design
// size over a story picture: the five dialogs, My page's ad-diamond item and
// the fly overlay mid-flight. Each picture must show its main objects where
// the layout puts them. QM_SCREENSHOT_DIR, when set, keeps a copy of each.
#include <gtest/gtest.h>

#include "EconomyScreenshotFixture.h"
#include "economy/NovelDayPassMgr.h"
#include "economy/ReadTicketControl.h"
#include "economy/RewardMgr.h"
#include "economy/TicketStorySlots.h"
#include "economy/TopResFlyAnimMgr.h"
#include "economy/WatchAdGetDiamondItem.h"
#include "gui/GComponent.h"
#include "gui/GLoader.h"
#include "gui/GRoot.h"
#include "gui/GTextField.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPackage.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace economytest {
namespace {

// Puts a dialog or item on the root over a backdrop, lets it run for a moment, takes a picture and
// counts pixels near a palette colour inside fixed rectangles of the 750 by 1334 screen. Lower
// limits prove that an object is there, upper limits that an area is not blank or a button is
// absent. Moving something in the layout therefore means moving its rectangle here. Objects a test
// adds to the root itself go into extras, which TearDown takes off again before the base fixture
// ends.
class EconomyScreenshotTest : public EconomyScreenshotFixture {
protected:
    void SetUp() override {
        EconomyScreenshotFixture::SetUp();
        gui::UIPackage::AddPackage("Economy");
    }
    void TearDown() override {
        for (auto& object : extras) object->RemoveFromParent();
        extras.clear();
        EconomyScreenshotFixture::TearDown();
    }
    // The screen below the dialogs: a story picture filling the root.
    void Backdrop(const char* url = "ui://Economy/book_cover") {
        auto loader = gui::UIObjectFactory::NewObject("loader");
        loader->SetSize(750, 1334);
        auto* l = static_cast<gui::GLoader*>(loader.get());
        // Scales the picture until it covers the whole loader, cutting what stands over, so no
        // bare strip is left at an edge to upset the colour counts.
        l->SetFill(gui::FillType::ScaleNoBorder);
        l->SetAlign(gui::AlignType::Center);
        l->SetVerticalAlign(gui::VertAlignType::Middle);
        l->SetUrl(url);
        // Index 0 puts the picture beneath whatever is already on the root and whatever is added
        // later.
        gui::GRoot::Inst().AddChildAt(loader, 0);
        extras.push_back(loader);
    }
    int Area(int w, int h) const { return w * h; }

    static constexpr Pixel PLUM_TEXT{120, 64, 180};

    // Holds a share in the objects a test adds to the root, so they live until TearDown has
    // removed them.
    std::vector<std::shared_ptr<gui::GObject>> extras;
};

// The slots stand in for the reading screen: they tell the control which story and chapter ended
// and that the next one needs tickets. They are static, so they have to be filled before the
// routine starts and cleared before the next test.
TEST_F(EconomyScreenshotTest, TheChapterCompleteDialogShowsThePictureTheChapterAndTheTicketButton) {
    Backdrop();
    TicketStorySlots::storyId.Fill([] { return 101; });
    TicketStorySlots::chapterIndex.Fill([] { return 1; });
    TicketStorySlots::needTickets.Fill([](int, int) { return true; });
    TicketStorySlots::haveNextChapter.Fill([] { return true; });
    TicketStorySlots::bgUrl.Fill([] { return std::string(); });
    TicketStorySlots::chapters.Fill([] {
        return std::vector<ChapterResItem>{
            {"2", "", "", "The Dark Light: someone does not want the lamp lit.", 1}};
    });
    auto* control = engine::Scene::Create("ReadView")->AddComponent<ReadTicketControl>();
    // The fixture is the routine's owner, which lets StopAll(this) end it below while the dialog
    // is still waiting for an answer.
    engine::Routines::Start(this, control->CheckIfNeedConsumeTicket());
    env.RunSeconds(0.6);
    Shoot("ticket_chapter_consume");
    // Half the strip is enough: 570 by 40 is 22800 pixels, so more than 11400 must be white. That
    // leaves room for whatever is drawn over the panel.
    EXPECT_GT(Count(90, 660, 570, 40, WHITE), Area(570, 40) / 2) << "the panel";
    EXPECT_GT(Count(150, 665, 450, 40, PLUM_TEXT, 50), 300) << "CHAPTER 1 COMPLETED";
    EXPECT_GT(Count(130, 730, 490, 110, INK, 50), 500) << "the next chapter's text";
    EXPECT_GT(Count(150, 876, 160, 76, LILAC), 5000) << "the unlock button";
    EXPECT_GT(Count(477, 890, 48, 48, GOLD, 60), 200) << "the ticket on the button";
    // An upper limit: of the 148400 pixels in the picture area, fewer than 1000 may be nearly
    // white. A picture that failed to load and left the white panel bare would go far over it.
    EXPECT_LT(Count(110, 340, 530, 280, WHITE, 20), 1000) << "the story picture, not blank";
    EXPECT_GT(Count(300, 985, 200, 30, PLUM_TEXT, 50), 100) << "the replay button";
    // The routine stops before the slots are emptied, so it cannot go on and ask a cleared slot.
    engine::Routines::StopAll(this);
    // These two share a type and fit in one list; the other slots have different signatures and
    // are cleared one by one.
    for (auto* slot : {&TicketStorySlots::storyId, &TicketStorySlots::chapterIndex}) slot->Clear();
    TicketStorySlots::needTickets.Clear();
    TicketStorySlots::haveNextChapter.Clear();
    TicketStorySlots::bgUrl.Clear();
    TicketStorySlots::chapters.Clear();
}

// Opens the gift directly, without the chapter check, so no slots are needed. The count of 1
// passed in is what the x 1 rectangle looks for.
TEST_F(EconomyScreenshotTest, TheFreeTicketGiftShowsTheTicketItsCountAndTheButton) {
    Backdrop();
    auto* control = engine::Scene::Create("ReadView")->AddComponent<ReadTicketControl>();
    control->OpenFreeTicketReward(false, 1, 101, nullptr);
    env.RunSeconds(1.2);
    Shoot("ticket_reward_get");
    EXPECT_GT(Count(300, 500, 150, 120, GOLD, 60), 4000) << "the ticket";
    EXPECT_GT(Count(300, 730, 150, 60, WHITE, 30), 300) << "x 1";
    EXPECT_GT(Count(200, 945, 350, 60, GOLD, 50), 12000) << "the button";
    EXPECT_GT(Count(200, 260, 350, 50, GOLD, 60), 800) << "the title";
}

TEST_F(EconomyScreenshotTest, TheRewardDialogShowsBothCurrenciesTheirCountsAndTheButton) {
    Backdrop();
    // Both amounts are above zero, so both currencies have to appear side by side. The limit for +
    // 120 is higher than for + 10 because a third digit covers more pixels.
    RewardMgr::Inst().OpenRewardGetBaseView(120, 10, nullptr, "Vip subscribe reward");
    env.RunSeconds(1.2);
    Shoot("reward_get_base");
    EXPECT_GT(Count(200, 520, 130, 110, ICE, 60), 1500) << "the diamond";
    EXPECT_GT(Count(420, 540, 130, 80, GOLD, 60), 3000) << "the ticket";
    EXPECT_GT(Count(150, 700, 220, 50, WHITE, 30), 300) << "+ 120";
    EXPECT_GT(Count(380, 700, 220, 50, WHITE, 30), 200) << "+ 10";
    EXPECT_GT(Count(150, 800, 450, 40, {232, 221, 247}, 30), 200) << "the info line";
    EXPECT_GT(Count(200, 915, 350, 60, GOLD, 50), 12000) << "the button";
}

// No amount is passed here: the dialog is opened by name and brings its count of 2 itself.
TEST_F(EconomyScreenshotTest, TheAdDiamondDialogShowsTheDiamondItsCountAndTheButton) {
    Backdrop();
    UIMgr::Inst().OpenView("DiamondRewardGetView");
    env.RunSeconds(1.2);
    Shoot("diamond_reward_get");
    EXPECT_GT(Count(300, 520, 150, 120, ICE, 60), 3000) << "the diamond";
    EXPECT_GT(Count(300, 710, 150, 60, WHITE, 30), 300) << "x 2";
    EXPECT_GT(Count(200, 915, 350, 60, GOLD, 50), 12000) << "the button";
}

TEST_F(EconomyScreenshotTest, TheDayPassOfferShowsTheCoverTheTextAndTheBuyButton) {
    Backdrop();
    auto novel = std::make_shared<Novel>();
    novel->id = 101;
    novel->title = "The Lantern Keeper";
    novel->dayPass = 1;
    NovelDayPassMgr::Inst().OpenNovelDayPassView(novel);
    env.RunSeconds(0.6);
    Shoot("novel_day_pass");
    EXPECT_GT(Count(90, 860, 570, 20, WHITE), Area(570, 20) / 2) << "the panel";
    EXPECT_GT(Count(250, 330, 250, 40, PLUM_TEXT, 50), 300) << "DAY PASS";
    // The same kind of upper limit as for the chapter picture: at most 999 of 71300 pixels may be
    // nearly white, so an unfilled cover fails.
    EXPECT_LT(Count(260, 410, 230, 310, WHITE, 20), 1000) << "the cover, not blank";
    EXPECT_GT(Count(450, 660, 80, 80, GOLD, 60), 1000) << "the 24 h badge";
    EXPECT_GT(Count(130, 760, 490, 80, INK, 50), 500) << "the text";
    EXPECT_GT(Count(150, 900, 450, 76, LILAC), 20000) << "the buy button";
}

TEST_F(EconomyScreenshotTest, MyPagesAdItemShowsItsButtonOrItsCountDown) {
    // A plain page in place of the story picture, so the colours counted around the two items come
    // from the items themselves.
    auto page = gui::UIObjectFactory::NewObject("graph");
    page->SetSize(750, 1334);
    page->SetColor(gui::Color::FromHex("#F3ECFC"));
    gui::GRoot::Inst().AddChild(page);
    extras.push_back(page);
    auto ready = gui::UIPackage::CreateObject("Economy", "MissionFreeAdItem");
    auto cooling = gui::UIPackage::CreateObject("Economy", "MissionFreeAdItem");
    ASSERT_TRUE(ready && cooling);
    ready->SetXY(30, 360);
    cooling->SetXY(30, 540);
    gui::GRoot::Inst().AddChild(ready);
    gui::GRoot::Inst().AddChild(cooling);
    extras.push_back(ready);
    extras.push_back(cooling);
    // Must be built before the watching time is stored. Built from the same component and the same
    // storage key, the two items differ just by what the storage held at that moment.
    WatchAdGetDiamondItem readyItem(static_cast<gui::GComponent*>(ready.get()));
    // The time is kept in milliseconds. An ad watched 25 s ago leaves 95 s, shown as 01:35, so the
    // whole wait is 120 s; the 0.2 s run below is short enough to leave that text as it is.
    LocalStorage::SetLongInt(LocalStorageKeys::lastFreeAdWatchingTime,
                             static_cast<int64_t>(engine::Clock::Get().UnixSecondsPrecise() * 1000) - 25000);
    WatchAdGetDiamondItem coolingItem(static_cast<gui::GComponent*>(cooling.get()));
    env.RunSeconds(0.2);
    Shoot("mission_free_ad_item");
    EXPECT_GT(Count(60, 360 + 40, 60, 60, LILAC), 1500) << "the play icon";
    EXPECT_GT(Count(520, 360 + 50, 100, 40, GOLD, 50), 2500) << "the FREE button";
    EXPECT_GT(Count(170, 360 + 40, 250, 30, INK, 60), 300) << "the title";
    // The same rectangle that must be gold in the ready item, moved down from 360 to 540, must
    // hold almost no gold here.
    EXPECT_LT(Count(520, 540 + 50, 100, 40, GOLD, 50), 100) << "no button while cooling down";
    EXPECT_GT(Count(560, 540 + 50, 90, 40, PLUM_TEXT, 50), 200) << "the count-down";
    EXPECT_EQ(coolingItem.cd->Text(), "01:35");
}

TEST_F(EconomyScreenshotTest, TheFlyOverlayCarriesTheDiamondsToTheBalanceBar) {
    Backdrop();
    // A stand-in of the top balance bar.
    auto bar = gui::UIObjectFactory::NewObject("graph");
    bar->SetSize(750, 110);
    // The leading CC is the opacity, about 80 percent; the remaining 2A1D3D is the same colour as
    // INK.
    bar->SetColor(gui::Color::FromHex("#CC2A1D3D"));
    auto iconImage = gui::UIObjectFactory::NewObject("loader");
    iconImage->SetSize(52, 52);
    iconImage->SetXY(520, 30);
    static_cast<gui::GLoader*>(iconImage.get())->SetFill(gui::FillType::Scale);
    static_cast<gui::GLoader*>(iconImage.get())->SetUrl("ui://Economy/icon_diamond_small");
    auto balance = gui::UIObjectFactory::NewObject("text");
    balance->SetSize(130, 52);
    balance->SetXY(580, 30);
    balance->SetText("85");
    auto* balanceText = static_cast<gui::GTextField*>(balance.get());
    balanceText->SetFontSize(40);
    balanceText->SetBold(true);
    balanceText->SetColor(gui::Color::FromHex("#FFFFFF"));
    balanceText->SetVerticalAlign(gui::VertAlignType::Middle);
    // The order matters: the bar goes in first so that the icon and the number are drawn on top of
    // it.
    for (auto& object : {bar, iconImage, balance}) {
        gui::GRoot::Inst().AddChild(object);
        extras.push_back(object);
    }
    // Plays the part of the home page, which answers the overlay's question with the icon and the
    // text to fly to. It must be registered before the animation starts. It refers to this test's
    // local objects, so it is of use just while the test body runs.
    engine::EventBus::Inst().Register<ShowDiamondFlyAnim_Get_Node_Event>(
        this, [&](const ShowDiamondFlyAnim_Get_Node_Event&) {
            engine::EventBus::Inst().Send(
                ShowDiamondFlyAnim_Response_Node_Event{iconImage, balance, TokenLocation::Home});
        });
    TopResFlyAnimMgr::Inst().ShowAnimByCount(55, 0, nullptr);
    // Short on purpose: the icons have left the centre but not yet arrived, and a longer run would
    // find the area below the bar empty.
    env.RunSeconds(0.12);
    Shoot("top_res_fly_anim");
    // Ten icons on their way: between the centre (where they started) and the bar.
    EXPECT_GT(Count(0, 120, 750, 900, ICE, 50), 1500) << "diamonds in flight";
    EXPECT_GT(Count(520, 30, 52, 52, ICE, 60), 300) << "the bar's diamond";
}

}  // namespace
}  // namespace economytest
