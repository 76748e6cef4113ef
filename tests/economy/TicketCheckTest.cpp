// The chapter-end ticket check of the interactive reader, on a stand-in of
// the story managers: when the chapter-complete dialog shows and what it
// tells, unlocking with and without a ticket, too few tickets, closing and
// reopening, the restart question, the gift prompt and the free-ticket gift.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "EconomyTestSupport.h"
#include "economy/PurchaseProductData.h"
#include "economy/ReadTicketControl.h"
#include "economy/TicketChapterConsumeView.h"
#include "economy/TicketRewardGetView.h"
#include "economy/TicketStorySlots.h"
#include "engine/Routine.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/AlertMessageView.h"

namespace economytest {
namespace {

// What the reader does at a chapter's end: the check, then the next chapter.
engine::Routine ChapterEnd(ReadTicketControl* control, int* nextChapterStarts) {
    // The count below is reached only once the check finishes, so a check left waiting by a closed
    // dialog or a restart shows up as an unchanged counter.
    co_await control->CheckIfNeedConsumeTicket();
    ++*nextChapterStarts;
}

// The slots filled in SetUp read the fields below at call time, so a test sets its scene by
// assigning fields before it ends a chapter, even between two chapter ends of one test. With the
// defaults, chapter 1 has just ended and chapter 2 is locked, so going on costs a ticket.
class TicketCheckTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        // The tests look up the spent ticket and the free-gift flag under this same id, 101.
        TicketStorySlots::storyId.Fill([] { return 101; });
        TicketStorySlots::chapterIndex.Fill([this] { return chapterIndex; });
        // A free story wins over the lock. Otherwise a locked chapter stops needing a ticket as
        // soon as Player records one for it, so the same chapter end can be played again for free
        // without touching the locked set.
        TicketStorySlots::needTickets.Fill([this](int bookId, int chapter) {
            // The story rules: free while free, locked chapters until their ticket was spent.
            return !storyFree && locked.count(chapter) && !Player::Inst().IsConsumedTicket(bookId, chapter);
        });
        TicketStorySlots::haveNextChapter.Fill([this] { return nextScriptPresent; });
        TicketStorySlots::bgUrl.Fill([] { return std::string(); });
        // The rows are matched by id, not by position: after chapter 1 the dialog is expected to
        // show the text of row "2", and after chapter 3 that of row "4", which is the third entry
        // here.
        TicketStorySlots::chapters.Fill([] {
            return std::vector<ChapterResItem>{
                {"config", "", "", "", 0},
                {"2", "", "", "The Dark Light: someone does not want the lamp lit.", 1},
                {"4", "", "", "Morning Tide: the island wakes to the light.", 0}};
        });
        // Nothing is replayed here; the restart is merely counted, which lets a test tell it apart
        // from going on to the next chapter.
        TicketStorySlots::restartChapter.Fill([this] { ++restarts; });
        control = engine::Scene::Create("ReadView")->AddComponent<ReadTicketControl>();
        control->Init();
    }
    // The slots are static and several of their lambdas capture this fixture, so they must be
    // emptied before it is destroyed, or a later call would reach a dead object.
    void TearDown() override {
        // These two can share a loop because the list needs pointers of one type; the remaining
        // slots are cleared one by one.
        for (auto* slot : {&TicketStorySlots::storyId, &TicketStorySlots::chapterIndex}) slot->Clear();
        TicketStorySlots::needTickets.Clear();
        TicketStorySlots::haveNextChapter.Clear();
        TicketStorySlots::bgUrl.Clear();
        TicketStorySlots::chapters.Clear();
        TicketStorySlots::restartChapter.Clear();
        EconomyTest::TearDown();
    }
    // One chapter end: true while the check still waits.
    engine::RoutineId EndChapter() {
        // The fixture is the owner of the routine, which is why StopAll(this) can end it. The
        // returned id can be given to IsRunning to ask whether this check is still waiting.
        const engine::RoutineId id = engine::Routines::Start(this, ChapterEnd(control, &starts));
        env.RunSeconds(0.3);  // the dialog's open animation
        return id;
    }
    // Returns null when the dialog is not open, so one helper serves for both presence and
    // absence. Look it up again after frames have run instead of keeping the pointer, since a
    // closed dialog is destroyed.
    static TicketChapterConsumeView* Dialog() {
        return IsOpen("TicketChapterConsumeView") ? View<TicketChapterConsumeView>("TicketChapterConsumeView")
                                                  : nullptr;
    }
    // A failed ASSERT leaves this helper but not the calling test, which carries on with its next
    // line. The two frames let a closing dialog be destroyed before the caller looks again.
    void Press(const char* button) {
        ASSERT_NE(Dialog(), nullptr);
        ASSERT_TRUE(Tap(std::string("TicketChapterConsumeView/") + button)) << button;
        env.RunFrames(2);
    }
    size_t Tracked(const std::string& name) const { return Events(name).size(); }

