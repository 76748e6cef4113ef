// Reading the chat sample 201 end to end: opened from its catalogue record as
// Play does, installed from the development service, read by taps on the
// thread up to the stairs choice, which is taken.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppHarness.h"
#include "engine/EventBus.h"
#include "engine/Loop.h"
#include "gui/GList.h"
#include "gui/GTextField.h"
#include "gui/ScrollPane.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "home/HomeControl.h"
#include "model/ReadEvents.h"
#include "reader/chat/ChatReadControls.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/NovelMgr.h"
#include "ui/UIMgr.h"

namespace {

constexpr const char* STAIRS = "Go and check the stairs.";

// The tests steer the real app and read the outcome from the thread control, the log and local
// storage. ReadToChoice carries most of the reading; it leaves its reason for giving up in failure
// and any loading wait it met in sawWait, which a test must reset itself before measuring a new
// stretch.
class ChatReadTest : public e2e::AppTest {
protected:
    void TearDown() override {
        // Handlers registered under this fixture capture locals of the test body, which are gone
        // by now, so they are dropped before the base class tears the app down.
        engine::EventBus::Inst().UnregisterAll(this);
        AppTest::TearDown();
    }
    // Looked up anew on each call and never cached, because the view comes and goes with the story
    // and with a new launch. Null until the UI manager exists, the view is there and it holds the
    // control, so it can be polled from the moment of launch.
    static ChatReadDialogControl* Thread() {
        gui::UIPanel* panel = UIMgr::HasInst() ? UIMgr::Inst().GetView("ChatReadView") : nullptr;
        return panel ? panel->Owner().GetComponent<ChatReadDialogControl>() : nullptr;
    }
    // An option row at the end is not enough: it must belong to the current chat, so options left
    // over from an answered question do not count as a new choice.
    static bool ChoiceShown() {
        ChatReadDialogControl* thread = Thread();
        return thread && thread->nowChat && !thread->chatList.empty() &&
               thread->chatList.back().type == ChatReadItemType::OptionItem &&
               thread->chatList.back().chat == thread->nowChat;
    }
    // Returns false so that a caller can record the reason and give up in one statement; the
    // assertions print it.
    bool Fail(const char* why) {
        failure = why;
        return false;
    }
    std::string failure;
    // Asks the log and not the screen, so it can be answered without a thread view.
    bool Over() const { return env->Log().Contains("game over."); }
    // Notes any frame the loading wait covers the thread.
    bool WaitSeen() {
        // Latches, and returns false on purpose: put first in a wait's || chain it runs at each
        // poll without ever ending the wait.
        sawWait = sawWait || UIMgr::Inst().CheckViewOpen("LoadingWaitView");
        return false;
    }
    bool sawWait = false;
    // Taps the thread on, one chat at a time, until a choice shows.
    bool ReadToChoice() {
        // The cap turns a story that never comes to a choice into a false result instead of an
        // endless loop.
        for (int chats = 0; chats < 40; ++chats) {
            if (!PumpUntil(
                    [&] { return WaitSeen() || Over() || ChoiceShown() || (Thread() && Thread()->canGoOn); }))
                return Fail("no chat");
            // The end of the story counts as success too, so a caller that cares which of the two
            // happened must ask Over() afterwards.
            if (ChoiceShown() || Over()) return true;
            const ChapterChatPtr shown = Thread()->nowChat;
            if (!gui::TestDriver::Tap("ChatReadView/dialogList")) return Fail("tap missed");
            // The walk may run within the tap: wait for another chat, not for a cleared one.
            if (!PumpUntil([&] {
                    // The end is accepted here because the last chat has no successor to wait for.
                    return WaitSeen() || Over() ||
                           (Thread() && Thread()->nowChat && Thread()->nowChat != shown);
                }))
                return Fail("no walk");
        }
        return false;
    }
    // Matches the option by its exact text, passing over children without a contentTxt. The thread
    // must be open, as it is used unchecked; null means that no such option is in the list at
    // present.
    static gui::GComponent* OptionCell(const std::string& text) {
        gui::GList* list = Thread()->dialogList;
        for (int i = 0; i < list->NumChildren(); ++i) {
            auto* cell = dynamic_cast<gui::GComponent*>(list->GetChildAt(i));
            auto* content = cell ? cell->GetChild<gui::GTextField>("contentTxt") : nullptr;
            if (content && content->Text() == text) return cell;
        }
        return nullptr;
    }
    // Opens the chat sample as Play does, the start-up's home window reached first.
    void OpenChatStory() {
        NovelPtr chat;
        // The list is handed to a callback, so the record is picked out there and the wait below
        // covers an answer that comes later.
        HomeControl::GetTextNovelList([&](std::shared_ptr<TextNovelLists> lists) {
            for (const NovelPtr& novel : lists->chatNovel.list)
                if (novel->id == 201) chat = novel;
        });
        ASSERT_TRUE(PumpUntil([&] { return chat != nullptr; }));
        NovelMgr::Inst().OpenNovelLoading(chat);
        ASSERT_TRUE(PumpUntil([] { return Thread() != nullptr; })) << env->Log().Dump();
    }
    // What the thread shows, in order: each row's kind and its chat's text.
    static std::vector<std::pair<ChatReadItemType, std::string>> Rows() {
        std::vector<std::pair<ChatReadItemType, std::string>> rows;
        for (const ChatReadItem& row : Thread()->chatList) rows.emplace_back(row.type, row.chat->content);
        return rows;
    }
    // Option rows are left out because they carry their question's chat: its text would be found
    // through them as well.
    bool Shown(const std::string& content) const {
        const auto& rows = Thread()->chatList;
        return std::any_of(rows.begin(), rows.end(), [&](const ChatReadItem& row) {
            return row.type != ChatReadItemType::OptionItem && row.chat->content == content;
        });
    }
};

TEST_F(ChatReadTest, TheSampleReadsToTheStairsChoiceAndTakingItClearsItAndStoresItsNextId) {
    StartService();
    // Set before the launch so that start-up takes the recommendation as already shown and goes on
    // to the home window.
    LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
    LaunchApp();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
    NovelPtr chat;
    HomeControl::GetTextNovelList([&](std::shared_ptr<TextNovelLists> lists) {
        for (const NovelPtr& novel : lists->chatNovel.list)
            if (novel->id == 201) chat = novel;
    });
    ASSERT_TRUE(PumpUntil([&] { return chat != nullptr; }));
    std::vector<std::string> selected;
    // Text and price go into one string, so a single comparison checks which option was sent,
    // whether it was free and that it was sent once.
    engine::EventBus::Inst().Register<ReadOptionSelectedEvent>(this, [&](const ReadOptionSelectedEvent& e) {
        selected.push_back(e.option.content + (e.isFree ? " free" : " paid"));
    });

    NovelMgr::Inst().OpenNovelLoading(chat);
    ASSERT_TRUE(PumpUntil([] { return Thread() != nullptr; })) << env->Log().Dump();
    ASSERT_TRUE(ReadToChoice()) << failure << "\n" << env->Log().Dump();
    sawWait = false;  // the entry's own wait is behind us
    ChatReadDialogControl* thread = Thread();
    EXPECT_TRUE(env->Log().Contains("ShowToastIfNeed    Ivy is worried about you."));
    // Spacer rows are skipped since they carry a chat as well and could match in place of the line
    // itself.
    const auto thought =
        std::find_if(thread->chatList.begin(), thread->chatList.end(), [](const ChatReadItem& row) {
            return row.type != ChatReadItemType::BlockItem && row.chat->mind == "1";
        });
    ASSERT_NE(thought, thread->chatList.end());
    EXPECT_EQ(thought->type, ChatReadItemType::RightItem) << "the leading role's thought";
    EXPECT_EQ((thought + 2)->type, ChatReadItemType::LeftItem) << "another role's thought, after its spacer";

    // Kept before the tap, which moves nowChat on: the question's id is needed for the storage key
    // and its pointer to find its rows.
    const ChapterChatPtr question = thread->nowChat;
    gui::GComponent* stairs = nullptr;
    // Being in the list is not enough to be tapped: the cell must also have become touchable and
    // fully opaque.
    ASSERT_TRUE(PumpUntil([&] {
        stairs = OptionCell(STAIRS);
        return stairs && stairs->Touchable() && stairs->Alpha() == 1;
    }));
    ASSERT_TRUE(gui::TestDriver::Tap(stairs));
    // No frames are pumped after the tap, so both the event and the stored id must be there by the
    // time it returns.
    EXPECT_EQ(selected, std::vector<std::string>{std::string(STAIRS) + " free"});
    const std::string key = LocalStorageKeys::GetChatReadSelectNextIdKey(201, question->id);
    ASSERT_FALSE(LocalStorage::GetString(key).empty()) << "the chosen next id, keyed by the question";
    ASSERT_TRUE(PumpUntil([&] {
        const auto& rows = Thread()->chatList;
        // The comparison is by chat pointer, which takes in the question, its spacer and its
        // options at once, as all of them share that chat.
        return std::none_of(rows.begin(), rows.end(),
                            [&](const ChatReadItem& row) { return row.chat == question; });
    })) << "the question, its spacer and its options go";
    ASSERT_TRUE(PumpUntil([&] { return Thread()->canGoOn && Shown("I'm taking my torch. Back in five."); }));
    // The stored value is the id of the chat that follows the choice, so the walk must now stand
    // on exactly that one.
    EXPECT_EQ(Thread()->nowChat->id, LocalStorage::GetString(key));
    // The choice scored 2: only the brave line of the gated pair follows.
    ASSERT_TRUE(gui::TestDriver::Tap("ChatReadView/dialogList"));
    ASSERT_TRUE(PumpUntil(
        [&] { return Thread()->canGoOn && Thread()->nowChat->id != LocalStorage::GetString(key); }));
    EXPECT_EQ(Thread()->nowChat->content, "Brave as ever. Tell us what you find.");
    ASSERT_TRUE(gui::TestDriver::Tap("ChatReadView/dialogList"));
    // Waits until the walk is past the brave line. Checked any earlier, the missing other line
    // could simply not have been reached yet.
    ASSERT_TRUE(PumpUntil([&] {
        return Thread()->canGoOn && Shown("Brave as ever. Tell us what you find.") &&
               Thread()->nowChat->content != "Brave as ever. Tell us what you find.";
    }));
    EXPECT_FALSE(Shown("Good. Stay safe in there."));

    // Chapter 2 follows in the same thread, without a ticket or a wait; its "12" option is free.
    ASSERT_TRUE(ReadToChoice()) << failure;
    EXPECT_FALSE(sawWait) << "the whole story is installed: no loading wait between chapters";
    // sawWait is sampled only while ReadToChoice polls; the tracked event also covers a wait that
    // began outside those polls.
    EXPECT_EQ(Tracked("novel_wait_load_next_chapter_start"), 0u);
    EXPECT_EQ(Thread()->nowChat->content, "Fine. I'll do something.");
    EXPECT_TRUE(Shown("Your phone buzzes.")) << "chapter 1's rows stay above";
    gui::GComponent* reply = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        reply = OptionCell("Reply to the message.");
        return reply && reply->Touchable() && reply->Alpha() == 1;
    }));
    ASSERT_TRUE(gui::TestDriver::Tap(reply));
    EXPECT_EQ(selected.back(), "Reply to the message. free");
    // ReadToChoice returns at once while a choice shows, so the walk must first have left the one
    // just answered.
    ASSERT_TRUE(PumpUntil([&] { return Thread()->nowChat && Thread()->canGoOn; }));
    ASSERT_TRUE(ReadToChoice()) << failure;
    ASSERT_TRUE(Over()) << "the last chapter ends on the end page";
    EXPECT_TRUE(env->Log().Contains("open_novel_over"));
}

