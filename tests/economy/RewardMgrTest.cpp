// Free rewards: the shared dialog and its queue, one take per reward, the
// push, new-user and campaign rewards, and My page's ad diamonds with their
// two-minute cool-down counted from the take.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "EconomyTestSupport.h"
#include "account/GameDataMgr.h"
#include "economy/DiamondRewardGetView.h"
#include "economy/RewardGetBaseView.h"
#include "economy/RewardMgr.h"
#include "economy/WatchAdGetDiamondItem.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "gui/Controller.h"
#include "gui/GComponent.h"
#include "gui/GRoot.h"
#include "gui/UIPackage.h"
#include "model/AppEvents.h"
#include "model/GameData.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace economytest {
namespace {

// Follows free rewards from their source to the balance, with a fresh player's 30 diamonds and 2
// tickets as the base of the sums. An offer carries a callback that runs when its reward is taken;
// offers made while the dialog is up wait in its dataList. Push rewards take a longer way: a
// native message stores the counts, a check offers them, and the take credits what is stored at
// that moment and clears it. The fixture's lists of toasts, analytics and balance changes show
// what a take did and in which order.
class RewardMgrTest : public EconomyTest {
protected:
    // Null means that no reward is on offer, which tests also use as an expected result. The
    // pointer is fetched anew for each look, since the dialog may have closed in between.
    RewardGetBaseView* Reward() {
        return IsOpen("RewardGetBaseView") ? View<RewardGetBaseView>("RewardGetBaseView") : nullptr;
    }
    void Take() {
        env.RunSeconds(0.3);  // the open animation holds the screen
        ASSERT_TRUE(Tap("RewardGetBaseView/getRewardBtn"));
        env.RunSeconds(0.3);
    }
    static void Offer(int diamonds, int tickets, std::function<void()> cb, const std::string& info = "") {
        RewardMgr::Inst().OpenRewardGetBaseView(diamonds, tickets, std::move(cb), info);
    }
};

TEST_F(RewardMgrTest, RewardsAskedForMeanwhileShowOneAfterAnotherInTheirOrder) {
    std::vector<std::string> taken;
    Offer(
        10, 0, [&] { taken.push_back("daily"); }, "Vip daily reward");
    Offer(0, 2, [&] { taken.push_back("push"); });
    Offer(
        5, 1, [&] { taken.push_back("timer"); }, "Free ticket reward");
    ASSERT_NE(Reward(), nullptr);
    EXPECT_EQ(Reward()->infoTxt->Text(), "Vip daily reward");
    // The first offer is on screen and no longer in the list, so three offers leave two waiting.
    EXPECT_EQ(Reward()->dataList.size(), 2u);
    const char* pages[] = {"diamond", "ticket", "all"};
    // The push was offered without an info text, so the label must go empty and not keep the text
    // of the reward before it.
    const char* infos[] = {"Vip daily reward", "", "Free ticket reward"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(Reward(), nullptr) << i;
        EXPECT_EQ(Reward()->state->SelectedPage(), pages[i]);
        EXPECT_EQ(Reward()->infoTxt->Text(), infos[i]);
        Take();
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"daily", "push", "timer"}));
    env.RunFrames(1);
    EXPECT_FALSE(IsOpen("RewardGetBaseView"));
}

TEST_F(RewardMgrTest, TheDialogShowsBothCountsAndItsPageFollowsThem) {
    // Tickets alone give "ticket", both above zero give "all", and the rest falls back to
    // "diamond", also for 0 and 0. A negative count picks the page as zero would, but its label
    // shows the number as it is: "+ -1".
    struct Case {
        int diamonds, tickets;
        const char* page;
    } cases[] = {{0, 3, "ticket"}, {5, 0, "diamond"}, {5, 3, "all"}, {0, 0, "diamond"}, {-1, 2, "ticket"}};
    for (const auto& c : cases) {
        Offer(c.diamonds, c.tickets, nullptr);
        ASSERT_NE(Reward(), nullptr);
        EXPECT_EQ(Reward()->state->SelectedPage(), c.page) << c.diamonds << " " << c.tickets;
        EXPECT_EQ(Reward()->diamondCount->Text(), "+ " + std::to_string(c.diamonds));
        EXPECT_EQ(Reward()->ticketCount->Text(), "+ " + std::to_string(c.tickets));
        // Closed without a take, so the null callback is not called.
        UIMgr::Inst().CloseView("RewardGetBaseView");
        env.RunFrames(1);
    }
}

