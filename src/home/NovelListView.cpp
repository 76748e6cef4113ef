/*
 * Shows the stories of one home category in a virtual list, with loading, retry, pull-up for more
 * and pull-down to reload. The stories stay in HomeData's cache: the view sets only the item
 * count, and RenderNovelItem looks each story up when its cell is drawn. Tab loads and both pulls
 * take their number from the same fetchIndex, so an answer to an older request no longer changes
 * the view. Callbacks also hold a weak reference to alive and test it before touching the view,
 * which may be destroyed before an answer arrives.
 */
#include "home/NovelListView.h"

#include "engine/Clock.h"
#include "gui/Controller.h"
#include "gui/GList.h"
#include "gui/ScrollPane.h"
#include "gui/Timers.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "storage/Util.h"

// ---- CategoryNovelItem

void CategoryNovelItem::OnConstruct() {
    NovelItem::OnConstruct();
    intro = GetChild("intro");
}

// Adds the introduction to the base fill. The cut lacks the flag that RankNovelItem passes to let
// the last word run past the limit.
void CategoryNovelItem::InitView(const NovelPtr& story, const std::shared_ptr<ResLoader>& loader,
                                 const std::string& categoryName) {
    NovelItem::InitView(story, loader, categoryName, std::nullopt);
    if (intro && story)
        intro->SetText(Util::TruncateString(story->introduction, INTRO_LENGTH,
                                            TruncateOptions::FinishWord | TruncateOptions::IncludeEllipsis));
}

// ---- NovelListView

namespace {

// A category that isn't cached counts as 0, the same as a cached empty one. Callers that must tell
// them apart test the pointer themselves.
int CachedCount(const std::string& category) {
    const std::vector<NovelPtr>* list = HomeData::Inst().GetCategoryNovelList(category);
    return list ? static_cast<int>(list->size()) : 0;
}

}  // namespace

NovelListView::NovelListView(std::shared_ptr<ResLoader> loader) : resLoader(std::move(loader)) {}

NovelListView::~NovelListView() {
    *alive = false;
    // HasInst keeps the destructor from reaching for the timers when they no longer exist, as can
    // happen at shutdown.
    if (loadedTimer && gui::Timers::HasInst()) gui::Timers::Inst().Remove(loadedTimer);
}

bool NovelListView::ListAlive() const {
    return novelList && !novelList->IsDisposed();
}

// The result points into novelCategoryList and lasts only as long as that list is unchanged, so
// the methods that start a request copy the category first. An index out of range gives null.
const NovelCategory* NovelListView::Shown() const {
    if (categoryTabIndex < 0 || categoryTabIndex >= static_cast<int>(novelCategoryList.size()))
        return nullptr;
    return &novelCategoryList[categoryTabIndex];
}

void NovelListView::Init(gui::GComponent* view, int tabIndex) {
    if (!view) return;
    novelList = view->GetChild<gui::GList>("novelList");
    loading = view->GetChild("loading");
    retryCmp = view->GetChild("retryCmp");
    // Reads categoryTabIndex at tap time, so the retry loads the tab then selected. The delay of 0
    // shows the answer as soon as it arrives.
    if (retryCmp) retryCmp->onClick.Set([this] { FetchCategoryNovelList(categoryTabIndex, 0); });
    categoryTabIndex = tabIndex;
    novelCategoryList = HomeData::Inst().GetCategoryList().list;
    if (!novelList) return;
    novelList->SetVirtual();
    // Has to be set before the fetch at the end gives the list a count, since the list fills its
    // cells through it.
    novelList->itemRenderer = [this](int i, gui::GObject* cell) { RenderNovelItem(i, cell); };
    if (gui::ScrollPane* pane = novelList->GetScrollPane()) {
        footer = pane->Footer();
        header = pane->Header();
        footerController = footer ? footer->GetController("c1") : nullptr;
        headerController = header ? header->GetController("c1") : nullptr;
        pane->onPullUpRelease.Set([this] { OnPullUpToRefresh(); });
        pane->onPullDownRelease.Set([this] { OnPullDownToRefresh(); });
    }
    // 0.3 is the shortest time in seconds that the loading sign stays up when the first list isn't
    // cached.
    FetchCategoryNovelList(categoryTabIndex, 0.3f);
}

void NovelListView::FetchCategoryNovelList(int tabIndex, float delayTime) {
    if (!ListAlive()) return;
    if (gui::ScrollPane* pane = novelList->GetScrollPane()) pane->ScrollTop();
    // Empties the list before the tab index changes, so no cell of the old tab is drawn with the
    // new category.
    novelList->SetNumItems(0);
    categoryTabIndex = tabIndex;
    const NovelCategory* shown = Shown();
    if (!shown) return;
    const NovelCategory category = *shown;
    UpdateFooterStatus();
    UpdateHeaderStatus();
    if (retryCmp) retryCmp->SetVisible(false);
    // Taken even when the list is cached: a load still running for the former tab becomes outdated
    // and can't replace what is shown now.
    const int request = ++fetchIndex;
    // Only null means not loaded yet. A cached list without stories is shown as empty and starts
    // no request.
    if (HomeData::Inst().GetCategoryNovelList(category.category)) {
        if (loading) loading->SetVisible(false);
        UpdateListView(category.category);
        return;
    }
    if (loading) loading->SetVisible(true);
    const double start = engine::Clock::Get().FrameTime();
    std::weak_ptr<bool> life = alive;
    HomeControl::GetCategoryNovelList(
        category, false,
        [this, life, request, start, delayTime](const std::string& name) {
            if (life.expired() || !ListAlive()) return;
            // Tests everything again because it may run later from the timer, when the view may be
            // gone or another request may have been started.
            auto show = [this, life, request, name] {
                if (life.expired() || !ListAlive() || request != fetchIndex) return;
                if (loading) loading->SetVisible(false);
                UpdateListView(name);
            };
            // Waits for what remains of delayTime. With 0.3, an answer after 0.1 s is held for
            // another 0.2 s, and one after 0.5 s gives -0.2 and is shown at once.
            const double left = delayTime - (engine::Clock::Get().FrameTime() - start);
            if (left <= 0) {
                show();
                return;
            }
            if (loadedTimer) gui::Timers::Inst().Remove(loadedTimer);
            loadedTimer = gui::TimerCallback(this, "CategoryLoaded", show);
            gui::Timers::Inst().CallLater(static_cast<float>(left), loadedTimer);
        },
        [this, life, request] {
            // A failure isn't held back by delayTime; the retry part replaces the loading sign
            // right away.
            if (life.expired() || !ListAlive() || request != fetchIndex) return;
            if (loading) loading->SetVisible(false);
            if (retryCmp) retryCmp->SetVisible(true);
        });
}

