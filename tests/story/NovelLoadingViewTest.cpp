// The story loading screen with its authored template, on the virtual clock:
// packages come from a loopback server (one route holds a download half-way),
// the detail refresh from a slot the test answers when it likes. A wait for
// what a download brings is paced against real time (AwaitDownload).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "StoryTestSupport.h"
#include "engine/Hash.h"
#include "gui/GButton.h"
#include "gui/GLoader.h"
#include "gui/GRoot.h"
#include "gui/NTexture.h"
#include "gui/TestDriver.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPanel.h"
#include "storage/PathUtil.h"
#include "storage/ZipCraft.h"
#include "story/ChapterMgr.h"
#include "story/ChatNovelChapterMgr.h"
#include "story/NovelLoadingView.h"
#include "story/NovelMgr.h"
#include "story/PackageServer.h"
#include "support/PumpUntil.h"
#include "support/TestImages.h"
#include "ui/CommonLoadUtil.h"
#include "ui/LoadingProgressCom.h"
#include "ui/UIMgr.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace {

namespace fs = std::filesystem;
using storytest::Chat;
using storytest::Json;

// Drives the loading screen from opening to the reader, or to a failure message or the way back.
// Open() shows the screen; once it has faded in, an interactive story asks for a fresh record,
// which waits in pendingDetail until the test calls AnswerDetail() or FailDetail(). After that the
// packages come from the loopback server, and the tests watch the bar, the status line and the
// open views. Two clocks are involved: fades, text changes and holds follow virtual time through
// env, while transfers run in real time and need AwaitDownload(). The two ids keep the interactive
// and the chat story apart on disk.
constexpr int STORY = 41, CHAT_STORY = 42;

class NovelLoadingViewTest : public uitest::UiTest, public storytest::StoryFixture {
protected:
    void SetUp() override {
        UiTest::SetUp();
        fs::copy(engine::AssetsDir() + "/ui/NovelLoading", assets.Path() + "/ui/NovelLoading",
                 fs::copy_options::recursive);
        WritePackage("Reader", {"Screen"});
        for (const char* view : {"ReadView", "ChatReadView"}) WriteTemplate(view, "Reader", "Screen");
        ViewFactory::Register<NovelLoadingView>("NovelLoadingView");
        gui::UIObjectFactory::SetPackageItemExtension<LoadingProgressCom>(LoadingProgressCom::URL);
        StorySlots::getNovelDetail = [this](int id, StorySlots::DetailSuccess ok,
                                            StorySlots::DetailFailure fail) {
            detailAsks.push_back(id);
            // Only the latest request is kept: a second one replaces callbacks that have not been
            // answered.
            pendingDetail = {std::move(ok), std::move(fail)};
        };
    }
    void TearDown() override {
        // A transfer still held by the server is let go before the rest of the fixture is taken
        // down.
        server.Release();
        gui::UIObjectFactory::RemovePackageItemExtension(LoadingProgressCom::URL);
        UiTest::TearDown();
    }

