// Opening stories end to end, as Play will until the home window exists:
// the app starts against the development service, then a story record from
// the catalogue goes to NovelMgr::Inst().OpenNovelLoading. The loading
// screen refreshes the record (interactive stories), installs the packages
// and asks for the story's reading screen, which is not built yet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AppHarness.h"
#include "gui/GButton.h"
#include "gui/GRoot.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/PathUtil.h"
#include "story/ChapterMgr.h"
#include "story/ChatNovelChapterMgr.h"
#include "story/ChatNovelMgr.h"
#include "story/NovelLoadingView.h"
#include "story/NovelMgr.h"
#include "ui/LoadingProgressCom.h"
#include "ui/UIMgr.h"

namespace {

namespace fs = std::filesystem;

// Runs the loading screen from a catalogue record to the request for a reading screen, with
// service answers that can be delayed or made to fail. StartIntoHome brings the app to the home
// window, a test then hands a record to OpenNovelLoading, and LoadUntilReader pumps frames while
// it samples the bar and the status text. The tests compare these samples, the request and event
// counts and the story managers' state with what the load should leave behind.
constexpr const char* CHAPTER_0 = "/files/packages/story_101_chapter_0.zip";

class StoryLoadingTest : public e2e::AppTest {
protected:
    // Starts the app into (the place of) the home window. With `installFirst`
    // false, start-up counts the recommended story as shown and installs nothing.
    void StartIntoHome(bool installFirst = false, devservice::FaultRule chapterFault = {}) {
        StartService();
        // Stored before LaunchApp, because start-up acts on the flag.
        if (!installFirst) LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
        // The default rule has an empty path and sets no fault. A real one goes in before the
        // launch, so it already holds for requests made during start-up.
        if (!chapterFault.path.empty()) service->Faults().Set(chapterFault);
        LaunchApp();
        ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
    }
    // Looks the screen up afresh and gives null before UIMgr exists and whenever the view is not
    // open. Tests use it as their open check, so a pointer from it should not be kept across
    // pumped frames.
    static NovelLoadingView* View() {
        gui::UIPanel* panel = UIMgr::HasInst() ? UIMgr::Inst().GetView("NovelLoadingView") : nullptr;
        return panel ? panel->Owner().GetComponent<NovelLoadingView>() : nullptr;
    }
    bool AskedFor(const std::string& reader) const {
        return UIMgr::HasInst() && UIMgr::Inst().CheckViewOpen(reader);
    }
    // Pumps until the reader is asked for, noting every bar value and status text on the way.
    bool LoadUntilReader(const std::string& reader) {
        // The condition runs once per poll and stores a value only when it differs from the last
        // one: 0, 0, 0.1, 0.1 becomes 0, 0.1. Sampling comes before the reader check, so a view
        // still there on the final pass adds its last value.
        return PumpUntil([&] {
            if (NovelLoadingView* view = View()) {
                const double bar = view->progress->value;
                if (bars.empty() || bars.back() != bar) bars.push_back(bar);
                const std::string text = view->descTxt->Text();
                if (texts.empty() || texts.back() != text) texts.push_back(text);
            }
            return AskedFor(reader);
        });
    }
    static std::string Temp() { return PathUtil::DataPath() + "books/novel_101_chapter_0.zip.temp"; }

    // Neighbouring entries differ, but a value that comes back after another one is entered again.
    std::vector<double> bars;
    std::vector<std::string> texts;
};

TEST_F(StoryLoadingTest, AnInteractiveStoryRefreshesInstallsAndAsksForItsReaderOnChapterZero) {
    devservice::FaultRule slow;
    slow.path = CHAPTER_0;
    // Long enough for the 1.5 s of the status line's turn, even at slow frames.
    slow.delayMs = 2500;
    StartIntoHome(false, slow);
    NovelPtr novel = HomeData::Inst().GetNovelById("101");
    ASSERT_TRUE(novel);
    // Counted after start-up, so the later comparison sees just the requests made by this load.
    const size_t details = Requests("/brindle/novel/getdetail");

    NovelMgr::Inst().OpenNovelLoading(novel);
    ASSERT_TRUE(View());
    ASSERT_TRUE(LoadUntilReader("ReadView")) << env->Log().Dump();
    // Four values are the least that can pass: 0, 0.1, something strictly between 0.1 and 1, and
    // 1. A bar going 0, 0.1, 1 would fail here.
    ASSERT_GE(bars.size(), 4u) << ::testing::PrintToString(bars);
    EXPECT_EQ(bars.front(), 0.0);
    EXPECT_DOUBLE_EQ(bars[1], 0.1);
    EXPECT_EQ(bars.back(), 1.0);
    EXPECT_TRUE(std::any_of(bars.begin(), bars.end(), [](double b) { return b > 0.1 && b < 1.0; }))
        << "the bar rises while installing: " << ::testing::PrintToString(bars);
    // Compares the whole sequence, so a text that is missing, out of order or shown again after
    // another one fails.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Downloading the config", "Downloading character information",
                                        "Downloading background and music", "Now enjoy your love story"}));
    EXPECT_EQ(Requests("/brindle/novel/getdetail"), details + 1);
    EXPECT_FALSE(View()) << "every view closed for the reader";
    EXPECT_EQ(NovelMgr::Inst().GetId(), 101);
    EXPECT_EQ(ChapterMgr::Inst().chapterIndex, 0);
    EXPECT_TRUE(ChapterMgr::Inst().chatConfig);
    EXPECT_TRUE(ChapterMgr::Inst().GetNextChat("")) << "chapter 0 can be walked";
    // An exact count of one catches an event sent twice as well as one never sent.
    for (const char* event :
         {"novel_load_start", "novel_load_success", "novel_load_duration", "novel_read_success"})
        EXPECT_EQ(Tracked(event), 1u) << event;
}

