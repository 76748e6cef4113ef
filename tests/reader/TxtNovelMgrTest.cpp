// The text-story manager and its chapter manager: rows of a chapter's text,
// the unlock test and purchase, chapter turns from disk, read marks and
// places, and the restart.
#include <gtest/gtest.h>

#include "TxtReaderSupport.h"
#include "account/Player.h"
#include "engine/EventBus.h"
#include "gui/TestDriver.h"
#include "model/AccountEvents.h"
#include "model/ReadEvents.h"
#include "net/NetConfig.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/PackageServer.h"
#include "story/StorySlots.h"
#include "support/PumpUntil.h"

namespace {

using readertest::TxtReaderTest;

// One input text and the paragraphs expected from it. The header and end rows are the same for
// each case and are checked in the loop.
struct RowsCase {
    const char* name;
    std::string text;
    std::vector<std::string> contents;  // between the header and the end row
};

// Only the pair "\r\n" separates; pieces of length zero are dropped and the rest get a leading
// tab. "first\r\n\r\nsecond" splits into "first", "" and "second", which leaves two paragraphs.
// Blanks are not trimmed, so a piece of three spaces survives as a row.
TEST(TxtRows, SplitAtCarriageReturnLineFeedKeepingBlankPiecesOnly) {
    const std::vector<RowsCase> cases = {
        {"line, empty line, line", "first\r\n\r\nsecond", {"\tfirst", "\tsecond"}},
        {"a lone line feed does not split", "one\ntwo", {"\tone\ntwo"}},
        {"a piece of blanks is a paragraph", "a\r\n   \r\nb", {"\ta", "\t   ", "\tb"}},
        {"leading and trailing separators", "\r\nonly\r\n", {"\tonly"}},
        {"empty text", "", {}},
        {"a carriage return alone stays in the text", "x\ry", {"\tx\ry"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = TxtNovelChapterMgr::BuildRows(c.text, 3, 77);
        // Two rows are added around the paragraphs, so even an empty text gives a header and an
        // end row. The assertion is fatal because the indexing below relies on this size.
        ASSERT_EQ(rows.size(), c.contents.size() + 2);
        EXPECT_EQ(rows.front().content, "Chapter 3");
        EXPECT_EQ(rows.front().order, 0);
        EXPECT_EQ(rows.front().index, 3);
        EXPECT_EQ(rows.front().chapterId, 77);
        for (size_t i = 0; i < c.contents.size(); ++i) {
            EXPECT_EQ(rows[i + 1].content, c.contents[i]);
            EXPECT_EQ(rows[i + 1].order, static_cast<int>(i) + 1);
            // Paragraph rows leave index and chapterId at 0; the header row carries the real
            // values. Order runs on without gaps: with two paragraphs it is 0 for the header, 1
            // and 2, then 3 for the end.
            EXPECT_EQ(rows[i + 1].index, 0);
            EXPECT_EQ(rows[i + 1].chapterId, 0);
        }
        EXPECT_EQ(rows.back().content, "Chapter 3 End");
        EXPECT_EQ(rows.back().order, static_cast<int>(c.contents.size()) + 1);
    }
}

TEST_F(TxtReaderTest, TheChapterManagerReadsTheCurrentChaptersFile) {
    Story(40, 3, 1);
    // The story stands at index 1, hence chapter 1002. Its file has to be written before
    // InitChapterContent, which reads the text from disk.
    FileUtil::WriteFile(NovelZipLoader::TextContentPath(40, 1002), "a\r\n\r\nb");
    ASSERT_TRUE(TxtNovelChapterMgr::Inst().InitChapterContent());
    const auto rows = TxtNovelChapterMgr::Inst().GetChapterContentList();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].content, "Chapter 2");
    EXPECT_EQ(rows[0].chapterId, 40) << "header rows carry the record's story id";
    EXPECT_EQ(rows[3].content, "Chapter 2 End");
}

// The prices belong to the story, vip to the chapter. The two bought flags say which kind of
// purchase record is made before the test of the lock.
struct UnlockCase {
    const char* name;
    int vip, diamonds, tickets;
    bool boughtDiamond, boughtTicket;
    bool unlocked;
};

TEST_F(TxtReaderTest, UnlockTestFollowsVipThenDiamondThenTicketPrices) {
    // The first price that applies decides alone. With vip 2, diamonds 5 and tickets 1 only a
    // diamond record opens the chapter; tickets count once the diamond price is 0, and with both
    // at 0 there is nothing to pay. A chapter with vip 0 is open whatever the prices are.
    const std::vector<UnlockCase> cases = {
        {"free chapter", 0, 5, 1, false, false, true},
        {"vip, diamonds, not bought", 2, 5, 1, false, false, false},
        {"vip, diamonds, bought", 2, 5, 1, true, false, true},
        {"vip, diamonds, a ticket record does not count", 2, 5, 1, false, true, false},
        {"vip, tickets, not bought", 1, 0, 1, false, false, false},
        {"vip, tickets, bought", 1, 0, 1, false, true, true},
        {"vip, nothing to charge", 1, 0, 0, false, false, true},
    };
    int id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Purchase records are kept per story id, so a new id for each case keeps an earlier
        // case's purchase from opening this chapter.
        Story(++id, 2, 0, c.diamonds, c.tickets);
        // This is a copy: setting vip on it leaves the manager's chapter list as it was.
        TextNovelChapter chapter = (*TxtNovelMgr::Inst().chapterList)[1];
        chapter.vip = c.vip;
        // Diamond records are keyed by the chapter id as text, ticket records by the number
        // itself.
        if (c.boughtDiamond) Player::Inst().ConsumeDiamond(id, std::to_string(chapter.chapterId), 1);
        if (c.boughtTicket) Player::Inst().ConsumeTicket(id, chapter.chapterId, 1);
        EXPECT_EQ(TxtNovelMgr::Inst().CheckChapterUnlock(chapter), c.unlocked);
    }
}

