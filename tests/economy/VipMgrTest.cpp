// Membership from the store's answers: each state, the one hourly query, the
// change event, the subscription and daily rewards by the local day of the
// server time, the waiting indicator and the desktop's test membership.
#include <gtest/gtest.h>

#include <memory>

#include "EconomyTestSupport.h"
#include "economy/RewardGetBaseView.h"
#include "economy/VipMgr.h"
#include "gui/Controller.h"
#include "model/AppEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"

namespace economytest {
namespace {

// A store that answers nothing by itself and notes what it is asked.
class SilentSubscriptions : public SDKInterface {
public:
    explicit SilentSubscriptions(std::vector<std::string>* calls) : calls_(calls) {}
    void SubscriptionBuild(const std::string&) override { calls_->push_back("build"); }
    void QuerySubscriptionState(const std::string&) override { calls_->push_back("query"); }
    void Subscribe(const std::string&) override { calls_->push_back("subscribe"); }
    void RestoreSubscribe(const std::string&) override { calls_->push_back("restore"); }

private:
    std::vector<std::string>* calls_;
};

class VipMgrTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        engine::EventBus::Inst().Register<VipDataChangeEvent>(
            this, [this](const VipDataChangeEvent&) { ++changes; });
    }
    void UseSilentStore() { SDKMgr::Inst().UseInterface(std::make_unique<SilentSubscriptions>(&calls)); }
    static void Answer(const std::string& info) {
        SDKMgr::DeliverNativeCallback("OnSubscriptionResult", info);
    }
    static VipMgr& Vip() { return VipMgr::Inst(); }
    RewardGetBaseView* Reward() {
        return IsOpen("RewardGetBaseView") ? View<RewardGetBaseView>("RewardGetBaseView") : nullptr;
    }
    // Takes the shown reward with its button and lets the close animation end.
    void TakeReward() {
        ASSERT_TRUE(Tap("RewardGetBaseView/getRewardBtn"));
        env.RunSeconds(0.5);
    }
    // Server time at a local wall time of 2026-03-10 plus `seconds`, in the zone of `utcOffset`.
    static int64_t LocalMoment(int64_t utcOffset, int64_t seconds) {
        return 1773100800 - utcOffset + seconds;
    }

    std::vector<std::string> calls;
    int changes = 0;
};

TEST_F(VipMgrTest, EachAnswerStateSetsTheFlagTheQueryAndTheWaitAsItShould) {
    struct Case {
        const char* answer;
        bool vipAfter;  // starting from a member with the hourly query running
        bool timer;
        const char* toast;
        bool queriesAgain;
    } cases[] = {
        {R"({"state":1})", true, true, "", false},
        {R"({"state":"1"})", true, true, "", false},
        {R"({"state":"+1"})", true, true, "", false},
        {R"({"state":2,"order_id":"GPA.9","revenue":"9.99","content_type":"USD","content_id":"quillmoor_500001"})",
         true, true, "Purchase subscription success", false},
        {R"({"state":"3","order_id":"GPA.9"})", true, true, "Restore subscription success", false},
        {R"({"state":-1})", false, false, "", false},
        {R"({"state":"-2"})", true, false, "Purchase subscription fail", false},
        {R"({"state":-4})", true, false, "Restore subscription fail", false},
        {R"({"state":0})", true, true, "", true},
        {R"({"state":"-3"})", true, true, "", true},
        // Ignored: nothing changes.
        {R"({"state":7})", true, true, "", false},
        {R"({"state":-5})", true, true, "", false},
        {R"({"state":"word"})", true, true, "", false},
        {R"({"state":1.5})", true, true, "", false},
        {R"({"state":"1 "})", true, true, "", false},
        {R"({"other":1})", true, true, "", false},
        {"not json", true, true, "", false},
    };
    UseSilentStore();
    for (const Case& c : cases) {
        Answer(R"({"state":1})");
        ASSERT_TRUE(Vip().isVip);
        ASSERT_TRUE(Vip().HasQueryTimer());
        Vip().Subscribe();  // a wait for the answer to close
        toasts.clear();
        calls.clear();
        Answer(c.answer);
        EXPECT_EQ(Vip().isVip, c.vipAfter) << c.answer;
        EXPECT_EQ(Vip().HasQueryTimer(), c.timer) << c.answer;
        EXPECT_EQ(toasts, c.toast[0] ? std::vector<std::string>{c.toast} : std::vector<std::string>{})
            << c.answer;
        EXPECT_EQ(calls, c.queriesAgain ? std::vector<std::string>{"query"} : std::vector<std::string>{})
            << c.answer;
        const bool closesWait = std::string(c.toast).find("subscription") != std::string::npos;
        EXPECT_EQ(IsOpen("LoadingWaitView"), !closesWait) << c.answer;
        Vip().CheckCloseLoadingWait();
        env.RunFrames(1);
    }
    const auto success = Events("subscribe_buy_success");
    ASSERT_EQ(success.size(), 1u);
    EXPECT_EQ(success[0]["purchase_order_id"], "GPA.9");
    EXPECT_EQ(success[0]["purchase_productid"], "quillmoor_500001");
    EXPECT_EQ(success[0]["purchase_price"], 9.99);
    EXPECT_EQ(success[0]["novelId"], -1);
    EXPECT_EQ(MarketingEvents("subscribe_buy_success").size(), 1u);
    EXPECT_EQ(Events("subscribe_restore_success").size(), 1u);
    EXPECT_TRUE(MarketingEvents("subscribe_restore_success").empty());
}

