// The testers' overlay on the reading screens: shown only when the developer
// switch was on at the start, labels that follow the lines either way, the
// jump's input rules, and the jump itself in both readers.
#include <filesystem>

#include "ReaderTestSupport.h"
#include "gui/FontManager.h"
#include "gui/GTextInput.h"
#include "reader/ReadGmControl.h"
#include "reader/chat/ChatReadControls.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/ChatNovelMgr.h"
#include "support/Screenshot.h"

namespace {

using readertest::Chat;
using readertest::Json;

TEST(ReadGmControlJumpInputTest, OnlyDigitsNamingAChapterOfTheStory) {
    // The list holds a non-numeric entry and the chapters 1 to 5 but no 0, so this story accepts 1
    // to 5 only.
    auto numbered = storytest::MakeNovel(71);
    for (const char* n : {"config", "1", "2", "3", "4", "5"}) {
        ChapterResItem item;
        item.chapterNum = n;
        numbered->chapter.push_back(item);
    }
    // The last argument is the latest chapter, so 0 to 4 are accepted here: 5 is a chapter of the
    // first story but not of this one.
    auto chat = storytest::MakeNovel(205, NovelType::Chat, 4);  // no chapter list: 0 to its latest
    struct Case {
        const char* typed;
        std::optional<int> numberedStory, chatStory;
    };
    // Digits are read by value, so 03 gives 3 and 00 gives 0. Nothing is trimmed: a space on
    // either side or a sign refuses the input. 99999999999 doesn't fit a 32-bit int and must be
    // refused, not wrapped into some other chapter.
    const Case cases[] = {
        {"", std::nullopt, std::nullopt},
        {"3", 3, 3},
        {"03", 3, 3},
        {" 3", std::nullopt, std::nullopt},
        {"+3", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
        {"x3", std::nullopt, std::nullopt},
        {"3 ", std::nullopt, std::nullopt},
        {"4", 4, 4},
        {"5", 5, std::nullopt},
        {"6", std::nullopt, std::nullopt},
        {"0", std::nullopt, 0},  // a chat story's first chapter
        {"00", std::nullopt, 0},
        {"99999999999", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadGmControl::ParseJumpChapter(c.typed, numbered), c.numberedStory)
            << '"' << c.typed << '"';
        EXPECT_EQ(ReadGmControl::ParseJumpChapter(c.typed, chat), c.chatStory) << '"' << c.typed << '"';
    }
    // Without a story even a plain number names no chapter.
    EXPECT_EQ(ReadGmControl::ParseJumpChapter("3", nullptr), std::nullopt);
}

// Where the debug panel's commands work (a debug build, or its password given in this run).
struct ToolsUnlocked {
    // The slot keeps a pointer and reads the flag on each call, so a test can lock the tools
    // midway by changing its bool. That bool must outlive this object.
    explicit ToolsUnlocked(bool* allowed) {
        ReadGmControl::commandsAllowed.Fill([allowed] { return *allowed; });
    }
    // Empties the slot so that it doesn't keep pointing at the flag of a finished test.
    ~ToolsUnlocked() { ReadGmControl::commandsAllowed.Clear(); }
};

class ReadGmControlTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // A jump ends on the loading screen, so its package must be among the test's assets.
        // Without the recursive option, files in subfolders would be left out.
        std::filesystem::copy(engine::AssetsDir() + "/ui/NovelLoading", assets.Path() + "/ui/NovelLoading",
                              std::filesystem::copy_options::recursive);
    }
    // Declared before the guard on purpose: members are destroyed in reverse order, so the slot is
    // emptied while the flag still exists.
    bool allowed = true;
    ToolsUnlocked unlocked{&allowed};
    // Chapters 1 to 3 exist, which makes 3 the highest valid jump and 4 the first one past the
    // end.
    NovelPtr Story() {
        auto novel = storytest::MakeNovel(71);
        for (const char* n : {"1", "2", "3"}) {
            ChapterResItem item;
            item.chapterNum = n;
            novel->chapter.push_back(item);
        }
        return novel;
    }
    // Only chapter 1 gets lines. The jump tests need no more, since they stop at the loading
    // screen.
    std::string Dir() {
        Json chats = {{"1", Chat(1, {{"content", "The ferry groans."}})},
                      {"2", Chat(1, {{"content", "Gulls circle."}})}};
        return StoryDir("novel_71", Chapter(1, chats));
    }
    // Looked up afresh on each call, because closing and reopening the reader builds another
    // overlay. Null while the view isn't open.
    static ReadGmControl* Overlay() {
        gui::UIPanel* panel = UIMgr::Inst().GetView("ReadView");
        return panel ? panel->Owner().GetComponent<ReadGmControl>() : nullptr;
    }
};

