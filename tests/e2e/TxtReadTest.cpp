// Reading the text sample 301 end to end: opened from its catalogue record as
// Play does, its chapter list and texts fetched from the development service,
// turned by pulls past the list's edges and through the chooser, with the
// locked chapters 6-8 unlocked from a new user's two tickets.
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "FaultTable.h"
#include "account/Player.h"
#include "engine/Loop.h"
#include "gui/Controller.h"
#include "gui/GList.h"
#include "gui/GTextField.h"
#include "gui/ScrollPane.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "home/HomeControl.h"
#include "reader/text/TxtChapterViews.h"
#include "reader/text/TxtReadControls.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/NovelMgr.h"
#include "story/TxtNovelMgr.h"
#include "ui/UIMgr.h"

namespace {

using gui::TestDriver;

constexpr int TEXT_ID = 301;
// The sample's chapter ids are the story id times 1000 plus the chapter's number.
constexpr int ChapterId(int number) {
    return TEXT_ID * 1000 + number;
}

class TxtReadTest : public e2e::AppTest {
protected:
    static bool Open(const std::string& view) {
        return UIMgr::HasInst() && UIMgr::Inst().CheckViewOpen(view);
    }
    static TxtReadMainControl* Reader() {
        gui::UIPanel* panel = UIMgr::HasInst() ? UIMgr::Inst().GetView("TxtReadView") : nullptr;
        return panel ? panel->Owner().GetComponent<TxtReadMainControl>() : nullptr;
    }
    static gui::GList* List() { return TestDriver::Find<gui::GList>("TxtReadView/txtList"); }
    static std::string FirstRow() {
        TxtReadMainControl* reader = Reader();
        if (!reader || !reader->listControl || reader->listControl->txtDataList.empty()) return "";
        return reader->listControl->txtDataList.front().content;
    }
    // The reader on a chapter, its rows shown and no wait or message over it.
    static bool Reading(int number) {
        return Reader() && TxtNovelMgr::Inst().CurrentIndex() == number - 1 &&
               FirstRow() == "Chapter " + std::to_string(number) && !Open("LoadingWaitView") &&
               !Open("NormalMessageView") && !Open("NovelLoadingView");
    }
    static bool HadRead(int number) {
        return LocalStorage::GetBool(
            LocalStorageKeys::GetTxtReadNovelChapterHadRead(TEXT_ID, ChapterId(number)), false);
    }

