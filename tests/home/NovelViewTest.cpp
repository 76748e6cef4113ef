// The Novels tab: it asks only for what the cache lacks, keeps its indicator
// up at least 0.3 s, offers a retry while unbuilt, and builds once.
#include <gtest/gtest.h>

#include <filesystem>

#include "DrawerFixtures.h"
#include "HomeFixtures.h"
#include "engine/Clock.h"
#include "engine/Settings.h"
#include "gui/Controller.h"
#include "gui/GList.h"
#include "gui/UIPanel.h"
#include "home/BaseTokenBar.h"
#include "home/HomeData.h"
#include "home/HomeView.h"
#include "home/NovelView.h"
#include "home/StoryView.h"
#include "net/NetConfig.h"
#include "platform/SDKMgr.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace {

namespace fs = std::filesystem;
using hometest::GatedService;
using nettest::PumpUntil;

// Requests are counted by path, so a test can tell a repeated text request from a repeated banner
// request.
constexpr const char* TEXTS = "/brindle/textnovel/list";
constexpr const char* BANNERS = "/brindle/novel/listbanner";

// NovelView lives inside HomeView, so SetUp registers the home window with its tabs, installs a
// bridge that records events and points the network settings at a local service. Tests open
// HomeView, select the tab or start on it, and then compare what the service was asked, what
// HomeData holds and what the view shows.
class NovelViewTest : public uitest::UiTest {
protected:
    GatedService service;
    hometest::BridgeLog bridge;
    HomeData& home = HomeData::Inst();
    // Both flags are read inside the answer lambdas, when a request is answered. Changing one in
    // the middle of a test therefore changes the next answer without registering it again.
    bool bannersFail = false;
    bool textsEmpty = false;

    void SetUp() override {
        UiTest::SetUp();
        fs::copy(engine::AssetsDir() + "/ui/Home", assets.Path() + "/ui/Home", fs::copy_options::recursive);
        ViewFactory::Register<HomeView>("HomeView");
        ViewFactory::Register<StoryView>("StoryView");
        ViewFactory::Register<NovelView>("NovelView");
        ViewFactory::Register<BaseTokenBar>("BaseTokenBar");
        SDKMgr::Inst().UseInterface(std::make_unique<hometest::RecordingBridge>(&bridge));
        HomeData::FillSlots();
        home.Init();
        // Index 2 is the Novels tab. Starting on 0 lets a test open the window without showing
        // that tab.
        home.TabIndex = 0;
        LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
        // The service's address has to be in the settings before Init, so that the requests go to
        // the local service.
        NetConfig::ResetForTests();
        engine::Settings::Inst().Set("server.url.production", service.http.Url());
        NetConfig::Init();
        // The text story comes with a bgUrl but no icon and no type, which lets a test see what
        // the client fills in. With textsEmpty the list is empty while its count still says 1, and
        // the two chat stories are sent either way.
        service.Answer(TEXTS, [this](const GatedService::Request&) {
            const std::string text =
                textsEmpty ? "" : R"({"id":301,"title":"Ledger","bgUrl":"http://127.0.0.1:1/b.png"})";
            return GatedService::Data(R"({"textNovel":{"list":[)" + text +
                                      R"(],"count":1},)"
                                      R"("chatNovel":{"list":[{"id":201},{"id":202}],"count":2}})");
        });
        service.Answer(BANNERS, [this](const GatedService::Request&) {
            return bannersFail ? std::string("DROP")
                               : GatedService::Data(
                                     R"({"list":[{"id":1,"title":"B","jumpCategory":1,"ext":"301"}]})");
        });
    }
    void TearDown() override {
        // NetConfig is shared by the whole process, so the address of this test's service must not
        // outlast the test.
        NetConfig::ResetForTests();
        UiTest::TearDown();
    }
    // The tab is a component on the HomeView panel's owner, not a view of its own. The result is
    // null while HomeView is not open.
    NovelView* View() {
        gui::UIPanel* panel = UIMgr::Inst().GetView("HomeView");
        return panel ? panel->Owner().GetComponent<NovelView>() : nullptr;
    }
};

