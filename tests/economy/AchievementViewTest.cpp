// The achievement cell, the reward dialog, the achievement screen and My
// page's strip on the real "Home" package: what a cell and the dialog show
// per state, the claim, one dialog per tap, and the strip's retry.
#include <gtest/gtest.h>

#include <filesystem>

#include "AchievementSamples.h"
#include "CheckInService.h"
#include "EconomyTestSupport.h"
#include "economy/AchievementItemCom.h"
#include "economy/AchievementMgr.h"
#include "economy/AchievementMyViewItemCom.h"
#include "economy/AchievementRewardView.h"
#include "economy/AchievementView.h"
#include "gui/Controller.h"
#include "gui/GList.h"
#include "gui/GLoader.h"
#include "gui/GProgressBar.h"
#include "gui/GRoot.h"
#include "gui/UIPackage.h"
#include "support/PumpUntil.h"
#include "ui/CommonLoadUtil.h"
#include "ui/ResLoader.h"

namespace economytest {
namespace {

// Shows the achievement widgets with data from the real manager: events change the counters and
// claims, and the tests then look at what a cell, the dialog, the screen or the strip displays.
// The package is copied into the test's own assets folder before it is added, and the list has to
// be fetched before an achievement can be looked up. Cells are built and filled directly, while
// the dialog and the screen are opened through their managers and given time to settle before they
// are examined. Claims made in the dialog are checked in the wallet, the tracked events and the
// manager's state.
class AchievementViewTest : public EconomyTest {
protected:
    // The base set-up comes first because the copy below writes into the assets folder it
    // provides. The copy precedes AddPackage so that the package's files are there to load.
    void SetUp() override {
        EconomyTest::SetUp();
        std::filesystem::copy(engine::AssetsDir() + "/ui/Home", assets.Path() + "/ui/Home",
                              std::filesystem::copy_options::recursive);
        gui::UIPackage::AddPackage("Home");
        AchievementMgr::Inst().Init();
        service.SetAchievements(SampleAchievements());
    }
    // Only success is listened for, so a failed request shows up here as a wait that runs out.
    void Fetch() {
        bool done = false;
        AchievementMgr::Inst().FetchAchievementList([&](const AchievementMgr::DataList&) { done = true; });
        ASSERT_TRUE(qmtest::PumpUntil([&] { return done; }));
    }
    static void Read(int chapters) {
        engine::EventBus::Inst().Send(UpdateAchievementDataEvent{AchievementType::Read_Chapter, chapters});
    }
    // The kind is fixed to chapters read, so this fits only ids 1 and 6 of the samples.
    static void Claim(int id) {
        engine::EventBus::Inst().Send(ReceiveAchievementDataEvent{AchievementType::Read_Chapter, id});
    }
    // Dereferences without a check: call it only after Fetch, with an id from the samples.
    static const AchievementData& Of(int id) { return *AchievementMgr::Inst().Find(id); }
    AchievementRewardView* Dialog() { return View<AchievementRewardView>(AchievementRewardView::VIEW_NAME); }

