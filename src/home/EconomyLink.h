#pragma once
// What the home screens use of the economy (membership, rewards, the store,
// the first-purchase gift, the day pass), in one place.
#include <string>

#include "model/Novel.h"

class EconomyLink {
public:
    EconomyLink() = delete;

    // VipMgr::CheckVipFirstBuyReward, VipMgr::CheckGetVipDailyReward,
    // RewardMgr::CheckSpcialChannelReward, RewardMgr::CheckPushReward.
    static void CheckVipFirstBuyReward();
    static void CheckGetVipDailyReward();
    static void CheckSpcialChannelReward();
    static void CheckPushReward();
    // PurchaseMgr::IsCanOpenCrushIceGiftView / TryToOpenCrushIcePurchaseView.
    static bool IsCanOpenCrushIceGiftView();
    static void TryToOpenCrushIcePurchaseView();
    // PurchaseMgr::OpenPurchaseView: false, doing nothing, when the store is open already.
    static bool OpenPurchaseView(const std::string& sc, bool isDiamonds);
    // PurchaseCache::Sc: the store's analytics source now in force.
    static std::string PurchaseSc();
    // NovelDayPassMgr::OpenNovelDayPassView.
    static void OpenNovelDayPassView(const NovelPtr& novel);
};
