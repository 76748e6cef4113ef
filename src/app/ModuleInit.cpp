#include "app/ModuleInit.h"

#include "account/LoginControl.h"
#include "account/LoginMgr.h"
#include "account/Player.h"
#include "app/AutomationFacts.h"
#include "devtools/GmGate.h"
#include "economy/AchievementMgr.h"
#include "economy/AchievementMyViewItemCom.h"
#include "economy/CheckInMgr.h"
#include "economy/ConsumeOrderHistory.h"
#include "economy/NovelDayPassMgr.h"
#include "economy/PurchaseMgr.h"
#include "economy/ReadTimeTicketRewardMgr.h"
#include "economy/RewardMgr.h"
#include "economy/TicketStorySlots.h"
#include "economy/TopResFlyAnimMgr.h"
#include "economy/VipMgr.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "home/MyPageLinks.h"
#include "home/NovelDetailsView.h"
#include "net/NetMgr.h"
#include "platform/SDKMgr.h"
#include "reader/ReadGmControl.h"
#include "reader/text/TxtChapterViews.h"
#include "storage/ResCacheMgrBase.h"
#include "story/ChapterMgr.h"
#include "story/NovelMgr.h"
#include "story/StorySlots.h"
#include "ui/CommonWinMgr.h"
#include "ui/ResLoader.h"

// The avatar choice and the settings screen's developer-switch slots.
#include "engine/EventBus.h"
#include "home/AvatarMgr.h"
#include "home/SettingView.h"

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
        {"CheckInMgr", InitManager<CheckInMgr>},
        {"RewardMgr", InitManager<RewardMgr>},
        {"AchievementMgr", InitManager<AchievementMgr>},
        {"NovelDayPassMgr", InitManager<NovelDayPassMgr>},
        {"ReadTimeTicketRewardMgr", InitManager<ReadTimeTicketRewardMgr>},
        {"LoginMgr", InitManager<LoginMgr>},
        {"AvatarMgr", InitManager<AvatarMgr>},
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

namespace {

// The story layer reaches the catalogue through these.
void FillStorySlots() {
    StorySlots::getNovelDetail = [](int novelId, StorySlots::DetailSuccess success,
                                    StorySlots::DetailFailure failure) {
        HomeControl::GetNovelDetail(novelId, std::move(success), std::move(failure));
    };
    StorySlots::getCachedNovel = [](const std::string& novelId) {
        return HomeData::Inst().GetNovelById(novelId);
    };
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

namespace {

// The chapter-end ticket check and the membership price read the story being read.
void FillEconomySlots() {
    TicketStorySlots::storyId.Fill([] { return NovelMgr::Inst().GetId(); });
    TicketStorySlots::chapterIndex.Fill([] { return ChapterMgr::Inst().chapterIndex; });
    TicketStorySlots::needTickets.Fill([](int bookId, int chapter) {
        return NovelMgr::Inst().CheckNovelChapterNeedTickets(bookId, chapter);
    });
    TicketStorySlots::haveNextChapter.Fill([] { return ChapterMgr::Inst().CheckHaveNextChapter(); });
    TicketStorySlots::bgUrl.Fill([] { return NovelMgr::Inst().GetBgUrl(); });
    TicketStorySlots::chapters.Fill([] {
        const std::vector<ChapterResItem>* chapters = NovelMgr::Inst().GetChapters();
        return chapters ? *chapters : std::vector<ChapterResItem>{};
    });
    TicketStorySlots::restartChapter.Fill([] { NovelMgr::Inst().RestartNowChapterAsync(); });
    StorySlots::isVip = [] { return VipMgr::Inst().isVip; };
    TxtChapterUnlockView::tryGoToPurchase = [](const std::string& source, bool isUseDiamond) {
        PurchaseMgr::Inst().TryGoToPurchase(source, isUseDiamond);
    };
}

}  // namespace

namespace {

// My page's reward checks and its achievement strip.
void FillMyPageLinks() {
    MyPageLinks::achievementCanGetReward = [] { return AchievementMgr::Inst().CheckCanGetReward(); };
    MyPageLinks::checkInCanGetReward = [] { return CheckInMgr::Inst().CheckCanGetReward(); };
    MyPageLinks::freeTicketCanGetReward = [] { return ReadTimeTicketRewardMgr::Inst().CheckCanGetReward(); };
    MyPageLinks::freeTicketCheckNeedReset = [] { ReadTimeTicketRewardMgr::Inst().CheckNeedReset(); };
    MyPageLinks::initAchievementStrip = [](gui::GComponent* strip) {
        if (auto* com = dynamic_cast<AchievementMyViewItemCom*>(strip)) com->InitView();
    };
}

}  // namespace

void ModuleInit::Connect() {
    // Slots, by owner.
    CommonWinMgr::FillSlots();
    NetMgr::FillSlots();
    LoginControl::FillSlots();
    Player::FillSlots();
    HomeData::FillSlots();
    PurchaseMgr::FillSlots();
    VipMgr::FillSlots();
    // The readers' debug corner sits below the debug tools: it asks them through this slot.
    ReadGmControl::commandsAllowed.Fill([] { return GmGate::CommandsAllowed(); });
    FillStorySlots();
    FillEconomySlots();
    FillMyPageLinks();
    TxtChapterUnlockView::FillSlots();
    AutomationFacts::Fill();
    // The image caches sit below the loader and the bridge: they reach both through these slots.
    ResCacheMgrBase::SetLoaderAllocator([] { return ResLoader::Allocate(); });
    ResCacheMgrBase::SetTotalRamQuery([] { return SDKMgr::Inst().GetDeviceTotalRam(); });

    // Listeners that are no managers.
    ConsumeOrderHistory::Listen();
}