TEST_F(RewardMgrTest, ATapWhileTheDialogClosesTakesTheShownRewardOnceAndNeverTheNext) {
    std::vector<std::string> taken;
    Offer(20, 0, [&] { taken.push_back("first"); });
    Offer(0, 1, [&] { taken.push_back("second"); });
    env.RunSeconds(0.3);
    // The handler is called directly, so a screen held by an animation cannot hide a double take.
    // Two calls come at once and a third 0.1 s into the closing; together they may take "first" a
    // single time and must not reach "second".
    Reward()->OnClickConfirmBtn();
    Reward()->OnClickConfirmBtn();  // the close animation is still playing
    env.RunSeconds(0.1);
    Reward()->OnClickConfirmBtn();
    // Long enough for the close to end and the waiting reward to appear.
    env.RunSeconds(0.6);
    EXPECT_EQ(taken, std::vector<std::string>{"first"});
    ASSERT_NE(Reward(), nullptr) << "the second reward waits for its own tap";
    EXPECT_EQ(Reward()->ticketCount->Text(), "+ 1");
    Take();
    EXPECT_EQ(taken, (std::vector<std::string>{"first", "second"}));
}

TEST_F(RewardMgrTest, TheDimMaskNeverClosesARewardDialog) {
    // Even a template that asks for it.
    for (const char* view : {"RewardGetBaseView", "DiamondRewardGetView"})
        assets.Write(std::string("Prefabs/") + view + ".json",
                     std::string(R"({"panel": {"package": "Economy", "component": ")") + view +
                         R"("}, "components": [{"class": ")" + view +
                         R"(", "isClickMaskCloseView": true}]})");
    int takes = 0;
    Offer(20, 0, [&] { ++takes; });
    UIMgr::Inst().OpenView("DiamondRewardGetView");
    env.RunSeconds(0.5);
    // A point near the lower left corner of the 750 by 1334 design, on the mask and outside both
    // dialogs.
    gui::GRoot::Inst().OnPointerDown({8, 1320});
    gui::GRoot::Inst().OnPointerUp({8, 1320});
    env.RunSeconds(0.5);
    EXPECT_TRUE(IsOpen("RewardGetBaseView"));
    EXPECT_TRUE(IsOpen("DiamondRewardGetView"));
    EXPECT_EQ(takes, 0);
    // Neither dialog has credited anything: the balance moves on a take, not on opening.
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30);
}

TEST_F(RewardMgrTest, APushRewardIsOfferedOnceAtATimeAndItsTakeCreditsAndClearsWhatIsStoredThen) {
    // A zero on one side does not stop the offer; the 2 tickets are enough.
    LocalStorage::SetInt(LocalStorageKeys::PUSH_DIAMOND_CNT, 0);
    LocalStorage::SetInt(LocalStorageKeys::PUSH_TICKET_CNT, 2);
    RewardMgr::Inst().CheckPushReward();
    ASSERT_NE(Reward(), nullptr);
    EXPECT_EQ(Reward()->diamondCount->Text(), "+ 0");
    EXPECT_EQ(Reward()->ticketCount->Text(), "+ 2");
    EXPECT_EQ(Reward()->state->SelectedPage(), "ticket");
    // Two resumes on the home window while it waits add nothing.
    RewardMgr::Inst().CheckPushReward();
    RewardMgr::Inst().CheckPushReward();
    EXPECT_TRUE(Reward()->dataList.empty());
    // Another push arrives meanwhile: the take credits what is stored now.
    SDKMgr::DeliverNativeCallback("ReceivedPushMsg", R"({"ticket_cnt":"3","diamond_cnt":"4"})");
    // Emptied here so that it records the take alone.
    order.clear();
    Take();
    // 2 + 3 = 5 tickets and 30 + 4 = 34 diamonds. With the old counts it would be 4 and 30.
    EXPECT_EQ(Player::Inst().TicketCnt(), 5);
    EXPECT_EQ(Player::Inst().DiamondCnt(), 34);
    EXPECT_EQ(order, (std::vector<std::string>{"diamonds 34", "tickets 5"}));
    EXPECT_TRUE(LocalStorage::GetString(LocalStorageKeys::PUSH_DIAMOND_CNT).empty());
    EXPECT_TRUE(LocalStorage::GetString(LocalStorageKeys::PUSH_TICKET_CNT).empty());
    EXPECT_EQ(toasts, std::vector<std::string>{"Get reward success"});
    const auto got = Events("push_reward_get");
    ASSERT_EQ(got.size(), 1u);
    // The analytics report the credited counts, not the ones the dialog was opened with.
    EXPECT_EQ(got[0]["ticketCount"], 3);
    EXPECT_EQ(got[0]["diamondCount"], 4);
    env.RunFrames(1);
    RewardMgr::Inst().CheckPushReward();
    EXPECT_EQ(Reward(), nullptr) << "nothing left to offer";
}

