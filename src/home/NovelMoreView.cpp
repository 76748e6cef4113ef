/*
 * Fills the screen in one of three ways, chosen by the arguments of InitView, which needs the
 * widgets that Init looks up. Requests hand no rows to their callbacks: UpdateNovelList reads the
 * section back from HomeData, copies it into novelList and passes it on to the plain list or to
 * the weekly pages. Three paths lead to a request: the first fetch (also behind the retry
 * control), a pull up and a pull down. After a successful request the view sends
 * NovelsItemUpdateEvent, so that listeners can refresh too. Request callbacks hold a weak
 * reference to alive and test it, then ui, before they touch a member.
 */
#include "home/NovelMoreView.h"

#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "gui/Controller.h"
#include "gui/GList.h"
#include "gui/ScrollPane.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPanel.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "home/NovelItem.h"
#include "model/HomeEvents.h"
#include "platform/SensorsService.h"
#include "ui/UIMgr.h"

NovelMoreView* NovelMoreView::Opened() {
    gui::UIPanel* panel = UIMgr::Inst().GetView("NovelMoreView");
    return panel ? panel->Owner().GetComponent<NovelMoreView>() : nullptr;
}

void NovelMoreView::Init() {
    BaseView::Init();
    title = Child<gui::GObject>("title");
    list = Child<gui::GList>("list");
    retryCmp = Child<gui::GObject>("retryCmp");
    loading = Child<gui::GObject>("loading");
    c1 = ui ? ui->GetController("c1") : nullptr;
    if (auto* back = Child<gui::GObject>("returnBtn"))
        back->onClick.Add([this] { ShowCloseAnim([this] { OnCloseClick(); }); }, this);
    if (retryCmp) retryCmp->onClick.Add([this] { FetchCategoryNovelList(); }, this);
    // The three row layouts are tied to NovelItem before a list creates cells from them;
    // RenderListItem casts each cell to NovelItem and leaves it blank when the cast fails.
    gui::UIObjectFactory::SetPackageItemExtension<NovelItem>("ui://More/MoreChatNovelItem");
    gui::UIObjectFactory::SetPackageItemExtension<NovelItem>("ui://More/MoreNovelItem");
    gui::UIObjectFactory::SetPackageItemExtension<NovelItem>("ui://More/MoreWeeklyNovelItem");
}

void NovelMoreView::AddEvent() {
    BaseView::AddEvent();
    engine::EventBus::Inst().Register<WeeklyNovelListUpdateEvent>(
        this, [this](const WeeklyNovelListUpdateEvent&) { UpdateWeeklyNovelList(); });
}

void NovelMoreView::RemoveEvent() {
    BaseView::RemoveEvent();
    *alive = false;
    // HasInst is asked first, so that closing the view during shutdown does not reach for a bus
    // that is already gone.
    if (engine::EventBus::HasInst()) engine::EventBus::Inst().Unregister<WeeklyNovelListUpdateEvent>(this);
}