    // Start-up to the home window, then the text sample opened as its Play does.
    void LaunchAndOpen() {
        LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
        LaunchApp();
        ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
        OpenStory();
    }
    void OpenStory() {
        NovelPtr text;
        HomeControl::GetTextNovelList([&](std::shared_ptr<TextNovelLists> lists) {
            for (const NovelPtr& novel : lists->textNovel.list)
                if (novel->id == TEXT_ID) text = novel;
        });
        ASSERT_TRUE(PumpUntil([&] { return text != nullptr; }));
        NovelMgr::Inst().OpenNovelLoading(text);
        ASSERT_TRUE(PumpUntil([] { return Reader() && FirstRow().rfind("Chapter ", 0) == 0; }))
            << env->Log().Dump();
        ASSERT_TRUE(PumpUntil([] { return !Open("LoadingWaitView") && !Open("NovelLoadingView"); }));
        engine::RunFrames(2);  // the rest of a chapter opened at its place follows a frame later
    }
    // A drag on the list from its end: negative pulls up past the bottom edge.
    void PullAtEnd(float dy) {
        List()->GetScrollPane()->ScrollBottom(false);
        engine::RunFrames(2);
        ASSERT_TRUE(TestDriver::Drag(List(), 0, dy, 10));
    }
    // The chooser, slid in.
    TxtChapterView* OpenChooser() {
        if (!TestDriver::Tap("TxtReadView/categroyBtn")) return nullptr;
        if (!PumpUntil([] { return Open("TxtChapterView"); })) return nullptr;
        engine::RunFrames(30);
        return UIMgr::Inst().GetView("TxtChapterView")->Owner().GetComponent<TxtChapterView>();
    }
    static gui::GComponent* ChooserRow(TxtChapterView* chooser, int index) {
        chooser->itemList->ScrollToView(index, false);
        engine::RunFrames(2);
        const int child = chooser->itemList->ItemIndexToChildIndex(index);
        return child < 0 ? nullptr : dynamic_cast<gui::GComponent*>(chooser->itemList->GetChildAt(child));
    }
    static std::string State(gui::GComponent* row) {
        gui::Controller* state = row ? row->GetController("state") : nullptr;
        return state ? state->SelectedPage() : "";
    }
    // Taps once no modal wait or opening animation holds the input.
    bool TapWhenReady(const std::string& path) {
        return PumpUntil([&] { return TestDriver::Find(path) != nullptr && TestDriver::Tap(path); });
    }
    bool UnlockShown() {
        return PumpUntil([] { return Open("TxtChapterUnlockView"); }) &&
               PumpUntil([] { return TestDriver::Find("TxtChapterUnlockView/unlockBtn") != nullptr; });
    }
};

TEST_F(TxtReadTest, PullsPastTheEndTurnOnlyBeyondTheSensitivityAndReopeningRestoresThePlace) {
    StartService();
    LaunchAndOpen();
    ASSERT_TRUE(Reading(1)) << env->Log().Dump();
    EXPECT_EQ(TestDriver::Find<gui::GTextField>("TxtReadView/chapterTxt")->Text(), "chapter 1");
    EXPECT_EQ(TestDriver::Find<gui::GTextField>("TxtReadView/titleTxt")->Text(),
              "The Cartographer's Daughter");
    EXPECT_EQ(Reader()->listControl->txtDataList.back().content, "Chapter 1 End");

    // 200 px past the end: the list springs back, nothing turns.
    PullAtEnd(-200);
    engine::RunSeconds(1);
    EXPECT_TRUE(Reading(1));
    EXPECT_FALSE(HadRead(1));

    // 300 px: chapter 1 is read and chapter 2 opens at its top.
    PullAtEnd(-300);
    ASSERT_TRUE(PumpUntil([] { return Reading(2); })) << env->Log().Dump();
    EXPECT_TRUE(HadRead(1));
    EXPECT_FALSE(HadRead(2));
    engine::RunSeconds(1);
    EXPECT_EQ(List()->GetScrollPane()->PosY(), 0) << "a turned-to chapter opens at its top";
    EXPECT_EQ(TestDriver::Find<gui::GTextField>("TxtReadView/chapterTxt")->Text(), "chapter 2");

    // Scroll a little into chapter 2: the place is saved when the scroll comes to rest.
    ASSERT_TRUE(TestDriver::Drag(List(), 0, -150, 10));
    engine::RunSeconds(2);
    const int place = Reader()->listControl->GetTxtListLastCanViewOrder();
    const int last = Reader()->listControl->txtDataList.back().order;
    ASSERT_GT(place, 0);
    ASSERT_LT(place, last) << "the chapter must be longer than the screen for the place to mean anything";
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::GetTxtReadNovelChapterRecord(TEXT_ID, ChapterId(2)), -1),
              place);

    // Return to the home window, then a new launch: the story reopens on chapter 2 with that row last in
    // view.
    ASSERT_TRUE(TapWhenReady("TxtReadView/returnBtn"));
    ASSERT_TRUE(PumpUntil([] { return Open("HomeView") && !Open("TxtReadView"); })) << env->Log().Dump();
    EXPECT_EQ(Tracked("reading_exit"), 1u);
    NewProcess();
    LaunchAndOpen();
    ASSERT_TRUE(Reading(2)) << env->Log().Dump();
    EXPECT_EQ(Reader()->listControl->GetTxtListLastCanViewOrder(), place);
    EXPECT_EQ(Reader()->listControl->txtDataList.back().order, last)
        << "the rest of the chapter follows below";
    EXPECT_TRUE(HadRead(1));
}

