// The start-up sequence end to end, headless: the start scene's objects on the
// virtual clock, a loopback service for the forced-update query and a desktop
// bridge that records what the sequence asks of the native side.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "app/Main.h"
#include "app/StartMgr.h"
#include "engine/EventBus.h"
#include "engine/Loop.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "gui/GRoot.h"
#include "gui/TestDriver.h"
#include "gui/UIPackage.h"
#include "model/AppEvents.h"
#include "net/NetConfig.h"
#include "platform/BridgeHooks.h"
#include "platform/SDKInterface.h"
#include "platform/SDKMgr.h"
#include "platform/TimeLog.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnv.h"
#include "ui/UIMgr.h"

namespace {

using qmtest::PumpUntil;

// Belongs to the fixture and is shared with the bridge by pointer, so a test can read it, or
// change the free memory, while the app runs. The default of 1 GiB is above the low-storage limit
// of 524288000 bytes, so no alert comes up unless a test lowers it.
struct BridgeRecord {
    int pushRegistrations = 0;
    std::vector<std::string> openedUrls;
    int64_t freeMemory = 1073741824;
};

class RecordingBridge : public SDKInterface {
public:
    // The record is borrowed and must outlive the bridge.
    explicit RecordingBridge(BridgeRecord* record) : record_(record) {}
    void RegisterPushNotifications() override { ++record_->pushRegistrations; }
    void OpenUrl(const std::string& url) override { record_->openedUrls.push_back(url); }
    int64_t GetFreeMemory() override { return record_->freeMemory; }

private:
    BridgeRecord* record_;
};

// Created after the start scene's objects: its creation hook runs after the
// bridge made its implementation and before any start hook.
class InstallRecordingBridge : public engine::Component {
public:
    explicit InstallRecordingBridge(BridgeRecord* record) : record_(record) {}
    void Awake() override { SDKMgr::Inst().UseInterface(std::make_unique<RecordingBridge>(record_)); }

private:
    BridgeRecord* record_;
};

// Each test starts the real start scene and pumps frames until the home view is open or an alert
// holds the sequence. Evidence comes from four places: the service's query count, the bridge's
// record, the events caught on the bus and the lines in the log.
class StartSequenceTest : public qmtest::EngineTest {
protected:
    void SetUp() override {
        LocalStorage::ClearUploadData();
        TimeLog::ResetForTests();
        NetConfig::ResetForTests();
        gui::GRoot::Inst().Reset();
        http.server.Get("/brindle/forceupdate", [this](const httplib::Request&, httplib::Response& res) {
            // The lock lets a test replace the answer between runs while the server's thread may
            // be reading it.
            std::lock_guard lock(mutex);
            ++forceUpdateQueries;
            res.status = answerStatus;
            res.set_content(answer, "application/json");
        });
        // The preload's catalogue and banners: an empty catalogue recommends no story.
        http.server.Get("/brindle/novel/v2/homepage", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                R"({"errno":0,"errmsg":"","data":{"category":[],"recommend":{"list":[],"count":0},)"
                R"("unixTime":1767225600}})",
                "application/json");
        });
        http.server.Get("/brindle/novel/listbanner", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"errno":0,"errmsg":"","data":{"list":[],"count":0}})", "application/json");
        });
        // One request per connection, so stopping the server never waits on a kept-alive one.
        http.server.set_keep_alive_max_count(1);
        http.Start();
        // The server is started first, because its address has to be in the settings before the
        // start scene sends its first request.
        engine::Settings::Inst().Set("server.url.production", http.Url());
        auto& bus = engine::EventBus::Inst();
        // Registered before the app starts, so that the first progress values are caught as well.
        bus.Register<UpdateBigLoadingProgressEvent>(
            this, [this](const UpdateBigLoadingProgressEvent& e) { progress.push_back(e.progress); });
        bus.Register<GameReEnterEvent>(this, [this](const GameReEnterEvent&) { ++reEnters; });
    }
    void TearDown() override {
        // The server stops first, so no request reaches the fixture while it is taken down. The
        // scene's objects go next, before the interface root and the packages they draw from.
        http.Stop();
        engine::Scene::Clear();
        gui::GRoot::Inst().Reset();
        gui::UIPackage::RemoveAllPackages();
        NetConfig::ResetForTests();
        TimeLog::ResetForTests();
        LocalStorage::ClearUploadData();
    }

    void Answer(int status, const std::string& body) {
        std::lock_guard lock(mutex);
        answerStatus = status;
        answer = body;
    }
    // The value is pasted in as raw JSON, so a number and a quoted number can both be sent.
    static std::string ForceUpdate(const std::string& value) {
        return R"({"errno":0,"errmsg":"","data":{"forceUpdate":)" + value + "}}";
    }
    void StartApp() {
        Main::BuildStartScene();
        // The bridge object must be added after the start scene is built, or the app's own
        // implementation would replace the recording one.
        engine::Scene::Create("Bridge")->AddComponent<InstallRecordingBridge>(&bridge);
    }
    size_t Sent(const std::string& event) {
        size_t n = 0;
        for (const auto& line : env.Log().Lines())
            if (line.text.find("[Sensors Log] " + event + " ") != std::string::npos) ++n;
        return n;
    }
    bool ReachedHome() { return UIMgr::Inst().CheckViewOpen("HomeView"); }

    qmtest::LoopbackHttpServer http;
    std::mutex mutex;
    int answerStatus = 200;
    std::string answer = ForceUpdate("0");
    int forceUpdateQueries = 0;
    BridgeRecord bridge;
    std::vector<float> progress;
    int reEnters = 0;
};

