// Achievement progress, states and order against a loopback service: the
// counters the wallet and the reader feed, the first-day window, the toasts,
// claims (also of two achievements of one kind) and the one request.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AchievementSamples.h"
#include "CheckInService.h"
#include "account/Player.h"
#include "economy/AchievementMgr.h"
#include "engine/EventBus.h"
#include "model/AppEvents.h"
#include "model/EconomyEvents.h"
#include "platform/BridgeHooks.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/NovelUtils.h"
#include "support/PumpUntil.h"
#include "support/TestEnv.h"

namespace economytest {
namespace {

// Feeds the AchievementMgr singleton through the event bus, as the wallet and the reader do, and
// reads the outcome from its list, its counters and the stored JSON. A fetch brings the sample
// definitions in from the loopback service, and progress and claims then change the states
// computed from them. The tests share one fixture clock, so assigning serverTime moves the
// manager's time. The clock, the toast observer and the service's answer are in place before the
// player and the manager are initialised.
class AchievementMgrTest : public qmtest::EngineTest {
protected:
    CheckInService service;
    AchievementMgr& mgr = AchievementMgr::Inst();
    int64_t serverTime = 1767225600;
    std::vector<std::string> toasts;

    void SetUp() override {
        // The lambda reads the member on each call, so a test only has to assign serverTime to
        // move the clock.
        NovelUtils::catalogueClock.Fill([this] { return NovelUtils::CatalogueClock{serverTime, 0, 0}; });
        BridgeHooks::SetObserver([this](std::string_view hook, std::string_view arg) {
            if (hook == "OpenTextToast") toasts.emplace_back(arg);
        });
        service.SetAchievements(SampleAchievements());
        Player::Inst().Init();
        mgr.Init();
    }
    // Both callbacks capture this fixture, so they have to go before it is destroyed; a later test
    // would otherwise call into a dead object.
    void TearDown() override {
        BridgeHooks::SetObserver(nullptr);
        NovelUtils::catalogueClock.Clear();
    }
    // Returns true only when the list callback ran. The error callback sets done alone, so a
    // failed request ends the wait and gives false.
    bool Fetch() {
        bool done = false, ok = false;
        mgr.FetchAchievementList([&](const AchievementMgr::DataList&) { done = ok = true; },
                                 [&](const std::string&) { done = true; });
        EXPECT_TRUE(qmtest::PumpUntil([&] { return done; }));
        return ok;
    }
    static void Progress(AchievementType type, int value) {
        engine::EventBus::Inst().Send(UpdateAchievementDataEvent{type, value});
    }
    // The event needs the achievement's kind as well as its id, and the kind is looked up in the
    // list. A test therefore has to fetch before it can claim this way.
    static void Claim(int id) {
        const AchievementData* d = AchievementMgr::Inst().Find(id);
        ASSERT_NE(d, nullptr);
        engine::EventBus::Inst().Send(ReceiveAchievementDataEvent{d->achType, id});
    }
    // The static empty record gives callers something to read when the id is unknown, so the test
    // reports the missing id instead of dereferencing null.
    const AchievementData& Of(int id) {
        const AchievementData* d = mgr.Find(id);
        EXPECT_NE(d, nullptr) << id;
        static AchievementData none;
        return d ? *d : none;
    }
    std::vector<int> Order() const {
        std::vector<int> ids;
        for (const AchievementData& d : mgr.GetAchDataList()) ids.push_back(d.id);
        return ids;
    }
    // Gives -1 for a kind with no record, which keeps it apart from a record whose value is 0.
    int Counter(const char* type) {
        auto it = mgr.uploadAchDataDic.find(type);
        return it == mgr.uploadAchDataDic.end() ? -1 : it->second.achValue;
    }
};

TEST_F(AchievementMgrTest, StatesAndSortFollowTheCounterAndTheClaimedStages) {
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(Order(), (std::vector<int>{6, 5, 4, 3, 2, 1})) << "all locked: higher id first";
    // The rows build on each other: the counter runs 3, 3, 5, 12, 12. A claimable achievement
    // sorts at 100 plus its claimed stages, hence 100, 101 and 102, while a completed one drops to
    // 0.
    struct Step {
        const char* name;
        int read;  // chapters to add
        std::vector<int> claims;
        AchievementState state;  // of "Page Turner" (stages at 1, 5, 10)
        int sort;
        int curStage;
    } steps[] = {
        {"three chapters", 3, {}, AchievementState::CanGetReward, 100, 0},
        {"stage 1 claimed at 3", 0, {1}, AchievementState::Normal, 2, 1},
        {"five chapters", 2, {}, AchievementState::CanGetReward, 101, 1},
        {"twelve chapters, stage 2 claimed", 7, {1}, AchievementState::CanGetReward, 102, 2},
        {"the last stage claimed", 0, {1}, AchievementState::Complete, 0, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Progress goes in before the claims. In the fourth row 5 + 7 = 12 chapters, then stage 2
        // is claimed, and stage 3 at 10 is already reached, so the state stays claimable.
        if (s.read) Progress(AchievementType::Read_Chapter, s.read);
        for (int id : s.claims) Claim(id);
        EXPECT_EQ(Of(1).state, s.state);
        EXPECT_EQ(Of(1).sort, s.sort);
        EXPECT_EQ(Of(1).curStage, s.curStage);
    }
    EXPECT_EQ(Order().back(), 1) << "completed ones come last";
    // First Day Reader is claimable too, with its one stage at 3 and nothing claimed, so the tie
    // goes to the higher id, 6 before 3.
    EXPECT_EQ(Order().front(), 6) << "Bookworm is claimable at 12 chapters";
    EXPECT_TRUE(mgr.CheckCanGetReward());
}

TEST_F(AchievementMgrTest, OneToastForEachAchievementThatNewlyBecameClaimable) {
    ASSERT_TRUE(Fetch());
    Progress(AchievementType::Read_Chapter, 1);
    EXPECT_EQ(toasts, std::vector<std::string>{AchievementMgr::TOAST_TEXT}) << "Page Turner only";
    Progress(AchievementType::Read_Chapter, 2);
    EXPECT_EQ(toasts.size(), 3u) << "Bookworm and First Day Reader now; Page Turner was already claimable";
    // Without this claim Page Turner would stay claimable from stage 1, and reaching 5 below would
    // be no new change and give no toast. With it, the state first falls back to normal, since 3
    // is below 5.
    Claim(1);
    EXPECT_EQ(toasts.size(), 3u) << "a claim shows none";
    Progress(AchievementType::Read_Chapter, 2);
    EXPECT_EQ(toasts.size(), 4u) << "Page Turner's stage 2 at 5";
}

TEST_F(AchievementMgrTest, TheFirstDayCountsChaptersTwiceUpTo86400Seconds) {
    mgr.UpdateExistTime(serverTime);
    EXPECT_EQ(LocalStorage::GetLongInt(LocalStorageKeys::ACHIEVEMENT_FIRST_UNIX_TIME, 0), serverTime);
    // Each pair is the seconds since the first start and the first-day counter expected after one
    // more chapter. The window includes second 86400; at 86401 only the plain counter still grows,
    // so it ends at 3 against 2.
    const std::pair<int64_t, int> cases[] = {{0, 1}, {86400, 2}, {86401, 2}};
    const int64_t first = serverTime;
    for (auto [after, limit] : cases) {
        serverTime = first + after;
        Progress(AchievementType::Read_Chapter, 1);
        EXPECT_EQ(Counter("Read_Chapter_Limit24Hour"), limit) << after;
    }
    EXPECT_EQ(Counter("Read_Chapter"), 3);
    // A second catalogue answer does not count the seconds before it twice.
    serverTime = first + 1000;
    mgr.UpdateExistTime(serverTime);
    EXPECT_EQ(mgr.GetAchievementExistTime(), 1000);
    serverTime = first + 86400;
    EXPECT_EQ(mgr.GetAchievementExistTime(), 86400);
    // Far past the 32-bit range, the first start stays exact.
    LocalStorage::SetLongInt(LocalStorageKeys::ACHIEVEMENT_FIRST_UNIX_TIME, 5'000'000'000);
    // The difference is 10 only if the first start is taken from the value just written to
    // storage, not from the one recorded earlier in the test.
    serverTime = 5'000'000'010;
    EXPECT_EQ(mgr.GetAchievementExistTime(), 10);
}

TEST_F(AchievementMgrTest, TheWalletCountsPurchasesSpendsAndTicketsButNoRewards) {
    Player& player = Player::Inst();
    // The flag decides what counts: 120 with true is added to the purchases, 50 with false is not.
    // Diamond spends are counted by occasion, so 20 and 1 make 2, while tickets are counted by
    // amount.
    player.AddDiamond(120, true);
    player.AddDiamond(50, false);
    player.DecreaseDiamond(20);
    player.DecreaseDiamond(1);
    player.DecreaseTicket(2);
    player.AddTicket(3, false);
    EXPECT_EQ(Counter("Recharge_Diamond"), 120);
    EXPECT_EQ(Counter("Finish_Paid_Option"), 2);
    EXPECT_EQ(Counter("Cost_Ticket"), 2);
    // Counted with no list yet; the states follow once it is fetched.
    EXPECT_FALSE(mgr.CheckCanGetReward());
    ASSERT_TRUE(Fetch());
    // The counters meet the first stages: 120 diamonds against 100 for id 4, 2 spends against 1
    // for id 2, and 2 tickets against 2 for id 5.
    EXPECT_EQ(Of(4).state, AchievementState::CanGetReward);
    EXPECT_EQ(Of(2).state, AchievementState::CanGetReward);
    EXPECT_EQ(Of(5).state, AchievementState::CanGetReward);
    EXPECT_TRUE(toasts.empty()) << "the fetch recomputes without toasts";
}

TEST_F(AchievementMgrTest, ClaimingOneOfTwoSameKindAchievementsLeavesTheOtherItsStage) {
    ASSERT_TRUE(Fetch());
    Progress(AchievementType::Read_Chapter, 5);
    Claim(1);
    EXPECT_EQ(Of(1).curStage, 1);
    EXPECT_EQ(Of(6).curStage, 0) << "Bookworm's first stage is still to be claimed";
    EXPECT_EQ(Of(6).state, AchievementState::CanGetReward);
    const auto stored = nlohmann::json::parse(LocalStorage::GetString(LocalStorageKeys::ACHIEVEMENT_DATA));
    // The stage is stored twice: achStage is one number for the whole kind, and achStages holds
    // one per achievement id. Only the second can tell that id 6 has claimed nothing.
    EXPECT_EQ(stored["Read_Chapter"]["achStage"], 1);
    EXPECT_EQ(stored["Read_Chapter"]["achValue"], 5);
    EXPECT_EQ(stored["Read_Chapter"]["achType"], 1);
    EXPECT_EQ(stored["Read_Chapter"]["achStages"], (nlohmann::json{{"1", 1}, {"6", 0}}));
    EXPECT_EQ(stored["Read_Chapter_Limit24Hour"]["achValue"], 5);

    // A record from before the per-achievement stages: each starts at the shared number.
    LocalStorage::SetString(LocalStorageKeys::ACHIEVEMENT_DATA,
                            R"({"Read_Chapter":{"achType":1,"achStage":1,"achValue":30}})");
    // This event makes the manager read the stored record again; Bookworm's stage goes from 0 to 1
    // because of it.
    engine::EventBus::Inst().Send(GameDataChangeEvent{false});
    EXPECT_EQ(Of(1).curStage, 1);
    EXPECT_EQ(Of(6).curStage, 1);
    Claim(6);
    // Bookworm has two stages, at 3 and 30. With one taken over from the old record and the
    // counter at 30, a single claim completes it.
    EXPECT_EQ(Of(6).state, AchievementState::Complete);
    EXPECT_EQ(Of(1).curStage, 1);
    EXPECT_EQ(mgr.uploadAchDataDic["Read_Chapter"].achStage, 2) << "the highest";
}

TEST_F(AchievementMgrTest, TheDefinitionsAreFetchedOnceAndAFailureAsksAgainNextTime) {
    service.FailAchievements(true);
    EXPECT_FALSE(Fetch());
    EXPECT_TRUE(mgr.GetAchDataList().empty());
    EXPECT_FALSE(mgr.CheckCanGetReward());
    service.FailAchievements(false);
    EXPECT_TRUE(Fetch());
    EXPECT_TRUE(Fetch());
    // The failed request and the first good one make two; the third fetch is answered from the
    // list already held.
    EXPECT_EQ(service.AchievementRequests(), 2);
    engine::EventBus::Inst().Send(GameReEnterEvent{});
    EXPECT_TRUE(Fetch());
    EXPECT_EQ(service.AchievementRequests(), 2) << "kept across a restart inside the process";
    EXPECT_EQ(mgr.GetAchDataList().size(), 6u);
}

TEST_F(AchievementMgrTest, TheStoredRecordsReadBackAndUnreadableTextReadsEmpty) {
    Progress(AchievementType::Cost_Ticket, 4);
    // Sent directly because no list has been fetched here, so the Claim helper would find no
    // achievement. Progress and claims are recorded without definitions.
    engine::EventBus::Inst().Send(ReceiveAchievementDataEvent{AchievementType::Cost_Ticket, 5});
    const auto back = AchievementMgr::FromJson(LocalStorage::GetString(LocalStorageKeys::ACHIEVEMENT_DATA));
    ASSERT_EQ(back.count("Cost_Ticket"), 1u);
    EXPECT_EQ(back.at("Cost_Ticket").achValue, 4);
    EXPECT_EQ(back.at("Cost_Ticket").StageOf(5), 1);
    EXPECT_TRUE(AchievementMgr::FromJson("{not json").empty());
    EXPECT_TRUE(AchievementMgr::FromJson("").empty());
    // A claim for a kind with no progress logs and stores the map as it was.
    engine::EventBus::Inst().Send(ReceiveAchievementDataEvent{AchievementType::Recharge_Diamond, 4});
    // The refused claim must not leave an empty record behind for its kind.
    EXPECT_EQ(mgr.uploadAchDataDic.count("Recharge_Diamond"), 0u);
    EXPECT_TRUE(env.Log().Contains("Achievement claim for a kind without progress"));
}

}  // namespace
}  // namespace economytest
