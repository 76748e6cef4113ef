/*
 * Supplies the fixture's manager list in start-up order, player first, which SetUp walks to call
 * Init on each one.
 */
#include "EconomyTestSupport.h"

#include "economy/NovelDayPassMgr.h"
#include "economy/PurchaseMgr.h"
#include "economy/RewardMgr.h"
#include "economy/TopResFlyAnimMgr.h"

namespace economytest {

std::vector<BaseMgr*> EconomyTest::Managers() {
    return {&Player::Inst(), &TopResFlyAnimMgr::Inst(), &PurchaseMgr::Inst(), &RewardMgr::Inst(),
            &NovelDayPassMgr::Inst()};
}

}  // namespace economytest
