// The economy end to end: the app started headless on the virtual clock
// against the development service, a guest buying a pack on the desktop's
// simulated store, the sample story's locked chapter unlocked with a ticket,
// a push reward, the test membership's reward and a campaign install that
// signs out and in again. A plain stand-in of the home window keeps its
// greeting chain out of the way and lets the rewards that wait for it show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "AppHarness.h"
#include "account/GameDataMgr.h"
#include "account/Player.h"
#include "economy/PurchaseMgr.h"
#include "economy/PurchaseProductData.h"
#include "economy/ReadTicketControl.h"
#include "economy/RewardGetBaseView.h"
#include "economy/RewardMgr.h"
#include "economy/TicketChapterConsumeView.h"
#include "economy/TicketStorySlots.h"
#include "economy/VipMgr.h"
#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "engine/Routine.h"
#include "engine/Settings.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "home/HomeData.h"
#include "model/AppEvents.h"
#include "model/GameData.h"
#include "platform/BridgeHooks.h"
#include "platform/SDKMgr.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/NovelUtils.h"
#include "story/NovelZipLoader.h"
#include "support/TempDir.h"
#include "ui/UIMgr.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the reader's chapter end: it stays suspended until the control's ticket check
// finishes, and only then counts a start of the next chapter. The counter is a raw pointer, so it
// must outlive the routine.
engine::Routine ChapterEnd(ReadTicketControl* control, int* nextChapterStarts) {
    co_await control->CheckIfNeedConsumeTicket();
    ++*nextChapterStarts;
}

// Each test runs on its own temporary copy of the assets, so replacing the home window's prefab
// leaves the real directory untouched.
class EconomyEndToEndTest : public e2e::AppTest {
protected:
    // The copy is made before QM_ASSETS_DIR is pointed at it, and the replaced prefab is written
    // after the copy, which would otherwise overwrite it. Tests launch the app only afterwards, in
    // StartAtHome.
    void SetUp() override {
        AppTest::SetUp();
        // The app's own assets with a plain stand-in of the home window.
        fs::copy(engine::AssetsDir(), assets.Path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // With an empty component list no home scripts are attached, yet a view named HomeView
        // still opens, which StartAtHome checks.
        assets.Write("Prefabs/HomeView.json",
                     R"({"panel": {"package": "Base", "component": "MaskCom"}, "components": []})");
        const char* previous = std::getenv("QM_ASSETS_DIR");
        // The value is copied into a string because a later setenv may invalidate the pointer from
        // getenv. An unset variable is kept as an empty string, which TearDown turns back into
        // unset.
        previousAssets = previous ? previous : "";
        setenv("QM_ASSETS_DIR", assets.Path().c_str(), 1);
    }
    // The slots are static and hold lambdas from the ticket test, so they are emptied here or the
    // next test would get that story's answers. The variable is restored last, so the base
    // teardown still sees the copied assets.
    void TearDown() override {
        for (auto* slot : {&TicketStorySlots::storyId, &TicketStorySlots::chapterIndex}) slot->Clear();
        TicketStorySlots::needTickets.Clear();
        TicketStorySlots::haveNextChapter.Clear();
        TicketStorySlots::bgUrl.Clear();
        TicketStorySlots::chapters.Clear();
        AppTest::TearDown();
        if (previousAssets.empty())
            unsetenv("QM_ASSETS_DIR");
        else
            setenv("QM_ASSETS_DIR", previousAssets.c_str(), 1);
    }
    // The service starts first so that the app's start-up requests find it listening.
    void StartAtHome() {
        StartService();
        LaunchApp();
        ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
        ASSERT_TRUE(UIMgr::Inst().CheckViewOpen("HomeView"));
    }
    // Returns null while no reward window is open. Callers ask again each time instead of keeping
    // the pointer, since taking the reward closes the window.
    static RewardGetBaseView* Reward() {
        if (!UIMgr::Inst().CheckViewOpen("RewardGetBaseView")) return nullptr;
        return UIMgr::Inst().GetView("RewardGetBaseView")->Owner().GetComponent<RewardGetBaseView>();
    }
    // The second wait lets the tap's credit and the closing finish before the caller checks the
    // balances.
    void TakeReward() {
        engine::RunFrames(30);  // the open animation holds the screen
        ASSERT_TRUE(gui::TestDriver::Tap("RewardGetBaseView/getRewardBtn"));
        engine::RunFrames(30);
    }
    // Reads the app's frame clock, so differences measure virtual time and not how long the test
    // really ran.
    static double Now() { return engine::Clock::Get().FrameTime(); }

    qmtest::TempDir assets{"qm-e2e-assets"};
    std::string previousAssets;
};

TEST_F(EconomyEndToEndTest, AGuestBuysAPackOnceThoughTheTapAndTheStoreAnswerCameTwice) {
    StartAtHome();
    ASSERT_TRUE(GameData::Inst().token.empty()) << "a guest";
    ASSERT_EQ(Player::Inst().DiamondCnt(), 30);
    const size_t uploadsBefore = Requests("/brindle/passport/userst");
    const double tapped = Now();
    const auto& pack = PurchaseProductData::Diamonds_499();
    PurchaseProduct::BuyProduct(pack, PurchaseProductType::DiamondsProduct);
    // No frame runs between the two calls, so the second arrives while the first purchase is still
    // pending.
    PurchaseProduct::BuyProduct(pack, PurchaseProductType::DiamondsProduct);
    // Waits for any change rather than for 85, so a wrong credit fails at the comparison below and
    // not as a timeout. The pack adds 55 to the guest's 30; crediting it twice would give 140.
    ASSERT_TRUE(PumpUntil([] { return Player::Inst().DiamondCnt() != 30; }));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 85);
    EXPECT_NEAR(Now() - tapped, 1.5, 0.1) << "the simulated store answers after 1.5 s";
    EXPECT_EQ(Requests("/brindle/passport/userst"), uploadsBefore) << "no probe for a guest";