// A price the catalogue record leaves out is unknown, not 0: only prices given as 0 open a vip chapter.
TEST_F(TxtReaderTest, APriceTheRecordLeavesOutKeepsTheVipChapterLockedAndOffersNothing) {
    struct Case {
        const char* name;
        const char* record;
        bool unlocked;
        bool offered;  // a locked chapter's unlock dialog opens
    };
    // Diamonds are looked at first here too. A ticket price of 2 alone offers nothing because the
    // diamond price is unknown; with diamonds given as 0 the ticket price takes effect and the
    // dialog opens. A diamond price of 5 is enough by itself, since tickets are then not
    // consulted.
    const Case cases[] = {
        {"both prices given as 0", R"({"id":1,"diamondCount":0,"ticketCount":0})", true, false},
        {"no prices at all", R"({"id":1})", false, false},
        {"prices given as null", R"({"id":1,"diamondCount":null,"ticketCount":null})", false, false},
        {"only a ticket price of 0", R"({"id":1,"ticketCount":0})", false, false},
        {"only a diamond price of 0", R"({"id":1,"diamondCount":0})", false, false},
        {"only a ticket price", R"({"id":1,"ticketCount":2})", false, false},
        {"only a diamond price", R"({"id":1,"diamondCount":5})", false, true},
        {"a ticket price with diamonds 0", R"({"id":1,"diamondCount":0,"ticketCount":2})", false, true},
    };
    int opened = 0;
    StorySlots::initTxtChapterUnlockView = [&](gui::UIPanel*, const NovelPtr&, const TextNovelChapter&,
                                               std::function<void()>) { ++opened; };
    int id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Novel record;
        record.FromJson(nlohmann::json::parse(c.record));
        NovelPtr novel = Story(++id, 2);
        // The has flags must travel with the numbers. A count of 0 alone cannot tell a price given
        // as 0 from one left out, and the two lead to opposite answers.
        novel->diamondCount = record.diamondCount;
        novel->ticketCount = record.ticketCount;
        novel->hasDiamondCount = record.hasDiamondCount;
        novel->hasTicketCount = record.hasTicketCount;
        TextNovelChapter chapter = (*TxtNovelMgr::Inst().chapterList)[1];
        chapter.vip = 1;
        const int diamonds = Player::Inst().DiamondCnt();
        const int tickets = Player::Inst().TicketCnt();
        EXPECT_EQ(TxtNovelMgr::Inst().CheckChapterUnlock(chapter), c.unlocked);
        if (!c.unlocked) {
            // The counter starts afresh for each case, so the expected value is simply 1 or 0.
            opened = 0;
            TxtNovelMgr::Inst().OpenChapterUnlockView(chapter, nullptr);
            EXPECT_EQ(opened, c.offered ? 1 : 0);
            // The dialog is closed and given two frames to go, so the next case opens its own
            // instead of meeting this one.
            UIMgr::Inst().CloseView("TxtChapterUnlockView");
            env.RunFrames(2);
        }
        if (!c.unlocked && !c.offered) {
            EXPECT_FALSE(TxtNovelMgr::Inst().BuyChapter(chapter));
            EXPECT_TRUE(env.Log().Contains("carries no price"));
        }
        // This includes the chapter that is already open: neither asking for its state nor the
        // refused purchases may touch the balances.
        if (!c.offered) {
            EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds) << "nothing is sold";
            EXPECT_EQ(Player::Inst().TicketCnt(), tickets);
        }
    }
    StorySlots::initTxtChapterUnlockView = nullptr;
}

