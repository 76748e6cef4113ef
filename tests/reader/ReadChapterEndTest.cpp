// The reader's chapter end against a loopback package server: the next
// chapter already installed, its preload still running, its preload and
// wait both failing before a Retry, the last chapter, the stored highest
// chapter, and taps while a road is past its ticket check.
#include <condition_variable>
#include <mutex>
#include <set>

#include "ReaderTestSupport.h"
#include "SampleGenerator.h"
#include "ZipWriter.h"
#include "engine/Hash.h"
#include "gui/GRoot.h"
#include "model/EconomyEvents.h"
#include "reader/ReadShowDialog.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/NovelZipLoader.h"
#include "support/LoopbackHttpServer.h"
#include "support/PumpUntil.h"

namespace {

using readertest::Chat;
using readertest::Json;

// The default story id. The table test counts up from it and so uses 73 to 76.
constexpr int STORY = 72;

// Story packages by name; a package can fail its next requests or be held until released.
class Packages {
public:
    Packages() {
        // Handlers run on the server's threads while the test changes the maps from its own, so
        // everything below happens under the mutex. The hit is recorded first, which means that
        // Hits also counts requests that fail or are held.
        http.server.Get(R"(/pkg/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1];
            std::unique_lock lock(mutex);
            hits.push_back(name);
            // An unknown name gets a count of 0 here and is served normally. Each failure uses one
            // up, so Fail(name, 2) spoils two requests and lets the third through.
            if (failing[name] > 0) {
                --failing[name];
                res.status = 500;
                return;
            }
            if (held.count(name)) {
                holding = true;
                // Waiting gives up the mutex, so Release and Holding can still get in. The 20 s
                // limit keeps a package that is never released from blocking the handler for good.
                released.wait_for(lock, std::chrono::seconds(20), [&] { return !held.count(name); });
            }
            // Looked up only after the wait, so a held request is answered with whatever is stored
            // at the time of its release.
            auto it = blobs.find(name);
            if (it == blobs.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "application/zip");
        });
        // One request per connection, so no idle connection keeps a server thread busy when the
        // server stops. It is set before the server starts.
        http.server.set_keep_alive_max_count(1);
        http.Start();
    }
    ~Packages() {
        // A handler still waiting on a held package could delay the stop by up to 20 s, so all are
        // let go first.
        Release();
        http.Stop();
    }
    void Put(const std::string& name, const std::string& bytes) {
        std::lock_guard lock(mutex);
        blobs[name] = bytes;
    }
    void Fail(const std::string& name, int times) {
        std::lock_guard lock(mutex);
        failing[name] = times;
    }
    void Hold(const std::string& name) {
        std::lock_guard lock(mutex);
        held.insert(name);
    }
    // Lets every held name go, not just one. The lock ends before the notify, so a woken handler
    // can take the mutex at once.
    void Release() {
        {
            std::lock_guard lock(mutex);
            held.clear();
        }
        released.notify_all();
    }
    bool Holding() {
        std::lock_guard lock(mutex);
        return holding;
    }
    int Hits(const std::string& name) {
        std::lock_guard lock(mutex);
        return static_cast<int>(std::count(hits.begin(), hits.end(), name));
    }
    std::string Url(const std::string& name) const { return http.Url("/pkg/" + name); }

private:
    // Declared first and therefore destroyed last, after the maps its handler uses. This is why
    // the destructor has to stop the server itself.
    qmtest::LoopbackHttpServer http;
    std::mutex mutex;
    std::condition_variable released;
    std::map<std::string, std::string> blobs;
    std::map<std::string, int> failing;
    std::set<std::string> held;
    std::vector<std::string> hits;
    bool holding = false;
};

