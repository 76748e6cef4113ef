/*
 * Builds the tab's sections once, as soon as both the text and chat lists and the banners are
 * cached. Init and every tab change lead to FetchNovelInfo, which either builds from the cache or
 * requests what is lacking; OnReport counts the answers and, when all have succeeded, goes on to
 * InitView. The three counters belong to one round of requests, and the visible loading indicator
 * marks that round as running. isInit keeps later visits from building the sections again.
 */
#include "home/NovelView.h"

#include "engine/Clock.h"
#include "engine/Log.h"
#include "gui/Controller.h"
#include "gui/GList.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPackage.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "home/NovelItem.h"
#include "home/NovelMoreView.h"
#include "home/StoryView.h"
#include "platform/SensorsService.h"
#include "ui/UIMgr.h"

// Constructor and destructor are defined here because the header only declares BannerView, and
// unique_ptr needs the complete type to destroy it.
NovelView::NovelView() = default;

NovelView::~NovelView() {
    *alive = false;
}

void NovelView::Init() {
    BaseView::Init();
    if (auto* area = Child<gui::GComponent>("novelsView")) {
        allList = area->GetChild<gui::GList>("list");
        retryCmp = area->GetChild("retryCmp");
        loading = area->GetChild("loading");
    }
    if (retryCmp) retryCmp->onClick.Add([this] { OnRetryCmpClick(); }, this);
    // Taken from HomeData so that the fetch at the end of Init knows the current tab before any
    // change event has come.
    selectedIndex = HomeData::Inst().TabIndex;
    tabControl = ui ? ui->GetController("tabControl") : nullptr;
    if (tabControl) tabControl->onChanged.Add([this] { OnTabChanged(); }, this);
    bannerView = std::make_unique<BannerView>(mResLoader);
    gui::UIObjectFactory::SetPackageItemExtension<NovelItem>("ui://Home/ChatNovelItem");
    gui::UIObjectFactory::SetPackageItemExtension<NovelItem>("ui://Home/TextNovelItem");
    // Has to stay last: with everything cached it runs InitView immediately, which uses bannerView
    // without a null test and creates cells that need the NovelItem registrations above.
    FetchNovelInfo();
}

void NovelView::OnViewDestroyed() {
    if (tabControl) tabControl->onChanged.RemoveOwner(this);
    if (retryCmp) retryCmp->onClick.RemoveOwner(this);
    BaseView::OnViewDestroyed();
    if (bannerView) bannerView->RemoveEvent();
}

void NovelView::OnTabChanged() {
    if (tabControl) selectedIndex = tabControl->SelectedIndex();
    FetchNovelInfo();
}

void NovelView::OnRetryCmpClick() {
    FetchNovelInfo();
}

void NovelView::FetchNovelInfo() {
    // Tab changes to other pages end here, before the page view is tracked and before anything is
    // requested.
    if (selectedIndex != TAB_INDEX) return;
    SensorsService::Track("stories_homepage_show");
    HomeData& home = HomeData::Inst();
    // On later visits this is the usual way out: InitView returns at once when the tab is already
    // built.
    if (home.GetChatNovelList() && home.GetNovelBannerList()) {
        InitView();
        return;
    }
    // Leaving the tab and coming back during a request arrives here again. Going on would zero the
    // counters while the first answers are still due and send the same requests twice.
    if (loading && loading->Visible()) return;
    needDataCnt = getDataCnt = sucDataCnt = 0;
    startTime = engine::Clock::Get().FrameTime();
    if (loading) loading->SetVisible(true);
    if (retryCmp) retryCmp->SetVisible(false);
    std::weak_ptr<bool> life = alive;
    auto report = [this, life](bool ok) {
        if (!life.expired()) OnReport(ok);
    };
    // Both counts are in before either request can answer.
    const bool text = !home.GetChatNovelList();
    const bool banners = !home.GetNovelBannerList();
    // With the text lists cached and the banners lacking this is 0 + 1 = 1, so a single answer
    // ends the round. It cannot be 0, as that case returned above.
    needDataCnt = (text ? 1 : 0) + (banners ? 1 : 0);
    if (text)
        HomeControl::GetTextNovelList([report](std::shared_ptr<TextNovelLists>) { report(true); },
                                      [report](const std::string&) { report(false); });
    if (banners)
        HomeControl::GetBannerList(
            static_cast<int>(BannerPathType::Novel), [report](std::shared_ptr<BannerList>) { report(true); },
            [report](const std::string&) { report(false); });
}