    CheckInService service;
};

TEST_F(AchievementViewTest, TheCellAndTheDialogShowTheStateTheNextStageAndTheBar) {
    Fetch();
    // Page Turner's stages are at 1, 5 and 10; these cases set its counter and claims afresh.
    auto cell = gui::UIPackage::CreateObject("Home", "AchievementItem");
    auto* item = dynamic_cast<AchievementItemCom*>(cell.get());
    ASSERT_NE(item, nullptr) << "the package item is built as its class";
    {
        AchievementData d = Of(1);
        item->SetItem(d, nullptr);
        EXPECT_EQ(item->progressTxt->Text(), "0/3");
        EXPECT_EQ(item->state->SelectedPage(), "lock");
        EXPECT_FALSE(item->rewardNode->Visible());
    }

    Read(7);
    Claim(1);
    item->SetItem(Of(1), nullptr);
    EXPECT_EQ(item->progressTxt->Text(), "1/3");
    // Page Turner is claimable here, yet the cell's page is "normal". What marks the waiting
    // reward is the reward node, checked next.
    EXPECT_EQ(item->state->SelectedPage(), "normal");
    EXPECT_TRUE(item->rewardNode->Visible()) << "7 reached stage 2 at 5";
    // Stage 2 gives 10 diamonds and 1 ticket, so both icons show.
    EXPECT_TRUE(item->diamondIcon->Visible() && item->ticketIcon->Visible());

    // Bookworm (3, 30) at 7 with nothing claimed: the dialog's bar of stage 1, the button on.
    AchievementMgr::Inst().OpenAchievementRewardView(Of(6));
    env.RunSeconds(0.5);
    AchievementRewardView* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleTxt->Text(), "Bookworm");
    EXPECT_EQ(dialog->descTxt->Text(), "Reach 3 for stage 1");
    // The bar gets the raw counter and is not cut to the stage's condition: 7 chapters against a
    // maximum of 3.
    EXPECT_DOUBLE_EQ(dialog->progress->Value(), 7);
    EXPECT_DOUBLE_EQ(dialog->progress->Max(), 3);
    EXPECT_TRUE(dialog->getBtn->Enabled());
    UIMgr::Inst().CloseView(AchievementRewardView::VIEW_NAME);
    env.RunSeconds(0.2);

    // A stage not reached: stage 2 of Bookworm at 30 once stage 1 is claimed.
    Claim(6);
    AchievementMgr::Inst().OpenAchievementRewardView(Of(6));
    env.RunSeconds(0.5);
    // Looked up again, because the earlier pointer belonged to the dialog that was closed.
    dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->descTxt->Text(), "Reach 30 for stage 2");
    EXPECT_DOUBLE_EQ(dialog->progress->Max(), 30);
    EXPECT_FALSE(dialog->getBtn->Enabled());
    EXPECT_TRUE(dialog->progressTxt->Visible());
    // Calling the handler directly goes round the disabled button, so this proves that the handler
    // checks the condition itself: 7 chapters are below 30.
    dialog->OnGetBtnClick();
    EXPECT_EQ(Of(6).curStage, 1) << "no claim below the condition";
    UIMgr::Inst().CloseView(AchievementRewardView::VIEW_NAME);
    env.RunSeconds(0.2);

    // Completed: Page Turner with all three claimed at 12.
    Read(5);
    Claim(1);
    Claim(1);
    item->SetItem(Of(1), nullptr);
    EXPECT_EQ(item->state->SelectedPage(), "complete");
    EXPECT_EQ(item->progressTxt->Text(), "3/3");
    EXPECT_FALSE(item->rewardNode->Visible());
    AchievementMgr::Inst().OpenAchievementRewardView(Of(1));
    env.RunSeconds(0.5);
    dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->descTxt->Text(), AchievementRewardView::COMPLETE_TEXT);
    EXPECT_FALSE(dialog->progressTxt->Visible());
    // With no next stage there is no condition to measure against, so the bar is shown full as 1
    // of 1.
    EXPECT_DOUBLE_EQ(dialog->progress->Value(), 1);
    EXPECT_DOUBLE_EQ(dialog->progress->Max(), 1);
    EXPECT_FALSE(dialog->getBtn->Enabled());
}

