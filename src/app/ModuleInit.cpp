#include "app/ModuleInit.h"

#include "account/LoginControl.h"
#include "account/LoginMgr.h"
#include "account/Player.h"
#include "economy/CheckInMgr.h"
#include "economy/ConsumeOrderHistory.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "home/NovelDetailsView.h"
#include "net/NetMgr.h"
#include "platform/SDKMgr.h"
#include "storage/ResCacheMgrBase.h"
#include "reader/text/TxtChapterViews.h"
#include "story/StorySlots.h"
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
        {"CheckInMgr", InitManager<CheckInMgr>},
        {"LoginMgr", InitManager<LoginMgr>},
    };
    return steps;
}

const std::vector<ModuleInit::Step>& ModuleInit::LaterInitSteps() {
    static const std::vector<Step> steps = {};
    return steps;
}

void ModuleInit::Init() {
    for (const Step& step : InitSteps()) step.init();
}

void ModuleInit::LaterInit() {
    for (const Step& step : LaterInitSteps()) step.init();
}

namespace {

// The story layer reaches the catalogue through these.
void FillStorySlots() {
    StorySlots::getNovelDetail = [](int novelId, StorySlots::DetailSuccess success,
                                    StorySlots::DetailFailure failure) {
        HomeControl::GetNovelDetail(novelId, std::move(success), std::move(failure));
    };
    StorySlots::getCachedNovel = [](const std::string& novelId) { return HomeData::Inst().GetNovelById(novelId); };
    StorySlots::getRecommendNovel = [] { return HomeData::Inst().GetRecommendNovel(); };
    StorySlots::getHomeSectionNovels = [] {
        std::vector<NovelPtr> novels;
        for (const NovelList& section : HomeData::Inst().GetNovelListList()) {
            if (const std::vector<NovelPtr>* list = HomeData::Inst().GetCategoryNovelList(section.name))
                novels.insert(novels.end(), list->begin(), list->end());
        }
        return novels;
    };
    StorySlots::initNovelDetailsView = [](const NovelPtr& novel) {
        if (NovelDetailsView* view = NovelDetailsView::Opened()) view->InitView(novel);
    };
}

}  // namespace

void ModuleInit::Connect() {
    // Slots, by owner. Not built yet, so their slots stay empty (and say so
    // once when called): the purchase flow (BridgeHooks::payResult) and the
    // membership manager (BridgeHooks::subscriptionResult); the story layer's
    // StorySlots::isVip answers "no member".
    CommonWinMgr::FillSlots();
    NetMgr::FillSlots();
    LoginControl::FillSlots();
    Player::FillSlots();
    HomeData::FillSlots();
    FillStorySlots();
    TxtChapterUnlockView::FillSlots();
    // The image caches sit below the loader and the bridge: they reach both through these slots.
    ResCacheMgrBase::SetLoaderAllocator([] { return ResLoader::Allocate(); });
    ResCacheMgrBase::SetTotalRamQuery([] { return SDKMgr::Inst().GetDeviceTotalRam(); });

    // Listeners that are no managers.
    ConsumeOrderHistory::Listen();
}