// Nothing is decided until the last answer is in. With two requests, one success and one failure
// give getDataCnt 2 and sucDataCnt 1, which ends in the retry control. The next attempt looks at
// the cache again and asks only for what is still lacking.
void NovelView::OnReport(bool success) {
    if (!ui || !allList) return;
    if (success) ++sucDataCnt;
    ++getDataCnt;
    if (getDataCnt < needDataCnt) return;
    if (sucDataCnt < needDataCnt) {
        if (loading) loading->SetVisible(false);
        if (!isInit && retryCmp) retryCmp->SetVisible(true);
        return;
    }
    // The time already spent counts towards the 0.3 s: an answer after 0.1 s waits another 0.2 s,
    // one after 0.3 s or more builds the tab directly.
    const double left = LEAST_LOADING_SECONDS - (engine::Clock::Get().FrameTime() - startTime);
    auto finish = [this] {
        if (!ui) return;
        if (loading) loading->SetVisible(false);
        InitView();
    };
    if (left <= 0)
        finish();
    else
        CallLater(static_cast<float>(left), gui::TimerCallback(this, "NovelsLoaded", finish));
}

void NovelView::InitView() {
    // Sections are appended to allList, so a second run would show them twice. The order of the
    // calls below is their order on screen.
    if (isInit || !allList) return;
    isInit = true;
    bannerView->InitBannerList(allList, BannerPathType::Novel);
    bannerView->AddEvent();
    // This shared pointer keeps the lists alive while the two calls below work with plain pointers
    // into them.
    std::shared_ptr<TextNovelLists> lists = HomeData::Inst().GetChatNovelList();
    InitTextNovelsItem(lists ? &lists->textNovel : nullptr);
    InitChatNovelsItem(lists ? &lists->chatNovel : nullptr);
}

namespace {

// A section layout added last to the list, titled; its story list or null.
gui::GList* AddSection(gui::GList* allList, const std::string& layout, const std::string& title,
                       gui::GObject** more) {
    // If the layout cannot be created as a component, nothing is added and *more is not written,
    // so callers start it as null.
    auto com = std::dynamic_pointer_cast<gui::GComponent>(gui::UIPackage::CreateObject("Home", layout));
    if (!com) return nullptr;
    allList->AddChild(com);
    if (gui::GObject* tag = com->GetChild("tag")) tag->SetText(title);
    if (more) *more = com->GetChild("more");
    return com->GetChild<gui::GList>("list");
}

}  // namespace

void NovelView::InitTextNovelsItem(const TextNovelList* data) {
    // Without stories no section is added, so no title stands above an empty list.
    if (!data || data->list.empty()) return;
    gui::GObject* more = nullptr;
    gui::GList* list = AddSection(allList, "TextNovelsItem", TEXT_TITLE, &more);
    if (list) {
        // The renderer runs again as the virtual list scrolls, long after data may be gone, so it
        // keeps its own vector of story pointers.
        std::vector<NovelPtr> stories = data->list;
        list->SetVirtual();
        list->itemRenderer = [this, stories](int i, gui::GObject* cell) {
            if (i >= 0 && i < static_cast<int>(stories.size()))
                RenderListItem(cell, stories[i], NovelType::Text, TEXT_TITLE);
        };
        list->SetNumItems(static_cast<int>(stories.size()));
    }
    if (more) {
        // The control stays hidden; the handler stands ready behind it.
        more->onClick.Set([stories = data->list] {
            if (!UIMgr::Inst().OpenView("NovelMoreView")) return;
            if (NovelMoreView* view = NovelMoreView::Opened())
                view->InitView(TEXT_TITLE, NovelType::Text, &stories, CategoryShowType::Chat);
        });
        more->SetVisible(false);
    }
    allList->UpdateLayout();
}

void NovelView::InitChatNovelsItem(const TextNovelList* data) {
    if (!data || data->list.empty()) return;
    gui::GList* list = AddSection(allList, "ChatNovelsItem", CHAT_TITLE, nullptr);
    if (list) {
        std::vector<NovelPtr> stories = data->list;
        // This list is not made virtual: it is stretched to show all of its rows, and allList does
        // the scrolling.
        list->itemRenderer = [this, stories](int i, gui::GObject* cell) {
            if (i >= 0 && i < static_cast<int>(stories.size()))
                RenderListItem(cell, stories[i], NovelType::Chat, CHAT_TITLE);
        };
        list->SetNumItems(static_cast<int>(stories.size()));
        // Must come before the height is read below. With the list at y 60 and 900 high after the
        // resize, the section becomes 60 + 900 + 24 = 984.
        list->ResizeToFit();
        // The section grows with its list, which sits last in it.
        if (gui::GComponent* section = list->Parent()) section->SetHeight(list->Y() + list->Height() + 24);
    }
    allList->UpdateLayout();
}

void NovelView::RenderListItem(gui::GObject* cell, const NovelPtr& novel, NovelType novelType,
                               const std::string& title) {
    auto* item = dynamic_cast<NovelItem*>(cell);
    if (!item || !novel) return;
    // The record cannot tell a missing cover from an empty one; both take the background.
    if (novel->iconUrl.empty()) novel->iconUrl = novel->bgUrl;
    // Set on the record itself, so it also holds for other users of the same story.
    novel->novelType = novelType;
    item->InitView(novel, mResLoader, title, std::nullopt);
}
