// Start-up end to end: the loading screen fills up while the app signs in,
// fetches the catalogue and banners and installs the recommended sample story,
// then it opens the home window; a failed fetch offers "Retry"; a forced update
// stops at its alert; a second launch finds the story installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "AppHarness.h"
#include "app/GamePreload.h"
#include "app/StartMgr.h"
#include "engine/Loop.h"
#include "gui/GButton.h"
#include "gui/GTextField.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/PathUtil.h"
#include "ui/BigLoadingView.h"
#include "ui/LoadingProgressCom.h"
#include "ui/UIMgr.h"

namespace {

namespace fs = std::filesystem;

// The sample catalogue recommends its interactive story.
constexpr int RECOMMENDED_ID = 101;

class StartUpTest : public e2e::AppTest {
protected:
    static std::string StoryDir() {
        return PathUtil::DataPath() + "books/novel_" + std::to_string(RECOMMENDED_ID);
    }

    BigLoadingView* LoadingScreen() const {
        gui::UIPanel* panel = UIMgr::HasInst() ? UIMgr::Inst().GetView("BigLoadingView") : nullptr;
        return panel ? panel->Owner().GetComponent<BigLoadingView>() : nullptr;
    }
    static std::string TextOf(const std::string& path) {
        gui::GObject* object = gui::TestDriver::Find(path);
        return object ? object->Text() : "(missing " + path + ")";
    }
    // A returning user (the last account signs in again at start-up) whose
    // first banner fetch fails: start-up stops at the retry message.
    void LaunchWithOneFailedBannerFetch() {
        StartService();
        LocalStorage::SetInt(LocalStorageKeys::LAST_LOGIN_CHANNEL, 1);
        devservice::FaultRule fault;
        fault.path = "/brindle/novel/listbanner";
        fault.status = 500;
        fault.times = 1;
        service->Faults().Set(fault);
        LaunchApp();
        ASSERT_TRUE(PumpUntil([] {
            return UIMgr::HasInst() && UIMgr::Inst().CheckViewOpen("NormalMessageView");
        })) << env->Log().Dump();
    }
    // The progress values from `from` on: exactly `head`, then values within
    // [head.back(), 1] that never go down, ending in 1.
    void ExpectProgress(size_t from, const std::vector<float>& head) {
        ASSERT_GE(Progress().size(), from + head.size()) << ::testing::PrintToString(Progress());
        const std::vector<float> got(Progress().begin() + from, Progress().end());
        EXPECT_EQ(std::vector<float>(got.begin(), got.begin() + head.size()), head)
            << ::testing::PrintToString(got);
        for (size_t i = head.size(); i < got.size(); ++i) {
            EXPECT_GE(got[i], got[i - 1]) << ::testing::PrintToString(got);
            EXPECT_LE(got[i], 1.0f);
        }
        EXPECT_EQ(got.back(), 1.0f);
    }
};

TEST_F(StartUpTest, AFirstStartFillsTheLoadingScreenInstallsTheRecommendedStoryAndOpensHome) {
    StartService();
    LaunchApp();
    ASSERT_TRUE(PumpUntil([this] { return LoadingScreen() != nullptr; }));
    BigLoadingView* screen = LoadingScreen();
    ASSERT_TRUE(screen->progressBar && screen->firstBg && screen->descTxt);
    EXPECT_NE(std::find(screen->descList.begin(), screen->descList.end(), screen->descTxt->Text()),
              screen->descList.end());
    EXPECT_EQ(Requests("/brindle/forceupdate"), 0u) << "the cover fades out first";

    // What the bar shows while start-up runs.
    std::vector<int> shown;
    auto watch = [&] {
        if (BigLoadingView* s = LoadingScreen(); s && s->progressBar && s->progressBar->valTxt) {
            const int percent = std::stoi(s->progressBar->valTxt->Text());
            if (shown.empty() || shown.back() != percent) shown.push_back(percent);
        }
        return ReachedHome();
    };
    ASSERT_TRUE(PumpUntil(watch)) << env->Log().Dump();

    ExpectProgress(0, {0, 0, 0.1f, 0.2f, 0.3f, 0.4f});
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << ::testing::PrintToString(shown);
    EXPECT_GT(shown.back(), 0) << "the bar filled up on the way";

    EXPECT_EQ(Requests("/brindle/passport/login"), 0u) << "nobody signed in before";
    EXPECT_EQ(Requests("/brindle/novel/v2/homepage"), 1u);
    EXPECT_EQ(Requests("/brindle/novel/listbanner?bannerType=1"), 1u);
    EXPECT_EQ(Requests("/brindle/novel/getdetail?id=101"), 1u);
    EXPECT_TRUE(fs::exists(StoryDir() + "/config/bgm_config.json")) << "the config package is installed";
    EXPECT_TRUE(env->Log().Contains("\"startup_load_novel\":true"));
    EXPECT_EQ(Tracked("startup_loading_page_show"), 1u);
    EXPECT_EQ(Tracked("startup_loading_page_time"), 1u);
    EXPECT_EQ(Tracked("startup_loading_page_time_detail"), 4u)
        << "catalogue, banners, details and packages are timed";
    EXPECT_EQ(Tracked("startup_loading_page_fail"), 0u);

    // Home: every start-up view closed (the home window itself is not built yet).
    EXPECT_EQ(LoadingScreen(), nullptr);
    EXPECT_EQ(UIMgr::Inst().GetViewCount(), UIMgr::Inst().CheckViewOpen("HomeView") ? 1 : 0);
    EXPECT_FALSE(GamePreload::Inst().isGetNovelList) << "a full success clears the steps";
}

TEST_F(StartUpTest, AFailedBannerFetchOffersRetryWhichSkipsTheSignInAndTheCatalogue) {
    ASSERT_NO_FATAL_FAILURE(LaunchWithOneFailedBannerFetch());
    EXPECT_EQ(TextOf("NormalMessageView/contentTxt"),
              "Something went wrong, please click the button to try again.");
    EXPECT_EQ(TextOf("NormalMessageView/btnTxt"), "Retry");
    EXPECT_TRUE(LoadingScreen()) << "the loading screen stays below the message";
    EXPECT_EQ(Requests("/brindle/passport/login"), 1u);
    EXPECT_EQ(Tracked("startup_loading_page_fail"), 1u);
    EXPECT_EQ(Progress(), (std::vector<float>{0, 0, 0.1f, 0.2f}));
    engine::RunFrames(120);
    EXPECT_FALSE(ReachedHome()) << "the message waits for its button";

    const size_t before = Progress().size();
    ASSERT_TRUE(gui::TestDriver::Tap("NormalMessageView/btn")) << gui::TestDriver::DumpTree();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
    ExpectProgress(before, {0, 0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(Tracked("startup_loading_page_retry"), 1u);
    EXPECT_EQ(Requests("/brindle/passport/login"), 1u) << "no second sign-in";
    EXPECT_EQ(Requests("/brindle/novel/v2/homepage"), 1u) << "no second catalogue";
    EXPECT_EQ(Requests("/brindle/novel/listbanner"), 2u);
    EXPECT_TRUE(fs::exists(StoryDir() + "/config/bgm_config.json"));
}

TEST_F(StartUpTest, AForcedUpdateStopsAtItsAlert) {
    devservice::ServiceOptions options;
    options.forceUpdate = true;
    StartService(options);
    LaunchApp();
    ASSERT_TRUE(PumpUntil([] { return UIMgr::HasInst() && UIMgr::Inst().CheckViewOpen("AlertMessageView"); }))
        << env->Log().Dump();
    EXPECT_EQ(TextOf("AlertMessageView/titleTxt"), "Update Notice");
    EXPECT_EQ(TextOf("AlertMessageView/contentTxt"),
              "Our APP has a new version. Please go to the app store to update");
    auto* confirm = gui::TestDriver::Find<gui::GButton>("AlertMessageView/confirmBtn");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->Title(), "YES");
    EXPECT_FALSE(gui::TestDriver::Find("AlertMessageView/closeBtn")) << "no way around the update";

    ASSERT_TRUE(gui::TestDriver::Tap(confirm));
    engine::RunFrames(600);
    EXPECT_FALSE(ReachedHome());
    EXPECT_EQ(Tracked("startup_loading_page_show"), 0u) << "the preload never starts";
    EXPECT_EQ(Requests("/brindle/novel/v2/homepage"), 0u);
    EXPECT_TRUE(LoadingScreen());
}

TEST_F(StartUpTest, ASecondLaunchFindsTheRecommendedStoryInstalled) {
    StartService();
    LaunchApp();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
    ASSERT_TRUE(env->Log().Contains("下载remote zip: "));
    const auto installed = fs::last_write_time(StoryDir() + "/config/bgm_config.json");

    NewProcess();
    LaunchApp();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
    EXPECT_FALSE(env->Log().Contains("下载remote zip: ")) << "nothing is downloaded again";
    EXPECT_TRUE(env->Log().Contains("剧本已全部下载"));
    EXPECT_EQ(fs::last_write_time(StoryDir() + "/config/bgm_config.json"), installed);
    EXPECT_EQ(Requests("/brindle/novel/getdetail?id=101"), 1u) << "the details are still fetched";
    ExpectProgress(0, {0, 0, 0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(Tracked("startup_loading_page_time"), 1u);
}

}  // namespace

namespace {

class RestartTest : public StartUpTest {};

TEST_F(RestartTest, ARestartAfterAFailedStartUpRunsEveryStepAgain) {
    ASSERT_NO_FATAL_FAILURE(LaunchWithOneFailedBannerFetch());

    // The debug panel's restart, say: the retry message goes with every view.
    StartMgr::Inst().ReEnter();
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("NormalMessageView"));
    EXPECT_FALSE(GamePreload::Inst().isLogin || GamePreload::Inst().isGetNovelList);
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
    EXPECT_EQ(Requests("/brindle/passport/login"), 2u) << "signed in again";
    EXPECT_EQ(Requests("/brindle/novel/v2/homepage"), 2u) << "the catalogue fetched again";
    EXPECT_EQ(Tracked("startup_loading_page_time"), 1u);
}

TEST_F(RestartTest, ARestartDuringThePreloadLeavesOnlyTheNewRunToReachHome) {
    StartService();
    LaunchApp();
    ASSERT_TRUE(PumpUntil([this] { return Requests("/brindle/novel/v2/homepage") == 1; }))
        << env->Log().Dump();
    // The new run waits long for its forced-update answer: time enough for
    // the first run to get everywhere if it were still going.
    devservice::FaultRule slow;
    slow.path = "/brindle/forceupdate";
    slow.delayMs = 1500;
    slow.times = 1;
    service->Faults().Set(slow);
    const size_t before = Progress().size();
    StartMgr::Inst().ReEnter();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
    EXPECT_EQ(Tracked("startup_loading_page_time"), 1u) << "one start-up finished";
    EXPECT_EQ(Tracked("startup_loading_page_show"), 2u);
    // Only the new run reported progress after the restart.
    ExpectProgress(before, {0, 0, 0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(Requests("/brindle/novel/listbanner"), 1u) << "the stopped run went no further";
}

}  // namespace