    // The store repeats its answer; a while later nothing more has come.
    const std::vector<std::string> orders = PurchaseMgr::Inst().CreditedOrders();
    ASSERT_EQ(orders.size(), 1u);
    // The replay carries the order id already credited, which is what marks it as a repeat and not
    // a new purchase.
    SDKMgr::DeliverNativeCallback(
        "OnBuyResult",
        nlohmann::json{
            {"content_id", pack->productId}, {"order_id", orders[0]}, {"revenue", ""}, {"content_type", ""}}
            .dump());
    engine::RunFrames(300);
    EXPECT_EQ(Player::Inst().DiamondCnt(), 85);
    EXPECT_EQ(Tracked("recharge_buy_payed"), 1u);
    EXPECT_EQ(PurchaseMgr::Inst().GetTodayTotalPurchaseCount(), 1);
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("LoadingWaitView"));
}

TEST_F(EconomyEndToEndTest, TheSampleStorysLockedChapterIsUnlockedWithOneTicketAtTheEndOfChapterOne) {
    StartAtHome();
    NovelPtr story = HomeData::Inst().GetRecommendNovel();
    ASSERT_TRUE(story);
    ASSERT_EQ(story->id, 101);
    // The story manager installs the chapters to come before the reader reaches them.
    std::string dir;
    bool failed = false;
    // Loading ends in one of the two callbacks, which write to the locals above; the wait below
    // watches both so that a failure ends it early.
    NovelZipLoader::LoadNovel(
        story->id, story->title, story->novelVersion, story->chapter, 2, story->md5, story->dataUrl,
        story->dataMd5, nullptr, nullptr, [&](int, const std::string& installed) { dir = installed; },
        [&](int) { failed = true; });
    ASSERT_TRUE(PumpUntil([&] { return !dir.empty() || failed; }));
    ASSERT_FALSE(failed) << env->Log().Dump();

    // The story managers' answers, from the catalogue's record and the installed files.
    TicketStorySlots::storyId.Fill([story] { return story->id; });
    TicketStorySlots::chapterIndex.Fill([] { return 1; });
    // A chapter needs a ticket if its record is locked and no ticket was spent on it, unless the
    // story is free for a limited time. Chapter numbers are strings in the records, so chapter 2
    // is compared as "2".
    TicketStorySlots::needTickets.Fill([story](int bookId, int chapter) {
        NovelUtils::UpdateNovelShowTag(story);
        if (story->limitFreeTime > 0) return false;
        bool locked = false;
        for (const auto& item : story->chapter)
            locked |= item.chapterNum == std::to_string(chapter) && item.isLock == 1;
        return locked && !Player::Inst().IsConsumedTicket(bookId, chapter);
    });
    // The path is copied at this moment, so the slot must be filled after loading; before that it
    // would look for "/data/cp_chat_02.json" and find no next chapter.
    TicketStorySlots::haveNextChapter.Fill([dir] { return fs::exists(dir + "/data/cp_chat_02.json"); });
    TicketStorySlots::bgUrl.Fill([story] { return story->bgUrl; });
    TicketStorySlots::chapters.Fill([story] { return story->chapter; });

    // A bare object hosts the control; the reader itself is not opened.
    auto* control = engine::Scene::Create("ReadView")->AddComponent<ReadTicketControl>();
    int starts = 0;
    engine::Routines::Start(this, ChapterEnd(control, &starts));
    engine::RunFrames(30);
    ASSERT_TRUE(UIMgr::Inst().CheckViewOpen("TicketChapterConsumeView"));
    auto* dialog =
        UIMgr::Inst().GetView("TicketChapterConsumeView")->Owner().GetComponent<TicketChapterConsumeView>();
    EXPECT_EQ(dialog->tipTxt->Text(), "CHAPTER 1 COMPLETED");
    EXPECT_TRUE(dialog->ticketIcon->Visible());
    EXPECT_EQ(dialog->title->Text(), "1");
    ASSERT_TRUE(gui::TestDriver::Tap("TicketChapterConsumeView/consumeBtn"));
    engine::RunFrames(3);
    EXPECT_EQ(starts, 1);
    // The guest starts with 2 tickets and spends 1. The spending is recorded under chapter 2, the
    // one after the finished chapter 1.
    EXPECT_EQ(Player::Inst().TicketCnt(), 1);
    EXPECT_TRUE(Player::Inst().IsConsumedTicket(101, 2));
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::TICKETS_TOTAL_SPEND, 0), 1);
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("TicketChapterConsumeView"));
    // Ends whatever runs under this owner before the local counter goes out of scope.
    engine::Routines::StopAll(this);
}

