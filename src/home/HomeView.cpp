/*
 * Restores the last tab, switches the tab areas and leads the user through the greeting popups one
 * step at a time. Init sets the tab and then lets ShowActiveView pick the first step. Later steps
 * are started by events: closing the recommended story's details leads to the check-in, and
 * closing the check-in leads to the gift. SetTimer keeps a single pending step, so scheduling one
 * replaces the one that waited. The recommendNovel field links the steps, because a closed details
 * page continues the chain only when it belongs to that story.
 */
#include "home/HomeView.h"

#include "account/Player.h"
#include "economy/CheckInMgr.h"
#include "economy/DailyCheckInView.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/Controller.h"
#include "gui/GTween.h"
#include "gui/Gear.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPanel.h"
#include "home/EconomyLink.h"
#include "home/HomeData.h"
#include "home/NovelItem.h"
#include "model/AppEvents.h"
#include "model/HomeEvents.h"
#include "platform/SensorsAttrs.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "story/NovelMgr.h"
#include "story/NovelUtils.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

namespace {

// The story fields shared by the tracking events below; callers may add their own keys to the
// returned object.
nlohmann::ordered_json StoryProps(const Novel& novel) {
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    p[SensorsAttrs::NOVEL_ID] = novel.id;
    p[SensorsAttrs::NOVEL_NAME] = novel.title;
    p[SensorsAttrs::NOVEL_VERSION] = novel.novelVersion;
    return p;
}

struct TabButton {
    const char* child;
    const char* name;
};
// Pairs each button's child name with the name sent to tracking. The order here is not the tab
// index; ShowAreas has its own order, with novels before my.
constexpr TabButton TAB_BUTTONS[] = {
    {"storiesBtn", "Stories"}, {"categoryBtn", "Category"}, {"myBtn", "My"}, {"novelsBtn", "Novels"}};

}  // namespace

// Ties package resources to the C++ classes of their cells. Code that fills a cell finds its class
// by dynamic_cast, as MyNovelsItem does with NovelItem, so a cell without its class here would
// stay unfilled. Several resources may share one class, like the three top ranks.
void HomeView::RegisterCellClasses() {
    using gui::UIObjectFactory;
    UIObjectFactory::SetPackageItemExtension<NovelItem>("ui://Home/NovelItem");
    UIObjectFactory::SetPackageItemExtension<NovelItem>("ui://Home/MyNovelItem");
    UIObjectFactory::SetPackageItemExtension<WishNovelItem>("ui://Home/WishNovelItem");
    UIObjectFactory::SetPackageItemExtension<RankNovelItem>("ui://Home/RankNovelItem");
    UIObjectFactory::SetPackageItemExtension<TopRankNovelItem>("ui://Home/RankNovelItem1");
    UIObjectFactory::SetPackageItemExtension<TopRankNovelItem>("ui://Home/RankNovelItem2");
    UIObjectFactory::SetPackageItemExtension<TopRankNovelItem>("ui://Home/RankNovelItem3");
    UIObjectFactory::SetPackageItemExtension<CategoryItem>("ui://Home/CategoryItem");
    UIObjectFactory::SetPackageItemExtension<FreeNovelItem>("ui://Home/FreeNovelItem");
}