    // An interactive story whose chapter 0 comes from `route` ("hold" stops it half-way).
    NovelPtr Interactive(const std::string& route = "pkg") {
        auto novel = storytest::MakeNovel(STORY, NovelType::Interactive, 0);
        const std::string config =
            zipcraft::Build({{"config/story_cfg_role.json", R"({"1110001": {"name": "Wren"}})"}});
        // The 64 KiB filler gives the chapter enough bytes for a download to be stopped part of
        // the way through.
        const std::string chapter = zipcraft::Build({{"data/cp_chat_00.json", Json{{"1", Chat(1)}}.dump()},
                                                     {"data/filler.bin", std::string(64 * 1024, 'f')}});
        server.Put("config.zip", config);
        server.Put("chapter0.zip", chapter);
        // The config always uses the plain route, so with "hold" it can complete and only the
        // chapter stalls.
        novel->dataUrl = server.Url("pkg", "config.zip");
        novel->dataMd5 = engine::Md5Hex(config);
        novel->chapter = {{"0", server.Url(route, "chapter0.zip"), engine::Md5Hex(chapter), "", 0}};
        return novel;
    }
    // A chat story is one whole package, described by resUrl and md5 on the record itself instead
    // of a config package and a chapter list.
    NovelPtr ChatStory() {
        auto novel = storytest::MakeNovel(CHAT_STORY, NovelType::Chat, 0);
        const std::string whole = zipcraft::Build({{"data/cp_chat_00.json", Json{{"7", Chat(2)}}.dump()}});
        server.Put("chat.zip", whole);
        novel->resUrl = server.Url("pkg", "chat.zip");
        novel->md5 = engine::Md5Hex(whole);
        return novel;
    }
    // Opens the screen and returns its component, or null if no view came up, so callers that use
    // it assert first. The pointer must not be used after the screen has closed.
    NovelLoadingView* Open(const NovelPtr& novel) {
        NovelMgr::Inst().OpenNovelLoading(novel);
        gui::UIPanel* panel = UIMgr::Inst().GetView("NovelLoadingView");
        return panel ? panel->Owner().GetComponent<NovelLoadingView>() : nullptr;
    }
    // Looks the screen up afresh on each call and gives null once it has closed, so it suits
    // checks made during and after a fade-out.
    NovelLoadingView* View() const {
        gui::UIPanel* panel = UIMgr::Inst().GetView("NovelLoadingView");
        return panel ? panel->Owner().GetComponent<NovelLoadingView>() : nullptr;
    }
    std::string Status() const {
        gui::GObject* text = gui::TestDriver::Find("NovelLoadingView/descTxt");
        return text ? text->Text() : "(no status)";
    }
    // Returns -1 when there is no screen or bar, a value that cannot be mistaken for progress
    // between 0 and 1.
    double Bar() const { return View() && View()->progress ? View()->progress->value.load() : -1; }
    bool Is(const std::string& view) const { return UIMgr::Inst().CheckViewOpen(view); }
    // Frames until `condition` holds, a download on the way. The transfer runs
    // on the network thread in real time, which a loaded machine stretches past
    // any frame budget, and the virtual waits that follow it must still run.
    static bool AwaitDownload(const std::function<bool()>& condition) { return qmtest::PumpUntil(condition); }
    // The detail refresh answers with a copy of the record under another title.
    NovelPtr AnswerDetail(const NovelPtr& novel) {
        auto refreshed = std::make_shared<Novel>(*novel);
        refreshed->title = "Refreshed";
        auto ok = std::move(pendingDetail.first);
        // The stored pair is cleared before the callback runs; clearing it afterwards would wipe
        // out a new request made from inside the callback.
        pendingDetail = {};
        ok(refreshed);
        return refreshed;
    }
    void FailDetail() {
        auto fail = std::move(pendingDetail.second);
        pendingDetail = {};
        fail("service down");
    }
    // The space after the name stops an event from matching a longer one that begins the same way.
    bool Tracked(const std::string& event) { return env.Log().Contains("[Sensors Log] " + event + " "); }
    static std::string TempOf(int id, const std::string& chapter) {
        return PathUtil::DataPath() + "books/novel_" + std::to_string(id) + "_chapter_" + chapter +
               ".zip.temp";
    }

    PackageServer server;
    std::vector<int> detailAsks;
    std::pair<StorySlots::DetailSuccess, StorySlots::DetailFailure> pendingDetail;
};