TEST_F(TxtReaderTest, BuyingSpendsTheStoryPriceOnceAndRefusesAShortBalance) {
    Story(50, 3, 0, 5, 1, 2);
    TxtNovelMgr& mgr = TxtNovelMgr::Inst();
    const TextNovelChapter chapter = (*mgr.chapterList)[1];
    const int before = Player::Inst().DiamondCnt();
    ASSERT_FALSE(mgr.CheckChapterUnlock(chapter));
    EXPECT_TRUE(mgr.BuyChapter(chapter));
    EXPECT_EQ(Player::Inst().DiamondCnt(), before - 5);
    EXPECT_TRUE(Player::Inst().IsConsumedDiamond(50, "1002")) << "recorded under the chapter id as text";
    // A second purchase of the same chapter still reports success, because the caller's question
    // is whether the chapter can be read. The balance shows that the price of 5 was taken once.
    EXPECT_TRUE(mgr.BuyChapter(chapter));
    EXPECT_EQ(Player::Inst().DiamondCnt(), before - 5) << "an unlocked chapter is never charged again";

    // A balance of 3 is short of the price of 5. The refusal must come before anything is deducted
    // or recorded, so both the balance and the lock are checked afterwards.
    Player::Inst().DiamondCnt(3);
    const TextNovelChapter third = (*mgr.chapterList)[2];
    EXPECT_FALSE(mgr.BuyChapter(third));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 3);
    EXPECT_FALSE(mgr.CheckChapterUnlock(third));
}

TEST_F(TxtReaderTest, TicketStoriesSpendTicketsUnderTheChapterId) {
    // With a diamond price of 0 the ticket price of 1 applies, and the single ticket set below is
    // just enough.
    Story(51, 2, 0, 0, 1, 2);
    Player::Inst().TicketCnt(1);
    const TextNovelChapter chapter = (*TxtNovelMgr::Inst().chapterList)[1];
    EXPECT_TRUE(TxtNovelMgr::Inst().BuyChapter(chapter));
    EXPECT_EQ(Player::Inst().TicketCnt(), 0);
    EXPECT_TRUE(Player::Inst().IsConsumedTicket(51, chapter.chapterId));
}