// A kill inside the take stands for the balance's write failing: the store read
// again from its file still holds the reward, and the next take credits it.
TEST_F(RewardMgrTest, APushRewardWhoseCreditCannotBeStoredStaysForTheNextTake) {
    SDKMgr::DeliverNativeCallback("ReceivedPushMsg", R"({"ticket_cnt":"3","diamond_cnt":"4"})");
    RewardMgr::Inst().CheckPushReward();
    ASSERT_NE(Reward(), nullptr);
    // Refuses writes of the ticket balance and lets every other key through. The diamond balance
    // could be written, so this would show a take that stores its parts one by one.
    engine::Preferences::Inst().SetWriteCheckForTests(
        [](const std::string& key) { return key != LocalStorageKeys::CURRENT_TICKETS_COUNT; });
    Take();
    engine::Preferences::Inst().SetWriteCheckForTests(nullptr);

    // Closing drops what is held in memory and the reload reads the file again, so the checks see
    // what a new start of the app would find.
    engine::Preferences::Inst().Close();
    Player::Inst().ReloadBalances();
    // The two balances and the two stored push counts have to change together or not at all.
    // Diamonds at 34 with the push still stored would be paid again by the next take.
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30) << "no half of the reward";
    EXPECT_EQ(Player::Inst().TicketCnt(), 2);
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::PUSH_DIAMOND_CNT, 0), 4) << "the reward still waits";
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::PUSH_TICKET_CNT, 0), 3);

    env.RunFrames(2);
    // The failed take must not leave the reward marked as being offered, or this check would open
    // nothing.
    RewardMgr::Inst().CheckPushReward();
    ASSERT_NE(Reward(), nullptr);
    Take();
    EXPECT_EQ(Player::Inst().DiamondCnt(), 34);
    EXPECT_EQ(Player::Inst().TicketCnt(), 5);
    EXPECT_TRUE(LocalStorage::GetString(LocalStorageKeys::PUSH_DIAMOND_CNT).empty());
}