void HomeView::Init() {
    BaseView::Init();
    storiesView = Child<gui::GComponent>("storiesView");
    novelsView = Child<gui::GComponent>("novelsView");
    categoryView = Child<gui::GComponent>("categoryView");
    myView = Child<gui::GComponent>("myView");
    tabControl = ui ? ui->GetController("tabControl") : nullptr;

    for (const TabButton& tab : TAB_BUTTONS) {
        gui::GObject* btn = Child<gui::GObject>(tab.child);
        if (!btn) continue;
        const std::string name = tab.name;
        btn->onTouchBegin.Add([btn] { btn->TweenScale({TAB_SCALE, TAB_SCALE}, TAB_SCALE_SECONDS); }, this);
        // Tracking hangs on the end of the touch and not on a tab change, so touching the tab that
        // is already open is counted too.
        btn->onTouchEnd.Add(
            [btn, name] {
                btn->TweenScale({1, 1}, TAB_SCALE_SECONDS);
                nlohmann::ordered_json p = nlohmann::ordered_json::object();
                p["name"] = name;
                SensorsService::Track("home_tap_tab", p);
            },
            this);
    }
    if (tabControl) {
        tabControl->onChanged.Add([this] { OnTabChanged(); }, this);
        const int tab = HomeData::Inst().TabIndex;
        // Restoring the stored tab should not animate. The flag is static and so reaches beyond
        // this window, which is why it must be cleared right after the switch.
        gui::GearBase::disableAllTweenEffect = true;
        if (tabControl->SelectedIndex() == tab)
            OnTabChanged();  // no change fires, the areas are still set
        else
            tabControl->SetSelectedIndex(tab);
        gui::GearBase::disableAllTweenEffect = false;
        // Makes both indexes equal, so only one area is visible at first. With a stored tab of 2
        // that is novelsView alone.
        preSelectedIndex = tab;
        ShowAreas();
    }
    ShowActiveView();
    CallLater(CHECKS_DELAY, gui::TimerCallback(this, "Checks", [] {
                  EconomyLink::CheckVipFirstBuyReward();
                  EconomyLink::CheckGetVipDailyReward();
                  EconomyLink::CheckSpcialChannelReward();
                  EconomyLink::CheckPushReward();
              }));
    RegisterCellClasses();
    HomeData::Inst().UpdateLimitFreeCategoryItem();
}

void HomeView::AddEvent() {
    BaseView::AddEvent();
    auto& bus = engine::EventBus::Inst();
    bus.Register<OnAppResumeEvent>(this, [this](const OnAppResumeEvent&) { OnAppResume(); });
    bus.Register<OnDetailsViewClosedEvent>(
        this, [this](const OnDetailsViewClosedEvent& e) { OnDetailsViewClosed(e); });
    bus.Register<OnViewOpenedEvent>(this, [this](const OnViewOpenedEvent& e) { OnViewOpened(e); });
    bus.Register<OnViewClosedEvent>(this, [this](const OnViewClosedEvent& e) { OnViewClosed(e); });
    SensorsService::Track("home_page_show");
}

void HomeView::RemoveEvent() {
    BaseView::RemoveEvent();
    auto& bus = engine::EventBus::Inst();
    bus.Unregister<OnAppResumeEvent>(this);
    bus.Unregister<OnDetailsViewClosedEvent>(this);
    bus.Unregister<OnViewOpenedEvent>(this);
    bus.Unregister<OnViewClosedEvent>(this);
    if (tabControl) tabControl->onChanged.RemoveOwner(this);
}

void HomeView::OnTabChanged() {
    if (!tabControl) return;
    // At -1 no tab has been taken over yet, so there is no earlier one to remember.
    if (curSelectedIndex != -1) preSelectedIndex = curSelectedIndex;
    curSelectedIndex = tabControl->SelectedIndex();
    HomeData::Inst().TabIndex = curSelectedIndex;
    ShowAreas();
}

// The array follows the controller's index: 0 stories, 1 category, 2 novels, 3 my. The tab just
// left stays visible beside the new one: going from 2 to 0 shows novelsView and storiesView and
// hides the other two. An index of -1 matches no area.
void HomeView::ShowAreas() {
    gui::GComponent* areas[] = {storiesView, categoryView, novelsView, myView};
    for (int i = 0; i < 4; ++i)
        if (areas[i]) areas[i]->SetVisible(i == curSelectedIndex || i == preSelectedIndex);
}

// Clearing first keeps at most one step in timerCb. A timer started by CallLater alone is not held
// there, and ClearTimer does not reach it.
void HomeView::SetTimer(float delay, const std::string& key, std::function<void()> fn) {
    ClearTimer();
    timerCb = gui::TimerCallback(this, key, std::move(fn));
    CallLater(delay, timerCb);
}

