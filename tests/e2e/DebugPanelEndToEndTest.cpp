// The debug panel end to end: the app started headless on the virtual clock
// against the development service. A release version reaches the panel from
// the drawer's settings through the six swipes and its password; the
// balance, check-in day and service commands act on the running app (the
// service pick ends the main loop 2 s later, and the next start shows it);
// the readers' corner panel jumps to a chapter's line; a debug version
// shows the commands at once and gets the automation driver, unless the
// build carries no debug tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "account/Player.h"
#include "devtools/AutomationHookMgr.h"
#include "devtools/GmGate.h"
#include "devtools/GmView.h"
#include "economy/CheckInMgr.h"
#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "engine/GameObject.h"
#include "engine/Loop.h"
#include "engine/Settings.h"
#include "gui/GButton.h"
#include "gui/GComponent.h"
#include "gui/GRoot.h"
#include "gui/GTextField.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "home/SettingView.h"
#include "model/ReadEvents.h"
#include "net/NetConfig.h"
#include "platform/BridgeHooks.h"
#include "reader/ReadMainControl.h"
#include "reader/chat/ChatReadControls.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "story/ChapterMgr.h"
#include "story/ChatNovelChapterMgr.h"
#include "story/ChatNovelMgr.h"
#include "story/NovelMgr.h"
#include "ui/UIMgr.h"

namespace {

class DebugPanelEndToEndTest : public e2e::AppTest {
protected:
    void TearDown() override {
        BridgeHooks::SetObserver(nullptr);
        GmGate::SetToolsBuiltForTest(wasBuilt);
        GmGate::ResetForTest();
        if (engine::EventBus::HasInst()) engine::EventBus::Inst().UnregisterAll(this);
        AppTest::TearDown();
    }
    static bool Open(const std::string& view) {
        return UIMgr::HasInst() && UIMgr::Inst().CheckViewOpen(view);
    }
    template <class T>
    static T* View(const std::string& name) {
        gui::UIPanel* panel = UIMgr::HasInst() ? UIMgr::Inst().GetView(name) : nullptr;
        return panel ? panel->Owner().GetComponent<T>() : nullptr;
    }
    static GmView* Panel() { return View<GmView>("GmView"); }
    // Shown on screen now (hidden objects and those in hidden groups are not found).
    static bool Shows(const std::string& path) { return gui::TestDriver::Find(path) != nullptr; }
    bool SawToast(const std::string& text) const {
        return std::find(toasts.begin(), toasts.end(), text) != toasts.end();
    }
    // Start-up to the home window; the recommendation is taken as seen and the day's check-in put away.
    void StartAtHome() {
        if (!service) {
            // The service's clock on the device's day, so the check-in's "today" is the device's.
            devservice::ServiceOptions options;
            options.clockOffsetSeconds = engine::Clock::Get().UnixSeconds() - std::time(nullptr);
            StartService(options);
        }
        LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
        LaunchApp();
        ASSERT_TRUE(PumpUntil([] { return Open("HomeView"); })) << env->Log().Dump();
        ASSERT_TRUE(PumpUntil([] { return Open("DailyCheckInView"); })) << env->Log().Dump();
        UIMgr::Inst().CloseView("DailyCheckInView");
        env->RunSeconds(0.5);
        BridgeHooks::SetObserver([this](std::string_view hook, std::string_view arg) {
            if (hook == "OpenTextToast") toasts.emplace_back(arg);
        });
    }
    bool Tap(const std::string& path) {
        return PumpUntil([&] { return !gui::GRoot::Inst().ModalWaiting() && gui::TestDriver::Tap(path); },
                         10);
    }
    void TapAndSettle(const std::string& path) {
        ASSERT_TRUE(Tap(path)) << path << "\n" << gui::TestDriver::DumpTree();
        env->RunSeconds(0.5);
    }
    // Home -> drawer -> settings -> the six swipes -> "gmBtn" -> the panel.
    void OpenPanelFromTheSettings() {
        TapAndSettle("HomeView/topToken/drawerBtn");
        ASSERT_TRUE(Open("HomeDrawerView"));
        TapAndSettle("HomeDrawerView/content/settingBtn");
        ASSERT_TRUE(PumpUntil([] { return Open("SettingView") && !Open("HomeDrawerView"); }))
            << env->Log().Dump();
        env->RunSeconds(0.5);
        SettingView* settings = View<SettingView>("SettingView");
        ASSERT_TRUE(settings && settings->gmBtn);
        EXPECT_FALSE(settings->gmBtn->Visible()) << "locked until the swipes";
        const gui::Vec2 from{375, 1040};  // below the rows: a swipe is no tap on an entry
        for (SwipeKind kind : SettingView::UNLOCK_SEQUENCE) {
            gui::Vec2 to = from;
            if (kind == SwipeKind::Right) to = {from.x + 200, from.y - 40};
            if (kind == SwipeKind::Down) to = {from.x, from.y + 200};
            if (kind == SwipeKind::DownLeft) to = {from.x - 150, from.y + 150};
            if (kind == SwipeKind::DownRight) to = {from.x + 150, from.y + 150};
            gui::TestDriver::DragAt(from, to);
            env->RunFrames(2);
        }
        ASSERT_TRUE(settings->gmBtn->Visible());
        TapAndSettle("SettingView/gmBtn");
        ASSERT_TRUE(PumpUntil([] { return Panel() != nullptr; })) << env->Log().Dump();
        env->RunSeconds(0.5);
    }
    void Unlock() {
        ASSERT_EQ(engine::Settings::Inst().GetString("debug.password").rfind("sha256:", 0), 0u)
            << "the shipped settings hold the panel's password as its digest only";
        ASSERT_TRUE(gui::TestDriver::TypeText("GmView/passwordTxt", PASSWORD));
        TapAndSettle("GmView/confirmBtn");
        ASSERT_TRUE(Shows("GmView/addDiamond"));
    }
    // The testers' password; the shipped settings hold only its digest.
    static constexpr const char* PASSWORD = "915837290";
    std::vector<std::string> toasts;
    bool wasBuilt = GmGate::ToolsBuilt();
};

TEST_F(DebugPanelEndToEndTest, TheSettingsLeadToThePasswordAndTheCommandsActOnTheRunningApp) {
    StartAtHome();
    OpenPanelFromTheSettings();
    EXPECT_TRUE(Shows("GmView/passwordTxt"));
    EXPECT_TRUE(Shows("GmView/confirmBtn"));
    EXPECT_FALSE(Shows("GmView/addDiamond")) << "a release version asks first";

    // A wrong text: nothing happens, and it is nowhere in the log.
    const std::string wrong = "4417720031";
    ASSERT_TRUE(gui::TestDriver::TypeText("GmView/passwordTxt", wrong));
    TapAndSettle("GmView/confirmBtn");
    EXPECT_FALSE(Shows("GmView/addDiamond"));
    EXPECT_TRUE(Shows("GmView/passwordTxt"));
    EXPECT_TRUE(toasts.empty());
    EXPECT_FALSE(env->Log().Contains(wrong));
    Unlock();
    EXPECT_FALSE(Shows("GmView/passwordTxt"));
    EXPECT_FALSE(env->Log().Contains(PASSWORD));

    // 100 diamonds, on the home window's balance bar too.
    auto* bar = gui::TestDriver::Find("HomeView/topToken/diamondTxt");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(Player::Inst().DiamondCnt(), 30);
    EXPECT_EQ(bar->Text(), "30");
    TapAndSettle("GmView/addDiamond");
    EXPECT_TRUE(SawToast("AddDiamond 100 Success"));
    EXPECT_TRUE(env->Log().Contains(engine::LogLevel::Info, "AddDiamond 100 Success"));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 130);
    ASSERT_TRUE(PumpUntil([bar] { return bar->Text() == "130"; }, 5)) << bar->Text();

