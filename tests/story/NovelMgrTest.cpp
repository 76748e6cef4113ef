// The story managers: what they answer without a story, entering and leaving
// a reader, the two restarts in their order, clearing on a restart of the
// app, ticket checks and the end page's recommendation, and reading an
// interactive story then a chat story.
#include <gtest/gtest.h>

#include <filesystem>

#include "StoryTestSupport.h"
#include "account/Player.h"
#include "engine/EventBus.h"
#include "gui/GObject.h"
#include "gui/TestDriver.h"
#include "model/AccountEvents.h"
#include "model/AppEvents.h"
#include "model/ReadEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/NovelResCacheMgr.h"
#include "story/ChapterMgr.h"
#include "story/ChatNovelChapterMgr.h"
#include "story/ChatNovelMgr.h"
#include "story/CloakRoomMgr.h"
#include "story/NovelMgr.h"
#include "story/NovelScoreMgr.h"
#include "story/RoleMgr.h"
#include "story/TxtNovelMgr.h"
#include "support/PumpUntil.h"
#include "support/TestImages.h"
#include "ui/AudioMgr.h"
#include "ui/ResLoader.h"
#include "ui/UIMgr.h"
#include "ui/UiTestSupport.h"

namespace {

using storytest::Chat;
using storytest::Json;

// Drives the interactive, chat and text story managers through their singletons, then reads the
// outcome from the other singletons, local storage, the open windows and the log. A test writes a
// story directory, hands it to SwitchNovel, which only sets the story, or to EnterRead, which also
// loads the chapter and asks for a reader. Entering finishes over later frames, so a test first
// checks what holds at once, then runs frames until a window opens or enough steps have arrived.
// The fixture records the replay and upload events in one list, which makes their order testable.
class NovelMgrTest : public uitest::UiTest, public storytest::StoryFixture {
protected:
    void SetUp() override {
        UiTest::SetUp();
        WritePackage("Reader", {"Screen"});
        // Both readers need a template here, otherwise the tests that wait for ReadView or
        // ChatReadView to open would wait in vain.
        for (const char* view : {"ReadView", "ChatReadView"}) WriteTemplate(view, "Reader", "Screen");
        // The home window belongs to a layer above the story managers: leaving a story only asks for it.
        std::filesystem::remove(assets.Path() + "/Prefabs/HomeView.json");
        // Both handlers append to the same list, so an entry's position shows which event was sent
        // first.
        auto& bus = engine::EventBus::Inst();
        bus.Register<ReadReplayGameEvent>(this,
                                          [this](const ReadReplayGameEvent&) { steps.push_back("replay"); });
        bus.Register<UploadGameDataEvent>(this,
                                          [this](const UploadGameDataEvent&) { steps.push_back("upload"); });
    }
    // An interactive story with a role file, audio, a wardrobe and chapters 0 and 1.
    std::string InteractiveDir(int id) {
        // The nested braces build {"1110001": {"name": "Wren"}}, an object keyed by role id.
        const Json roles = {{"1110001", {{"name", "Wren"}}}};
        // The additional pair of braces matters: it makes the value under "0" a list with one
        // object in it, not the object itself.
        const Json cloak = {{"0", {{{"role_id", "1110001"}, {"goodstype", "hair"}, {"goodsid", "bob"}}}}};
        // The chat ids are relied on elsewhere: 101 is the first chat of chapter 0 and 200 the
        // first of chapter 1, and the restart tests expect exactly these in the stored records.
        return StoryDir("novel_" + std::to_string(id),
                        Merge(Merge(Chapter(0, {{"101", Chat(1)}, {"102", Chat(2)}}),
                                    Chapter(1, {{"200", Chat(1)}, {"201", Chat(1)}})),
                              {{"config/story_cfg_role.json", roles.dump()},
                               {"config/bgm_config.json", R"({"theme": "theme.ogg"})"},
                               {"config/cloakroom_config.json", cloak.dump()}}));
    }
    bool Open(const std::string& view) const { return UIMgr::Inst().CheckViewOpen(view); }
    // Tracking is observed through the log, so clearing the log also forgets the events tracked so
    // far.
    bool Tracked(const std::string& event) { return env.Log().Contains("[Sensors Log] " + event); }