TEST_F(StartSequenceTest, FirstRunReachesHomeThenARestartRunsItAgainWithoutTheFirstRunSteps) {
    // Taken before the start, as the lower bound for the activation time.
    const int64_t ticksAtStart = Util::LocalTicks();
    StartApp();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env.Log().Dump();

    EXPECT_EQ(forceUpdateQueries, 1);
    EXPECT_EQ(bridge.pushRegistrations, 1);
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::hasLegalDlgShowed, false));
    // The activation time is the local time in 100-ns ticks, after the 0.8 s cover fade.
    const int64_t activated = LocalStorage::GetLongInt(LocalStorageKeys::ACTIVATE_TIME);
    // With 10,000,000 ticks to the second, 8 x that / 10 is 8,000,000 ticks, the 0.8 s of the
    // fade. The upper bound of a minute only rules out a wrong unit or time zone.
    EXPECT_GE(activated, ticksAtStart + 8 * DateTime::TICKS_PER_SECOND / 10);
    EXPECT_LT(activated, ticksAtStart + 60 * DateTime::TICKS_PER_SECOND);
    // Two zeros come before the preload reports its own four values.
    EXPECT_EQ(progress, (std::vector<float>{0, 0, 0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(Sent("startup_loading_page_show"), 1u);
    EXPECT_EQ(Sent("startup_loading_page_time"), 1u);
    EXPECT_TRUE(env.Log().Contains("\"startup_load_novel\":false"));
    EXPECT_EQ(Sent("app_launch_time"), 1u);
    // Home is the only view left, so the loading view has been closed.
    EXPECT_EQ(UIMgr::Inst().GetViewCount(), UIMgr::Inst().CheckViewOpen("HomeView") ? 1 : 0);
    EXPECT_FALSE(gui::GRoot::Inst().ModalWaiting());

    // Progress and log are cleared so that the checks below see the second run alone; the query
    // and push counts go on from the first.
    progress.clear();
    env.Log().Clear();
    StartMgr::Inst().ReEnter();
    // The event is already counted with no frame run in between, so ReEnter sends it during the
    // call.
    EXPECT_EQ(reEnters, 1);
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env.Log().Dump();
    // A second query proves that the sequence really ran again and the wait didn't just find the
    // home view of the first run still open.
    EXPECT_EQ(forceUpdateQueries, 2);
    EXPECT_EQ(bridge.pushRegistrations, 1) << "the first-run steps run once";
    EXPECT_EQ(LocalStorage::GetLongInt(LocalStorageKeys::ACTIVATE_TIME), activated);
    EXPECT_EQ(progress, (std::vector<float>{0, 0, 0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(Sent("app_launch_time"), 0u) << "only the first launch of the process is reported";
    EXPECT_EQ(Sent("startup_loading_page_time"), 1u);
}

TEST_F(StartSequenceTest, ARestartAskedForOnTheBusRunsTheSequenceAgainOnce) {
    StartApp();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env.Log().Dump();
    env.Log().Clear();
    engine::EventBus::Inst().Send(RequestReEnterEvent{});
    // One request leads to one re-entry event, sent before Send returns.
    EXPECT_EQ(reEnters, 1);
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env.Log().Dump();
    EXPECT_EQ(forceUpdateQueries, 2);
}

// The name becomes the end of the test's name, so it may hold only letters, digits and
// underscores. The function gets the path of the closed store and damages what lies there.
struct DamagedStoreCase {
    const char* name;
    std::function<void(const std::string& path)> arrange;
};

class DamagedStoreAtStartTest : public StartSequenceTest,
                                public ::testing::WithParamInterface<DamagedStoreCase> {};

// A damaged store is set aside when it is opened (before the start scene, as
// the executable does); start-up tells the user and goes on as a first start.
TEST_P(DamagedStoreAtStartTest, ADamagedStoreAtStartUpIsSetAsideAndTheUserIsTold) {
    // The store has to be closed before its file is replaced. Opening it again must succeed
    // despite the damage and report where the old content went.
    engine::Preferences::Inst().Close();
    GetParam().arrange(env.DataDir() + "/preferences.db");
    ASSERT_TRUE(engine::Preferences::Inst().Open());
    const std::string aside = engine::Preferences::Inst().MovedAside();
    ASSERT_FALSE(aside.empty());
    StartApp();
    // The message is awaited before the home view because it is looked up in the live interface
    // tree, where it can be found only while it is shown.
    ASSERT_TRUE(PumpUntil([] {
        return gui::TestDriver::DumpTree().find(Main::DAMAGED_STORE_TEXT) != std::string::npos;
    })) << gui::TestDriver::DumpTree();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env.Log().Dump();
    EXPECT_TRUE(std::filesystem::exists(aside));
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::hasLegalDlgShowed, false))
        << "the fresh store is written";
    // The whole log is counted, from the opening to the home view, so an error repeated by later
    // reads or writes would be noticed.
    size_t storeErrors = 0;
    for (const auto& line : env.Log().Lines())
        if (line.level == engine::LogLevel::Error && line.text.find("preferences: ") != std::string::npos)
            ++storeErrors;
    EXPECT_EQ(storeErrors, 1u) << "one line says what happened, none follow";
}

INSTANTIATE_TEST_SUITE_P(
    Stores, DamagedStoreAtStartTest,
    ::testing::Values(DamagedStoreCase{"NotADatabase",
                                       [](const std::string& path) {
                                           // The text fills 4096 bytes with the same letter, so
                                           // the file exists and has content but isn't a database.
                                           std::ofstream(path, std::ios::binary) << std::string(4096, 'x');
                                       }},
                      DamagedStoreCase{"AFolder",
                                       [](const std::string& path) {
                                           // The file has to go first, since no directory can be
                                           // created at a path that a file occupies. The inner
                                           // folder keeps the directory from being empty, so a
                                           // plain remove couldn't clear it away.
                                           std::filesystem::remove(path);
                                           std::filesystem::create_directories(path + "/old");
                                       }}),
    [](const ::testing::TestParamInfo<DamagedStoreCase>& info) { return info.param.name; });

TEST_F(StartSequenceTest, GoingToTheBackgroundAndBackSendsTheLifecycleEvents) {
    std::vector<std::string> events;
    auto& bus = engine::EventBus::Inst();
    bus.Register<OnAppPauseEvent>(this, [&](const OnAppPauseEvent&) { events.push_back("pause"); });
    bus.Register<OnAppResumeEvent>(this, [&](const OnAppResumeEvent&) { events.push_back("resume"); });
    StartApp();
    // One frame gets the start scene going, yet leaves it far from the home view, so the pause
    // falls into the start-up.
    engine::RunFrames(1);
    // Pause and resume work in every state, also during start-up.
    engine::Loop::Inst().SetPaused(true);
    EXPECT_TRUE(BridgeHooks::AudioPaused());
    engine::Loop::Inst().SetPaused(false);
    EXPECT_FALSE(BridgeHooks::AudioPaused());
    // The wall clock moves only after the resume, so the whole 90 s belong to the stretch that the
    // next pause reports, as 90000.0 ms. There were two pauses but one report, which means that
    // the first pause, with no resume before it, sent none.
    env.Clock().AdvanceWall(90);
    engine::Loop::Inst().SetPaused(true);
    EXPECT_EQ(events, (std::vector<std::string>{"pause", "resume", "pause"}));
    EXPECT_TRUE(env.Log().Contains("_onGameHide"));
    EXPECT_TRUE(env.Log().Contains("_onGameShow"));
    // The use time runs from the resume to the next pause.
    EXPECT_EQ(Sent("app_use_time"), 1u);
    EXPECT_TRUE(env.Log().Contains("\"duration\":90000.0")) << env.Log().Dump();
    engine::Loop::Inst().SetPaused(false);
    // The interrupted sequence still has to reach its end.
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env.Log().Dump();
}

// Only the integer 1 holds the sequence. Another number, a quoted 1, an absent field, an error
// answer and a failed request all let it go on. The stopping case stands last because the app then
// stays at the alert and couldn't serve a further case.
TEST_F(StartSequenceTest, OnlyAForcedUpdateStopsTheSequence) {
    struct Case {
        int status;
        std::string body;
        bool stops;
    } cases[] = {
        {200, ForceUpdate("0"), false},
        {200, ForceUpdate("2"), false},
        {200, ForceUpdate("\"1\""), false},  // not an integer: a failed query
        {200, R"({"errno":0,"errmsg":"","data":{}})", false},
        {200, R"({"errno":3,"errmsg":"busy","data":null})", false},
        {500, "oops", false},
        {200, ForceUpdate("1"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // The answer must be in place before the sequence starts, as the query is sent early in
        // it.
        Answer(c.status, c.body);
        const int queriesBefore = forceUpdateQueries;
        env.Log().Clear();
        // The first case builds the app; the later ones restart the one that is already running,
        // so the fixture's counts keep growing and each case compares with its own starting value.
        if (!StartMgr::HasInst()) {
            StartApp();
        } else {
            StartMgr::Inst().ReEnter();
        }
        // Waiting for a new query keeps the checks below from being met by the home view of the
        // case before.
        ASSERT_TRUE(PumpUntil([&] { return forceUpdateQueries > queriesBefore; }));
        if (c.stops) {
            ASSERT_TRUE(PumpUntil([] { return UIMgr::Inst().CheckViewOpen("AlertMessageView"); }))
                << env.Log().Dump();
            // These frames give the sequence time to go on if the alert didn't hold it.
            engine::RunFrames(120);
            EXPECT_EQ(Sent("startup_loading_page_show"), 0u);
            EXPECT_FALSE(ReachedHome());
            ASSERT_TRUE(gui::TestDriver::Tap("AlertMessageView/confirmBtn")) << gui::TestDriver::DumpTree();
            engine::RunFrames(2);
            // The earlier cases opened no address, so this one is the first and comes from the
            // confirm button.
            ASSERT_EQ(bridge.openedUrls.size(), 1u);
            EXPECT_EQ(bridge.openedUrls[0], engine::Settings::Inst().GetString("store.link"));
            engine::RunFrames(120);
            EXPECT_FALSE(ReachedHome()) << "nothing leads on from the update alert";
        } else {
            ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env.Log().Dump();
            EXPECT_EQ(Sent("startup_loading_page_show"), 1u);
        }
    }
}

// The limit is 500 x 1024 x 1024 = 524288000 bytes: one byte less brings the alert, the exact
// value doesn't. Zero and negative values aren't taken as low storage and let the sequence pass.
TEST_F(StartSequenceTest, LowStorageWaitsForTheAlertsButton) {
    struct Case {
        int64_t freeBytes;
        bool alert;
    } cases[] = {{524287999, true}, {524288000, false}, {0, false}, {-5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freeBytes);
        // The bridge reads the record on each query, so the new value counts for the next run
        // without another bridge being installed.
        bridge.freeMemory = c.freeBytes;
        env.Log().Clear();
        if (!StartMgr::HasInst())
            StartApp();
        else
            StartMgr::Inst().ReEnter();
        engine::RunFrames(60);  // past the cover's fade
        if (c.alert) {
            ASSERT_TRUE(UIMgr::Inst().CheckViewOpen("AlertMessageView"));
            engine::RunFrames(120);
            EXPECT_EQ(Sent("startup_loading_page_show"), 0u) << "the sequence waits for the button";
            // Unlike the forced update's alert, this one lets the sequence go on once it is
            // confirmed, and home is reached in every case.
            ASSERT_TRUE(gui::TestDriver::Tap("AlertMessageView/confirmBtn")) << gui::TestDriver::DumpTree();
        }
        ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env.Log().Dump();
    }
}

}  // namespace
