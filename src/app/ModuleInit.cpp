#include "app/ModuleInit.h"

#include "account/LoginControl.h"
#include "account/LoginMgr.h"
#include "account/Player.h"
#include "economy/ConsumeOrderHistory.h"
#include "economy/NovelDayPassMgr.h"
#include "economy/PurchaseMgr.h"
#include "economy/RewardMgr.h"
#include "economy/TopResFlyAnimMgr.h"
#include "economy/VipMgr.h"
#include "home/HomeData.h"
#include "net/NetMgr.h"
#include "platform/SDKMgr.h"
#include "storage/ResCacheMgrBase.h"
#include "ui/CommonWinMgr.h"
#include "ui/ResLoader.h"

namespace {

template <class T>
void InitManager() {
    static_cast<BaseMgr&>(T::Inst()).Init();
}

}  // namespace

const std::vector<ModuleInit::Step>& ModuleInit::InitSteps() {
    static const std::vector<Step> steps = {
        {"HomeData", [] { HomeData::Inst().Init(); }},
        {"Player", InitManager<Player>},
        {"TopResFlyAnimMgr", InitManager<TopResFlyAnimMgr>},
        {"PurchaseMgr", InitManager<PurchaseMgr>},
        {"RewardMgr", InitManager<RewardMgr>},
        {"NovelDayPassMgr", InitManager<NovelDayPassMgr>},
        {"LoginMgr", InitManager<LoginMgr>},
    };
    return steps;
}

const std::vector<ModuleInit::Step>& ModuleInit::LaterInitSteps() {
    static const std::vector<Step> steps = {
        {"VipMgr", InitManager<VipMgr>},
    };
    return steps;
}

void ModuleInit::Init() {
    for (const Step& step : InitSteps()) step.init();
}

void ModuleInit::LaterInit() {
    for (const Step& step : LaterInitSteps()) step.init();
}

void ModuleInit::Connect() {
    // Slots, by owner. Not built yet, so their slots stay empty (and say so
    // once when called): the story managers (AudioMgr::currentStoryDir and
    // the chapter-end ticket check's TicketStorySlots).
    CommonWinMgr::FillSlots();
    NetMgr::FillSlots();
    LoginControl::FillSlots();
    Player::FillSlots();
    HomeData::FillSlots();
    PurchaseMgr::FillSlots();
    VipMgr::FillSlots();
    // The image caches sit below the loader and the bridge: they reach both through these slots.
    ResCacheMgrBase::SetLoaderAllocator([] { return ResLoader::Allocate(); });
    ResCacheMgrBase::SetTotalRamQuery([] { return SDKMgr::Inst().GetDeviceTotalRam(); });

    // Listeners that are no managers.
    ConsumeOrderHistory::Listen();
}