    // Filled by the two event handlers and, in the restart test, by the callback as well. Tests
    // that restart more than once clear it between rounds.
    std::vector<std::string> steps;
};

// A story counts only when both a record and a directory are given. The record is filled in first
// so that the empty answers can't simply come from empty fields: it has two chapters, yet
// GetChapters must be null.
TEST_F(NovelMgrTest, WithoutADirectoryAManagerHasNoStory) {
    NovelMgr& mgr = NovelMgr::Inst();
    auto novel = storytest::MakeNovel(5);
    novel->bgUrl = "bg";
    novel->md5 = "m";
    novel->dataMd5 = "d";
    novel->dataUrl = "u";
    novel->chapter.resize(2);
    for (bool withRecord : {false, true}) {
        SCOPED_TRACE(withRecord ? "a record without a directory" : "nothing");
        mgr.SwitchNovel(withRecord ? novel : nullptr, std::nullopt);
        EXPECT_EQ(mgr.GetId(), 0);
        EXPECT_EQ(mgr.GetBookVersion(), 0);
        EXPECT_EQ(mgr.GetTitle(), "");
        EXPECT_EQ(mgr.GetBgUrl(), "");
        EXPECT_EQ(mgr.GetMd5(), "");
        EXPECT_EQ(mgr.GetDataMd5(), "");
        EXPECT_EQ(mgr.GetDataUrl(), "");
        EXPECT_EQ(mgr.GetChapters(), nullptr);
        // With no story the resource directory falls back to the bundled sample book instead of an
        // empty path.
        EXPECT_EQ(mgr.GetResDir(), "resources://books/sample/");
    }
    // Read as a string because an empty string tells a key that was never written from a stored
    // number.
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_ID), "")
        << "no directory, no history";
    EXPECT_EQ(Player::Inst().novelId, 5) << "the wallet still takes the story";

    // The manager ends the directory with exactly one slash: it adds one where there is none and
    // doesn't double one already there.
    const std::pair<const char*, const char*> dirs[] = {{"/data/books/novel_5", "/data/books/novel_5/"},
                                                        {"/data/books/novel_5/", "/data/books/novel_5/"}};
    for (const auto& [dir, resDir] : dirs) {
        mgr.SwitchNovel(novel, std::string(dir));
        EXPECT_EQ(mgr.GetResDir(), resDir);
    }
    EXPECT_EQ(mgr.GetId(), 5);
    EXPECT_EQ(mgr.GetChapters()->size(), 2u);
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_ID), 5);
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_NAME), "Story 5");
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_VERSION), 7);
}

TEST_F(NovelMgrTest, EnteringAnInteractiveStoryLoadsItsChapterThenAsksForTheReader) {
    const std::string dir = InteractiveDir(5);
    auto novel = storytest::MakeNovel(5);
    // Roles and the audio directory are set before EnterRead returns, which is why they are
    // checked before any frame runs. The chapter is read afterwards, and ReadView opens only once
    // that is over.
    NovelMgr::Inst().EnterRead(novel, dir);
    EXPECT_EQ(RoleMgr::Inst().GetRoleName("1110001"), "Wren");
    EXPECT_EQ(AudioMgr::Inst().ResDir(), dir + "/");
    EXPECT_FALSE(Open("ReadView")) << "not before the chapter is read";
    ASSERT_TRUE(env.RunUntil([&] { return Open("ReadView"); }));
    EXPECT_EQ(ChapterMgr::Inst().chapterIndex, 0);
    ASSERT_TRUE(ChapterMgr::Inst().chatConfig);
    EXPECT_TRUE(CloakRoomMgr::Inst().IsHadData());
    EXPECT_TRUE(Tracked("novel_read_success"));

    // Leaving clears the story and goes home.
    NovelMgr::Inst().ReturnToStore(true);
    EXPECT_TRUE(Player::Inst().hadEnterRead);
    EXPECT_FALSE(NovelMgr::Inst().curNovel);
    EXPECT_FALSE(RoleMgr::Inst().GetRoleConfig());
    // An index of -1 stands for no chapter, since 0 is already the first one.
    EXPECT_EQ(ChapterMgr::Inst().chapterIndex, -1);
    EXPECT_FALSE(ChapterMgr::Inst().chatConfig);
    EXPECT_FALSE(AudioMgr::Inst().bgmConfig);
    EXPECT_FALSE(CloakRoomMgr::Inst().allCloakRooms);
    EXPECT_EQ(UIMgr::Inst().GetViewCount(), 0) << "no home window in this test";
    // Compares the whole list: leaving sends one upload and no replay.
    EXPECT_EQ(steps, std::vector<std::string>{"upload"});
    EXPECT_TRUE(env.Log().Contains("NovelMgr Or ChatNovelMgr Clear"));
}