TEST_F(TxtReadTest, TheChooserCountsEpisodesAndTheTwoTicketsUnlockChaptersSixAndSevenButNotEight) {
    StartService();
    LaunchAndOpen();
    ASSERT_TRUE(Reading(1)) << env->Log().Dump();
    ASSERT_EQ(Player::Inst().TicketCnt(), Player::DEFAULT_TICKETS);
    ASSERT_EQ(Player::DEFAULT_TICKETS, 2);

    TxtChapterView* chooser = OpenChooser();
    ASSERT_NE(chooser, nullptr) << TestDriver::DumpTree();
    EXPECT_EQ(TestDriver::Find<gui::GTextField>("TxtChapterView/chapterCountTxt")->Text(), "120  Episodes")
        << "all three pages of the chapter list";
    EXPECT_EQ(TestDriver::Find<gui::GTextField>("TxtChapterView/titleTxt")->Text(),
              "The Cartographer's Daughter: Choose Episodes");
    EXPECT_EQ(State(ChooserRow(chooser, 0)), "reading");
    EXPECT_EQ(State(ChooserRow(chooser, 4)), "unread");
    EXPECT_EQ(State(ChooserRow(chooser, 5)), "lock");

    // Chapter 6 takes one ticket; the chooser's rows refresh and it stays open.
    ASSERT_TRUE(TestDriver::Tap(ChooserRow(chooser, 5)));
    ASSERT_TRUE(UnlockShown()) << env->Log().Dump();
    EXPECT_NE(TestDriver::Find("TxtChapterUnlockView/descTxt")->Text().find("Chapter 6 will take"),
              std::string::npos);
    ASSERT_TRUE(TapWhenReady("TxtChapterUnlockView/unlockBtn"));
    ASSERT_TRUE(PumpUntil([] { return !Open("TxtChapterUnlockView"); }));
    EXPECT_EQ(Player::Inst().TicketCnt(), 1);
    EXPECT_TRUE(Player::Inst().IsConsumedTicket(TEXT_ID, ChapterId(6)));
    ASSERT_TRUE(Open("TxtChapterView"));
    EXPECT_EQ(State(ChooserRow(chooser, 5)), "unread");
    EXPECT_TRUE(Reading(1)) << "an unlock alone does not turn";

    // Chosen, chapter 6 opens at its top.
    ASSERT_TRUE(TestDriver::Tap(ChooserRow(chooser, 5)));
    ASSERT_TRUE(PumpUntil([] { return Reading(6) && !Open("TxtChapterView"); })) << env->Log().Dump();
    engine::RunSeconds(1);
    EXPECT_EQ(List()->GetScrollPane()->PosY(), 0);

    // Pulling past its end meets locked chapter 7: the last ticket unlocks it and the reader turns there.
    PullAtEnd(-300);
    ASSERT_TRUE(UnlockShown()) << env->Log().Dump();
    EXPECT_TRUE(Reading(6)) << "nothing turns before the unlock";
    ASSERT_TRUE(TapWhenReady("TxtChapterUnlockView/unlockBtn"));
    ASSERT_TRUE(PumpUntil([] { return Reading(7) && !Open("TxtChapterUnlockView"); })) << env->Log().Dump();
    EXPECT_EQ(Player::Inst().TicketCnt(), 0);
    EXPECT_TRUE(HadRead(6));
    engine::RunSeconds(1);
    EXPECT_EQ(List()->GetScrollPane()->PosY(), 0);

    // Chapter 8 with no ticket left: the store's offer for tickets, the dialog stays, nothing is spent.
    const size_t offersBefore = Tracked("coin_not_enough_tip_show");
    PullAtEnd(-300);
    ASSERT_TRUE(UnlockShown()) << env->Log().Dump();
    ASSERT_TRUE(TapWhenReady("TxtChapterUnlockView/unlockBtn"));
    engine::RunSeconds(1);
    EXPECT_EQ(Tracked("coin_not_enough_tip_show"), offersBefore + 1);
    EXPECT_TRUE(env->Log().Contains("\"source\":\"cdnovelsreading\"")) << env->Log().Dump();
    EXPECT_TRUE(Open("TxtChapterUnlockView"));
    EXPECT_EQ(Player::Inst().TicketCnt(), 0);
    EXPECT_FALSE(Player::Inst().IsConsumedTicket(TEXT_ID, ChapterId(8)));
    EXPECT_EQ(TxtNovelMgr::Inst().CurrentIndex(), 6);

    // Closing it leaves the reader where it was.
    ASSERT_TRUE(TapWhenReady("TxtChapterUnlockView/closeBtn"));
    ASSERT_TRUE(PumpUntil([] { return !Open("TxtChapterUnlockView"); }));
    engine::RunSeconds(1);
    EXPECT_TRUE(Reading(7));
}

struct ContentFault {
    const char* name;
    devservice::FaultRule rule;
};

TEST_F(TxtReadTest, AChapterTextThatCannotBeHadOffersRetryAndKeepsTheChapterShown) {
    devservice::FaultRule refused;
    refused.status = 500;
    devservice::FaultRule empty;
    empty.body = "empty";
    StartService();
    LaunchAndOpen();
    ASSERT_TRUE(Reading(1)) << env->Log().Dump();
    // Chapters far from the one read, so no preload has fetched them.
    int number = 20;
    for (ContentFault c : {ContentFault{"refused", refused}, ContentFault{"empty text", empty}}) {
        SCOPED_TRACE(c.name);
        const int shown = TxtNovelMgr::Inst().CurrentIndex() + 1;
        c.rule.path = "/brindle/textnovel/content";
        service->Faults().Set(c.rule);
        TxtChapterView* chooser = OpenChooser();
        ASSERT_NE(chooser, nullptr);
        ASSERT_TRUE(TestDriver::Tap(ChooserRow(chooser, number - 1)));
        ASSERT_TRUE(PumpUntil([] { return Open("NormalMessageView") && !Open("LoadingWaitView"); }))
            << env->Log().Dump();
        auto* message = TestDriver::Find("NormalMessageView/contentTxt");
        ASSERT_NE(message, nullptr) << TestDriver::DumpTree();
        EXPECT_EQ(message->Text(), TxtReadMainControl::DOWNLOAD_FAILED);
        auto* button = TestDriver::Find("NormalMessageView/btnTxt");
        ASSERT_NE(button, nullptr) << TestDriver::DumpTree();
        EXPECT_EQ(button->Text(), "Retry");
        EXPECT_EQ(FirstRow(), "Chapter " + std::to_string(shown)) << "the rows stay until a turn succeeds";

        // The service answers again: Retry fetches the same chapter and shows it.
        service->Faults().Clear();
        ASSERT_TRUE(TapWhenReady("NormalMessageView/btn"));
        ASSERT_TRUE(PumpUntil([&] { return Reading(number); })) << env->Log().Dump();
        number += 10;
    }
}

}  // namespace