TEST_F(ReadGmControlTest, HiddenWithTheSwitchOffButTheLabelsFollowTheLines) {
    NovelMgr::Inst().SaveNovelProgressToDB(71, 1, "1");
    ASSERT_NE(Enter(Story(), Dir()), nullptr);
    ReadGmControl* gm = Overlay();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->gmInfo, nullptr);
    EXPECT_FALSE(gm->gmInfo->Visible());
    ASSERT_TRUE(WaitDone("1"));
    EXPECT_EQ(gm->chatIdTxt->Text(), "1");
    EXPECT_EQ(gm->chapterIndexTxt->Text(), "1");
    Tap();
    Tap();
    ASSERT_TRUE(WaitDone("2"));
    EXPECT_EQ(gm->chatIdTxt->Text(), "2");
}

TEST_F(ReadGmControlTest, TheSwitchIsReadOnceWhenTheReaderStarts) {
    // Must be set before Enter, since the overlay reads the switch as the reader starts.
    LocalStorage::SetBool(LocalStorageKeys::GM_SWITCH_ON, true);
    NovelMgr::Inst().SaveNovelProgressToDB(71, 1, "1");
    ASSERT_NE(Enter(Story(), Dir()), nullptr);
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_TRUE(Overlay()->gmInfo->Visible());
    EXPECT_NE(gui::TestDriver::Find("ReadView/gmInfo/jumpBtn"), nullptr);
    LocalStorage::SetBool(LocalStorageKeys::GM_SWITCH_ON, false);
    env.RunFrames(5);
    EXPECT_TRUE(Overlay()->gmInfo->Visible()) << "a change shows at the next start";
}

TEST_F(ReadGmControlTest, WhereTheToolsAreLockedTheSwitchAloneShowsNothingAndJumpsNowhere) {
    LocalStorage::SetBool(LocalStorageKeys::GM_SWITCH_ON, true);
    NovelMgr::Inst().SaveNovelProgressToDB(71, 1, "1");
    // The first pass runs with the slot empty, the second with a function in it that answers
    // false. Both must count as locked, so a program that never fills the slot shows no tools.
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "locked" : "no owner of the slot");
        if (!filled) ReadGmControl::commandsAllowed.Clear();
        allowed = false;
        ASSERT_NE(Enter(Story(), Dir()), nullptr);
        ASSERT_TRUE(WaitDone("1"));
        EXPECT_FALSE(Overlay()->gmInfo->Visible());
        EXPECT_EQ(gui::TestDriver::Find("ReadView/gmInfo/jumpBtn"), nullptr);
        // Each pass needs a reader that starts anew, as the choice to show the overlay is made at
        // the start.
        UIMgr::Inst().CloseView("ReadView");
        env.RunFrames(2);
        // Fills the slot again for the second pass and for the unlocked part after the loop.
        if (!filled) ReadGmControl::commandsAllowed.Fill([this] { return allowed; });
    }

    // Shown while the tools were open, then locked (as in a release build): the jump does nothing.
    allowed = true;
    ASSERT_NE(Enter(Story(), Dir()), nullptr);
    ASSERT_TRUE(WaitDone("1"));
    // Chapter 3 and a line id are both valid input, so once the flag drops only the lock can stop
    // the jump.
    ASSERT_TRUE(gui::TestDriver::TypeText("ReadView/gmInfo/chapterInputTxt", "3"));
    ASSERT_TRUE(gui::TestDriver::TypeText("ReadView/gmInfo/chatIdInputTxt", "1001"));
    allowed = false;
    ASSERT_TRUE(gui::TestDriver::Tap("ReadView/gmInfo/jumpBtn"));
    env.RunFrames(2);
    EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("ReadView"));
    // Still the chapter saved at the top of the test, so the refused jump wrote nothing.
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::GetChapterIndexKey(71)), 1);
    EXPECT_TRUE(env.Log().Contains("the debug tools are locked"));
}