// Leaves a story while its chapter is still being read, once for each of the two kinds. The late
// result must be dropped, because applying it would bring back the index and script that clearing
// has just removed.
TEST_F(NovelMgrTest, AChapterReadAfterTheStoryWasLeftOpensNoReaderAndPutsNothingBack) {
    struct Case {
        const char* name;
        std::function<void(const NovelPtr&, const std::string&)> enter;
        const char* view;
    } cases[] = {
        {"interactive", [](const NovelPtr& n, const std::string& d) { NovelMgr::Inst().EnterRead(n, d); },
         "ReadView"},
        {"chat", [](const NovelPtr& n, const std::string& d) { ChatNovelMgr::Inst().EnterRead(n, d); },
         "ChatReadView"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool chat = std::string(c.name) == "chat";
        // The chat manager and its chapter manager are handled through their base types, so one
        // body checks both kinds. They are still separate instances from the interactive ones.
        NovelMgr& manager = chat ? static_cast<NovelMgr&>(ChatNovelMgr::Inst()) : NovelMgr::Inst();
        ChapterMgr& chapters =
            chat ? static_cast<ChapterMgr&>(ChatNovelChapterMgr::Inst()) : ChapterMgr::Inst();
        const int id = chat ? 207 : 7;
        // The saved index points at chapter 1, which InteractiveDir provides, so the read itself
        // can succeed. If its result were applied late, chapterIndex would be 1 instead of -1.
        LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(id), 1);
        c.enter(storytest::MakeNovel(id, chat ? NovelType::Chat : NovelType::Interactive),
                InteractiveDir(id));
        // Left at once, as Back on the loading screen or a restart of the app does.
        manager.ClearDataAndRes();
        // Waits for either outcome. Should the reader open after all, the wait ends there and the
        // checks below report it, rather than the wait running out.
        ASSERT_TRUE(qmtest::PumpUntil([&] {
            return env.Log().Contains("read before the story was left or restarted is dropped") ||
                   Open(c.view);
        }));
        // Two more frames give a reader that was asked for late the time to appear.
        env.RunFrames(2);
        EXPECT_FALSE(Open(c.view)) << "no reader for a story that is gone";
        EXPECT_FALSE(Open("LoadingWaitView"));
        EXPECT_EQ(chapters.chapterIndex, -1) << "the old chapter index is not put back";
        EXPECT_FALSE(chapters.chatConfig) << "nor its script";
        EXPECT_TRUE(env.Log().Contains("read before the story was left or restarted is dropped"));
        // The next round waits for the same log line, so leaving this one in the log would end
        // that wait before anything had been read.
        env.Log().Clear();
    }
}

// The chapter file holds a lone opening brace, which is no valid JSON. Reading fails and
// chatConfig stays null, but the interactive reader opens all the same.
TEST_F(NovelMgrTest, TheReaderOpensAlsoWhenTheChapterCannotBeRead) {
    NovelMgr::Inst().EnterRead(storytest::MakeNovel(6), StoryDir("novel_6", {{"data/cp_chat_00.json", "{"}}));
    ASSERT_TRUE(env.RunUntil([&] { return Open("ReadView"); }));
    EXPECT_FALSE(ChapterMgr::Inst().chatConfig);

    // The chat reader is asked for by name.
    env.Log().Clear();
    ChatNovelMgr::Inst().EnterRead(storytest::MakeNovel(201, NovelType::Chat), StoryDir("novel_201_x"));
    // Entering a chat story puts up the loading wait, so the windows are closed before the text
    // story has its turn.
    UIMgr::Inst().CloseAllView();
    // A text story is the exception: without its chapter's text its reader stays shut and Retry is offered.
    TxtNovelMgr::Inst().EnterRead(storytest::MakeNovel(301, NovelType::Text), StoryDir("novel_301"));
    env.RunFrames(2);
    EXPECT_FALSE(Open("TxtReadView"));
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Warning,
                                   "TxtNovelMgr: the text of the chapter to read is missing or empty"));
}