TEST_F(ChatReadTest, ReopenedMidChapterTheThreadShowsTheWalkedHistoryWithoutItsChoice) {
    StartService();
    LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
    LaunchApp();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
    OpenChatStory();
    ASSERT_TRUE(ReadToChoice()) << failure << "\n" << env->Log().Dump();
    gui::GComponent* stairs = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        stairs = OptionCell(STAIRS);
        return stairs && stairs->Touchable() && stairs->Alpha() == 1;
    }));
    const ChapterChatPtr question = Thread()->nowChat;
    ASSERT_TRUE(gui::TestDriver::Tap(stairs));
    ASSERT_TRUE(PumpUntil([&] {
        const auto& rows = Thread()->chatList;
        return std::none_of(rows.begin(), rows.end(),
                            [&](const ChatReadItem& row) { return row.chat == question; });
    }));
    // On past the gated pair to the next chat the walk saves as the place to resume.
    const std::string resume = "Wait. Did anyone else just get a message from an unknown number?";
    // Six taps are the limit; running out of them is caught by the assertion after the loop.
    for (int taps = 0; taps < 6 && !(Thread()->canGoOn && Thread()->nowChat->content == resume); ++taps) {
        ASSERT_TRUE(PumpUntil([&] { return Thread()->canGoOn; }));
        // The resume chat may have become ready only during the wait above, after the loop's
        // condition was tested. Without this second look it would be tapped away and the saved
        // place passed.
        if (Thread()->nowChat->content == resume) break;
        const ChapterChatPtr shown = Thread()->nowChat;
        ASSERT_TRUE(gui::TestDriver::Tap("ChatReadView/dialogList"));
        ASSERT_TRUE(PumpUntil([&] { return Thread()->nowChat && Thread()->nowChat != shown; }));
    }
    ASSERT_EQ(Thread()->nowChat->content, resume);
    // Taken before the process is replaced, as the reference for the reopened thread.
    const auto read = Rows();
    ASSERT_FALSE(Shown("Good. Stay safe in there."))
        << "the choice's score kept the other line of the pair out";

    // A new launch: the story reopens at that chat with everything read before it above.
    NewProcess();
    LaunchApp();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
    OpenChatStory();
    ASSERT_TRUE(PumpUntil([] { return Thread()->nowChat && Thread()->canGoOn; })) << env->Log().Dump();
    EXPECT_EQ(Thread()->nowChat->content, resume);
    // Order, row kinds and texts must all agree, so a missing spacer or a doubled row fails as
    // well as a missing line.
    EXPECT_EQ(Rows(), read)
        << "the history is the thread as it was read, without the question or its options";
    EXPECT_TRUE(Shown("I'm taking my torch. Back in five.")) << "the stored branch";
    EXPECT_FALSE(Shown("Door's locked. I'm not moving."));
    EXPECT_FALSE(Shown("Good. Stay safe in there."));
    // Gives the list two frames to lay itself out before its scroll position is read.
    engine::RunFrames(2);
    EXPECT_TRUE(Thread()->dialogList->GetScrollPane()->IsBottomMost()) << "scrolled down to the newest";
}

}  // namespace