TEST_F(RewardMgrTest, PushCountsAboveTheBoundAreRefusedAndNoBalanceWraps) {
    struct Case {
        const char* name;
        const char* push;
        int32_t diamondsBefore;
        int32_t diamonds, tickets;  // after the take; -1: nothing offered
    };
    const int32_t max = std::numeric_limits<int32_t>::max();
    // The bound itself is allowed: 30 + 100000 = 100030, while 100001 is refused. Each count is
    // judged alone, so 3 tickets pass beside a refused diamond count and give 2 + 3 = 5. In the
    // last case 55 is within the bound and is offered, but it does not fit above a balance 10
    // below the largest value, so the balance stays as it was.
    const Case cases[] = {
        {"at the bound", R"({"diamond_cnt":"100000"})", 30, 100030, 2},
        {"above the bound", R"({"diamond_cnt":"100001"})", 30, -1, -1},
        {"the largest count", R"({"diamond_cnt":"2147483647","ticket_cnt":"2147483647"})", 30, -1, -1},
        {"one refused, one taken", R"({"diamond_cnt":"2147483647","ticket_cnt":"3"})", 30, 30, 5},
        {"a credit past the balance's range", R"({"diamond_cnt":"55"})", max - 10, max - 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wipes the store and reads the balances again, so each case starts from a fresh player
        // before its own diamond count is set.
        engine::Preferences::Inst().DeleteAll();
        Player::Inst().ReloadBalances();
        Player::Inst().DiamondCnt(c.diamondsBefore);
        SDKMgr::DeliverNativeCallback("ReceivedPushMsg", c.push);
        RewardMgr::Inst().CheckPushReward();
        if (c.diamonds < 0) {
            EXPECT_EQ(Reward(), nullptr);
            EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "; refused"));
            continue;
        }
        ASSERT_NE(Reward(), nullptr);
        Take();
        EXPECT_EQ(Player::Inst().DiamondCnt(), c.diamonds);
        EXPECT_EQ(Player::Inst().TicketCnt(), c.tickets);
        // A signed 32-bit balance that wrapped would come out negative.
        EXPECT_GE(Player::Inst().DiamondCnt(), 0);
        env.RunFrames(2);
        // A take that could not credit may leave a reward on offer. It is closed so that the next
        // case does not find this dialog and take it for its own.
        if (Reward()) UIMgr::Inst().CloseView("RewardGetBaseView");
        env.RunFrames(2);
    }
    // The bound is a setting.
    engine::Preferences::Inst().DeleteAll();
    Player::Inst().ReloadBalances();
    // Set before the message is delivered; 11 is then one above the bound. The value is put back
    // at the end because the settings are shared by later tests.
    engine::Settings::Inst().Set("reward.push.max", "10");
    SDKMgr::DeliverNativeCallback("ReceivedPushMsg", R"({"diamond_cnt":"11"})");
    RewardMgr::Inst().CheckPushReward();
    EXPECT_EQ(Reward(), nullptr);
    engine::Settings::Inst().Set("reward.push.max", "100000");
}

TEST_F(RewardMgrTest, APushRewardIsCheckedOnResumeOnlyOnTheHomeWindowOrTheReaderAndOfferedAgainIfDropped) {
    LocalStorage::SetInt(LocalStorageKeys::PUSH_DIAMOND_CNT, 5);
    // No view is open yet, so the stored 5 diamonds must not be offered on this resume.
    engine::EventBus::Inst().Send(OnAppResumeEvent{});
    EXPECT_EQ(Reward(), nullptr);
    WriteStandInView("ReadView");
    UIMgr::Inst().OpenView("ReadView");
    engine::EventBus::Inst().Send(OnAppResumeEvent{});
    ASSERT_NE(Reward(), nullptr);
    // All views close (a restart, the home window entered): the waiting reward is dropped, not taken.
    UIMgr::Inst().CloseAllView();
    env.RunFrames(1);
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30);
    // Dropping the dialog has to end the mark that a push reward is waiting. Otherwise this check
    // would take it for still on offer and the reward could not be reached again.
    RewardMgr::Inst().CheckPushReward();
    ASSERT_NE(Reward(), nullptr);
    EXPECT_EQ(Reward()->diamondCount->Text(), "+ 5");
}

TEST_F(RewardMgrTest, ASignInThatCreatedTheAccountOffersTwentyDiamonds) {
    // An event that is not a login carries no data, so the handler must look at isLogin before it
    // reads isNewUser.
    auto send = [](bool isLogin, int isNewUser) {
        auto data = std::make_shared<LoginData>();
        data->isNewUser = isNewUser;
        engine::EventBus::Inst().Send(LoginStateEvent{isLogin, isLogin ? data : nullptr});
    };
    // An existing account and a login that did not happen: each has one half of the condition, and
    // neither may open the dialog.
    send(true, 0);
    send(false, 1);
    EXPECT_EQ(Reward(), nullptr);
    send(true, 1);
    ASSERT_NE(Reward(), nullptr);
    EXPECT_EQ(Reward()->diamondCount->Text(), "+ 20");
    Take();
    EXPECT_EQ(Player::Inst().DiamondCnt(), 50);
    EXPECT_EQ(Events("first_login_diamond_get").size(), 1u);
    EXPECT_EQ(toasts, std::vector<std::string>{"Get reward success"});
}