TEST_F(NovelMgrTest, AChatStoryWaitsBehindTheLoadingWaitAndGetsNoWardrobe) {
    const std::string dir =
        StoryDir("novel_201_x",
                 Merge(Chapter(0, {{"1", Chat(1)}}), {{"config/bgm_config.json", R"({"night": "n.wav"})"}}));
    ChatNovelMgr::Inst().EnterRead(storytest::MakeNovel(201, NovelType::Chat), dir);
    // Checked without running a frame: the wait has to be up as soon as EnterRead returns, and
    // gone again once the reader is open.
    ASSERT_TRUE(Open("LoadingWaitView"));
    EXPECT_EQ(gui::TestDriver::Find("LoadingWaitView/tipTxt")->Text(), "loading...");
    ASSERT_TRUE(env.RunUntil([&] { return Open("ChatReadView"); }));
    EXPECT_FALSE(Open("LoadingWaitView"));
    EXPECT_EQ(ChatNovelChapterMgr::Inst().chapterIndex, 0);
    EXPECT_FALSE(CloakRoomMgr::Inst().allCloakRooms);
    EXPECT_EQ(AudioMgr::Inst().ResDir(), dir + "/");
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::CHAT_NOVEL_LAST_READING_NOVEL_ID), 201);
    // The chat manager keeps its reading history under its own keys, so the interactive history
    // stays unset.
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_ID), "");
}