// A dataList is copied into novelList, so the caller's vector need only last for this call. It is
// not looked at for the weekly section, which goes through the fetch.
void NovelMoreView::InitView(const std::string& name, NovelType type, const std::vector<NovelPtr>* dataList,
                             CategoryShowType kind) {
    novelType = type;
    category = name;
    showType = kind;
    if (title) title->SetText(category);
    if (showType == CategoryShowType::Weekly_Update) {
        if (c1) c1->SetSelectedIndex(1);
        // The weekly pages must exist before the fetch: with enough stories cached,
        // FetchCategoryNovelList calls UpdateNovelList at once, and that would find no weeklyView
        // to fill.
        weeklyView = std::make_unique<WeeklyView>(mResLoader);
        weeklyView->InitList(ui);
        FetchCategoryNovelList();
    } else {
        if (c1) c1->SetSelectedIndex(0);
        if (list) {
            list->SetDefaultItem(showType == CategoryShowType::Chat ? "ui://More/MoreChatNovelItem"
                                                                    : "ui://More/MoreNovelItem");
            list->SetVirtual();
            list->itemRenderer = [this](int i, gui::GObject* cell) { RenderListItem(i, cell); };
            if (gui::ScrollPane* pane = list->GetScrollPane()) {
                header = pane->Header();
                footer = pane->Footer();
                headerC1 = header ? header->GetController("c1") : nullptr;
                footerC1 = footer ? footer->GetController("c1") : nullptr;
                // Header and footer move left by half of the list's left margin: a margin of 40
                // gives x = -20.
                const float x = -0.5f * list->GetMargin().left;
                if (header) header->SetX(x);
                if (footer) footer->SetX(x);
            }
        }
        if (dataList) {
            // A fixed list has nothing to load. Both controllers go to page 2, which
            // SetFooterStatus also uses for a completed section, and the pull handlers are not
            // installed.
            fixedList = true;
            if (headerC1) headerC1->SetSelectedIndex(2);
            if (footerC1) footerC1->SetSelectedIndex(2);
            novelList = *dataList;
            if (list) list->SetNumItems(static_cast<int>(novelList.size()));
        } else {
            if (list && list->GetScrollPane()) {
                list->GetScrollPane()->onPullUpRelease.Set([this] { OnPullUp(); });
                list->GetScrollPane()->onPullDownRelease.Set([this] { OnPullDown(); });
            }
            FetchCategoryNovelList();
        }
    }
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    p["sc"] = category;
    SensorsService::Track("home_homesecondpage_show", p);
}

void NovelMoreView::FetchCategoryNovelList() {
    HomeData& home = HomeData::Inst();
    const std::vector<NovelPtr>* cached = home.GetCategoryNovelList(category);
    const size_t count = cached ? cached->size() : 0;
    // With a page of 21, 20 cached stories in an unfinished section still cause a request, while
    // 21 do not. A finished section is shown from the cache however short it is, even empty.
    if (home.GetCategoryNovelPage(category).isCompleted ||
        count >= static_cast<size_t>(home.GetCategoryNovelPageNum())) {
        UpdateNovelList();
        return;
    }
    if (loading) loading->SetVisible(true);
    if (retryCmp) retryCmp->SetVisible(false);
    home.ClearCategoryNovelPageDic(category);
    const double start = engine::Clock::Get().FrameTime();
    std::weak_ptr<bool> life = alive;
    HomeControl::GetCategoryNovelListInStory(
        category, true,
        [this, life, start] {
            // The weak reference expires when the view object is destroyed, so it is tested before
            // ui, which is itself a member.
            if (life.expired() || !ui) return;
            auto show = [this, life] {
                // Tested again, because show may run from the timer, and the view can close during
                // that wait.
                if (life.expired() || !ui) return;
                if (loading) loading->SetVisible(false);
                UpdateNovelList();
                engine::EventBus::Inst().Send(NovelsItemUpdateEvent{category, showType});
            };
            // Keeps the loading indicator from flashing: an answer after 0.1 s leaves 0.2 s to
            // wait, one after 0.5 s gives -0.2 and is shown at once.
            const double left = LEAST_LOADING_SECONDS - (engine::Clock::Get().FrameTime() - start);
            if (left <= 0)
                show();
            else
                CallLater(static_cast<float>(left), gui::TimerCallback(this, "MoreLoaded", show));
        },
        [this, life] {
            if (life.expired() || !ui) return;
            if (loading) loading->SetVisible(false);
            // The weekly pages do not use list, so there the stories themselves are counted. The
            // retry control appears only when nothing is on screen; otherwise the old rows stay
            // and the failure is silent.
            const bool noRows = weeklyView ? novelList.empty() : (!list || list->NumItems() == 0);
            if (retryCmp && noRows) retryCmp->SetVisible(true);
        });
}