void HomeView::ClearTimer() {
    if (timerCb) RemoveTimer(timerCb);
    timerCb = {};
}

// Picks one start for the chain: a pushed story ends the choice, then a recommendation not shown
// before, else the check-in. The recommended story goes through a very short timer, so it opens
// after Init has returned, and not inside it.
void HomeView::ShowActiveView() {
    if (ShowPushNovel(PUSH_DELAY)) return;
    if (IsShowRecommendStory())
        SetTimer(NEXT_FRAME, "ShowRecommendNovel", [this] { ShowRecommendNovel(); });
    else
        ShowDailyCheckInMissions();
}

bool HomeView::ShowPushNovel(float delay) {
    const std::string id = LocalStorage::GetString(LocalStorageKeys::PUSH_NOVEL_ID, "");
    if (id.empty()) return false;
    // The id is used up before the lookup, so a story that is not found is not tried again at the
    // next opening; the chain then goes on as if nothing had been pushed.
    LocalStorage::Remove(LocalStorageKeys::PUSH_NOVEL_ID);
    NovelPtr found = HomeData::Inst().GetNovelById(id);
    if (!found) return false;
    pushNovel = found;
    // A pushed story replaces the recommendation in this opening.
    recommendNovel = nullptr;
    // A delay of zero or less opens the details at once; ShowActiveView passes 1 second and so
    // takes the timer.
    if (delay <= 0) {
        NovelMgr::Inst().OpenNovelDetail(found);
    } else {
        SetTimer(delay, "ShowPushNovel", [found] { NovelMgr::Inst().OpenNovelDetail(found); });
    }
    return true;
}

// Also fills recommendNovel and refreshes its show tag, which ShowRecommendNovel reads later. The
// field stays set when the answer is false, so closing that story's details can still lead to the
// check-in.
bool HomeView::IsShowRecommendStory() {
    recommendNovel = HomeData::Inst().GetRecommendNovel();
    if (!recommendNovel) return false;
    NovelUtils::UpdateNovelShowTag(recommendNovel);
    return !LocalStorage::GetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, false);
}

void HomeView::ShowRecommendNovel() {
    if (!recommendNovel) return;
    const Novel& n = *recommendNovel;
    LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
    if (n.showTag == ShowTagType::NewBook) {
        const std::string key = LocalStorageKeys::GetNovelMd5TimeKey(n.id, static_cast<int64_t>(n.id));
        // The time is written only while no positive one is stored, so showing the story again
        // keeps the first time. For a new book the md5 is stored along with it.
        if (LocalStorage::GetLongInt(key, 0) <= 0) {
            LocalStorage::SetLongInt(key, Util::LocalTicks());
            LocalStorage::SetString(LocalStorageKeys::GetNovelMd5Key(n.id), n.md5);
        }
    }
    if (n.showTag == ShowTagType::NewChapter) {
        const std::string key = LocalStorageKeys::GetNovelMd5TimeKey(n.id, n.md5);
        if (LocalStorage::GetLongInt(key, 0) <= 0) LocalStorage::SetLongInt(key, Util::LocalTicks());
    }
    SensorsService::Track("newuser_recommend_novel_show", StoryProps(n));
    NovelMgr::Inst().OpenNovelDetail(recommendNovel);
}

void HomeView::ShowDailyCheckInMissions() {
    SetTimer(STEP_DELAY, "ShowDailyCheckInMissions", [this] {
        // The reply may arrive after the window is gone. The weak pointer expires with the
        // window's alive member, so it must be tested before anything is reached through this.
        std::weak_ptr<bool> life = alive;
        CheckInMgr::Inst().FetchDailyCheckinMissions(
            [this, life](std::shared_ptr<std::vector<CheckinMission>> list) {
                if (life.expired()) return;
                // A missing list, or one without exactly 7 entries, ends the chain without a
                // popup. With 7 entries and none active the gift takes its turn at once; with one
                // active the check-in opens, and the gift waits for it to close.
                if (!list || list->size() != CHECK_IN_DAYS) return;
                bool active = false;
                for (const CheckinMission& m : *list) active = active || m.x_isActive;
                if (!active) {
                    ShowCrushIceGift();
                    return;
                }
                gui::UIPanel* panel = UIMgr::Inst().OpenView(DailyCheckInView::VIEW_NAME);
                if (auto* view = panel ? panel->Owner().GetComponent<DailyCheckInView>() : nullptr)
                    view->InitData(list);
                SensorsService::Track("mission_checkin_dialog_shown");
            });
    });
}

