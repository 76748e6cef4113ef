// Reading the interactive sample story end to end: the app starts against the
// development service, the story resumes on the last line of its second
// chapter, the third chapter's package fails until the user retries, and the
// story ends on the end page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppHarness.h"
#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "engine/Loop.h"
#include "gui/GRoot.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "home/HomeData.h"
#include "model/AccountEvents.h"
#include "model/ReadEvents.h"
#include "reader/ReadDialogControl.h"
#include "reader/ReadMainControl.h"
#include "reader/ReadMaskControl.h"
#include "reader/ReadShowDialog.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/ChapterMgr.h"
#include "story/NovelMgr.h"
#include "ui/TextToastView.h"
#include "ui/UIMgr.h"

namespace {

constexpr const char* CHAPTER_2 = "/files/packages/story_101_chapter_2.zip";
// The last line of the sample story's second chapter (index 1).
constexpr const char* LAST_OF_CHAPTER_1 = "20019";

double Now() {
    return engine::Clock::Get().MonotonicSeconds();
}

class InteractiveReadingTest : public e2e::AppTest {
protected:
    void TearDown() override {
        engine::EventBus::Inst().UnregisterAll(this);
        AppTest::TearDown();
    }
    void Listen() {
        auto& bus = engine::EventBus::Inst();
        bus.Register<ReadNextChatStartEvent>(this, [this](const ReadNextChatStartEvent& e) {
            starts.push_back(e.chat ? e.chat->id : "null");
            startTimes.push_back(Now());
        });
        bus.Register<ReadNextChatDoneEvent>(
            this, [this](const ReadNextChatDoneEvent& e) { dones.push_back(e.chat->id); });
        bus.Register<DoBeforeNextChapterStartEvent>(
            this, [this](const DoBeforeNextChapterStartEvent&) { changeAt = Now(); });
    }
    static ReadMainControl* Engine() {
        gui::UIPanel* panel = UIMgr::HasInst() ? UIMgr::Inst().GetView("ReadView") : nullptr;
        return panel ? panel->Owner().GetComponent<ReadMainControl>() : nullptr;
    }
    static bool Open(const std::string& view) {
        return UIMgr::HasInst() && UIMgr::Inst().CheckViewOpen(view);
    }
    static TextToastView* Toast() {
        engine::GameObject* toast = engine::Scene::Find("TextToastView");
        return toast ? toast->GetComponent<TextToastView>() : nullptr;
    }
    static std::string Text(const std::string& path) {
        gui::GObject* object = gui::TestDriver::Find(path);
        return object ? object->Text() : "(none)";
    }
    bool Done(const std::string& id) {
        return PumpUntil([&] {
            ReadMainControl* engine = Engine();
            return engine && engine->currentChatFinished && !dones.empty() && dones.back() == id;
        });
    }
    bool Tap(const std::string& path) {
        if (!PumpUntil([] { return !gui::GRoot::Inst().ModalWaiting(); })) return false;
        return gui::TestDriver::Tap(path);
    }
    // Leaves the current line: the first tap completes its typing when it still types.
    bool Leave() {
        const size_t before = starts.size();
        if (!Tap("ReadView/globalTouch")) return false;
        if (starts.size() == before && !Tap("ReadView/globalTouch")) return false;
        return starts.size() == before + 1;
    }

    std::vector<std::string> starts, dones;
    std::vector<double> startTimes;
    double changeAt = -1;
};

TEST_F(InteractiveReadingTest, ResumesRetriesTheNextChapterWalksItAndEndsOnTheEndPage) {
    StartService();
    devservice::FaultRule fault;
    fault.path = CHAPTER_2;
    fault.status = 500;
    service->Faults().Set(fault);
    LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
    LaunchApp();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
    LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(101), 1);
    LocalStorage::SetString(LocalStorageKeys::GetChatIdKey(101), LAST_OF_CHAPTER_1);
    Listen();

    NovelMgr::Inst().OpenNovelLoading(HomeData::Inst().GetNovelById("101"));
    ASSERT_TRUE(PumpUntil([] { return Engine() != nullptr; })) << env->Log().Dump();
    ReadMainControl* engine = Engine();
    ReadMaskControl* mask = engine->maskControl;
    ASSERT_TRUE(mask && mask->fullMask);
    EXPECT_TRUE(mask->fullMask->Visible()) << "the reader opens from black";

    // The stored line is shown again, typing; a tap completes it and stays.
    ASSERT_TRUE(Done(LAST_OF_CHAPTER_1)) << env->Log().Dump();
    EXPECT_EQ(starts, (std::vector<std::string>{LAST_OF_CHAPTER_1}));
    ReadCenterDialog* center = engine->dialogControl->centerDialog.get();
    EXPECT_FALSE(center->contentFinishShow) << "still typing";
    ASSERT_TRUE(Tap("ReadView/globalTouch"));
    EXPECT_TRUE(center->contentFinishShow);
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_EQ(Text("ReadView/CenterDialogNode/CenterDialog/contentTxt"),
              "For the first time in nine nights, the light turns.");

    // The preload of the last chapter (index 2) fails without a word.
    ASSERT_TRUE(PumpUntil([this] { return Tracked("novel_preload_next_chapter_fail") == 1; }))
        << env->Log().Dump();
    EXPECT_FALSE(engine->isPreloading);
    EXPECT_FALSE(Open("NormalMessageView"));
    EXPECT_FALSE(Open("LoadingWaitView"));

