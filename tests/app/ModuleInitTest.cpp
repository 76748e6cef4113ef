// The composition root: the managers start in their fixed order, and every
// slot whose owner is built is filled so the lower layers reach it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "account/LoginMgr.h"
#include "account/Player.h"
#include "app/ModuleInit.h"
#include "economy/NovelDayPassMgr.h"
#include "economy/PurchaseMgr.h"
#include "economy/RewardMgr.h"
#include "economy/TopResFlyAnimMgr.h"
#include "economy/VipMgr.h"
#include "engine/EventBus.h"
#include "home/AvatarMgr.h"
#include "model/AppEvents.h"
#include "platform/BridgeHooks.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/NovelUtils.h"
#include "support/TestEnv.h"

namespace {

class ModuleInitTest : public qmtest::EngineTest {};

// Keeps the steps' order, which is what the tests compare.
std::vector<std::string> Names(const std::vector<ModuleInit::Step>& steps) {
    std::vector<std::string> names;
    for (const auto& step : steps) names.push_back(step.name);
    return names;
}

TEST_F(ModuleInitTest, TheManagersStartInTheFixedOrderAsFarAsTheyAreBuilt) {
    // The start-up's order; a manager that is built takes its place in it.
    const std::vector<std::string> order = {"HomeData",       "Player",          "TopResFlyAnimMgr",
                                            "PurchaseMgr",    "CheckInMgr",      "RewardMgr",
                                            "AchievementMgr", "NovelDayPassMgr", "ReadTimeTicketRewardMgr",
                                            "LoginMgr",       "AvatarMgr"};
    // This list must match exactly, while the one above gives only the relative order. At present
    // both hold the same eleven names, so a new manager has to be entered in each at its place.
    const std::vector<std::string> built = {"HomeData",       "Player",          "TopResFlyAnimMgr",
                                            "PurchaseMgr",    "CheckInMgr",      "RewardMgr",
                                            "AchievementMgr", "NovelDayPassMgr", "ReadTimeTicketRewardMgr",
                                            "LoginMgr",       "AvatarMgr"};
    const std::vector<std::string> listed = Names(ModuleInit::InitSteps());
    EXPECT_EQ(listed, built);
    // The position only moves forward, so a name that comes too early or too late in the list is
    // noticed. If Player were listed before HomeData, the search for HomeData would start at
    // position 1, run to the end at 11 and fail the check.
    size_t at = 0;
    for (const auto& name : listed) {
        while (at < order.size() && order[at] != name) ++at;
        EXPECT_LT(at, order.size()) << name << " is out of the start-up order";
    }
    EXPECT_EQ(Names(ModuleInit::LaterInitSteps()), std::vector<std::string>{"VipMgr"});

    ModuleInit::Init();
    // The flag is set by the base manager's Init, so it tells that the step really started its
    // manager and didn't merely list it.
    for (BaseMgr* manager : std::initializer_list<BaseMgr*>{
             &Player::Inst(), &TopResFlyAnimMgr::Inst(), &PurchaseMgr::Inst(), &RewardMgr::Inst(),
             &NovelDayPassMgr::Inst(), &LoginMgr::Inst(), &AvatarMgr::Inst()})
        EXPECT_TRUE(manager->isAddEvent);
    EXPECT_FALSE(VipMgr::Inst().isAddEvent) << "membership waits for the catalogue";
    // The membership manager is started apart from the others, so its flag is checked on both
    // sides of this call.
    ModuleInit::LaterInit();
    EXPECT_TRUE(VipMgr::Inst().isAddEvent);
    EXPECT_GE(engine::EventBus::Inst().HandlerCount<OnAppPauseEvent>(), 1u)
        << "the catalogue cache hears the pause";
}

TEST_F(ModuleInitTest, ConnectFillsTheSlotsOfEveryBuiltOwner) {
    ModuleInit::Connect();
    // Filled is read while this list is being built, so Connect has to come first. The name
    // travels along so that a failure tells which slot stayed empty.
    const std::vector<std::pair<const char*, bool>> slots = {
        {BridgeHooks::openLoadingWait.Name(), BridgeHooks::openLoadingWait.Filled()},
        {BridgeHooks::closeLoadingWait.Name(), BridgeHooks::closeLoadingWait.Filled()},
        {BridgeHooks::textToast.Name(), BridgeHooks::textToast.Filled()},
        {BridgeHooks::loginResult.Name(), BridgeHooks::loginResult.Filled()},
        {BridgeHooks::desktopGuestLogin.Name(), BridgeHooks::desktopGuestLogin.Filled()},
        {BridgeHooks::pushToken.Name(), BridgeHooks::pushToken.Filled()},
        {BridgeHooks::playerState.Name(), BridgeHooks::playerState.Filled()},
        {BridgeHooks::payResult.Name(), BridgeHooks::payResult.Filled()},
        {BridgeHooks::subscriptionResult.Name(), BridgeHooks::subscriptionResult.Filled()},
        {NovelUtils::catalogueClock.Name(), NovelUtils::catalogueClock.Filled()},
    };
    for (const auto& [name, filled] : slots) EXPECT_TRUE(filled) << name;

    // The wallet's reading position reaches the bridge's analytics.
    LocalStorage::SetInt(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_ID, 41);
    EXPECT_EQ(BridgeHooks::PlayerNovelId(), 41);
}

TEST_F(ModuleInitTest, AfterConnectASpendLandsInItsHistoryOnce) {
    ModuleInit::Connect();
    ModuleInit::Connect();  // a second call adds no second listener
    // Five tickets cover the spend of two, so ConsumeTicket succeeds.
    Player::Inst().TicketCnt(5);
    ASSERT_TRUE(Player::Inst().ConsumeTicket(12, 3, 2));
    // An absent history would be an empty text, on which the parser throws, and the test fails
    // there. A listener registered twice would write two entries for the one spend. The entry
    // shows the arguments' roles: story 12, order 3, kept as text, and 2 tickets.
    auto history = nlohmann::json::parse(LocalStorage::GetString(LocalStorageKeys::TICKETS_CONSUME_HISTORY));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["novelId"], 12);
    EXPECT_EQ(history[0]["tickets"], 2);
    EXPECT_EQ(history[0]["orderId"], "3");
}

}  // namespace
