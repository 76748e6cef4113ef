#include "app/ModuleInit.h"

#include <type_traits>

#include "app/BaseMgr.h"
#include "home/HomeData.h"

// A manager joins as soon as its layer provides it; until then its step is skipped.
#if __has_include("account/Player.h")
#include "account/Player.h"
#define QM_HAS_Player 1
#endif
#if __has_include("economy/TopResFlyAnimMgr.h")
#include "economy/TopResFlyAnimMgr.h"
#define QM_HAS_TopResFlyAnimMgr 1
#endif
#if __has_include("economy/PurchaseMgr.h")
#include "economy/PurchaseMgr.h"
#define QM_HAS_PurchaseMgr 1
#endif
#if __has_include("economy/CheckInMgr.h")
#include "economy/CheckInMgr.h"
#define QM_HAS_CheckInMgr 1
#endif
#if __has_include("economy/RewardMgr.h")
#include "economy/RewardMgr.h"
#define QM_HAS_RewardMgr 1
#endif
#if __has_include("economy/AchievementMgr.h")
#include "economy/AchievementMgr.h"
#define QM_HAS_AchievementMgr 1
#endif
#if __has_include("economy/NovelDayPassMgr.h")
#include "economy/NovelDayPassMgr.h"
#define QM_HAS_NovelDayPassMgr 1
#endif
#if __has_include("economy/ReadTimeTicketRewardMgr.h")
#include "economy/ReadTimeTicketRewardMgr.h"
#define QM_HAS_ReadTimeTicketRewardMgr 1
#endif
#if __has_include("account/LoginMgr.h")
#include "account/LoginMgr.h"
#define QM_HAS_LoginMgr 1
#endif
#if __has_include("home/AvatarMgr.h")
#include "home/AvatarMgr.h"
#define QM_HAS_AvatarMgr 1
#endif
#if __has_include("economy/VipMgr.h")
#include "economy/VipMgr.h"
#define QM_HAS_VipMgr 1
#endif

namespace {

// A class that is not (yet) a BaseMgr has nothing to initialise here.
template <class T>
void InitManager() {
    if constexpr (std::is_base_of_v<BaseMgr, T>) static_cast<BaseMgr&>(T::Inst()).Init();
}

}  // namespace

void ModuleInit::Init() {
    HomeData::Inst().Init();
#ifdef QM_HAS_Player
    InitManager<Player>();
#endif
#ifdef QM_HAS_TopResFlyAnimMgr
    InitManager<TopResFlyAnimMgr>();
#endif
#ifdef QM_HAS_PurchaseMgr
    InitManager<PurchaseMgr>();
#endif
#ifdef QM_HAS_CheckInMgr
    InitManager<CheckInMgr>();
#endif
#ifdef QM_HAS_RewardMgr
    InitManager<RewardMgr>();
#endif
#ifdef QM_HAS_AchievementMgr
    InitManager<AchievementMgr>();
#endif
#ifdef QM_HAS_NovelDayPassMgr
    InitManager<NovelDayPassMgr>();
#endif
#ifdef QM_HAS_ReadTimeTicketRewardMgr
    InitManager<ReadTimeTicketRewardMgr>();
#endif
#ifdef QM_HAS_LoginMgr
    InitManager<LoginMgr>();
#endif
#ifdef QM_HAS_AvatarMgr
    InitManager<AvatarMgr>();
#endif
}

void ModuleInit::LaterInit() {
#ifdef QM_HAS_VipMgr
    InitManager<VipMgr>();
#endif
}