TEST_F(VipMgrTest, TheFlagIsAnnouncedOnlyWhenItChangesAndOneHourlyQueryRuns) {
    UseSilentStore();
    static_cast<BaseMgr&>(Vip()).Init();
    EXPECT_EQ(calls, std::vector<std::string>{"build"});
    EXPECT_FALSE(Vip().isVip);
    Answer(R"({"state":1})");
    Answer(R"({"state":1})");
    Vip().ImmediatelyQuery();
    EXPECT_EQ(changes, 1);
    calls.clear();
    env.RunSeconds(3599);
    EXPECT_TRUE(calls.empty());
    env.RunSeconds(2);
    EXPECT_EQ(calls, std::vector<std::string>{"query"}) << "one timer however often it was asked for";
    env.RunSeconds(3600);
    EXPECT_EQ(calls.size(), 2u);
    Answer(R"({"state":-1})");
    EXPECT_EQ(changes, 2);
    env.RunSeconds(7200);
    EXPECT_EQ(calls.size(), 2u) << "a lapsed membership stops the query";

    engine::EventBus::Inst().Send(GameDataChangeEvent{false});
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_TRUE(Vip().HasQueryTimer());
}

TEST_F(VipMgrTest, TheSubscriptionRewardComesOnceWithTheHomeWindowOpenAndTheDailyOneOnTheNextLocalDay) {
    WriteStandInView("HomeView");
    UseSilentStore();
    // Membership known before the home window exists: the flag, no reward yet.
    Answer(R"({"state":1})");
    EXPECT_TRUE(Vip().isVip);
    EXPECT_EQ(Reward(), nullptr);
    EXPECT_FALSE(LocalStorage::GetBool(LocalStorageKeys::ALREADY_BE_VIP_MEMBER, false));

    UIMgr::Inst().OpenView("HomeView");
    Vip().CheckVipFirstBuyReward();
    Vip().CheckGetVipDailyReward();
    ASSERT_NE(Reward(), nullptr);
    EXPECT_EQ(Reward()->diamondCount->Text(), "+ 120");
    EXPECT_EQ(Reward()->ticketCount->Text(), "+ 10");
    EXPECT_EQ(Reward()->infoTxt->Text(), "Vip subscribe reward");
    EXPECT_EQ(Reward()->state->SelectedPage(), "all");
    EXPECT_TRUE(Reward()->dataList.empty()) << "no daily reward on the day of the subscription";
    EXPECT_EQ(LocalStorage::GetLongInt(LocalStorageKeys::GET_VIP_DALIY_REWARD_TIME, 0), serverTime * 1000);
    env.RunSeconds(0.5);
    TakeReward();
    EXPECT_EQ(Player::Inst().DiamondCnt(), 150);
    EXPECT_EQ(Player::Inst().TicketCnt(), 12);
    EXPECT_FALSE(IsOpen("RewardGetBaseView"));
    EXPECT_EQ(Events("get_buy_vip_subscribe_reward")[0]["diamondCount"], 120);

    // The same answer again (the hourly query): no event, no reward.
    Answer(R"({"state":1})");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Reward(), nullptr);

    serverTime += 86400;
    Answer(R"({"state":1})");
    ASSERT_NE(Reward(), nullptr);
    EXPECT_EQ(Reward()->diamondCount->Text(), "+ 10");
    EXPECT_EQ(Reward()->infoTxt->Text(), "Vip daily reward");
    EXPECT_EQ(Reward()->state->SelectedPage(), "diamond");
    EXPECT_EQ(LocalStorage::GetLongInt(LocalStorageKeys::GET_VIP_DALIY_REWARD_TIME, 0), serverTime * 1000)
        << "counted when offered";
    order.clear();
    env.RunSeconds(0.5);
    TakeReward();
    EXPECT_EQ(Player::Inst().DiamondCnt(), 160);
    EXPECT_EQ(order, std::vector<std::string>{"diamonds 160"}) << "the wallet refuses a credit of 0 tickets";
    EXPECT_EQ(Events("get_vip_daily_reward")[0]["ticketCount"], 0);
}