// The answer depends on a directory on disk named after the story id and its md5, here novel_201_
// followed by 32 times the letter a. A directory with another md5 doesn't count. With an empty md5
// the answer is no even though a directory called novel_201_ exists.
TEST_F(NovelMgrTest, AnInstalledChatStoryHasItsNextChapterWithoutAWait) {
    const std::string md5(32, 'a');
    struct Case {
        const char* name;
        std::string storyMd5;
        const char* installed;  // the whole-story directory on disk, or null
        bool expected;
    };
    const Case cases[] = {
        {"installed", md5, "novel_201_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true},
        {"not installed", md5, nullptr, false},
        {"another version installed", md5, "novel_201_bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", false},
        {"no md5", "", "novel_201_", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from an empty books directory, since one left by the round before
        // could satisfy the check.
        std::filesystem::remove_all(PathUtil::DataPath() + "books");
        // The manager needs some directory to have a story at all. This one is never created, so
        // it can't be what makes the check succeed.
        std::string dir = PathUtil::DataPath() + "books/elsewhere";
        if (c.installed) dir = StoryDir(c.installed, Chapter(0, {{"1", Chat(1)}}));
        auto novel = storytest::MakeNovel(201, NovelType::Chat);
        novel->md5 = c.storyMd5;
        ChatNovelMgr::Inst().SwitchNovel(novel, dir);
        // The chat story has no config package, so the chapter-package answer never fits it.
        ChatNovelChapterMgr::Inst().chapterIndex = 0;
        EXPECT_EQ(ChatNovelMgr::Inst().CheckNowNovelNextChapterDirExist(), c.expected);
    }
    ChatNovelMgr::Inst().SwitchNovel(nullptr, std::nullopt);
    EXPECT_FALSE(ChatNovelMgr::Inst().CheckNowNovelNextChapterDirExist()) << "no story";
}

// Covers a restart whose first chapter can be read and one whose directory holds no chapter. Both
// must go through the same three steps, so a failed read doesn't keep the callback or the upload
// from happening.
TEST_F(NovelMgrTest, RestartingTheStoryResetsThenReloadsThenAnnouncesInOrder) {
    for (bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "chapter read" : "chapter missing");
        steps.clear();
        const std::string dir = readable ? InteractiveDir(5) : StoryDir("novel_7");
        NovelMgr& mgr = NovelMgr::Inst();
        mgr.SwitchNovel(storytest::MakeNovel(readable ? 5 : 7), dir);
        const int id = mgr.GetId();
        // The saved index, chat id and score all start away from their reset values, otherwise the
        // checks after the restart would pass without any reset.
        LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(id), 1);
        LocalStorage::SetString(LocalStorageKeys::GetChatIdKey(id), "201");
        LocalStorage::SetString(LocalStorageKeys::GetNovelScoreRecordKey(id), R"({"101":3})");
        ChapterMgr::Inst().SetChapterIndex(1);

        // The callback notes whether the loading wait is still up. The expected plain "callback"
        // therefore proves that the wait is closed before the callback runs.
        mgr.RestartNowNovelAsync(
            [this] { steps.push_back(Open("LoadingWaitView") ? "callback behind the wait" : "callback"); });
        // The records are emptied before the call returns, while the replay event, the callback
        // and the upload come only after later frames.
        EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetNovelScoreRecordKey(id)), "");
        EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetChatIdKey(id)), "");
        ASSERT_TRUE(Open("LoadingWaitView"));
        EXPECT_EQ(gui::TestDriver::Find("LoadingWaitView/tipTxt")->Text(), "waiting...");
        EXPECT_TRUE(steps.empty());
        ASSERT_TRUE(env.RunUntil([&] { return steps.size() == 3; }));
        EXPECT_EQ(steps, (std::vector<std::string>{"replay", "callback", "upload"}));
        EXPECT_EQ(ChapterMgr::Inst().chapterIndex, 0) << "the first chapter";
        EXPECT_EQ(ChapterMgr::Inst().chatConfig != nullptr, readable);
    }

    // At once: no wait and no upload.
    steps.clear();
    NovelMgr::Inst().SwitchNovel(storytest::MakeNovel(5), InteractiveDir(5));
    LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(5), 1);
    // This variant does its work before returning, so the checks follow without a single frame.
    NovelMgr::Inst().RestartNowNovel();
    EXPECT_EQ(steps, std::vector<std::string>{"replay"});
    EXPECT_EQ(ChapterMgr::Inst().chapterIndex, 0);
    EXPECT_FALSE(Open("LoadingWaitView"));
}

TEST_F(NovelMgrTest, RestartingAChapterKeepsTheEarlierPointsAndResumesAtItsFirstChat) {
    NovelMgr& mgr = NovelMgr::Inst();
    mgr.SwitchNovel(storytest::MakeNovel(5), InteractiveDir(5));
    // Loads chapter 1 through the saved index, then takes two chats from it, so that reading has
    // begun before the restart.
    LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(5), 1);
    ChapterMgr::Inst().ResetCurrentChat();
    ASSERT_TRUE(ChapterMgr::Inst().InitNextChapterConfig());
    ChapterMgr::Inst().GetNextChat("");
    ChapterMgr::Inst().GetNextChat("");
    LocalStorage::SetString(LocalStorageKeys::GetNovelScoreRecordKey(5), R"({"101":3,"200":2,"201":1})");

    mgr.RestartNowChapterAsync();
    // Chat 101 belongs to chapter 0 and keeps its 3 points. Chats 200 and 201 belong to the
    // restarted chapter and drop to 0, but their entries stay in the record.
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetNovelScoreRecordKey(5)),
              R"({"101":3,"200":0,"201":0})");
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetChatIdKey(5)), "200");
    ASSERT_TRUE(env.RunUntil([&] { return steps.size() == 2; }));
    EXPECT_EQ(steps, (std::vector<std::string>{"replay", "upload"}));
    // The index stays at 1, where a restart of the whole story would go back to 0.
    EXPECT_EQ(ChapterMgr::Inst().chapterIndex, 1);

    // Without a loaded chapter the restart resumes at no chat.
    steps.clear();
    // With no script loaded there is no first chat to take an id from, so the saved chat id
    // becomes empty.
    ChapterMgr::Inst().ResetCurrentChat();
    ChapterMgr::Inst().SetChapterIndex(1);
    mgr.RestartNowChapter();
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetChatIdKey(5)), "");
    // Restarting a chapter at once still sends the upload, unlike RestartNowNovel, which sends
    // only the replay.
    EXPECT_EQ(steps, (std::vector<std::string>{"replay", "upload"}));
}