    ReadTicketControl* control = nullptr;
    int chapterIndex = 1;
    bool storyFree = false;
    bool nextScriptPresent = true;
    // Holds the chapters that would need a ticket, numbered like the chapter about to start and
    // not the one just read.
    std::set<int> locked{2};
    int starts = 0;
    int restarts = 0;
};

TEST_F(TicketCheckTest, AfterThePrologueOrWithoutTheNextScriptTheChapterGoesOnWithoutADialog) {
    struct Case {
        int chapterIndex;
        bool nextScript;
    } cases[] = {{0, true}, {1, false}, {3, false}};
    // Chapters 1, 2 and 4 are the ones that follow the three cases, so a dialog would have a
    // reason to ask for a ticket in each of them.
    locked = {1, 2, 4};
    for (const auto& c : cases) {
        chapterIndex = c.chapterIndex;
        nextScriptPresent = c.nextScript;
        // The counter runs on across the cases, so each compares with its own starting value.
        const int before = starts;
        EndChapter();
        EXPECT_EQ(starts, before + 1) << c.chapterIndex;
        EXPECT_EQ(Dialog(), nullptr);
    }
    EXPECT_EQ(Player::Inst().TicketCnt(), 2) << "no ticket spent, even with chapter 1 locked";
    EXPECT_EQ(Tracked("nextchapter_unlock_page"), 0u);
}

TEST_F(TicketCheckTest, AFreeStoryTellsTheChapterCompletedWithoutATicketAndGoesOnForFree) {
    storyFree = true;
    chapterIndex = 3;
    EndChapter();
    ASSERT_NE(Dialog(), nullptr);
    // The headline names the chapter just read, 3, while the text below it belongs to the next
    // one, 4.
    EXPECT_EQ(Dialog()->tipTxt->Text(), "CHAPTER 3 COMPLETED");
    EXPECT_EQ(Dialog()->contentTxt->Text(), "Morning Tide: the island wakes to the light.");
    EXPECT_FALSE(Dialog()->ticketIcon->Visible());
    EXPECT_FALSE(Dialog()->title->Visible());
    EXPECT_EQ(Tracked("nextchapter_unlock_page"), 1u);
    Press("consumeBtn");
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(Player::Inst().TicketCnt(), 2);
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::TICKETS_TOTAL_SPEND, 0), 0);
    EXPECT_EQ(Tracked("nextchapter_unlock_page_next"), 1u);
    // The whole object is compared, so an added, lost or renamed field in the event fails the test
    // too.
    EXPECT_EQ(Events("nextchapter_unlock_page")[0],
              (nlohmann::json{{"novelId", -1},
                              {"novel_name", ""},
                              {"chapter", 0},
                              {"novel_version", -1},
                              {"eventName", "nextchapter_unlock_page"}}));
    EXPECT_EQ(TicketChapterConsumeView::TipText(0), "PROLOGUE COMPLETED");
}

