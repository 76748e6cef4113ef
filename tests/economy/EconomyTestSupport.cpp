#include "EconomyTestSupport.h"

#include "economy/PurchaseMgr.h"

namespace economytest {

std::vector<BaseMgr*> EconomyTest::Managers() {
    return {&Player::Inst(), &PurchaseMgr::Inst()};
}

}  // namespace economytest