TEST_F(NovelMgrTest, ARestartOfTheAppClearsEachManagersOwnStoryOnly) {
    NovelMgr::Inst().SwitchNovel(storytest::MakeNovel(5), InteractiveDir(5));
    RoleMgr::Inst().InitRoleConfig();
    const std::string chatDir =
        StoryDir("novel_201_x", {{"config/story_cfg_role.json", R"({"2": {"name": "Kit"}})"}});
    ChatNovelMgr::Inst().SwitchNovel(storytest::MakeNovel(201, NovelType::Chat), chatDir);
    ChatNovelRoleMgr::Inst().InitRoleConfig();
    ASSERT_TRUE(ChatNovelRoleMgr::Inst().GetRoleConfig());
    // Only the clears caused by the event below may be counted.
    env.Log().Clear();
    engine::EventBus::Inst().Send(GameReEnterEvent{});
    EXPECT_FALSE(NovelMgr::Inst().curNovel);
    EXPECT_FALSE(ChatNovelMgr::Inst().curNovel);
    EXPECT_FALSE(RoleMgr::Inst().GetRoleConfig());
    EXPECT_FALSE(ChatNovelRoleMgr::Inst().GetRoleConfig());
    size_t clears = 0;
    // Each comparison adds 1 or 0, which counts the lines with exactly this text. Two means that
    // each manager cleared once.
    for (const auto& line : env.Log().Lines()) clears += line.text == "NovelMgr Or ChatNovelMgr Clear";
    EXPECT_EQ(clears, 2u);
    EXPECT_FALSE(env.Log().Contains("TxtNovelMgr Clear")) << "a manager not made yet hears nothing";
}

TEST_F(NovelMgrTest, LeavingAStoryReleasesItsStagePictures) {
    // The cache gets its loaders from this allocator. It is set back to null at the end so that it
    // doesn't outlast the test.
    ResCacheMgrBase::SetLoaderAllocator([] { return ResLoader::Allocate(); });
    const std::string dir = StoryDir("novel_6", {{"images/bg/harbor.jpg", qmtest::PngBytes(20, 30)}});
    NovelMgr::Inst().SwitchNovel(storytest::MakeNovel(6), dir);
    // The picture is asked for without its extension, although the file on disk is harbor.jpg.
    ASSERT_TRUE(NovelResCacheMgr::Ins().LoadNovelBgRes(dir + "/images/bg/harbor"));
    ASSERT_EQ(NovelResCacheMgr::Ins().BgResCache().Count(), 1u);
    NovelMgr::Inst().ClearDataAndRes();
    EXPECT_EQ(NovelResCacheMgr::Ins().BgResCache().Count(), 0u);
    EXPECT_TRUE(env.Log().Contains("release all res: NovelResCacheMgr"));
    ResCacheMgrBase::SetLoaderAllocator(nullptr);
}