TEST_F(TicketCheckTest, TooFewTicketsOfferTicketsAndTheDialogStaysUntilABoughtTicketUnlocks) {
    Player::Inst().TicketCnt(0);
    EndChapter();
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->tipTxt->Text(), "CHAPTER 1 COMPLETED");
    EXPECT_EQ(Dialog()->contentTxt->Text(), "The Dark Light: someone does not want the lamp lit.");
    EXPECT_TRUE(Dialog()->ticketIcon->Visible());
    EXPECT_EQ(Dialog()->title->Text(), "1");
    Press("consumeBtn");
    EXPECT_NE(Dialog(), nullptr);
    EXPECT_EQ(starts, 0);
    ASSERT_EQ(Events("coin_not_enough_tip_show").size(), 1u);
    EXPECT_EQ(Events("coin_not_enough_tip_show")[0]["source"], "reading");
    // The event counts presses, not unlocks: it is already 1 after this refused press and becomes
    // 2 after the one that succeeds.
    EXPECT_EQ(Tracked("nextchapter_unlock_page_next"), 1u);
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::TICKETS_TOTAL_SPEND, 0), 0);
    ASSERT_TRUE(IsOpen("CoinNotEnoughTipView"));
    // The hint has to go first so that the next press meets the dialog that stayed open beneath
    // it.
    UIMgr::Inst().CloseView("CoinNotEnoughTipView");
    env.RunSeconds(0.3);

    Player::Inst().AddTicket(5, true);  // bought meanwhile
    Press("consumeBtn");
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(Dialog(), nullptr);
    // Five tickets were added to none and one was spent, which leaves 4.
    EXPECT_EQ(Player::Inst().TicketCnt(), 4);
    EXPECT_TRUE(Player::Inst().IsConsumedTicket(101, 2));
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::TICKETS_TOTAL_SPEND, 0), 1);
    ASSERT_EQ(Events("tickets_total_spend").size(), 1u);
    EXPECT_EQ(Events("tickets_total_spend")[0]["count"], 1);
    EXPECT_EQ(Tracked("nextchapter_unlock_page_next"), 2u);
    // The history is kept as a JSON array in a string. Its one entry carries the unlocked chapter,
    // 2, as text.
    const auto history = nlohmann::json::parse(LocalStorage::GetString("TicketsConsumeHistory"));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["orderId"], "2");

    // The chapter unlocked before needs no ticket again.
    EndChapter();
    // The chapter index is still 1, so this is the same chapter end again; the recorded ticket for
    // chapter 2 is what hides the icon.
    EXPECT_FALSE(Dialog()->ticketIcon->Visible());
    Press("consumeBtn");
    EXPECT_EQ(Player::Inst().TicketCnt(), 4);
    EXPECT_EQ(starts, 2);
}

TEST_F(TicketCheckTest, ClosingReopeningAndUnlockingStartsTheNextChapterOnceAndSpendsOneTicket) {
    const engine::RoutineId first = EndChapter();
    Press("closeBtn");
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(Tracked("nextchapter_unlock_page_logout"), 1u);
    // The next tap at the chapter's end runs a new check and a new dialog.
    const engine::RoutineId second = EndChapter();
    EXPECT_EQ(Tracked("nextchapter_unlock_page"), 2u);
    // Two presses before the dialog is gone (it is destroyed at the frame's end).
    TicketChapterConsumeView* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    // The handler is called directly because Press runs frames, after which the dialog would be
    // gone. Both calls fall into one frame, and the second must neither spend the other ticket nor
    // start the chapter again: 2 tickets become 1, not 0.
    dialog->OnClickConsumeBtn();
    dialog->OnClickConsumeBtn();
    env.RunSeconds(1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(Player::Inst().TicketCnt(), 1);
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::TICKETS_TOTAL_SPEND, 0), 1);
    EXPECT_FALSE(engine::Routines::IsRunning(second));
    EXPECT_TRUE(engine::Routines::IsRunning(first)) << "the closed dialog's check never resumes";
    // The first check is still suspended and holds a pointer to the starts counter of this
    // fixture, so it is ended here.
    engine::Routines::StopAll(this);
}

