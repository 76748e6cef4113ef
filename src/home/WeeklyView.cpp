/*
 * Shows stories by weekday on seven pages, with day buttons that follow the page in view. InitList
 * has to run before pages can show, as it finds the controls and sets the page renderer;
 * UpdateNovelList then brings in stories grouped by day, in the form Group produces. Pulling a
 * page's list at either end makes a request through HomeControl, and new data is announced by
 * WeeklyNovelListUpdateEvent instead of being drawn here. Day indices follow DAYS, from 0 for
 * Monday to 6 for Sunday.
 */
#include "home/WeeklyView.h"

#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "gui/Controller.h"
#include "gui/GButton.h"
#include "gui/GList.h"
#include "gui/ScrollPane.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "home/NovelItem.h"

const std::array<std::string, 7> WeeklyView::DAYS = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                     "Friday", "Saturday", "Sunday"};

WeeklyView::WeeklyView(std::shared_ptr<ResLoader> loader) : resLoader(std::move(loader)) {}

WeeklyView::~WeeklyView() {
    *alive = false;
}

int WeeklyView::TodayIndex() {
    const engine::Clock& clock = engine::Clock::Get();
    const int weekday = clock.ToLocal(clock.UnixSeconds()).weekday;  // 0 = Sunday
    // Moves the week's start to Monday. Adding 6 instead of taking 1 away keeps the value from
    // going negative: Sunday 0 gives 6, Monday 1 gives 0, Thursday 4 gives 3.
    return (weekday + 6) % 7;
}