TEST_F(NovelLoadingViewTest, AnInteractiveStoryShowsEachStepWithItsTextAtItsTime) {
    auto novel = Interactive();
    NovelLoadingView* view = Open(novel);
    ASSERT_TRUE(view && view->progress && view->descTxt && view->backBtn && view->icon);
    EXPECT_EQ(view->novelId, STORY);
    EXPECT_EQ(Bar(), 0.0);
    EXPECT_EQ(Status(), "Downloading the config");
    EXPECT_TRUE(gui::GRoot::Inst().ModalWaiting()) << "taps are blocked while it fades in";
    EXPECT_FLOAT_EQ(view->ui->Alpha(), 0);
    env.RunSeconds(0.15);
    // The fade takes 0.3 s, so at 0.15 s sine-out has reached sin(45°), about 0.71, where an even
    // fade would be near 0.5.
    EXPECT_GT(view->ui->Alpha(), 0.5f) << "sine-out: more than half way at half the time";
    // That makes 0.35 s in all, past the end of the fade. The request for the record is expected
    // only now, which is why other tests run 0.4 s before they answer it.
    env.RunSeconds(0.2);
    EXPECT_FLOAT_EQ(view->ui->Alpha(), 1);
    EXPECT_FALSE(gui::GRoot::Inst().ModalWaiting());
    EXPECT_EQ(detailAsks, std::vector<int>{STORY});
    EXPECT_EQ(Bar(), 0.0) << "nothing moves before the record is refreshed";

    auto refreshed = AnswerDetail(novel);
    env.RunFrames(1);
    EXPECT_DOUBLE_EQ(Bar(), 0.1);
    EXPECT_EQ(Status(), "Downloading character information");
    // Collects each new value of the bar, starting from 0.1. A jump straight to 1.0 would leave
    // two entries, so more than two proves a step in between.
    std::vector<double> seen{Bar()};
    ASSERT_TRUE(AwaitDownload([&] {
        if (Bar() != seen.back()) seen.push_back(Bar());
        return Status() == "Now enjoy your love story";
    }));
    EXPECT_EQ(Bar(), 1.0);
    EXPECT_GT(seen.size(), 2u) << "the bar rises on the way: " << ::testing::PrintToString(seen);
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i], seen[i - 1]);
        EXPECT_GE(seen[i], 0.1);
    }
    // This stops 0.05 s short of the 0.3 s hold, so a reader that opened early would be caught.
    env.RunSeconds(0.25);
    EXPECT_FALSE(Is("ReadView")) << "the last text stays 0.3 s";
    ASSERT_TRUE(env.RunUntil([&] { return Is("ReadView"); }));
    EXPECT_FALSE(Is("NovelLoadingView"));
    EXPECT_EQ(NovelMgr::Inst().curNovel, refreshed) << "the refreshed record goes on to the reader";
    EXPECT_EQ(ChapterMgr::Inst().chapterIndex, 0);
    EXPECT_TRUE(ChapterMgr::Inst().chatConfig);
    for (const char* event : {"novel_load_start", "novel_load_success", "novel_load_duration"})
        EXPECT_TRUE(Tracked(event)) << event;
    EXPECT_TRUE(env.Log().Contains("\"duration\":")) << "the load duration is a number";
}

TEST_F(NovelLoadingViewTest, TheStatusTurnsAfterOneAndAHalfSecondsAndStaysOnTheLastText) {
    auto novel = Interactive("hold");
    Open(novel);
    env.RunSeconds(0.4);
    AnswerDetail(novel);
    env.RunFrames(1);
    EXPECT_EQ(Status(), "Downloading character information");
    // The first text is due to change 1.5 s after it appears. This stops just before that and the
    // next 0.1 s crosses it, which pins the moment from both sides.
    env.RunSeconds(1.45);
    EXPECT_EQ(Status(), "Downloading character information");
    env.RunSeconds(0.1);
    EXPECT_EQ(Status(), "Downloading background and music");
    // Two more periods of 1.5 s go by, enough to show that the texts do not start over while the
    // download is stuck.
    env.RunSeconds(3);
    EXPECT_EQ(Status(), "Downloading background and music");
    // Virtual time may have run far ahead of the transfer, so the test waits here until the server
    // is really holding the chapter.
    ASSERT_TRUE(AwaitDownload([&] { return server.Holding(); }));
    EXPECT_LT(Bar(), 1.0);
    EXPECT_FALSE(Is("ReadView"));
}

TEST_F(NovelLoadingViewTest, AChatStorySkipsTheRefreshAndOpensItsReader) {
    Open(ChatStory());
    // One frame is enough here: with no record to refresh, loading starts without waiting for an
    // answer.
    env.RunFrames(1);
    EXPECT_DOUBLE_EQ(Bar(), 0.1);
    EXPECT_EQ(Status(), "Downloading character information");
    ASSERT_TRUE(AwaitDownload([&] { return Is("ChatReadView"); }));
    EXPECT_TRUE(detailAsks.empty());
    // Chat "7" exists only in the chat package, so finding it with type 2 shows that this package
    // was read.
    EXPECT_EQ(ChatNovelChapterMgr::Inst().GetChat("7")->chatType, 2);
}

TEST_F(NovelLoadingViewTest, AFailedRefreshOffersRetryWhichRunsEverythingAgain) {
    auto novel = Interactive();
    Open(novel);
    env.RunSeconds(0.4);
    FailDetail();
    ASSERT_TRUE(env.RunUntil([&] { return Is("NormalMessageView"); }));
    EXPECT_EQ(gui::TestDriver::Find("NormalMessageView/contentTxt")->Text(),
              "Failed to load, please try again.");
    EXPECT_EQ(gui::TestDriver::Find("NormalMessageView/btnTxt")->Text(), "Retry");
    // A failed refresh leaves the bar and the text where they were on opening, as no package has
    // been started.
    EXPECT_EQ(Bar(), 0.0);
    EXPECT_EQ(Status(), "Downloading the config");
    EXPECT_TRUE(Is("NovelLoadingView")) << "the loading screen stays under the message";

    ASSERT_TRUE(gui::TestDriver::Tap("NormalMessageView/btn"));
    EXPECT_TRUE(Tracked("novel_load_retry"));
    // The second request is expected right after the tap, with no 0.4 s wait for a fade as on
    // opening.
    EXPECT_EQ(detailAsks.size(), 2u);
    AnswerDetail(novel);
    ASSERT_TRUE(AwaitDownload([&] { return Is("ReadView"); }));
}