TEST_F(RewardMgrTest, TheCampaignGiftIsGivenOncePerDeviceAlsoAcrossASignOut) {
    engine::Settings::Inst().Set("platform.referrer", "VelkaAds");
    RewardMgr::Inst().CheckSpcialChannelReward();
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30) << "the referrer is compared exactly";

    engine::Settings::Inst().Set("platform.referrer", "velkaads");
    RewardMgr::Inst().CheckSpcialChannelReward();
    // 30 + 15 = 45 diamonds and 2 + 1 = 3 tickets, credited within the check itself; no frame has
    // run.
    EXPECT_EQ(Player::Inst().DiamondCnt(), 45);
    EXPECT_EQ(Player::Inst().TicketCnt(), 3);
    EXPECT_EQ(toasts,
              std::vector<std::string>{"Hi, Velka fans, nice to meet you! Here are the gifts for you!"});
    EXPECT_FALSE(IsOpen("RewardGetBaseView")) << "no dialog and no flight";
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::REWARD_IS_GET_VELKAADS_REWARD, false));
    RewardMgr::Inst().CheckSpcialChannelReward();
    EXPECT_EQ(Player::Inst().DiamondCnt(), 45);

    // Signing out clears the user's data but not this device's gift.
    GameData::Inst().accountData = AccountData{1, "fb-1", "", "Ann", "", ""};
    // Account and token are set so that there is a signed-in user for the next call to sign out.
    GameData::Inst().token = "service-token";
    GameDataMgr::UpdateUserData(std::nullopt, 1);
    Player::Inst().Init();
    // Back at a fresh player's balance, so the user's data really was cleared. If the device's
    // mark had gone with it, the check below would bring the count to 45 again.
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30);
    RewardMgr::Inst().CheckSpcialChannelReward();
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30);
}

// Puts one ad row from the Economy package on screen, with the item object that drives it. Build
// is left to the tests, so that they can store the time of the last take before the item reads it.
class AdDiamondTest : public RewardMgrTest {
protected:
    void SetUp() override {
        RewardMgrTest::SetUp();
        gui::UIPackage::AddPackage("Economy");
        com = gui::UIPackage::CreateObject("Economy", "MissionFreeAdItem");
        ASSERT_TRUE(com);
        gui::GRoot::Inst().AddChild(com);
        com->SetXY(30, 600);
    }
    void TearDown() override {
        // The item works on the component through a plain pointer, so it goes first, while the
        // component still exists.
        item.reset();
        if (com) com->RemoveFromParent();
        RewardMgrTest::TearDown();
    }
    void Build() {
        // Building again replaces the item but keeps the component, so successive items share one
        // row on screen.
        item = std::make_unique<WatchAdGetDiamondItem>(static_cast<gui::GComponent*>(com.get()));
        item->AddEvent();
    }
    // Button and countdown exclude each other; both sides are checked so that a row showing the
    // two at once fails.
    bool ButtonShown() const { return item->watchAdBtn->Visible() && !item->cds->Visible(); }
    std::string Countdown() const { return item->cds->Visible() ? item->cd->Text() : "(button)"; }
    static int64_t Now() { return static_cast<int64_t>(engine::Clock::Get().UnixSecondsPrecise() * 1000); }

    std::shared_ptr<gui::GObject> com;
    std::unique_ptr<WatchAdGetDiamondItem> item;
};