// A claim re-sorts the list, so reused cells are refilled with another
// achievement's picture: each must still fill the layout's icon box, not
// grow to the picture's own size over the title.
TEST_F(AchievementViewTest, ARefilledCellKeepsItsIconInTheLayoutsBox) {
    Fetch();
    auto cell = gui::UIPackage::CreateObject("Home", "AchievementItem");
    auto* item = dynamic_cast<AchievementItemCom*>(cell.get());
    ASSERT_NE(item, nullptr);
    // The box is recorded before any picture is loaded, while the loader still has the size and
    // place the layout gave it.
    const gui::Vec2 box = item->iconLoader->Size();
    const float x = item->iconLoader->X(), y = item->iconLoader->Y();
    auto resources = ResLoader::Allocate();
    // Coming back to id 1 refills the cell after pictures of both sizes, so a size left over from
    // the previous fill would show in either direction.
    for (int id : {1, 2, 1}) {
        // A copy, so that the picture address set below does not reach the manager's own record.
        AchievementData d = Of(id);
        // Pictures of 160 and 120 pixels, already in the picture cache.
        d.iconUrl = "http://127.0.0.1:9/icons/ach_" + std::to_string(id) + ".png";
        std::filesystem::create_directories(
            std::filesystem::path(CommonLoadUtil::CacheFileOf(d.iconUrl)).parent_path());
        // The file has to be in the cache before SetItem asks for it, so that the picture comes
        // from disk and not from the address. Overwriting is needed because id 1 is stored twice.
        std::filesystem::copy_file(engine::AssetsDir() + (id == 1 ? "/ui/CheckIn/icon_diamond_big.png"
                                                                  : "/ui/Economy/badge_24h.png"),
                                   CommonLoadUtil::CacheFileOf(d.iconUrl),
                                   std::filesystem::copy_options::overwrite_existing);
        item->SetItem(d, resources);
        ASSERT_TRUE(qmtest::PumpUntil([&] { return !item->loading->Visible(); })) << id;
        // Makes the indicator visible again so that the next pass waits for its own picture; left
        // hidden from this pass, it could end that wait at once.
        item->loading->SetVisible(true);
        const gui::GLoader* icon = item->iconLoader;
        // The drawn size is the loader's size times its scale, so the check holds whether the
        // picture is fitted by resizing or by scaling.
        EXPECT_NEAR(icon->Width() * icon->ScaleX(), box.x, 0.5) << "achievement " << id;
        EXPECT_NEAR(icon->Height() * icon->ScaleY(), box.y, 0.5) << "achievement " << id;
        EXPECT_EQ(icon->X(), x);
        EXPECT_EQ(icon->Y(), y);
    }
    // Given back only after the last fill, since the cell loads its pictures through this object.
    resources->Recycle();
}

// The next stage's reward shows each currency it gives with its amount.
TEST_F(AchievementViewTest, TheGetPillShowsTheNextStagesAmounts) {
    Fetch();
    auto cell = gui::UIPackage::CreateObject("Home", "AchievementItem");
    auto* item = dynamic_cast<AchievementItemCom*>(cell.get());
    ASSERT_NE(item, nullptr);
    // Both amount fields must exist in the package's layout, as the checks below read them without
    // testing for null.
    ASSERT_NE(item->diamondCountTxt, nullptr);
    ASSERT_NE(item->ticketCountTxt, nullptr);
    Read(7);
    item->SetItem(Of(1), nullptr);  // Page Turner stage 1: 5 diamonds only
    EXPECT_TRUE(item->rewardNode->Visible());
    EXPECT_TRUE(item->diamondCountTxt->Visible());
    EXPECT_EQ(item->diamondCountTxt->Text(), "+5");
    EXPECT_FALSE(item->ticketCountTxt->Visible());
    Claim(1);
    item->SetItem(Of(1), nullptr);  // stage 2: 10 diamonds and 1 ticket
    EXPECT_EQ(item->diamondCountTxt->Text(), "+10");
    EXPECT_TRUE(item->ticketCountTxt->Visible());
    EXPECT_EQ(item->ticketCountTxt->Text(), "+1");
    // Compares the right edge of the diamond amount with the left edge of the ticket icon, so a
    // longer amount such as "+10" must not run into it.
    EXPECT_LE(item->diamondCountTxt->X() + item->diamondCountTxt->Width(), item->ticketIcon->X())
        << "both amounts side by side";
}