TEST_F(NovelLoadingViewTest, BackDuringADownloadFadesOutAndNothingFollows) {
    auto novel = Interactive("hold");
    // An earlier attempt left part of the chapter behind.
    storytest::WriteText(TempOf(STORY, "0"), "PK\x03\x04partial");
    Open(novel);
    env.RunSeconds(0.4);
    AnswerDetail(novel);
    ASSERT_TRUE(AwaitDownload([&] { return server.Holding(); }));

    ASSERT_TRUE(gui::TestDriver::Tap("NovelLoadingView/backBtn"));
    EXPECT_TRUE(Tracked("home_bookdetail_loading_tap_back"));
    ASSERT_TRUE(View());
    // The screen is marked at once but stays alive while it fades, so late callbacks find the mark
    // before the view is gone.
    EXPECT_TRUE(View()->isDestroy);
    env.RunSeconds(0.15);
    ASSERT_TRUE(View());
    EXPECT_LT(View()->ui->Alpha(), 1.0f);
    EXPECT_GT(View()->ui->Alpha(), 0.0f);
    // With the 0.15 s before, this passes the 0.3 s fade, after which both the view and the block
    // on taps must be gone.
    env.RunSeconds(0.3);
    EXPECT_FALSE(Is("NovelLoadingView"));
    EXPECT_FALSE(gui::GRoot::Inst().ModalWaiting());
    // Letting the held transfer go and running on gives its late outcome a chance to appear, so
    // the checks below mean more than that nothing had happened yet.
    server.Release();
    env.RunSeconds(2);
    EXPECT_FALSE(Is("ReadView"));
    EXPECT_FALSE(Is("NormalMessageView")) << "the aborted download's failure is not shown";
    EXPECT_TRUE(fs::exists(TempOf(STORY, "0"))) << "the partial download is kept for next time";
}

TEST_F(NovelLoadingViewTest, BackWhileRefreshingStartsNoDownloadWhenTheAnswerComesLate) {
    auto novel = Interactive();
    Open(novel);
    env.RunSeconds(0.4);
    ASSERT_TRUE(gui::TestDriver::Tap("NovelLoadingView/backBtn"));
    env.RunSeconds(0.4);
    EXPECT_FALSE(Is("NovelLoadingView"));
    // The callbacks outlive the closed screen, so this calls into a load the user has already
    // left. An empty hit list shows that not even the config was requested.
    AnswerDetail(novel);
    env.RunSeconds(1);
    EXPECT_TRUE(server.Hits().empty());
    EXPECT_FALSE(Is("ReadView"));
}

TEST_F(NovelLoadingViewTest, BackWhileTheChapterIsReadOpensNoReader) {
    auto novel = Interactive();
    Open(novel);
    env.RunSeconds(0.4);
    AnswerDetail(novel);
    // The hold is over and the manager reads the chapter; the reader is not open yet.
    ASSERT_TRUE(AwaitDownload([&] { return ChapterMgr::Inst().chapterIndex == 0 && !Is("ReadView"); }));
    ASSERT_TRUE(gui::TestDriver::Tap("NovelLoadingView/backBtn"));
    ASSERT_TRUE(qmtest::PumpUntil([&] { return !Is("NovelLoadingView"); }));
    // The result is dropped on purpose: the wait only gives a reader time to appear, and the next
    // check requires that none did.
    qmtest::PumpUntil([&] { return Is("ReadView"); }, 1);
    EXPECT_FALSE(Is("ReadView"));
    // Back at -1, the manager no longer counts chapter 0 as open, so leaving at this point also
    // undoes the chapter load.
    EXPECT_EQ(ChapterMgr::Inst().chapterIndex, -1);
}