TEST_F(AdDiamondTest, AWatchedVideoGivesTwoDiamondsOnceAndTheCoolDownStartsAtTheTake) {
    Build();
    EXPECT_TRUE(ButtonShown());
    ASSERT_EQ(Events("reward_ad_show").size(), 1u);
    EXPECT_EQ(Events("reward_ad_show")[0]["sc"], "TAB");
    ASSERT_TRUE(Tap("watchAdBtn"));
    env.RunFrames(2);  // the desktop's ad pays on the next frame
    ASSERT_TRUE(IsOpen("DiamondRewardGetView"));
    env.RunSeconds(5);  // the dialog waits; the cool-down has not begun
    EXPECT_TRUE(ButtonShown());
    auto* dialog = View<DiamondRewardGetView>("DiamondRewardGetView");
    // Two clicks on the same dialog: the second must find the reward already taken, so 30 becomes
    // 32 and not 34.
    dialog->OnGetRewardBtnClick();
    dialog->OnGetRewardBtnClick();
    EXPECT_EQ(Player::Inst().DiamondCnt(), 32);
    EXPECT_EQ(toasts, std::vector<std::string>{"Received"});
    // No time has run since the take, so the stored milliseconds equal the present ones exactly.
    // This also shows that the cool-down counts from the take and not from the end of the video
    // five seconds earlier.
    EXPECT_EQ(LocalStorage::GetLongInt(LocalStorageKeys::lastFreeAdWatchingTime, 0), Now());
    EXPECT_EQ(Countdown(), "02:00");
    env.RunSeconds(1);
    EXPECT_EQ(Countdown(), "01:59");
    // 1 + 118 = 119 seconds after the take one second is left. The next second completes 120 and
    // brings the button back.
    env.RunSeconds(118);
    EXPECT_EQ(Countdown(), "00:01");
    env.RunSeconds(1);
    EXPECT_TRUE(ButtonShown());
    env.RunFrames(1);
    EXPECT_FALSE(IsOpen("DiamondRewardGetView"));
}

TEST_F(AdDiamondTest, MyPageBuiltDuringTheCoolDownCountsOnlyWhatIsLeft) {
    // What is left is cut to whole seconds: 120000 - 60400 = 59600 ms shows as 00:59, and the
    // button returns after 59 ticks. With 500 ms left the text is 00:00, yet the button waits for
    // the next tick, one second later. Just past two minutes there is no countdown, and a take at
    // this very moment shows the full 02:00.
    struct Case {
        int64_t sinceTake;  // ms
        const char* shown;
        double untilButton;  // seconds
    } cases[] = {
        {60400, "00:59", 59},
        {119500, "00:00", 1},
        {120001, "(button)", 0},
        {0, "02:00", 120},
    };
    for (const auto& c : cases) {
        // Worked out from the present time in each round, since the rounds before have moved the
        // clock on.
        LocalStorage::SetLongInt(LocalStorageKeys::lastFreeAdWatchingTime, Now() - c.sinceTake);
        Build();
        EXPECT_EQ(Countdown(), c.shown) << c.sinceTake;
        if (c.untilButton > 0) {
            // Looks half a second before the expected moment and, after one more second, half a
            // second behind it, so a tick too many or too few is noticed.
            env.RunSeconds(c.untilButton - 0.5);
            EXPECT_FALSE(ButtonShown()) << c.sinceTake;
            env.RunSeconds(1);
        }
        EXPECT_TRUE(ButtonShown()) << c.sinceTake;
        // The next round builds a new item on the same component, so this one has to let go of it
        // first.
        item->Destroy();
    }
}

TEST_F(AdDiamondTest, AVideoNotWatchedToItsEndOpensNothingAndADisabledPageIgnoresTheTake) {
    Build();
    // False stands for a video that was not watched to its end, so no reward dialog may follow.
    item->OnWatchAdCb(false);
    EXPECT_FALSE(IsOpen("DiamondRewardGetView"));
    // From here the item no longer listens, as when its page is disabled. The reward event sent
    // next must neither start the countdown nor store a time.
    item->RemoveEvent();
    engine::EventBus::Inst().Send(OnGetAdRewardEvent{});
    EXPECT_TRUE(ButtonShown());
    EXPECT_EQ(LocalStorage::GetLongInt(LocalStorageKeys::lastFreeAdWatchingTime, 0), 0);
}

}  // namespace
}  // namespace economytest