    // The check-in day: a fetch on the same day answers from memory; one day on, it asks the service.
    CheckInMgr& checkIn = CheckInMgr::Inst();
    int answers = 0;
    checkIn.FetchDailyCheckinMissions([&](auto) { ++answers; });
    EXPECT_EQ(answers, 1) << "the start-up's list, at once";
    const size_t fetches = Requests("/brindle/mission/list");
    ASSERT_EQ(fetches, 1u);
    const int64_t serviceDay = checkIn.latestFetchServerTime;
    EXPECT_EQ(Util::DateDiff(CheckInMgr::DateOfMillis(serviceDay), Util::Now()), 0);
    GmView* panel = Panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->addServerTimeDayBtn->Title(), "+ServerTimeDay: 0");
    TapAndSettle("GmView/addServerTimeDayBtn");
    EXPECT_EQ(panel->addServerTimeDayBtn->Title(), "+ServerTimeDay: 1");
    EXPECT_EQ(panel->decreaseServerTimeDayBtn->Title(), "-ServerTimeDay: 1");
    checkIn.FetchDailyCheckinMissions([&](auto) { ++answers; });
    ASSERT_TRUE(PumpUntil([&] { return answers == 2; })) << env->Log().Dump();
    EXPECT_EQ(Requests("/brindle/mission/list"), fetches + 1);
    EXPECT_EQ(Util::DateDiff(CheckInMgr::DateOfMillis(serviceDay),
                             CheckInMgr::DateOfMillis(checkIn.latestFetchServerTime)),
              1);
    EXPECT_EQ(checkIn.latestFetchServerTime - checkIn.serverRealTime, CheckInMgr::DAY_MILLIS);
}