TEST_F(StoryLoadingTest, AChatStorySkipsTheRefreshAndAsksForTheChatReader) {
    StartIntoHome();
    NovelPtr chat;
    // The callback writes to the local `chat` by reference and may run later, so the pump below
    // has to finish before the record is used. If 201 is not in the list, `chat` stays null and
    // that wait fails.
    HomeControl::GetTextNovelList([&](std::shared_ptr<TextNovelLists> lists) {
        for (const NovelPtr& novel : lists->chatNovel.list)
            if (novel->id == 201) chat = novel;
    });
    ASSERT_TRUE(PumpUntil([&] { return chat != nullptr; }));
    const size_t details = Requests("/brindle/novel/getdetail");

    NovelMgr::Inst().OpenNovelLoading(chat);
    ASSERT_TRUE(LoadUntilReader("ChatReadView")) << env->Log().Dump();
    // The count is unchanged, which shows that no detail request was made for a chat story.
    EXPECT_EQ(Requests("/brindle/novel/getdetail"), details);
    EXPECT_EQ(texts.front(), "Downloading the config");
    EXPECT_EQ(texts.back(), "Now enjoy your love story");
    EXPECT_EQ(ChatNovelMgr::Inst().GetId(), 201);
    EXPECT_EQ(ChatNovelChapterMgr::Inst().chapterIndex, 0);
    EXPECT_TRUE(ChatNovelChapterMgr::Inst().GetNextChat(""));
    EXPECT_EQ(NovelMgr::Inst().GetId(), 0) << "the interactive manager reads no story";
}

TEST_F(StoryLoadingTest, AFailedRefreshShowsTheMessageAndRetrySucceeds) {
    StartIntoHome(true);
    devservice::FaultRule fault;
    fault.path = "/brindle/novel/getdetail";
    fault.status = 500;
    // Just the first request fails, so the one sent by the retry gets through.
    fault.times = 1;
    // Set after start-up, so that no earlier request can use up the single failure.
    service->Faults().Set(fault);
    NovelMgr::Inst().OpenNovelLoading(HomeData::Inst().GetNovelById("101"));
    ASSERT_TRUE(PumpUntil([] { return UIMgr::Inst().CheckViewOpen("NormalMessageView"); }));
    EXPECT_EQ(gui::TestDriver::Find("NormalMessageView/contentTxt")->Text(),
              "Failed to load, please try again.");
    EXPECT_EQ(gui::TestDriver::Find("NormalMessageView/btnTxt")->Text(), "Retry");
    // Taps are blocked while the modal wait is on, so the button is tapped after it ends.
    ASSERT_TRUE(PumpUntil([] { return !gui::GRoot::Inst().ModalWaiting(); }));
    ASSERT_TRUE(gui::TestDriver::Tap("NormalMessageView/btn"));
    ASSERT_TRUE(LoadUntilReader("ReadView")) << env->Log().Dump();
    EXPECT_EQ(Tracked("novel_load_retry"), 1u);
    EXPECT_EQ(ChapterMgr::Inst().chapterIndex, 0);
}

TEST_F(StoryLoadingTest, BackDuringTheDownloadFadesOutKeepsThePartialFileAndOpensNoReader) {
    devservice::FaultRule slow;
    slow.path = CHAPTER_0;
    slow.delayMs = 1500;
    StartIntoHome(false, slow);
    // An interrupted earlier download left the start of chapter 0 behind.
    std::ifstream whole(ContentDir() + CHAPTER_0, std::ios::binary);
    // These 100 bytes are the real beginning of the package, so the planted file is a true prefix
    // that a download can continue.
    std::string head(100, '\0');
    whole.read(head.data(), 100);
    fs::create_directories(fs::path(Temp()).parent_path());
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before
    // loading starts.
    std::ofstream(Temp(), std::ios::binary) << head;

    NovelMgr::Inst().OpenNovelLoading(HomeData::Inst().GetNovelById("101"));
    // The config package is in; chapter 0's download waits on the service.
    ASSERT_TRUE(PumpUntil([&] { return Tracked("novel_load_chapter_start") == 2; })) << env->Log().Dump();
    ASSERT_TRUE(PumpUntil([] { return !gui::GRoot::Inst().ModalWaiting(); }));
    ASSERT_TRUE(gui::TestDriver::Tap("NovelLoadingView/backBtn"));
    ASSERT_TRUE(View());
    EXPECT_TRUE(gui::GRoot::Inst().ModalWaiting()) << "taps are blocked while it fades out";
    ASSERT_TRUE(PumpUntil([] { return View() == nullptr; }));
    // Long enough for the delayed answer to have come and gone.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1800);
    // Measured in real time: 1800 ms from here outlasts the 1500 ms delay of a request that is
    // already under way. The result is ignored, as the pump just keeps frames running so that a
    // late answer would be handled.
    PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_FALSE(AskedFor("ReadView"));
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("NormalMessageView"));
    ASSERT_TRUE(fs::exists(Temp())) << "the partial download is kept for resuming";
    // More than 100 bytes is fine, since the download may have added some; fewer would mean the
    // planted start was lost.
    EXPECT_GE(fs::file_size(Temp()), 100u);
    EXPECT_EQ(Tracked("home_bookdetail_loading_tap_back"), 1u);
}

}  // namespace