TEST_F(NovelLoadingViewTest, AStoryOfAnUnknownKindGetsTheFailureMessage) {
    // The value 5 stands for a kind the loader does not handle. The message must come without a
    // request for the record and without the status moving on.
    auto novel = storytest::MakeNovel(STORY, static_cast<NovelType>(5));
    Open(novel);
    ASSERT_TRUE(env.RunUntil([&] { return Is("NormalMessageView"); }));
    EXPECT_TRUE(detailAsks.empty());
    EXPECT_EQ(Status(), "Downloading the config");
}

TEST_F(NovelLoadingViewTest, AnInstalledStoryFillsTheBarAtOnceAndEntersAfterTheHold) {
    auto novel = Interactive();
    Open(novel);
    env.RunSeconds(0.4);
    AnswerDetail(novel);
    ASSERT_TRUE(AwaitDownload([&] { return Is("ReadView"); }));
    // The first run installs the story, and its number of requests is the mark the second run is
    // measured against. The same record is opened again, so addresses and md5 values match what is
    // on disk.
    const size_t hits = server.Hits().size();

    NovelMgr::Inst().ReturnToStore(false);
    Open(novel);
    env.RunSeconds(0.4);
    AnswerDetail(novel);
    // Virtual time is enough here because no transfer is expected.
    ASSERT_TRUE(env.RunUntil([&] { return Bar() == 1.0; }));
    EXPECT_EQ(server.Hits().size(), hits) << "nothing is downloaded again";
    env.RunSeconds(0.2);
    EXPECT_FALSE(Is("ReadView"));
    ASSERT_TRUE(env.RunUntil([&] { return Is("ReadView"); }));
}

TEST_F(NovelLoadingViewTest, TheLastTextStaysThroughTheHoldWhateverRotationStillRuns) {
    auto novel = Interactive();
    Open(novel);
    env.RunSeconds(0.4);
    AnswerDetail(novel);
    ASSERT_TRUE(AwaitDownload([&] { return Is("ReadView"); }));
    NovelMgr::Inst().ReturnToStore(false);

    // An earlier run's rotation (a retry leaves it running) is due while the installed story finishes.
    NovelLoadingView* view = Open(novel);
    env.RunSeconds(0.4);
    // Starts a text rotation due in 1.5 s. After 1.35 s the record is answered, so the change
    // falls due about 0.15 s later, inside the 0.3 s hold.
    view->SetDescTxt(0);
    env.RunSeconds(1.35);
    AnswerDetail(novel);
    ASSERT_TRUE(env.RunUntil([&] { return Status() == "Now enjoy your love story"; }));
    // About 1.6 s have now passed since the rotation began, so its change has come due while the
    // hold still has some 0.05 s to run. The last text must have survived it.
    env.RunSeconds(0.25);
    ASSERT_FALSE(Is("ReadView"));
    EXPECT_EQ(Status(), "Now enjoy your love story");
    ASSERT_TRUE(env.RunUntil([&] { return Is("ReadView"); }));
}

}  // namespace

TEST_F(NovelLoadingViewTest, TheCachedCoverShowsAtOnceThenTheBackdropFitsTheScreen) {
    // Holding the chapter keeps the loading screen open while the pictures are checked.
    NovelPtr novel = Interactive("hold");
    novel->iconUrl = server.Url("pkg", "cover.png");
    novel->bgUrl = server.Url("pkg", "backdrop.png");
    server.Put("backdrop.png", qmtest::PngBytes(1500, 1334));
    // The cover is written straight into the cache and never put on the server, so a texture 30
    // wide can only have come from disk.
    const std::string cover = CommonLoadUtil::CacheFileOf(novel->iconUrl);
    storytest::WriteText(cover, qmtest::PngBytes(30, 40));
    NovelLoadingView* view = Open(novel);
    ASSERT_TRUE(view && view->icon);
    ASSERT_TRUE(view->icon->Texture());
    EXPECT_EQ(view->icon->Texture()->Width(), 30) << "the cover from the disk cache, before any download";
    ASSERT_TRUE(
        AwaitDownload([view] { return view->icon->Texture() && view->icon->Texture()->Width() == 1500; }));
    env.RunFrames(1);
    // The backdrop is fitted by height. At 1500 by 1334 it keeps its width of 1500 when the screen
    // is 1334 high, and the surplus width is not squeezed in.
    EXPECT_FLOAT_EQ(view->icon->Height(), gui::GRoot::Inst().Height());
    EXPECT_FLOAT_EQ(view->icon->Width(), 1500) << "wider than the screen: it keeps its proportions";
    EXPECT_TRUE(fs::exists(CommonLoadUtil::CacheFileOf(novel->bgUrl)))
        << "the backdrop is cached for next time";
}