TEST_F(ReadGmControlTest, AJumpSavesThePositionAndReopensTheStoryThroughItsLoadingScreen) {
    LocalStorage::SetBool(LocalStorageKeys::GM_SWITCH_ON, true);
    NovelMgr::Inst().SaveNovelProgressToDB(71, 1, "1");
    ASSERT_NE(Enter(Story(), Dir()), nullptr);
    ASSERT_TRUE(WaitDone("1"));

    // One input empty: nothing.
    ASSERT_TRUE(gui::TestDriver::TypeText("ReadView/gmInfo/chapterInputTxt", "3"));
    ASSERT_TRUE(gui::TestDriver::Tap("ReadView/gmInfo/jumpBtn"));
    env.RunFrames(2);
    EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("ReadView"));
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::GetChapterIndexKey(71)), 1);

    // The chapter field still holds the 3 typed above, so this completes the pair. 1001 is no line
    // that Dir writes: the jump saves the id as typed.
    ASSERT_TRUE(gui::TestDriver::TypeText("ReadView/gmInfo/chatIdInputTxt", "1001"));
    ASSERT_TRUE(gui::TestDriver::Tap("ReadView/gmInfo/jumpBtn"));
    env.RunFrames(2);
    // The new position must be in storage by the time the loading screen is up, as the story
    // resumes from there.
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::GetChapterIndexKey(71)), 3);
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetChatIdKey(71)), "1001");
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("ReadView"));
    EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("NovelLoadingView"));
}

TEST_F(ReadGmControlTest, AChapterOutsideTheStoryOrWithASignDoesNothing) {
    LocalStorage::SetBool(LocalStorageKeys::GM_SWITCH_ON, true);
    NovelMgr::Inst().SaveNovelProgressToDB(71, 1, "1");
    ASSERT_NE(Enter(Story(), Dir()), nullptr);
    ASSERT_TRUE(WaitDone("1"));
    // The line id is filled once and stays, so the chapter field alone decides each case.
    ASSERT_TRUE(gui::TestDriver::TypeText("ReadView/gmInfo/chatIdInputTxt", "2"));
    for (const char* typed : {"-1", "4", "x3"}) {
        auto* input = gui::TestDriver::Find<gui::GTextInput>("ReadView/gmInfo/chapterInputTxt");
        ASSERT_NE(input, nullptr);
        // Emptied first, so text left from the last pass can't mix with this one: a leftover 4
        // could turn a case into another number.
        input->SetText("");
        ASSERT_TRUE(gui::TestDriver::TypeText("ReadView/gmInfo/chapterInputTxt", typed));
        ASSERT_TRUE(gui::TestDriver::Tap("ReadView/gmInfo/jumpBtn"));
        env.RunFrames(2);
        EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("ReadView")) << typed;
        EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::GetChapterIndexKey(71)), 1) << typed;
    }
}

TEST_F(ReadGmControlTest, TheCornerPanelDrawsOverTheReadingScreen) {
    ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
    qmtest::Screenshot shot;
    ASSERT_TRUE(shot.Open());
    LocalStorage::SetBool(LocalStorageKeys::GM_SWITCH_ON, true);
    NovelMgr::Inst().SaveNovelProgressToDB(71, 1, "1");
    ASSERT_NE(Enter(Story(), Dir()), nullptr);
    ASSERT_TRUE(WaitDone("1"));
    env.RunSeconds(2);  // past the opening fade from black
    shot.Take(env.DataDir(), "read_gm_info");
    const qmtest::Pixel teal{38, 190, 170};
    // The areas are a left and top corner with a width and height. The button covers 268 x 56 =
    // 15008 pixels, so 9000 asks for about 60 percent teal and leaves room for its label. The
    // field asks for 4000 of 7168. The index is just thin digit strokes, so 60 of 6000 pixels are
    // enough.
    EXPECT_GT(shot.Count(36, 466, 268, 56, teal), 9000) << "the jump button";
    EXPECT_GT(shot.Count(36, 398, 128, 56, {255, 255, 255}, 20), 4000) << "the chapter field";
    EXPECT_GT(shot.Count(156, 310, 150, 40, {127, 240, 220}, 60), 60) << "the chapter index";
}