void NovelMoreView::SetFooterStatus() {
    // Page 2 marks a completed section, page 0 one that can be pulled again. Locking the footer at
    // 0 gives back the space OnPullUp held open.
    if (footerC1)
        footerC1->SetSelectedIndex(HomeData::Inst().GetCategoryNovelPage(category).isCompleted ? 2 : 0);
    if (list && list->GetScrollPane()) list->GetScrollPane()->LockFooter(0);
}

void NovelMoreView::UpdateNovelList() {
    const std::vector<NovelPtr>* cached = HomeData::Inst().GetCategoryNovelList(category);
    // A copy, so the row count given to the list and the indexes in RenderListItem stay in step
    // even if the cache changes before the next update. A section without a cache entry becomes an
    // empty list.
    novelList = cached ? *cached : std::vector<NovelPtr>{};
    if (showType == CategoryShowType::Weekly_Update) {
        weeklyNovelDic = WeeklyView::Group(novelList);
        if (weeklyView) weeklyView->UpdateNovelList(weeklyNovelDic, category, novelType);
        return;
    }
    if (list) list->SetNumItems(static_cast<int>(novelList.size()));
    SetFooterStatus();
    if (headerC1) headerC1->SetSelectedIndex(0);
    if (list && list->GetScrollPane()) list->GetScrollPane()->LockHeader(0);
}

void NovelMoreView::UpdateWeeklyNovelList() {
    UpdateNovelList();
    engine::EventBus::Inst().Send(NovelsItemUpdateEvent{category, showType});
}

void NovelMoreView::RenderListItem(int i, gui::GObject* cell) {
    auto* item = dynamic_cast<NovelItem*>(cell);
    if (!item || i < 0 || i >= static_cast<int>(novelList.size()) || !novelList[i]) return;
    const NovelPtr& story = novelList[i];
    // This writes to the story record itself, not to a copy for the row, so other holders of the
    // same record see the filled-in icon and the type as well.
    if (story->iconUrl.empty()) story->iconUrl = story->bgUrl;
    story->novelType = novelType;
    item->InitView(story, mResLoader, category, std::string());
}

void NovelMoreView::OnPullUp() {
    // Once the section is complete a pull up asks for nothing. A pull down has no such test, since
    // starting again from page 1 still makes sense then.
    if (fixedList || HomeData::Inst().GetCategoryNovelPage(category).isCompleted) return;
    if (footerC1) footerC1->SetSelectedIndex(1);
    if (list && list->GetScrollPane() && footer) list->GetScrollPane()->LockFooter(footer->Height());
    std::weak_ptr<bool> life = alive;
    HomeControl::GetCategoryNovelListInStory(
        category, false,
        [this, life] {
            if (life.expired() || !ui) return;
            UpdateNovelList();
            engine::EventBus::Inst().Send(NovelsItemUpdateEvent{category, showType});
        },
        [this, life] {
            // The rows stay as they were. The footer is released and, unless the section is
            // complete, returns to page 0, so the next pull can try again.
            if (!life.expired() && ui) SetFooterStatus();
        });
}

void NovelMoreView::OnPullDown() {
    if (fixedList) return;
    if (headerC1) headerC1->SetSelectedIndex(1);
    if (list && list->GetScrollPane() && header) list->GetScrollPane()->LockHeader(header->Height());
    std::weak_ptr<bool> life = alive;
    HomeControl::GetCategoryNovelListInStory(
        category, true,
        [this, life] {
            if (life.expired() || !ui) return;
            // UpdateNovelList also puts the header back to page 0 and releases it, so only the
            // failure path has to do that by hand.
            UpdateNovelList();
            engine::EventBus::Inst().Send(NovelsItemUpdateEvent{category, showType});
        },
        [this, life] {
            if (life.expired() || !ui) return;
            if (headerC1) headerC1->SetSelectedIndex(0);
            if (list && list->GetScrollPane()) list->GetScrollPane()->LockHeader(0);
        });
}