TEST_F(VipMgrTest, TheDailyRewardCountsLocalCalendarDaysOfTheServerTime) {
    struct Case {
        int64_t utcOffset;
        int64_t last, now;  // seconds into the local day of 2026-03-10
        bool offered;
    } cases[] = {
        {0, 23 * 3600 + 59 * 60, 86400 + 60, true},
        {0, 60, 23 * 3600 + 59 * 60, false},
        {8 * 3600, 23 * 3600 + 59 * 60, 86400 + 60, true},
        {8 * 3600, 3600, 12 * 3600, false},  // the UTC date changes in between, the local one does not
        {-7 * 3600, 22 * 3600, 86400 + 3600, true},
        {-7 * 3600, 86400 + 60, 86400 + 120, false},
    };
    WriteStandInView("HomeView");
    UIMgr::Inst().OpenView("HomeView");
    UseSilentStore();
    LocalStorage::SetBool(LocalStorageKeys::ALREADY_BE_VIP_MEMBER, true);
    Answer(R"({"state":1})");
    for (const Case& c : cases) {
        UIMgr::Inst().CloseView("RewardGetBaseView");
        env.RunFrames(1);
        env.Clock().SetUtcOffset(c.utcOffset);
        LocalStorage::SetLongInt(LocalStorageKeys::GET_VIP_DALIY_REWARD_TIME,
                                 LocalMoment(c.utcOffset, c.last) * 1000);
        serverTime = LocalMoment(c.utcOffset, c.now);
        Vip().CheckGetVipDailyReward();
        EXPECT_EQ(Reward() != nullptr, c.offered) << c.utcOffset << " " << c.last << " " << c.now;
    }
    // Never offered before: the stored 0 is the earliest date.
    UIMgr::Inst().CloseView("RewardGetBaseView");
    env.RunFrames(1);
    LocalStorage::Remove(LocalStorageKeys::GET_VIP_DALIY_REWARD_TIME);
    Vip().CheckGetVipDailyReward();
    EXPECT_NE(Reward(), nullptr);
}

TEST_F(VipMgrTest, ASubscribeTheStoreLeavesUnansweredEndsItsWaitAfterTwoMinutes) {
    UseSilentStore();
    Vip().Subscribe();
    EXPECT_EQ(calls, std::vector<std::string>{"subscribe"});
    EXPECT_TRUE(IsOpen("LoadingWaitView"));
    env.RunSeconds(119);
    EXPECT_TRUE(IsOpen("LoadingWaitView"));
    env.RunSeconds(1.5);
    EXPECT_FALSE(IsOpen("LoadingWaitView"));
    EXPECT_FALSE(Vip().isShowLoading);
    EXPECT_EQ(toasts, std::vector<std::string>{"The store has not answered yet."});
    Answer(R"({"state":2,"order_id":"GPA.late"})");
    EXPECT_TRUE(Vip().isVip) << "a late answer still counts";
    EXPECT_EQ(toasts.back(), "Purchase subscription success");
}

TEST_F(VipMgrTest, TheDesktopTestMembershipSubscribesAfterOneSecondAndGivesTheRewardOnTheHomeWindow) {
    WriteStandInView("HomeView");
    UIMgr::Inst().OpenView("HomeView");
    static_cast<BaseMgr&>(Vip()).Init();
    EXPECT_FALSE(Vip().isVip);
    EXPECT_FALSE(Vip().HasQueryTimer());
    Vip().Subscribe();
    env.RunSeconds(1.1);
    EXPECT_TRUE(Vip().isVip);
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::LOCAL_VIP_TEST_TAG, false));
    EXPECT_FALSE(IsOpen("LoadingWaitView"));
    ASSERT_NE(Reward(), nullptr);
    env.RunSeconds(0.5);
    TakeReward();
    EXPECT_EQ(Player::Inst().DiamondCnt(), 150);
    EXPECT_EQ(Player::Inst().TicketCnt(), 12);
}

}  // namespace
}  // namespace economytest