// Runs the overlay in the chat reader, whose controls are other classes under other names. It
// doesn't build on the reader fixture, so it copies the packages and registers the three controls
// itself.
class ChatReadGmControlTest : public uitest::UiTest, public storytest::StoryFixture {
protected:
    void SetUp() override {
        UiTest::SetUp();
        for (const char* package : {"ChatRead", "NovelLoading"})
            std::filesystem::copy(engine::AssetsDir() + "/ui/" + package, assets.Path() + "/ui/" + package,
                                  std::filesystem::copy_options::recursive);
        ViewFactory::Register<ChatReadControl>("ChatReadControl");
        ViewFactory::Register<ChatReadDialogControl>("ChatReadDialogControl");
        ViewFactory::Register<ChatReadGmControl>("ChatReadGmControl");
    }
    // The same order as in the fixture above, for the same reason: the guard has to go before its
    // flag.
    bool allowed = true;
    ToolsUnlocked unlocked{&allowed};
    std::string Dir() {
        Json chats = {{"1", Chat(1, {{"content", "Night falls on the stairwell."}})}};
        return StoryDir("novel_205", Chapter(1, chats));
    }
};

TEST_F(ChatReadGmControlTest, JumpsThroughTheChatStoryManager) {
    LocalStorage::SetBool(LocalStorageKeys::GM_SWITCH_ON, true);
    ChatNovelMgr::Inst().SaveNovelProgressToDB(205, 1, "1");
    ChatNovelMgr::Inst().EnterRead(storytest::MakeNovel(205, NovelType::Chat, 4), Dir());
    // EnterRead doesn't have the view open at once, so the test waits for it and then gives it a
    // few frames.
    ASSERT_TRUE(env.RunUntil([] { return UIMgr::Inst().CheckViewOpen("ChatReadView"); }));
    env.RunFrames(3);
    ASSERT_NE(gui::TestDriver::Find("ChatReadView/gmInfo/jumpBtn"), nullptr) << "shown with the switch on";
    // Locked after it showed: the chat reader's jump refuses too.
    allowed = false;
    // Both values would pass, as the story's latest chapter is 4, so the view stays open only
    // because of the lock.
    ASSERT_TRUE(gui::TestDriver::TypeText("ChatReadView/gmInfo/chapterInputTxt", "2"));
    ASSERT_TRUE(gui::TestDriver::TypeText("ChatReadView/gmInfo/chatIdInputTxt", "1"));
    ASSERT_TRUE(gui::TestDriver::Tap("ChatReadView/gmInfo/jumpBtn"));
    env.RunFrames(2);
    EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("ChatReadView"));
    allowed = true;
    // The refused jump left its text in both fields, so they are emptied before the second try.
    for (const char* field : {"chapterInputTxt", "chatIdInputTxt"})
        gui::TestDriver::Find<gui::GTextInput>(std::string("ChatReadView/gmInfo/") + field)->SetText("");
    ASSERT_TRUE(gui::TestDriver::TypeText("ChatReadView/gmInfo/chapterInputTxt", "3"));
    ASSERT_TRUE(gui::TestDriver::TypeText("ChatReadView/gmInfo/chatIdInputTxt", "1001"));
    ASSERT_TRUE(gui::TestDriver::Tap("ChatReadView/gmInfo/jumpBtn"));
    env.RunFrames(2);
    // Chapter 3 replaces the saved 1 under this story's own key, so the jump went through with the
    // same storage keys as in the other reader.
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::GetChapterIndexKey(205)), 3);
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetChatIdKey(205)), "1001");
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("ChatReadView"));
    EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("NovelLoadingView"));
}

}  // namespace