TEST_F(AchievementViewTest, AClaimCreditsTheStageOnceClosesAndTheScreenRedraws) {
    Fetch();
    Read(12);
    // Leaves Page Turner with one stage claimed and stage 2, at 5, already reached by 12 chapters,
    // so the dialog offers 10 diamonds and 1 ticket.
    Claim(1);
    // The screen is opened before the dialog so that it is already showing when the claim is made
    // and has to react to it.
    ASSERT_TRUE(UIMgr::Inst().OpenView(AchievementMgr::VIEW_NAME));
    env.RunSeconds(0.5);
    auto* screen = View<AchievementView>(AchievementMgr::VIEW_NAME);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Events("achievement_page_show").size(), 1u);
    ASSERT_EQ(screen->dataList.size(), 6u);

    AchievementMgr::Inst().OpenAchievementRewardView(Of(1));
    env.RunSeconds(0.5);
    AchievementRewardView* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    const int diamonds = Player::Inst().DiamondCnt(), tickets = Player::Inst().TicketCnt();
    ASSERT_TRUE(gui::TestDriver::Tap(dialog->getBtn));
    // A second press before any frame has run, while the dialog still exists. The wallet and event
    // checks below would show double amounts if the handler claimed again.
    dialog->OnGetBtnClick();
    env.RunSeconds(0.6);
    EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds + 10) << "stage 2's reward, once";
    EXPECT_EQ(Player::Inst().TicketCnt(), tickets + 1);
    EXPECT_FALSE(IsOpen(AchievementRewardView::VIEW_NAME));
    const auto claims = Events("achievement_reward_page_claim");
    ASSERT_EQ(claims.size(), 1u);
    // The event carries the stage number from before the claim, 1, while the achievement itself
    // moves on to 2.
    EXPECT_EQ(claims[0]["achievementlevel"], 1);
    EXPECT_EQ(claims[0]["diamondCount"], 10);
    EXPECT_EQ(MarketingEvents("get_achievement_reward").size(), 1u);
    EXPECT_EQ(Of(1).curStage, 2);
    // The screen keeps a list of its own, so the manager's new state alone would not prove that
    // the screen was refreshed.
    for (const AchievementData& d : screen->dataList) {
        if (d.id == 1) {
            EXPECT_EQ(d.curStage, 2) << "the screen took the new state";
        }
    }
    EXPECT_EQ(Of(1).curValue, 12) << "a claim leaves the counter";
}

TEST_F(AchievementViewTest, ATapOnAScreenCellOpensTheDialogOnceWithOneShowEvent) {
    Fetch();
    Read(3);
    ASSERT_TRUE(UIMgr::Inst().OpenView(AchievementMgr::VIEW_NAME));
    env.RunSeconds(0.6);
    auto* screen = View<AchievementView>(AchievementMgr::VIEW_NAME);
    ASSERT_NE(screen, nullptr);
    // With 3 chapters ids 1, 3 and 6 are all claimable, so the first row has a reward waiting.
    // That makes the last check meaningful: closing the dialog must leave it claimable.
    gui::GObject* first = screen->list->GetChildAt(0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(gui::TestDriver::Tap(first));
    env.RunSeconds(0.5);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->data.id, screen->dataList[0].id);
    EXPECT_EQ(Events("achievement_reward_page_show").size(), 1u);
    ASSERT_TRUE(gui::TestDriver::Tap(Dialog()->closeBtn));
    env.RunSeconds(0.5);
    EXPECT_FALSE(IsOpen(AchievementRewardView::VIEW_NAME));
    EXPECT_EQ(Events("achievement_reward_page_close").size(), 1u);
    EXPECT_TRUE(Of(screen->dataList[0].id).state == AchievementState::CanGetReward)
        << "closing claims nothing";
}