std::vector<std::string> WeeklyView::DaysOf(const std::string& updateTime) {
    // A story without an update day is listed under Thursday, and a daily one under all seven
    // days.
    if (updateTime.empty()) return {"Thursday"};
    if (updateTime == "Daily") return {DAYS.begin(), DAYS.end()};
    std::vector<std::string> days;
    size_t start = 0;
    while (true) {
        const size_t comma = updateTime.find(',', start);
        std::string piece =
            updateTime.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // "Monday, Friday" means both days: the blank after a comma is no part of the name.
        const size_t first = piece.find_first_not_of(' ');
        const size_t last = piece.find_last_not_of(' ');
        piece = first == std::string::npos ? "" : piece.substr(first, last - first + 1);
        // Pieces are not checked against DAYS: "Monday,,Friday" gives three, the middle one empty.
        // A story filed under such a name appears on no page for it, since pages look up names
        // from DAYS.
        days.push_back(piece);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return days;
}

// A story with several days appears under each as the same shared object, in the order of the
// input. A day without stories gets no entry, which RenderWeeklyListItem treats as empty.
WeeklyNovelDic WeeklyView::Group(const std::vector<NovelPtr>& list) {
    WeeklyNovelDic dic;
    for (const NovelPtr& story : list)
        if (story)
            for (const std::string& day : DaysOf(story->updateTime)) dic[day].push_back(story);
    return dic;
}

void WeeklyView::InitList(gui::GComponent* ui) {
    if (!ui) return;
    for (int i = 0; i < 7; ++i) {
        gui::GButton* btn = ui->GetChild<gui::GButton>("day" + std::to_string(i));
        dayBtns[i] = btn;
        // The slot stays null, and SelectDayBtn passes over it.
        if (!btn) continue;
        const std::string shortName = DAYS[i].substr(0, 3);
        if (auto* text = btn->GetChild("unSelectTitle")) text->SetText(shortName);
        if (auto* text = btn->GetChild("selectTitle")) text->SetText(shortName);
        btn->onClick.Set([this, i] { OnDayBtnClick(i); });
    }
    // Today is marked even if no list is found below. The page itself is reached in
    // UpdateNovelList, once there are pages to scroll to.
    curDay = TodayIndex();
    SelectDayBtn(curDay);
    weeklyList = ui->GetChild<gui::GList>("weeklyList");
    if (!weeklyList) return;
    if (gui::ScrollPane* pane = weeklyList->GetScrollPane()) {
        pane->SetDecelerationRate(DECELERATION_RATE);
        pane->SetPageMode(true);
        pane->SetPageSnapThreshold(true, PAGE_SNAP_THRESHOLD);
        pane->onScrollEnd.Set([this] { OnScrollEnd(); });
    }
    weeklyList->SetVirtual();
    weeklyList->itemRenderer = [this](int i, gui::GObject* page) { RenderWeeklyListItem(i, page); };
}

void WeeklyView::SelectDayBtn(int index) {
    for (int i = 0; i < 7; ++i)
        if (dayBtns[i]) dayBtns[i]->SetSelected(i == index);
}

void WeeklyView::OnScrollEnd() {
    if (!weeklyList) return;
    // The list is virtual, so a child's position has to be turned into a page index, which is also
    // the day.
    const int first = weeklyList->ChildIndexToItemIndex(weeklyList->GetFirstChildInView());
    if (first < 0) return;
    curDay = first;
    SelectDayBtn(curDay);
}

void WeeklyView::UpdateNovelList(const WeeklyNovelDic& dic, const std::string& name, NovelType type) {
    weeklyNovelDic = dic;
    hasDic = true;
    category = name;
    novelType = type;
    if (!weeklyList) return;
    // The pages have to exist before the scroll. It goes without animation to curDay, so a refresh
    // stays on the day the user was looking at.
    weeklyList->SetNumItems(7);
    if (curDay >= 0) weeklyList->ScrollToView(curDay, false, true);
}

void WeeklyView::RenderWeeklyListItem(int index, gui::GObject* pageObj) {
    auto* page = dynamic_cast<gui::GComponent*>(pageObj);
    if (!page || index < 0 || index >= 7) return;
    const std::string day = DAYS[index];
    auto* list = page->GetChild<gui::GList>("list");
    gui::GObject* noContent = page->GetChild("noContentCmp");
    auto it = weeklyNovelDic.find(day);
    const bool empty = it == weeklyNovelDic.end() || it->second.empty();
    if (list && !empty) {
        // A copy, which the renderer captures in turn, so its cells stay valid when
        // UpdateNovelList replaces weeklyNovelDic.
        std::vector<NovelPtr> stories = it->second;
        list->SetVirtual();
        list->itemRenderer = [this, stories, day](int i, gui::GObject* cell) {
            auto* item = dynamic_cast<NovelItem*>(cell);
            if (!item || i < 0 || i >= static_cast<int>(stories.size()) || !stories[i]) return;
            const NovelPtr& story = stories[i];
            // The story is shared, so these two writes reach everyone who holds it, not just this
            // cell.
            if (story->iconUrl.empty()) story->iconUrl = story->bgUrl;
            story->novelType = novelType;
            item->InitView(story, resLoader, category, day);
        };
        list->SetNumItems(static_cast<int>(stories.size()));
        if (gui::ScrollPane* pane = list->GetScrollPane()) {
            // The footer's c1 has three pages in use: 0 at rest, 1 while LoadMore waits, 2 once
            // the category is completed.
            if (gui::GComponent* footer = pane->Footer())
                if (gui::Controller* c1 = footer->GetController("c1"))
                    c1->SetSelectedIndex(HomeData::Inst().GetCategoryNovelPage(category).isCompleted ? 2 : 0);
            // A reused page can still have its footer or header held open by an earlier request; 0
            // closes it.
            pane->LockFooter(0);
            if (gui::GComponent* header = pane->Header())
                if (gui::Controller* c1 = header->GetController("c1")) c1->SetSelectedIndex(0);
            pane->LockHeader(0);
            pane->onPullUpRelease.Set([this, list] { LoadMore(list); });
            pane->onPullDownRelease.Set([this, list] { LoadAgain(list); });
        }
    }
    if (noContent) noContent->SetVisible(empty);
    if (list) list->SetVisible(!empty);
}

void WeeklyView::LoadMore(gui::GList* list) {
    gui::ScrollPane* pane = list ? list->GetScrollPane() : nullptr;
    if (!pane || HomeData::Inst().GetCategoryNovelPage(category).isCompleted) return;
    gui::GComponent* footer = pane->Footer();
    gui::Controller* c1 = footer ? footer->GetController("c1") : nullptr;
    if (c1) c1->SetSelectedIndex(1);
    // Holds the footer open at its full height during the request, until the callback below sets
    // it back to 0.
    if (footer) pane->LockFooter(footer->Height());
    std::weak_ptr<bool> life = alive;
    // The list is only touched while it still exists.
    std::weak_ptr<gui::GObject> weakList = list->shared_from_this();
    HomeControl::GetCategoryNovelListInStory(
        category, false,
        [life, weakList] {
            if (life.expired() || weakList.expired()) return;
            engine::EventBus::Inst().Send(WeeklyNovelListUpdateEvent{});
        },
        [this, life, weakList] {
            auto held = weakList.lock();
            // The lock keeps the list in memory until the callback ends. Disposal is a separate
            // test, as a disposed object can still be held by someone.
            if (life.expired() || !held || held->IsDisposed()) return;
            auto* l = static_cast<gui::GList*>(held.get());
            gui::ScrollPane* p = l->GetScrollPane();
            if (!p) return;
            if (gui::GComponent* f = p->Footer())
                if (gui::Controller* c = f->GetController("c1"))
                    c->SetSelectedIndex(HomeData::Inst().GetCategoryNovelPage(category).isCompleted ? 2 : 0);
            p->LockFooter(0);
        });
}

void WeeklyView::LoadAgain(gui::GList* list) {
    gui::ScrollPane* pane = list ? list->GetScrollPane() : nullptr;
    // Unlike LoadMore, this makes no test for a completed category: a pull down asks again even if
    // there is nothing more to append.
    if (!pane) return;
    gui::GComponent* header = pane->Header();
    if (gui::Controller* c1 = header ? header->GetController("c1") : nullptr) c1->SetSelectedIndex(1);
    if (header) pane->LockHeader(header->Height());
    std::weak_ptr<bool> life = alive;
    std::weak_ptr<gui::GObject> weakList = list->shared_from_this();
    HomeControl::GetCategoryNovelListInStory(
        category, true,
        [life, weakList] {
            if (life.expired() || weakList.expired()) return;
            engine::EventBus::Inst().Send(WeeklyNovelListUpdateEvent{});
        },
        [life, weakList] {
            auto held = weakList.lock();
            if (life.expired() || !held || held->IsDisposed()) return;
            gui::ScrollPane* p = static_cast<gui::GList*>(held.get())->GetScrollPane();
            if (!p) return;
            if (gui::GComponent* h = p->Header())
                if (gui::Controller* c = h->GetController("c1")) c->SetSelectedIndex(0);
            p->LockHeader(0);
        });
}

void WeeklyView::OnDayBtnClick(int i) {
    // Saved before curDay changes, since the last line compares the two.
    if (curDay >= 0) preDay = curDay;
    curDay = i;
    SelectDayBtn(curDay);
    // A tap on the current day scrolls nowhere. Before the first UpdateNovelList only the buttons
    // change, and that call later scrolls to the day chosen here.
    if (hasDic && curDay != preDay && weeklyList) weeklyList->ScrollToView(i, true, true);
}