TEST_F(DebugPanelEndToEndTest, TheTestServicePickStopsTheLoopTwoSecondsLaterAndTheNextStartNamesIt) {
    StartAtHome();
    OpenPanelFromTheSettings();
    Unlock();
    GmView* panel = Panel();
    ASSERT_TRUE(panel && panel->urlTipTxt);
    EXPECT_EQ(panel->urlTipTxt->Text(), "") << "no service picked yet";

    TapAndSettle("GmView/forceUseOfflineUrlBtn");
    const double tapped = engine::Clock::Get().FrameTime() - 0.5;
    EXPECT_TRUE(SawToast("change url wait 2s close app"));
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::GM_CONNECT_URL_TAG, -1), 1);
    EXPECT_EQ(panel->urlTipTxt->Text(), "") << "not refreshed before quitting";
    // The app's own loop, as main runs it: it ends by the panel's quit, with code 0.
    const int code = engine::Loop::Inst().Run(-1, 10);
    const double stopped = engine::Clock::Get().FrameTime();
    EXPECT_EQ(code, 0);
    EXPECT_NEAR(stopped - tapped, GmView::QUIT_DELAY_SECONDS, 0.1);
    EXPECT_TRUE(env->Log().Contains("debug panel: quitting for the next start"));

    // The next start: only the test service answers.
    NewProcess();
    for (const char* other : {"server.url.production", "server.url.development"})
        engine::Settings::Inst().Set(other, "http://127.0.0.1:1");
    StartAtHome();
    EXPECT_EQ(NetConfig::baseUrl, service->Origin());
    ASSERT_TRUE(LocalStorage::GetBool(LocalStorageKeys::GM_SWITCH_ON, false)) << "the switch is stored";
    ASSERT_TRUE(UIMgr::Inst().OpenView("GmView"));  // the settings' button, as above
    env->RunSeconds(0.5);
    panel = Panel();
    ASSERT_TRUE(panel && panel->urlTipTxt);
    EXPECT_EQ(panel->urlTipTxt->Text(), "Offline");
    EXPECT_TRUE(Shows("GmView/passwordTxt")) << "asked again in the next process";
}

class ReaderJumpEndToEndTest : public DebugPanelEndToEndTest {
protected:
    void Listen() {
        engine::EventBus::Inst().Register<ReadNextChatStartEvent>(this,
                                                                  [this](const ReadNextChatStartEvent& e) {
                                                                      if (e.chat)
                                                                          started.push_back(e.chat->id);
                                                                  });
    }
    // Types the chapter and line into the corner panel of `screen` and taps its jump.
    void Jump(const std::string& screen, const std::string& chapter, const std::string& line) {
        const std::string panel = screen + "/gmInfo/";
        ASSERT_TRUE(gui::TestDriver::TypeText(panel + "chapterInputTxt", chapter))
            << gui::TestDriver::DumpTree();
        ASSERT_TRUE(gui::TestDriver::TypeText(panel + "chatIdInputTxt", line));
        ASSERT_TRUE(Tap(panel + "jumpBtn")) << gui::TestDriver::DumpTree();
    }
    // A tester of a release build gives the panel's password first: the corner panel works only then.
    void UnlockTools() {
        ASSERT_TRUE(UIMgr::Inst().OpenView("GmView"));
        env->RunSeconds(0.5);
        Unlock();
        UIMgr::Inst().CloseView("GmView");
        env->RunSeconds(0.5);
    }
    std::vector<std::string> started;
};

// The sample stories open on their chapter 0; the jump goes to a line of chapter 1 (the sample
// scripts number chapter 1's lines from 20001 in the interactive story, from 50001 in the chat one).
TEST_F(ReaderJumpEndToEndTest, TheInteractiveReaderShowsItsPanelAndReopensAtTheTypedLine) {
    StartAtHome();
    LocalStorage::SetBool(LocalStorageKeys::GM_SWITCH_ON, true);
    UnlockTools();
    Listen();
    NovelMgr::Inst().OpenNovelLoading(HomeData::Inst().GetNovelById("101"));
    auto reader = [] { return View<ReadMainControl>("ReadView"); };
    ASSERT_TRUE(PumpUntil([&] { return reader() != nullptr && !started.empty(); })) << env->Log().Dump();
    EXPECT_TRUE(Shows("ReadView/gmInfo"));
    ASSERT_EQ(ChapterMgr::Inst().chapterIndex, 0);
    env->RunSeconds(1);
    EXPECT_EQ(gui::TestDriver::Find("ReadView/gmInfo/chapterIndexTxt")->Text(), "0");

    const std::string line = "20003";
    Jump("ReadView", "1", line);
    EXPECT_EQ(LocalStorage::GetInt("novel_101_chapter_index", -1), 1);
    EXPECT_EQ(LocalStorage::GetString("novel_101_chat_id", ""), line);
    started.clear();
    ASSERT_TRUE(PumpUntil([&] { return reader() != nullptr && !started.empty(); })) << env->Log().Dump();
    EXPECT_EQ(ChapterMgr::Inst().chapterIndex, 1);
    EXPECT_EQ(started.front(), line) << "reopened at the typed line";
    EXPECT_TRUE(Shows("ReadView/gmInfo"));
    // The home window stood only for a moment: nothing of it was built without its package.
    EXPECT_FALSE(env->Log().Contains(engine::LogLevel::Error, "is not loaded")) << env->Log().Dump();
}