void NovelListView::UpdateListView(const std::string& category) {
    if (ListAlive()) novelList->SetNumItems(CachedCount(category));
}

void NovelListView::RenderNovelItem(int i, gui::GObject* cell) {
    auto* item = dynamic_cast<CategoryNovelItem*>(cell);
    const NovelCategory* shown = Shown();
    if (!item || !shown) return;
    const std::vector<NovelPtr>* list = HomeData::Inst().GetCategoryNovelList(shown->category);
    // The cache can change between setting the count and drawing a cell, so the index is checked
    // against the list as it is now.
    if (!list || i < 0 || i >= static_cast<int>(list->size())) return;
    item->InitView((*list)[i], resLoader, shown->category);
}

// The footer's pages are 0 at rest, 1 while loading and 2 once the category is complete. Locking
// it to 0 releases the space held during a pull.
void NovelListView::UpdateFooterStatus() {
    const NovelCategory* shown = Shown();
    if (footerController && shown)
        footerController->SetSelectedIndex(
            HomeData::Inst().GetCategoryNovelPage(shown->category).isCompleted ? 2 : 0);
    if (ListAlive() && novelList->GetScrollPane()) novelList->GetScrollPane()->LockFooter(0);
}

void NovelListView::UpdateHeaderStatus() {
    if (headerController) headerController->SetSelectedIndex(0);
    if (ListAlive() && novelList->GetScrollPane()) novelList->GetScrollPane()->LockHeader(0);
}

void NovelListView::OnPullUpToRefresh() {
    const NovelCategory* shown = Shown();
    if (!shown || !ListAlive()) return;
    const NovelCategory category = *shown;
    // A complete category returns before the footer is locked and before fetchIndex moves, so the
    // pull has no effect on a running request.
    if (HomeData::Inst().GetCategoryNovelPage(category.category).isCompleted) return;
    if (footerController) footerController->SetSelectedIndex(1);
    gui::ScrollPane* pane = novelList->GetScrollPane();
    // Keeps the footer in sight at its full height until the answer comes. The locked size also
    // serves as the mark that this pull is still pending.
    if (pane && footer) pane->LockFooter(footer->Height());
    const int request = ++fetchIndex;
    std::weak_ptr<bool> life = alive;
    // Switching tabs raises fetchIndex and sets the locked size back to 0; either is enough to
    // drop this pull's answer.
    auto stillOurs = [this, life, request] {
        return !life.expired() && ListAlive() && request == fetchIndex && novelList->GetScrollPane() &&
               novelList->GetScrollPane()->FooterLockedSize() > 0;
    };
    FetchCategoryNovelListMore(
        category,
        [this, stillOurs](const std::string& name) {
            if (!stillOurs()) return;
            UpdateFooterStatus();
            // The new count covers the whole cached list, and the list is neither emptied nor
            // scrolled up, so the reader keeps their place.
            novelList->SetNumItems(CachedCount(name));
        },
        [this, stillOurs] {
            if (stillOurs()) UpdateFooterStatus();
        });
}

void NovelListView::OnPullDownToRefresh() {
    const NovelCategory* shown = Shown();
    if (!shown || !ListAlive()) return;
    const NovelCategory category = *shown;
    if (headerController) headerController->SetSelectedIndex(1);
    gui::ScrollPane* pane = novelList->GetScrollPane();
    if (pane && header) pane->LockHeader(header->Height());
    // The shown stories stay in place during the reload. On failure just the header goes back, and
    // the item count is left as it was.
    const int request = ++fetchIndex;
    std::weak_ptr<bool> life = alive;
    auto stillOurs = [this, life, request] {
        return !life.expired() && ListAlive() && request == fetchIndex && novelList->GetScrollPane() &&
               novelList->GetScrollPane()->HeaderLockedSize() > 0;
    };
    FetchCategoryNovelListAgain(
        category,
        [this, stillOurs](const std::string& name) {
            if (!stillOurs()) return;
            UpdateHeaderStatus();
            novelList->SetNumItems(CachedCount(name));
        },
        [this, stillOurs] {
            if (stillOurs()) UpdateHeaderStatus();
        });
}

// Makes the same request as a tab's first load. FetchCategoryNovelListAgain differs only in
// passing true for the flag.
void NovelListView::FetchCategoryNovelListMore(const NovelCategory& category,
                                               std::function<void(const std::string&)> success,
                                               std::function<void()> failure) {
    HomeControl::GetCategoryNovelList(category, false, std::move(success), std::move(failure));
}

void NovelListView::FetchCategoryNovelListAgain(const NovelCategory& category,
                                                std::function<void(const std::string&)> success,
                                                std::function<void()> failure) {
    HomeControl::GetCategoryNovelList(category, true, std::move(success), std::move(failure));
}