TEST_F(TicketCheckTest, TheRestartAsksFirstAndOnlyYesRestartsTheChapter) {
    EndChapter();
    Press("restartBtn");
    ASSERT_TRUE(IsOpen("AlertMessageView"));
    auto* alert = View<AlertMessageView>("AlertMessageView");
    EXPECT_EQ(alert->titleTxt->Text(), "Notice");
    EXPECT_EQ(alert->contentTxt->Text(),
              "Do you want to reset this chapter? Plots you have played will be deleted. Purchased items "
              "will be saved.");
    EXPECT_TRUE(alert->closeBtn->Visible());
    ASSERT_TRUE(Tap("AlertMessageView/closeBtn"));
    env.RunFrames(2);
    EXPECT_NE(Dialog(), nullptr) << "closing the question keeps the dialog";
    EXPECT_EQ(restarts, 0);
    Press("restartBtn");
    ASSERT_TRUE(Tap("AlertMessageView/confirmBtn"));
    env.RunFrames(2);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(starts, 0) << "the restart replays; the check is left";
    // The event is sent when the button is pressed, before the question is answered, so the
    // declined attempt counts as well.
    EXPECT_EQ(Tracked("nextchapter_unlock_page_reset"), 2u);
    engine::Routines::StopAll(this);
}

TEST_F(TicketCheckTest, AtTheEndOfTheSecondChapterTheGiftIsOfferedATenthOfASecondLaterUntilBought) {
    struct Case {
        int chapterIndex;
        bool bought;
        bool offered;
    } cases[] = {{2, false, true}, {2, true, false}, {3, false, false}, {1, false, false}};
    // With no chapter locked, the consume press at the end of each case goes on without spending a
    // ticket.
    locked.clear();
    for (const auto& c : cases) {
        LocalStorage::SetBool(LocalStorageKeys::PURCHASE_IS_BUY_CRUSH_ICE, c.bought);
        chapterIndex = c.chapterIndex;
        env.Log().Clear();
        // EndChapter would run 0.3 seconds and pass the delay under test, so the routine is
        // started by hand. After two frames the gift must not be there yet, and 0.12 seconds more
        // takes the clock past the tenth of a second.
        engine::Routines::Start(this, ChapterEnd(control, &starts));
        env.RunFrames(2);
        EXPECT_FALSE(IsOpen("PurchaseCrushIceGiftView"));
        env.RunSeconds(0.12);
        EXPECT_EQ(IsOpen("PurchaseCrushIceGiftView"), c.offered) << c.chapterIndex;
        UIMgr::Inst().CloseView("PurchaseCrushIceGiftView");
        env.RunSeconds(0.2);
        // Going on finishes this check and closes its dialog, so the next case starts with none
        // open. The four cases therefore add up to 4 starts.
        Press("consumeBtn");
    }
    EXPECT_EQ(starts, 4);
}

TEST_F(TicketCheckTest, TheFreeTicketGiftIsGivenOncePerStory) {
    int continued = 0;
    // With true as the first argument the gift is skipped and the callback runs before the call
    // returns, as no frame is run in between.
    control->OpenFreeTicketReward(true, 2, 101, [&] { ++continued; });
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(IsOpen("TicketRewardGetView"));

    control->OpenFreeTicketReward(false, 2, 101, [&] { ++continued; });
    ASSERT_TRUE(IsOpen("TicketRewardGetView"));
    auto* gift = View<TicketRewardGetView>("TicketRewardGetView");
    EXPECT_EQ(gift->numTxt->Text(), "x 2");
    EXPECT_EQ(Tracked("freetickets_get_page"), 1u);
    env.RunSeconds(0.3);
    // Two confirmations within one frame must pay out once: 2 tickets plus the gift of 2 give 4,
    // and the callback count rises from 1 to 2.
    gift->OnClickConfirmBtn();
    gift->OnClickConfirmBtn();
    env.RunFrames(2);
    EXPECT_EQ(continued, 2);
    EXPECT_EQ(Player::Inst().TicketCnt(), 4);
    // The flag is stored under a key built from the story id, which ties the gift to one story.
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::GetHasGainFreeTicketKey(101), false));
    EXPECT_EQ(Tracked("freetickets_get_ok"), 1u);
    EXPECT_FALSE(IsOpen("TicketRewardGetView"));
}

}  // namespace
}  // namespace economytest