TEST_F(ReaderJumpEndToEndTest, TheChatReaderJumpsThroughTheChatStoryManager) {
    StartAtHome();
    LocalStorage::SetBool(LocalStorageKeys::GM_SWITCH_ON, true);
    UnlockTools();
    NovelPtr chat;
    HomeControl::GetTextNovelList([&](std::shared_ptr<TextNovelLists> lists) {
        for (const NovelPtr& novel : lists->chatNovel.list)
            if (novel->id == 201) chat = novel;
    });
    ASSERT_TRUE(PumpUntil([&] { return chat != nullptr; }));
    NovelMgr::Inst().OpenNovelLoading(chat);
    auto thread = [] { return View<ChatReadDialogControl>("ChatReadView"); };
    ASSERT_TRUE(PumpUntil([&] { return thread() != nullptr && thread()->nowChat != nullptr; }))
        << env->Log().Dump();
    EXPECT_TRUE(Shows("ChatReadView/gmInfo"));
    ChatNovelChapterMgr& chapter = ChatNovelChapterMgr::Inst();
    ASSERT_EQ(chapter.chapterIndex, 0);
    env->RunSeconds(1);

    const std::string line = "50003";
    Jump("ChatReadView", "1", line);
    EXPECT_EQ(LocalStorage::GetInt("novel_201_chapter_index", -1), 1);
    EXPECT_EQ(LocalStorage::GetString("novel_201_chat_id", ""), line);
    ASSERT_TRUE(PumpUntil([&] { return thread() == nullptr; })) << "the reader closed";
    ASSERT_TRUE(PumpUntil([&] { return thread() != nullptr && thread()->nowChat != nullptr; }))
        << env->Log().Dump();
    EXPECT_EQ(chapter.chapterIndex, 1);
    EXPECT_EQ(thread()->nowChat->id, line) << "reopened at the typed line";
    ASSERT_TRUE(ChatNovelMgr::Inst().GetCurrentNovel());
    EXPECT_EQ(ChatNovelMgr::Inst().GetCurrentNovel()->id, 201) << "through the chat story manager";
    env->RunSeconds(1);

    // And back to the first chapter, which a chat story counts as 0.
    Jump("ChatReadView", "0", "40002");
    EXPECT_EQ(LocalStorage::GetInt("novel_201_chapter_index", -1), 0);
    ASSERT_TRUE(PumpUntil([&] { return thread() == nullptr; })) << "the reader closed";
    ASSERT_TRUE(PumpUntil([&] { return thread() != nullptr && thread()->nowChat != nullptr; }))
        << env->Log().Dump();
    EXPECT_EQ(chapter.chapterIndex, 0);
    EXPECT_EQ(thread()->nowChat->id, "40002");
}

TEST_F(DebugPanelEndToEndTest, ADebugVersionOpensTheCommandsAndGetsTheDriverOnlyWithTheToolsBuilt) {
    struct Case {
        bool tools;
        bool commands;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.tools ? "tools built" : "tools not built");
        if (service) NewProcess();
        GmGate::SetToolsBuiltForTest(c.tools);
        engine::Settings::Inst().Set("app.version", "1.2.3.4");
        StartAtHome();
        engine::GameObject* hook = engine::Scene::Find("AutomationHookMgr");
        ASSERT_NE(hook, nullptr);
        EXPECT_EQ(hook->GetComponent<AutomationHookMgr>(), nullptr) << "the hook removed itself";
        UiAutomationDriver* driver = hook->GetComponent<UiAutomationDriver>();
        EXPECT_EQ(driver != nullptr, c.commands);
        ASSERT_TRUE(UIMgr::Inst().OpenView("GmView"));
        env->RunSeconds(0.5);
        EXPECT_EQ(Shows("GmView/addDiamond"), c.commands);
        EXPECT_EQ(Shows("GmView/passwordTxt"), !c.commands);
        if (driver) {
            // The driver sees and operates the running app.
            EXPECT_NE(driver->DumpTree().find("addDiamond"), std::string::npos);
            EXPECT_TRUE(driver->Tap("GmView/addDiamond"));
            env->RunFrames(2);
            EXPECT_EQ(Player::Inst().DiamondCnt(), 130);
        }
    }
}

}  // namespace