TEST_F(EconomyEndToEndTest, APushRewardAndTwoResumesCreditTheRewardOnce) {
    StartAtHome();
    SDKMgr::DeliverNativeCallback("ReceivedPushMsg",
                                  R"({"novel_id":"101","ticket_cnt":"2","diamond_cnt":"5"})");
    // Both resumes come before the reward is taken, so a second offer would be left waiting in the
    // window's list.
    for (int i = 0; i < 2; ++i) engine::EventBus::Inst().Send(OnAppResumeEvent{});
    ASSERT_NE(Reward(), nullptr);
    EXPECT_TRUE(Reward()->dataList.empty()) << "offered once";
    TakeReward();
    // 30 diamonds plus 5 from the message make 35, and 2 tickets plus 2 make 4.
    EXPECT_EQ(Player::Inst().DiamondCnt(), 35);
    EXPECT_EQ(Player::Inst().TicketCnt(), 4);
    engine::EventBus::Inst().Send(OnAppResumeEvent{});
    EXPECT_EQ(Reward(), nullptr);
    EXPECT_EQ(Tracked("push_reward_get"), 1u);
}

TEST_F(EconomyEndToEndTest, SubscribingOnTheDesktopGivesTheSubscriptionRewardOnce) {
    StartAtHome();
    EXPECT_FALSE(VipMgr::Inst().isVip);
    VipMgr::Inst().Subscribe();
    ASSERT_TRUE(PumpUntil([] { return Reward() != nullptr; }));
    EXPECT_TRUE(VipMgr::Inst().isVip);
    EXPECT_EQ(Reward()->infoTxt->Text(), "Vip subscribe reward");
    TakeReward();
    // The reward adds 120 diamonds to 30 and 10 tickets to 2.
    EXPECT_EQ(Player::Inst().DiamondCnt(), 150);
    EXPECT_EQ(Player::Inst().TicketCnt(), 12);
    // Querying again and repeating the first-purchase check must not reopen the reward that was
    // already taken.
    VipMgr::Inst().ImmediatelyQuery();
    VipMgr::Inst().CheckVipFirstBuyReward();
    EXPECT_EQ(Reward(), nullptr) << "once";
}

TEST_F(EconomyEndToEndTest, ACampaignInstallSignedOutAndInAgainGetsNoSecondGift) {
    int gifts = 0;
    // Installed before the start so that a gift during start-up is counted too. It holds a
    // reference to the local counter, so it is removed at the end of the test.
    BridgeHooks::SetObserver([&](std::string_view hook, std::string_view arg) {
        if (hook == "OpenTextToast" && arg.find("Velka fans") != std::string_view::npos) ++gifts;
    });
    engine::Settings::Inst().Set("platform.referrer", "velkaads");
    StartAtHome();
    RewardMgr::Inst().CheckSpcialChannelReward();  // the home window's start-up popups
    EXPECT_EQ(gifts, 1);
    // One gift is 15 diamonds and 1 ticket on top of the starting 30 and 2.
    EXPECT_EQ(Player::Inst().DiamondCnt(), 45);
    EXPECT_EQ(Player::Inst().TicketCnt(), 3);

    SDKMgr::Inst().Login(AccountType::Google);
    ASSERT_TRUE(PumpUntil([] { return !GameData::Inst().token.empty(); })) << env->Log().Dump();
    GameDataMgr::UpdateUserData(std::nullopt, 1);  // signing out clears the user's data
    EXPECT_TRUE(GameData::Inst().token.empty());
    // Checked as a guest with cleared data, and again below after the second login, the two
    // moments when a gift remembered only with the account could come again.
    RewardMgr::Inst().CheckSpcialChannelReward();
    SDKMgr::Inst().Login(AccountType::Google);
    ASSERT_TRUE(PumpUntil([] { return !GameData::Inst().token.empty(); })) << env->Log().Dump();
    engine::RunFrames(60);
    RewardMgr::Inst().CheckSpcialChannelReward();
    EXPECT_EQ(gifts, 1) << "the gift came once";
    // The mark lives in local storage and is still set after the sign-out.
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::REWARD_IS_GET_VELKAADS_REWARD, false));
    BridgeHooks::SetObserver(nullptr);
}

}  // namespace