TEST_F(NovelMgrTest, AChapterNeedsATicketOnlyWhenLockedUnboughtAndNotFree) {
    auto novel = storytest::MakeNovel(5);
    // The first entry is the config package, so chapter 2 is the third entry, the one whose last
    // field is 1 and which counts as locked.
    novel->chapter = {{"config", "", "", "", 0}, {"1", "", "", "", 0}, {"2", "", "", "", 1}};
    NovelMgr& mgr = NovelMgr::Inst();
    EXPECT_FALSE(mgr.CheckNovelChapterNeedTickets(5, 2)) << "no story, no chapter list";
    mgr.SwitchNovel(novel, StoryDir("novel_5"));
    EXPECT_FALSE(mgr.CheckNovelChapterNeedTickets(5, 1));
    EXPECT_TRUE(mgr.CheckNovelChapterNeedTickets(5, 2));
    // A chapter number beyond the list needs no ticket and must not fail.
    EXPECT_FALSE(mgr.CheckNovelChapterNeedTickets(5, 9));
    // Once the ticket is spent the same chapter no longer asks for one.
    ASSERT_TRUE(Player::Inst().ConsumeTicket(5, 2, 1));
    EXPECT_FALSE(mgr.CheckNovelChapterNeedTickets(5, 2));

    auto freeNovel = storytest::MakeNovel(6);
    freeNovel->chapter = novel->chapter;
    freeNovel->timeRemaining = 600;
    // Stories are looked up here by their id as text, while the ticket check takes a number. The
    // chapter list is the same as before, so only the 600 left in timeRemaining can change the
    // answer for chapter 2.
    StorySlots::getCachedNovel = [freeNovel](const std::string& id) {
        return id == "6" ? freeNovel : nullptr;
    };
    mgr.SwitchNovel(freeNovel, StoryDir("novel_6"));
    EXPECT_FALSE(mgr.CheckNovelChapterNeedTickets(6, 2)) << "in its free period";
}

TEST_F(NovelMgrTest, TheEndPageRecommendsTheFirstStoryWithAChapterLeft) {
    auto done = storytest::MakeNovel(1, NovelType::Interactive, 3);
    auto open = storytest::MakeNovel(2, NovelType::Interactive, 2);
    // Story 1 has 3 chapters and 3 completed, so it is passed over. Story 2 has 2 and none
    // completed, so it is recommended until its own index reaches 2, after which nothing is left
    // to offer.
    LocalStorage::SetInt(LocalStorageKeys::GetCompleteChapterIndexKey(1), 3);
    EXPECT_FALSE(NovelMgr::Inst().GetRecommendNovel());
    StorySlots::getHomeSectionNovels = [&] { return std::vector<NovelPtr>{done, open}; };
    EXPECT_EQ(NovelMgr::Inst().GetRecommendNovel(), open);
    LocalStorage::SetInt(LocalStorageKeys::GetCompleteChapterIndexKey(2), 2);
    EXPECT_FALSE(NovelMgr::Inst().GetRecommendNovel());
}

TEST_F(NovelMgrTest, ReadingAnInteractiveStoryThenAChatStoryKeepsEachStorysRecords) {
    const std::string interactiveDir = InteractiveDir(101);
    NovelMgr::Inst().EnterRead(storytest::MakeNovel(101), interactiveDir);
    ASSERT_TRUE(env.RunUntil([&] { return Open("ReadView"); }));
    auto first = ChapterMgr::Inst().GetNextChat("");
    ASSERT_TRUE(first);
    // The interactive script carries no score, so one is set by hand. The chat script below has
    // its score of 4 in the file.
    first->score = 2;
    NovelScoreMgr::Inst().SetScore(first);
    NovelMgr::Inst().ReturnToStore(false);

    const std::string chatDir =
        StoryDir("novel_201_x", Merge(Chapter(0, {{"1", Chat(1, {{"score", 4}})}}),
                                      {{"config/bgm_config.json", R"({"night": "n.wav"})"}}));
    ChatNovelMgr::Inst().EnterRead(storytest::MakeNovel(201, NovelType::Chat), chatDir);
    ASSERT_TRUE(env.RunUntil([&] { return Open("ChatReadView"); }));
    ChatNovelScoreMgr::Inst().SetScore(ChatNovelChapterMgr::Inst().GetNextChat(""));

    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetNovelScoreRecordKey(101)), R"({"101":2})");
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetNovelScoreRecordKey(201)), R"({"1":4})");
    // Story 0 is where points go when no story is set, so an empty record there shows that none
    // went astray.
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetNovelScoreRecordKey(0)), "");
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetChatIdKey(101)), "101");
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetChatIdKey(201)), "1");
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_ID), 101);
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::CHAT_NOVEL_LAST_READING_NOVEL_ID), 201);
    EXPECT_EQ(AudioMgr::Inst().ResDir(), chatDir + "/") << "the audio follows the story being read";
    EXPECT_EQ(Player::Inst().novelId, 201);
}

}  // namespace