TEST_F(TxtReaderTest, ATurnUsesTheFileOnDiskAndChangesNothingWhenTheTextIsEmptyOrMissing) {
    Story(60, 3, 0);
    TxtNovelMgr& mgr = TxtNovelMgr::Inst();
    bool done = false, ok = false;
    // The result arrives through a callback, possibly frames later. Both flags are captured by
    // reference, and done must be reset before each further turn or the wait would end at once on
    // the old value.
    mgr.TurnToNextChapter([&](bool result) {
        done = true;
        ok = result;
    });
    ASSERT_TRUE(env.RunUntil([&] { return done; }));
    EXPECT_TRUE(ok) << "the cached file needs no request";
    EXPECT_EQ(mgr.CurrentIndex(), 1);
    // The default of -1 separates a stored position from a missing one; the new index is kept on
    // disk as well as in memory.
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::GetChapterIndexKey(60), -1), 1);
    EXPECT_EQ(TxtNovelChapterMgr::Inst().chapter->chapterId, 1002);

    // The third chapter's text is not on disk and the service sends it empty.
    PackageServer server;
    NetConfig::baseUrl = server.Base();
    server.SendEmptyTexts(true);
    // Without this the turn would be served from disk, as the first one was, and the service would
    // not be asked.
    FileUtil::DeleteFile(NovelZipLoader::TextContentPath(60, 1003));
    done = false;
    mgr.TurnToNextChapter([&](bool result) {
        done = true;
        ok = result;
    });
    ASSERT_TRUE(qmtest::PumpUntil([&] { return done; }));
    // A failed turn must leave the manager's index, the loaded chapter with its text and the
    // stored index all at chapter 1002. Moving any of them before the text is known to be usable
    // would leave them out of step.
    EXPECT_FALSE(ok);
    EXPECT_EQ(server.HitsOf("content").size(), 1u);
    EXPECT_EQ(mgr.CurrentIndex(), 1) << "the position stays on the chapter read";
    EXPECT_EQ(TxtNovelChapterMgr::Inst().chapter->chapterId, 1002);
    EXPECT_FALSE(TxtNovelChapterMgr::Inst().GetChapterContent().empty());
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::GetChapterIndexKey(60), -1), 1);

    // Sent with a text, the same turn goes through.
    server.SendEmptyTexts(false);
    done = false;
    // Success here also shows that the empty answer was not kept as the chapter's text; otherwise
    // the same turn would fail again.
    mgr.TurnToNextChapter([&](bool result) {
        done = true;
        ok = result;
    });
    ASSERT_TRUE(qmtest::PumpUntil([&] { return done; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(mgr.CurrentIndex(), 2);
    EXPECT_EQ(TxtNovelChapterMgr::Inst().GetChapterContent(), "Text of 1003");
    // The base URL is global while the server is local to this test, so it is cleared before the
    // server goes.
    NetConfig::baseUrl.clear();
}

TEST_F(TxtReaderTest, ReadMarksAndPlacesAreKeptPerChapterAndARestartForgetsThem) {
    Story(70, 3, 1);
    TxtNovelMgr& mgr = TxtNovelMgr::Inst();
    mgr.SetNowChapterRead();
    mgr.SaveNowChapterIndexRecord(12);
    // The keys are spelled out on purpose: they are the stored format, and a renamed key would
    // lose the marks and places readers already have.
    EXPECT_TRUE(LocalStorage::GetBool("txt_novel_70_chapter_had_read_1002", false));
    EXPECT_EQ(LocalStorage::GetInt("txt_novel_70_chapter_record_1002", 0), 12);
    EXPECT_EQ(mgr.GetNowChapterIndexRecord(), 12);
    // Marks are held per chapter, so reading 1002 leaves 1001 unread.
    EXPECT_FALSE(mgr.CheckChapterHadRead((*mgr.chapterList)[0]));

    int replays = 0, uploads = 0;
    engine::EventBus::Inst().Register<ReadReplayGameEvent>(this, [&](const auto&) { ++replays; });
    engine::EventBus::Inst().Register<UploadGameDataEvent>(this, [&](const auto&) { ++uploads; });
    bool called = false;
    mgr.RestartNowNovelAsync([&] { called = true; });
    // No frame runs in between: the callback comes before RestartNowNovelAsync returns, and the
    // replay and upload events have each been sent once by then.
    EXPECT_TRUE(called);
    EXPECT_EQ(replays, 1);
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(mgr.CurrentIndex(), 0);
    EXPECT_EQ(TxtNovelChapterMgr::Inst().chapter->chapterId, 1001);
    // The restart covers the whole chapter list, not just the current chapter, and clears both the
    // read mark and the saved place.
    for (const auto& c : *mgr.chapterList) {
        EXPECT_FALSE(mgr.CheckChapterHadRead(c));
        EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::GetTxtReadNovelChapterRecord(70, c.chapterId), 0),
                  0);
    }
    // The handlers refer to local counters, so they have to be removed before this function ends.
    engine::EventBus::Inst().UnregisterAll(this);
}

TEST_F(TxtReaderTest, EnteringWithAnEmptyTextOffersRetryWhichFetchesAgain) {
    auto novel = Story(80, 2, 0, 0, 1, 1 << 30, 0);
    // The file exists but is empty. That must count as a failed load, not as a chapter without
    // paragraphs, or the reader would open on a bare header and end row.
    FileUtil::WriteFile(NovelZipLoader::TextContentPath(80, 1001), "");
    TxtNovelMgr::Inst().EnterRead(novel, dir);
    env.RunFrames(3);
    EXPECT_EQ(UIMgr::Inst().GetView("TxtReadView"), nullptr) << "the reader does not open";
    EXPECT_NE(UIMgr::Inst().GetView("NormalMessageView"), nullptr) << "the failure message with Retry";
    // The text arrives meanwhile (as a fetch would put it); Retry then enters.
    FileUtil::WriteFile(NovelZipLoader::TextContentPath(80, 1001), "now\r\nthere");
    // The tap has to follow the write above: Retry runs the entry again, and this time it finds a
    // text and opens the reader.
    ASSERT_TRUE(gui::TestDriver::Tap("NormalMessageView/btn"));
    ASSERT_TRUE(env.RunUntil([] { return UIMgr::Inst().GetView("TxtReadView") != nullptr; }));
}

}  // namespace