TEST_F(NovelViewTest, ARetryAfterABannerFaultAsksForTheBannersOnly) {
    bannersFail = true;
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    NovelView* view = View();
    ASSERT_TRUE(view);
    env.RunSeconds(0.2);
    EXPECT_EQ(service.Count(), 0u) << "nothing is asked before the tab is shown";
    // Going 2, 0, 2 shows the tab twice before the first answers are in. That gives two show
    // events, but still a single request to each path.
    view->tabControl->SetSelectedIndex(2);
    view->tabControl->SetSelectedIndex(0);
    view->tabControl->SetSelectedIndex(2);  // selected twice while the first fetch runs
    EXPECT_EQ(bridge.Count("stories_homepage_show"), 2);
    ASSERT_TRUE(PumpUntil([&] { return view->retryCmp->Visible(); }));
    EXPECT_EQ(service.Count(TEXTS), 1u);
    EXPECT_EQ(service.Count(BANNERS), 1u);
    EXPECT_FALSE(view->loading->Visible());
    EXPECT_FALSE(view->isInit);
    ASSERT_TRUE(home.GetChatNovelList()) << "what arrived stays in the cache";
    bannersFail = false;
    // The retry reports the show event once more, taking the count from 2 to 3, and finds the text
    // lists already in the cache.
    view->OnRetryCmpClick();
    EXPECT_EQ(bridge.Count("stories_homepage_show"), 3);
    ASSERT_TRUE(PumpUntil([&] { return home.GetNovelBannerList() != nullptr; }));
    EXPECT_EQ(service.Count(TEXTS), 1u) << "the text lists are not asked again";
    EXPECT_EQ(service.Count(BANNERS), 2u);
    // The banners can arrive at once, but the indicator stays up for 0.3 s. Running 0.35 s takes
    // the view past that limit before the build is checked.
    env.RunSeconds(0.35);
    EXPECT_TRUE(view->isInit);
    EXPECT_FALSE(view->loading->Visible());
    EXPECT_FALSE(view->retryCmp->Visible());
    // The banner, the e-books and the chat stories; the text story took its background as cover.
    EXPECT_EQ(view->allList->NumChildren(), 3);
    EXPECT_EQ(home.GetChatNovelList()->textNovel.list[0]->iconUrl, "http://127.0.0.1:1/b.png");
    // The answer names no type: it follows from whether a story came in the textNovel or the
    // chatNovel list.
    EXPECT_EQ(home.GetChatNovelList()->textNovel.list[0]->novelType, NovelType::Text);
    EXPECT_EQ(home.GetChatNovelList()->chatNovel.list[0]->novelType, NovelType::Chat);
    // Selected again once built: the event again, no request, no second build.
    view->tabControl->SetSelectedIndex(0);
    view->tabControl->SetSelectedIndex(2);
    // Two shows at the start, one retry and this last selection make four.
    EXPECT_EQ(bridge.Count("stories_homepage_show"), 4);
    // The tab's own requests only: the home window's greeting chain may ask for the check-in meanwhile.
    EXPECT_EQ(service.Count(TEXTS) + service.Count(BANNERS), 3u);
    EXPECT_EQ(view->allList->NumChildren(), 3);
}

TEST_F(NovelViewTest, TheIndicatorStaysAtLeast03sAndAnEmptyTextListIsLeftOut) {
    textsEmpty = true;
    // With the tab already chosen, opening the window starts the fetch, so the indicator is
    // expected at once.
    home.TabIndex = 2;
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    NovelView* view = View();
    ASSERT_TRUE(view);
    const double start = engine::Clock::Get().FrameTime();
    EXPECT_TRUE(view->loading->Visible());
    ASSERT_TRUE(PumpUntil([&] { return home.GetChatNovelList() && home.GetNovelBannerList(); }));
    // Virtual time runs on while the loopback answers: a quick answer keeps the
    // indicator up to 0.3 s, a slow one hides it at once.
    const double took = engine::Clock::Get().FrameTime() - start;
    if (took < 0.28) {
        EXPECT_TRUE(view->loading->Visible()) << took;
        // This waits out the rest of the 0.3 s and 0.05 s more. If the answers took 0.1 s, it runs
        // 0.25 s and ends 0.35 s after the start.
        env.RunSeconds(0.3 - took + 0.05);
    }
    EXPECT_FALSE(view->loading->Visible()) << took;
    ASSERT_TRUE(view->isInit);
    EXPECT_EQ(view->allList->NumChildren(), 2) << "the banner and the chat stories";
}

}  // namespace