void HomeView::ShowCrushIceGift() {
    // Both must hold: the gift can be offered, and the player has entered the reader before.
    if (!EconomyLink::IsCanOpenCrushIceGiftView() || !Player::Inst().hadEnterRead) return;
    SetTimer(STEP_DELAY, "ShowCrushIceGift", [] { EconomyLink::TryToOpenCrushIcePurchaseView(); });
}

void HomeView::EnterRecommendNovelReader() {
    NovelPtr story = HomeData::Inst().GetRecommendNovel();
    if (!story) return;
    // True means the storage warning was raised, so reading does not start. Its first callback
    // leaves home for the cache screen.
    const bool alert = CommonWinMgr::Inst().OpenStorageMemoryNotEnoughTipView(
        [] {
            UIMgr::Inst().CloseView("HomeView");
            UIMgr::Inst().OpenView("ClearCacheView");
        },
        nullptr);
    if (alert) return;
    nlohmann::ordered_json p = StoryProps(*story);
    // A negative chapter is reported as 0.
    p[SensorsAttrs::NOVEL_CHAPTER] = std::max(0, Player::Inst().GetChapterByNovelId(story->id));
    p[SensorsAttrs::NOVEL_CHAT_ID] = Player::Inst().GetChatIdByNovelId(story->id);
    SensorsService::Track("home_bookdetail_tap_play", p);
    SensorsService::Track("newuser_recommend_novel_open", StoryProps(*story));
    NovelMgr::Inst().OpenNovelLoading(story);
    // The id must be in the list before the event goes out, because listeners read HomeData in
    // their handlers: MyNovelsItem::Init, for one, gives up while the id list is empty.
    HomeData::Inst().AddLastReadNovelIdList(story->id);
    engine::EventBus::Inst().Send(MyNovelsListChangeEvent{});
}

void HomeView::OnAppResume() {
    CallLater(RESUME_DELAY, gui::TimerCallback(this, "ResumePush", [this] {
                  const std::string id = LocalStorage::GetString(LocalStorageKeys::PUSH_NOVEL_ID, "");
                  if (id.empty()) return;
                  // As at opening, the id is removed first, so each push is looked up once, found
                  // or not. Unlike ShowPushNovel, this leaves recommendNovel as it is.
                  LocalStorage::Remove(LocalStorageKeys::PUSH_NOVEL_ID);
                  if (NovelPtr found = HomeData::Inst().GetNovelById(id)) {
                      pushNovel = found;
                      NovelMgr::Inst().OpenNovelDetail(found);
                  }
              }));
}

void HomeView::OnDetailsViewClosed(const OnDetailsViewClosedEvent& e) {
    if (!recommendNovel) return;
    // The pointer form of any_cast gives null instead of throwing when the data is not exactly an
    // int. Closing the details of another story, or an event without an int id, does not continue
    // the chain.
    const int* id = std::any_cast<int>(&e.data);
    if (id && *id == recommendNovel->id) ShowDailyCheckInMissions();
}

void HomeView::OnViewOpened(const OnViewOpenedEvent& e) {
    // The home window's own opening must not clear the step that Init has just scheduled.
    if (e.viewName == "HomeView") return;
    ClearTimer();
}

void HomeView::OnViewClosed(const OnViewClosedEvent& e) {
    if (e.viewName != "DailyCheckInView") return;
    // The gift follows the check-in only on the first tab; on the others the chain ends here.
    if (tabControl && tabControl->SelectedIndex() == 0) ShowCrushIceGift();
}