TEST_F(AchievementViewTest, TheStripShowsRetryOnAFailureAsksAgainAndThenListsTheCells) {
    service.FailAchievements(true);
    auto object = gui::UIPackage::CreateObject("Home", "AchievementMyViewItem");
    auto* strip = dynamic_cast<AchievementMyViewItemCom*>(object.get());
    ASSERT_NE(strip, nullptr);
    // The strip has to be part of the root's tree for the simulated taps below to reach it.
    gui::GRoot::Inst().AddChild(object);
    strip->InitView();
    EXPECT_TRUE(strip->loading->Visible());
    ASSERT_TRUE(qmtest::PumpUntil([&] { return strip->retry->Visible(); }));
    EXPECT_FALSE(strip->loading->Visible());
    EXPECT_FALSE(strip->content->Visible());

    service.FailAchievements(false);
    // Counted while no list is held. Once the retry brings the definitions, Page Turner's stage at
    // 1 is already reached, which is why the red point shows.
    Read(1);
    ASSERT_TRUE(gui::TestDriver::Tap(strip->retryBtn));
    EXPECT_TRUE(strip->loading->Visible());
    ASSERT_TRUE(qmtest::PumpUntil([&] { return strip->content->Visible(); }));
    // One request failed and one came from the retry button.
    EXPECT_EQ(service.AchievementRequests(), 2);
    EXPECT_EQ(strip->list->NumItems(), 6);
    EXPECT_TRUE(strip->redPoint->Visible());
    // After this claim nothing is left to collect: Page Turner next needs 5 chapters, and the
    // other two chapter achievements need 3, against a counter of 1.
    Claim(1);
    EXPECT_FALSE(strip->redPoint->Visible()) << "redrawn on the list's change";
    env.RunFrames(2);

    ASSERT_TRUE(gui::TestDriver::Tap(strip->clickNode));
    env.RunSeconds(0.5);
    EXPECT_TRUE(IsOpen(AchievementMgr::VIEW_NAME));
    // Taking the strip off the root and dropping the reference held here lets it be destroyed, so
    // that the event sent next would reach a dead object if the strip were still subscribed.
    object->RemoveFromParent();
    object.reset();
    Read(1);  // a gone strip hears nothing
}

// A stage that rewards one currency credits that one only: the wallet refuses
// a count of 0 with an error line, which a claim must never cause.
struct OneCurrencyClaim {
    const char* name;
    int id;
    AchievementType type;
    // progress is the amount that reaches the first stage; diamonds and tickets are the credits
    // expected from claiming it, one of them 0 in each case.
    int progress, diamonds, tickets;
};

class AchievementOneCurrencyClaimTest : public AchievementViewTest,
                                        public ::testing::WithParamInterface<OneCurrencyClaim> {};

TEST_P(AchievementOneCurrencyClaimTest, AClaimCreditsOnlyTheCurrencyAboveZero) {
    const OneCurrencyClaim& c = GetParam();
    Fetch();
    // Sent straight to the manager instead of spending through Player, so the ticket case needs no
    // tickets in the wallet.
    engine::EventBus::Inst().Send(UpdateAchievementDataEvent{c.type, c.progress});
    ASSERT_TRUE(Of(c.id).state == AchievementState::CanGetReward);
    AchievementMgr::Inst().OpenAchievementRewardView(Of(c.id));
    env.RunSeconds(0.5);
    ASSERT_NE(Dialog(), nullptr);
    const int diamonds = Player::Inst().DiamondCnt(), tickets = Player::Inst().TicketCnt();
    // Cleared just before the tap so that the two log checks cover the claim alone and not the
    // set-up.
    env.Log().Clear();
    ASSERT_TRUE(gui::TestDriver::Tap(Dialog()->getBtn));
    env.RunSeconds(0.6);
    EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds + c.diamonds);
    EXPECT_EQ(Player::Inst().TicketCnt(), tickets + c.tickets);
    EXPECT_FALSE(env.Log().Contains("refused")) << env.Log().Dump();
    EXPECT_EQ(env.Log().Count(engine::LogLevel::Error), 0u) << env.Log().Dump();
}

// Page Turner's first stage takes 1 chapter and gives 5 diamonds; Ticket Master's takes 2 tickets
// spent and gives 1 ticket. The names become part of the test names, where GoogleTest accepts no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Stages, AchievementOneCurrencyClaimTest,
    ::testing::Values(OneCurrencyClaim{"DiamondsOnly", 1, AchievementType::Read_Chapter, 1, 5, 0},
                      OneCurrencyClaim{"TicketsOnly", 5, AchievementType::Cost_Ticket, 2, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace economytest