    // Leaving the line: the wait downloads again, fails and shows the message over "loading...".
    ASSERT_TRUE(Tap("ReadView/globalTouch"));
    EXPECT_EQ(starts.back(), "null");
    ASSERT_TRUE(PumpUntil([] { return Open("NormalMessageView"); })) << env->Log().Dump();
    EXPECT_EQ(Text("NormalMessageView/contentTxt"),
              "The resource download failed due to unknown reasons, please try again.");
    EXPECT_EQ(Text("NormalMessageView/btnTxt"), "Retry");
    EXPECT_TRUE(Open("LoadingWaitView"));
    EXPECT_EQ(Tracked("novel_wait_load_next_chapter_start"), 1u);
    EXPECT_EQ(Tracked("novel_wait_load_next_chapter_fail"), 1u);
    EXPECT_EQ(Tracked("nextchapter_loadingfail_page"), 1u);
    EXPECT_EQ(ChapterMgr::Inst().chapterIndex, 1) << "the reading position does not change";

    // Retry with the service mended: installed, black in 1.5 s, then its intro unfolds.
    service->Faults().Clear(CHAPTER_2);
    ASSERT_TRUE(Tap("NormalMessageView/btn"));
    ASSERT_TRUE(PumpUntil([this] { return changeAt >= 0; })) << env->Log().Dump();
    EXPECT_EQ(Tracked("novel_wait_load_next_chapter_retry"), 1u);
    EXPECT_EQ(Tracked("novel_wait_load_next_chapter_success"), 1u);
    EXPECT_FALSE(Open("LoadingWaitView"));
    EXPECT_FALSE(Open("NormalMessageView"));
    ASSERT_TRUE(PumpUntil([this] { return starts.back() == "30001"; })) << env->Log().Dump();
    const double black = startTimes.back() - changeAt;
    EXPECT_GE(black, 1.5);
    EXPECT_LT(black, 1.6);
    EXPECT_FLOAT_EQ(mask->fullMask->Alpha(), 1) << "the new chapter is staged behind the black";
    EXPECT_EQ(ChapterMgr::Inst().chapterIndex, 2);
    ASSERT_TRUE(Done("30001"));
    ReadIntroDialog* intro = engine->dialogControl->introDialog.get();
    ASSERT_TRUE(intro->dialogUI);
    EXPECT_GT(intro->dialogUI->ScaleY(), 0.5f);
    EXPECT_EQ(Text("ReadView/IntroDialogNode/IntroDialog/contentTxt"), "Chapter 2: Morning Tide");

    // The walk of chapter 2 (index 2): the score gate picks the line for 4 points or fewer.
    std::vector<std::string> walked = {"30001"};
    while (walked.back() != "30010") {
        ASSERT_TRUE(Leave()) << "left " << walked.back();
        ASSERT_TRUE(Done(starts.back())) << env->Log().Dump();
        walked.push_back(dones.back());
        ASSERT_LT(walked.size(), 12u);
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"30001", "30002", "30003", "30004", "30005", "30006", "30007",
                                                "30009", "30010"}));
    // The timed boat choice, left alone, takes its free option at 3 s.
    EXPECT_FALSE(engine->globalTouch->Touchable()) << "a choice is left by an option";
    ASSERT_TRUE(Done("30011")) << env->Log().Dump();
    EXPECT_TRUE(env->Log().Contains("took its free option 0 by itself"));
    ASSERT_TRUE(Leave());
    ASSERT_TRUE(Done("30013")) << env->Log().Dump();
    EXPECT_EQ(Text("ReadView/CenterDialogNode/CenterDialog/contentTxt"), "The End... for now.");

    // Leaving the last line: its toast for 2 s, the end page, the last index stored.
    ASSERT_TRUE(Leave());
    const double toastAt = Now();
    EXPECT_EQ(starts.back(), "null");
    TextToastView* toast = Toast();
    ASSERT_TRUE(toast && toast->contentTxt);
    EXPECT_EQ(toast->contentTxt->Text(), "Thanks for reading the sample story.");
    ASSERT_TRUE(PumpUntil([this] { return env->Log().Contains("game over."); })) << env->Log().Dump();
    EXPECT_EQ(Tracked("open_novel_over"), 1u);
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::GetCompleteChapterIndexKey(101), 0), 2);
    EXPECT_TRUE(Open("ReadOverView") || env->Log().Contains("ReadOverView"));
    engine::RunSeconds(toastAt + 1.9 - Now());
    EXPECT_TRUE(Toast()) << "still shown at 1.9 s";
    ASSERT_TRUE(PumpUntil([] { return Toast() == nullptr; }));
    EXPECT_GE(Now() - toastAt, 2.0);

    // Return: "reading_exit", the story's progress event, then home with an upload asked for
    // (a guest has no cloud copy to send it to). The end page covers the reading screen, so
    // the return button is clicked behind it.
    int uploads = 0;
    std::vector<int> progressed;
    engine::EventBus::Inst().Register<UploadGameDataEvent>(this,
                                                           [&](const UploadGameDataEvent&) { ++uploads; });
    engine::EventBus::Inst().Register<ReadProgressUpdateEvent>(
        this, [&](const ReadProgressUpdateEvent& e) { progressed.push_back(e.novelId); });
    EXPECT_FALSE(gui::TestDriver::Tap("ReadView/returnBtn")) << "covered by the end page";
    engine->returnBtn->onClick.Call(engine->returnBtn);
    EXPECT_EQ(Tracked("reading_exit"), 1u);
    EXPECT_EQ(progressed, std::vector<int>{101});
    EXPECT_EQ(uploads, 1);
    EXPECT_FALSE(Open("ReadView"));
    EXPECT_FALSE(Open("ReadOverView"));
    EXPECT_EQ(NovelMgr::Inst().GetId(), 0) << "the story's state is cleared";
}

}  // namespace
