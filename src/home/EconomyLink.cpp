#include "home/EconomyLink.h"

#include "economy/NovelDayPassMgr.h"
#include "economy/PurchaseMgr.h"
#include "economy/RewardMgr.h"
#include "economy/VipMgr.h"
#include "model/PurchaseProduct.h"

void EconomyLink::CheckVipFirstBuyReward() {
    VipMgr::Inst().CheckVipFirstBuyReward();
}
void EconomyLink::CheckGetVipDailyReward() {
    VipMgr::Inst().CheckGetVipDailyReward();
}
void EconomyLink::CheckSpcialChannelReward() {
    RewardMgr::Inst().CheckSpcialChannelReward();
}
void EconomyLink::CheckPushReward() {
    RewardMgr::Inst().CheckPushReward();
}

bool EconomyLink::IsCanOpenCrushIceGiftView() {
    return PurchaseMgr::Inst().IsCanOpenCrushIceGiftView();
}

void EconomyLink::TryToOpenCrushIcePurchaseView() {
    PurchaseMgr::Inst().TryToOpenCrushIcePurchaseView();
}

bool EconomyLink::OpenPurchaseView(const std::string& sc, bool isDiamonds) {
    return PurchaseMgr::Inst().OpenPurchaseView(sc, isDiamonds);
}

std::string EconomyLink::PurchaseSc() {
    return PurchaseCache::Sc();
}

void EconomyLink::OpenNovelDayPassView(const NovelPtr& novel) {
    NovelDayPassMgr::Inst().OpenNovelDayPassView(novel);
}