// The writer works on a file, so the archive takes a detour through a fixed path in the data
// folder and is read back as bytes. Calls must not overlap, as they share that path.
std::string Zip(const std::map<std::string, std::string>& files) {
    samplegen::ZipWriter zip;
    for (const auto& [name, bytes] : files) zip.Add(name, bytes);
    const std::string path = PathUtil::DataPath() + "made.zip";
    std::string error;
    EXPECT_TRUE(zip.Write(path, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

std::string ChapterName(int index) {
    return "chapter_" + std::to_string(index) + ".zip";
}
// The one line of chapter `index`.
std::string LineOf(int index) {
    // Chapter 0 has line "101" and chapter 1 has "201". Ids do not repeat between the chapters
    // used here, so an event's id also tells which chapter it came from.
    return std::to_string(index + 1) + "01";
}

// A ticket check whose unlock page stays closed until the test unlocks.
class ParkedTicketControl : public ReadTicketControl {
public:
    // Static because the reader creates the control itself and the test only needs the switch. The
    // values outlive a test, so a test using them sets both first.
    static inline bool unlocked = false;
    static inline int checks = 0;
    engine::Routine CheckIfNeedConsumeTicket() override {
        ++checks;
        // Every parked check watches the same flag, so one unlock lets all that are still running
        // go on together.
        co_await engine::WaitUntil{[] { return unlocked; }};
    }
};

class ReadChapterEndTest : public readertest::ReaderTest {
protected:
    // Adds up the values of the Read_Chapter events, which lets a test tell one chapter step from
    // two or none.
    void SetUp() override {
        ReaderTest::SetUp();
        engine::EventBus::Inst().Register<UpdateAchievementDataEvent>(
            this, [this](const UpdateAchievementDataEvent& e) {
                if (e.achType == AchievementType::Read_Chapter) readChapters += e.value;
            });
    }
    void TearDown() override {
        readertest::RegisterReader();  // a case may have replaced a controller
        ReaderTest::TearDown();
    }
    // A story of `chapters` chapters of one narration line each, served by the package server.
    NovelPtr Story(int chapters, int id = STORY) {
        // The last argument is the index of the last chapter, so a story of 3 chapters passes 2.
        NovelPtr novel = storytest::MakeNovel(id, NovelType::Interactive, chapters - 1);
        const std::string config = Zip({{"config/readme.txt", "the test story"}});
        packages.Put("config.zip", config);
        novel->dataUrl = packages.Url("config.zip");
        // Taken from the very bytes that are served, so the package matches its sum when it is
        // installed. The chapters below do the same.
        novel->dataMd5 = engine::Md5Hex(config);
        for (int i = 0; i < chapters; ++i) {
            const std::string nn = ChapterMgr::ChapterNN(i);
            Json chats = {{LineOf(i), Chat(1, {{"content", "Line of chapter " + std::to_string(i)}})}};
            const std::string bytes = Zip({{"data/cp_chat_" + nn + ".json", chats.dump()}});
            packages.Put(ChapterName(i), bytes);
            ChapterResItem item;
            item.chapterNum = std::to_string(i);
            item.url = packages.Url(ChapterName(i));
            item.md5 = engine::Md5Hex(bytes);
            novel->chapter.push_back(item);
        }
        return novel;
    }
    // Installs the story up to chapter `upTo`, as the loading screen does.
    bool Install(const NovelPtr& novel, int upTo) {
        // Success sets both flags and failure only `ended`. A failed install therefore returns
        // false at once instead of pumping until the time limit.
        bool ok = false, ended = false;
        NovelZipLoader::LoadNovel(
            novel->id, novel->title, novel->novelVersion, novel->chapter, upTo, novel->md5, novel->dataUrl,
            novel->dataMd5, nullptr, nullptr, [&](int, const std::string&) { ok = ended = true; },
            [&](int) { ended = true; });
        return qmtest::PumpUntil([&] { return ended; }) && ok;
    }
    // Enters the story at chapter `index` and leaves its line: the road begins.
    ReadMainControl* EnterAndLeave(const NovelPtr& novel, int index) {
        // Stored before Enter, because the reader takes its starting chapter from this key.
        LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(novel->id), index);
        ReadMainControl* engine = Enter(novel, NovelZipLoader::StoryDir(novel->id));
        if (!engine || !WaitDone(LineOf(index))) return nullptr;
        // Completes the line's text, so that the next tap moves on. That tap is left to LeaveLine,
        // which gives a test time to watch the preload first.
        engine->dialogControl->centerDialog->FinishShowContent();
        return engine;
    }
    bool LeaveLine() {
        // A modal wait swallows taps, so the tap is sent only once it is gone.
        if (!qmtest::PumpUntil([] { return !gui::GRoot::Inst().ModalWaiting(); })) return false;
        return Tap();
    }
    bool Reached(const std::string& line) {
        // Also true for a line finished earlier in the same test. After a replay, count the events
        // instead.
        return qmtest::PumpUntil(
            [&] { return std::count(events.begin(), events.end(), "done " + line) > 0; });
    }
    size_t Tracked(const std::string& name) {
        // Only lines that begin with the prefix count, and the space after the name shuts out
        // longer names.
        size_t n = 0;
        for (const auto& line : env.Log().Lines())
            if (line.text.rfind("[Sensors Log] " + name + " ", 0) == 0) ++n;
        return n;
    }
    static bool Open(const std::string& view) { return UIMgr::Inst().CheckViewOpen(view); }
    static int Completed(int id = STORY) {
        // A story with nothing stored reads as 0, the same as one stored at chapter 0.
        return LocalStorage::GetInt(LocalStorageKeys::GetCompleteChapterIndexKey(id), 0);
    }
    long Count(const std::string& event) { return std::count(events.begin(), events.end(), event); }

    Packages packages;
    int readChapters = 0;
};

// Chapter ends whose next chapter is reached without a message.
TEST_F(ReadChapterEndTest, TheNextChapterStartsBehindTheMaskOnceItsPackagesAreIn) {
    struct Case {
        const char* name;
        int chapters, start, installedUpTo, storedHighest;
        bool preloadHeld;
        // The larger of the stored value and the chapter entered. Entering 4 with 6 stored keeps
        // 6, and with 2 stored it becomes 4.
        int expectHighest;
    } cases[] = {
        {"installed", 3, 0, 1, 0, false, 1},
        {"preload running", 3, 0, 0, 0, true, 1},
        {"entering 4 with 6 stored", 5, 3, 4, 6, false, 6},
        {"entering 4 with 2 stored", 5, 3, 4, 2, false, 4},
    };
    int id = STORY;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A story of its own for each case, as each keeps its installed packages and position.
        NovelPtr novel = Story(c.chapters, ++id);
        ASSERT_TRUE(Install(novel, c.installedUpTo));
        LocalStorage::SetInt(LocalStorageKeys::GetCompleteChapterIndexKey(id), c.storedHighest);
        const std::string next = ChapterName(c.start + 1);
        // Must come before the story is entered, since the preload asks for the package soon
        // after.
        if (c.preloadHeld) packages.Hold(next);
        // The install may have fetched this package already, so the check near the end compares
        // against this count and not against 0.
        const int installs = packages.Hits(next);
        ReadMainControl* engine = EnterAndLeave(novel, c.start);
        ASSERT_TRUE(engine);
        if (c.preloadHeld) {
            ASSERT_TRUE(qmtest::PumpUntil([&] { return packages.Holding(); }));
            EXPECT_TRUE(engine->isPreloading);
        } else {
            EXPECT_FALSE(engine->isPreloading);
            EXPECT_TRUE(env.Log().Contains("下一章节资源已经下载完成，无需预下载"));
        }

        // No real alpha is negative, so the check below also fails if the first line of the next
        // chapter never starts.
        float alphaAtStart = -1;
        // The address of the local serves as listener key, apart from the fixture's own. This
        // handler can then be removed without touching the others.
        engine::EventBus::Inst().Register<ReadNextChatStartEvent>(
            &alphaAtStart, [&](const ReadNextChatStartEvent& e) {
                if (e.chat && e.chat->id == LineOf(c.start + 1))
                    alphaAtStart = engine->maskControl->fullMask->Alpha();
            });
        ASSERT_TRUE(LeaveLine());
        // The walk finds no further line in this chapter and reports a null chat, which marks the
        // chapter's end.
        EXPECT_EQ(events.back(), "start null");
        EXPECT_EQ(Open("LoadingWaitView"), c.preloadHeld)
            << "the wait shows only while the chapter is missing";
        EXPECT_EQ(Tracked("novel_wait_load_next_chapter_start"), c.preloadHeld ? 1u : 0u);
        if (c.preloadHeld) packages.Release();
        ASSERT_TRUE(Reached(LineOf(c.start + 1))) << env.Log().Dump();
        EXPECT_FALSE(Open("LoadingWaitView"));
        EXPECT_FALSE(Open("NormalMessageView"));
        EXPECT_FLOAT_EQ(alphaAtStart, 1) << "the first line is staged behind the black";
        // The handler refers to locals of this pass through the loop, so it has to go before they
        // do.
        engine::EventBus::Inst().UnregisterAll(&alphaAtStart);
        // In the held case the single request is the preload's own. A second one would mean that
        // the wait had started a download beside it.
        EXPECT_EQ(packages.Hits(next) - installs, c.preloadHeld ? 1 : 0)
            << "the preload answered the wait: no second download";
        EXPECT_EQ(ChapterMgr::Inst().chapterIndex, c.start + 1);
        EXPECT_EQ(Completed(id), c.expectHighest);
        EXPECT_EQ(readChapters, 1);

        // Views are closed first and get two frames to go away, and only then is the story's data
        // dropped. The recorded events, count and log are emptied last, so anything the closing
        // produced does not reach the next case.
        UIMgr::Inst().CloseAllView();
        env.RunFrames(2);
        NovelMgr::Inst().ClearDataAndRes();
        events.clear();
        readChapters = 0;
        env.Log().Clear();
    }
}

TEST_F(ReadChapterEndTest, TheInteractiveKindAsksTheInstallerAtAChapterEndEvenWithTheNextChapterIn) {
    NovelPtr novel = Story(3);
    ASSERT_TRUE(Install(novel, 1));
    ReadMainControl* engine = EnterAndLeave(novel, 0);
    ASSERT_TRUE(engine);
    // Removes what the install and the entry wrote, so the message looked for below has to come
    // from the chapter end.
    env.Log().Clear();
    ASSERT_TRUE(LeaveLine());
    ASSERT_TRUE(Reached(LineOf(1))) << env.Log().Dump();
    EXPECT_TRUE(env.Log().Contains("剧本已全部下载")) << "the installer looked for changed packages";
    EXPECT_FALSE(Open("LoadingWaitView"));
}

TEST_F(ReadChapterEndTest, AFailedPreloadIsSilentAFailedWaitShowsTheMessageAndRetryInstalls) {
    NovelPtr novel = Story(2);
    ASSERT_TRUE(Install(novel, 0));
    // One failure is for the preload and one for the chapter-end wait. The third request, made by
    // Retry, gets the package, hence 2 hits before the tap and 3 after.
    packages.Fail(ChapterName(1), 2);
    ReadMainControl* engine = EnterAndLeave(novel, 0);
    ASSERT_TRUE(engine);
    // The preload must be over before the line is left. Otherwise the wait would attach to it
    // instead of making its own request.
    ASSERT_TRUE(qmtest::PumpUntil([&] { return Tracked("novel_preload_next_chapter_fail") == 1; }));
    EXPECT_FALSE(engine->isPreloading);
    EXPECT_FALSE(Open("NormalMessageView")) << "a failed preload shows nothing";

    ASSERT_TRUE(LeaveLine());
    ASSERT_TRUE(qmtest::PumpUntil([] { return Open("NormalMessageView"); })) << env.Log().Dump();
    EXPECT_TRUE(Open("LoadingWaitView")) << "the wait stays under the message";
    EXPECT_EQ(packages.Hits(ChapterName(1)), 2);
    EXPECT_TRUE(env.Log().Contains("章节资源加载失败，请重试"));
    // A failed wait leaves the reader where it was: same chapter, and no chapter counted as read.
    EXPECT_EQ(ChapterMgr::Inst().chapterIndex, 0);
    EXPECT_EQ(readChapters, 0);

    // Opening the message can leave a modal wait up for a moment, and the button cannot be tapped
    // until it ends.
    ASSERT_TRUE(qmtest::PumpUntil([] { return !gui::GRoot::Inst().ModalWaiting(); }));
    ASSERT_TRUE(gui::TestDriver::Tap("NormalMessageView/btn"));
    ASSERT_TRUE(Reached(LineOf(1))) << env.Log().Dump();
    EXPECT_EQ(packages.Hits(ChapterName(1)), 3);
    EXPECT_EQ(Tracked("novel_wait_load_next_chapter_retry"), 1u);
    EXPECT_FALSE(Open("LoadingWaitView"));
    EXPECT_EQ(ChapterMgr::Inst().chapterIndex, 1);
    EXPECT_EQ(readChapters, 1);
}

TEST_F(ReadChapterEndTest, TheLastChapterStoresItsIndexAndOpensTheEndPage) {
    NovelPtr novel = Story(2);
    ASSERT_TRUE(Install(novel, 1));
    // Index 1 of two chapters is the last one, so leaving its line has no chapter to go to.
    ReadMainControl* engine = EnterAndLeave(novel, 1);
    ASSERT_TRUE(engine);
    ASSERT_TRUE(LeaveLine());
    ASSERT_TRUE(qmtest::PumpUntil([&] { return env.Log().Contains("game over."); })) << env.Log().Dump();
    EXPECT_FALSE(Open("LoadingWaitView")) << "nothing to install after the last chapter";
    EXPECT_TRUE(Open("ReadOverView"));
    // The chapter's own index is stored here, not the one after it as at other chapter ends.
    EXPECT_EQ(Completed(), 1);
    EXPECT_EQ(Tracked("open_novel_over"), 1u);
    EXPECT_TRUE(env.Log().Contains("[DataPointMgr Track] read_over"));
    EXPECT_EQ(readChapters, 0) << "the story's end is no new chapter";
    EXPECT_FALSE(engine->IsRoadHolding());
}

TEST_F(ReadChapterEndTest, AReplayDetachesTheChapterEndWaitFromARunningPreload) {
    NovelPtr novel = Story(3);
    ASSERT_TRUE(Install(novel, 0));
    // Keeps the preload running for as long as the test needs, so the replay is sure to fall in
    // the middle of it.
    packages.Hold(ChapterName(1));
    ReadMainControl* engine = EnterAndLeave(novel, 0);
    ASSERT_TRUE(engine);
    ASSERT_TRUE(qmtest::PumpUntil([&] { return packages.Holding(); }));
    ASSERT_TRUE(LeaveLine());
    ASSERT_TRUE(qmtest::PumpUntil([] { return Open("LoadingWaitView"); }));
    ASSERT_TRUE(engine->preloadSuccessCb) << "the wait hangs on the preload";

    // The replay must cut both callbacks. One left in place would start chapter 1 in the new
    // reading as soon as the package arrived.
    NovelMgr::Inst().RestartNowChapter();
    EXPECT_FALSE(engine->preloadSuccessCb);
    EXPECT_FALSE(engine->preloadFailCb);
    EXPECT_FALSE(Open("LoadingWaitView")) << "the old reading's wait is closed";
    // The first finish came from entering the story and the second is the replay's, so 2 means
    // that the replay has staged its line.
    ASSERT_TRUE(qmtest::PumpUntil([&] { return Count("done " + LineOf(0)) == 2; }));

    packages.Release();
    ASSERT_TRUE(qmtest::PumpUntil([&] { return !engine->isPreloading; }));
    // By now the preload has ended well. The extra second gives a chapter started by mistake the
    // time to show itself.
    env.RunSeconds(1);
    EXPECT_EQ(ChapterMgr::Inst().chapterIndex, 0) << "the late preload started no chapter";
    EXPECT_EQ(Count("start " + LineOf(1)), 0);
    EXPECT_EQ(readChapters, 0);
}

TEST_F(ReadChapterEndTest, AReplayWhileTheNextChapterIsReadIsNoStoryEnd) {
    NovelPtr novel = Story(3);
    ASSERT_TRUE(Install(novel, 1));
    ReadMainControl* engine = EnterAndLeave(novel, 0);
    ASSERT_TRUE(engine);
    env.Log().Clear();
    ASSERT_TRUE(LeaveLine());
    // The next chapter's script is being read on the worker.
    ASSERT_TRUE(qmtest::PumpUntil([&] { return env.Log().Contains("chapterIndex is 1"); }));
    // The restart falls between the start of the script's load and its result, so that result
    // belongs to a reading that is gone.
    NovelMgr::Inst().RestartNowChapter();
    ASSERT_TRUE(qmtest::PumpUntil([&] { return Count("done " + LineOf(0)) == 2; })) << env.Log().Dump();
    env.RunSeconds(1);
    // A dropped load brings no chapter, just as the end of the story does, and the two must not be
    // confused.
    EXPECT_FALSE(env.Log().Contains("game over.")) << "the dropped load is not the story's end";
    EXPECT_FALSE(Open("ReadOverView"));
    EXPECT_EQ(ChapterMgr::Inst().chapterIndex, 0);
    EXPECT_EQ(Count("start " + LineOf(1)), 0);
}

TEST_F(ReadChapterEndTest, ADoubleTapPastTheTicketCheckMovesOneChapter) {
    NovelPtr novel = Story(3);
    ASSERT_TRUE(Install(novel, 0));
    packages.Hold(ChapterName(1));
    ReadMainControl* engine = EnterAndLeave(novel, 0);
    ASSERT_TRUE(engine);
    ASSERT_TRUE(qmtest::PumpUntil([&] { return packages.Holding(); }));
    ASSERT_TRUE(LeaveLine());
    // The road is past its ticket check and waiting for the package. From here until the chapter
    // starts, walks are held.
    ASSERT_TRUE(engine->IsRoadHolding());
    // The loading wait's mask takes taps; the touch layer's own handler is what a tap behind it reaches.
    engine->OnTouchEnd();
    engine->OnTouchEnd();
    EXPECT_EQ(Count("start null"), 1) << "held walks do not even look up a chat";
    packages.Release();
    ASSERT_TRUE(Reached(LineOf(1))) << env.Log().Dump();
    // Time for a second step to show. If one of the extra taps had got through, chapter 2 would
    // start after chapter 1.
    env.RunSeconds(1);
    EXPECT_EQ(ChapterMgr::Inst().chapterIndex, 1);
    EXPECT_EQ(Count("start " + LineOf(1)), 1);
    EXPECT_EQ(Count("start " + LineOf(2)), 0);
    EXPECT_EQ(readChapters, 1);
    EXPECT_FALSE(engine->IsRoadHolding());
}

TEST_F(ReadChapterEndTest, ARoadBegunWhileAnotherIsParkedAtItsTicketCheckReplacesIt) {
    // Registered before the story is entered, as the reader gets its controllers from the factory.
    // TearDown puts the usual one back.
    ViewFactory::Register<ParkedTicketControl>("ReadTicketControl");
    ParkedTicketControl::unlocked = false;
    ParkedTicketControl::checks = 0;
    NovelPtr novel = Story(3);
    // All three chapters are in, so no download is involved and the ticket check alone can park
    // the road.
    ASSERT_TRUE(Install(novel, 2));
    ReadMainControl* engine = EnterAndLeave(novel, 0);
    ASSERT_TRUE(engine);
    // The unlock page is closed twice without unlocking; each further tap asks again.
    ASSERT_TRUE(LeaveLine());
    env.RunSeconds(0.5);
    ASSERT_TRUE(LeaveLine());
    env.RunSeconds(0.5);
    // Each tap began a road of its own that reached the check, so there have been two roads by
    // now, though only the later one may go on.
    EXPECT_EQ(ParkedTicketControl::checks, 2);
    EXPECT_EQ(Count("start null"), 2);
    EXPECT_FALSE(engine->IsRoadHolding()) << "parked at the check, walks are not held";

    // Frees every check still waiting on the flag. If the first road had not been replaced, both
    // would go on and move the story twice.
    ParkedTicketControl::unlocked = true;
    ASSERT_TRUE(Reached(LineOf(1))) << env.Log().Dump();
    // Leaves time for a leftover road to act before the counts are taken. Two moves would show as
    // chapter 2 and two chapters read.
    env.RunSeconds(2);
    EXPECT_EQ(ChapterMgr::Inst().chapterIndex, 1) << "one unlock starts one chapter";
    EXPECT_EQ(Count("start " + LineOf(1)), 1);
    EXPECT_EQ(readChapters, 1);
}

}  // namespace
