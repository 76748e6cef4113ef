#include "home/EconomyLink.h"

#include "engine/Log.h"
#include "ui/UIMgr.h"

namespace {

// The source of the last store opening (PurchaseCache::Sc's stand-in).
std::string& LastSc() {
    static std::string sc;
    return sc;
}

}  // namespace

void EconomyLink::CheckVipFirstBuyReward() {}
void EconomyLink::CheckGetVipDailyReward() {}
void EconomyLink::CheckSpcialChannelReward() {}
void EconomyLink::CheckPushReward() {}

bool EconomyLink::IsCanOpenCrushIceGiftView() {
    return false;
}

void EconomyLink::TryToOpenCrushIcePurchaseView() {
    UIMgr::Inst().OpenView("CrushIcePurchaseView");
}

bool EconomyLink::OpenPurchaseView(const std::string& sc, bool /*isDiamonds*/) {
    if (UIMgr::Inst().CheckViewOpen("PurchaseView")) return false;
    if (!sc.empty()) LastSc() = sc;
    if (UIMgr::Inst().OpenView("PurchaseView")) return true;
    engine::LogInfo("EconomyLink: the store is not built yet");
    return false;
}

std::string EconomyLink::PurchaseSc() {
    return LastSc();
}

void EconomyLink::OpenNovelDayPassView(const NovelPtr& /*novel*/) {
    engine::LogInfo("EconomyLink: the day pass offer is not built yet");
}
