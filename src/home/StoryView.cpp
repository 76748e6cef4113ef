/*
 * Builds the story page as one vertical list and keeps its blocks in step with the cached
 * catalogue. Init takes over the current tab, and InitView does its work once, when tab 0 is
 * selected: carousel and first section at once, the rest through delayed calls. The section lists
 * hold no stories of their own; their cell renderers look them up in HomeData by category and
 * position, so an update event mainly has to set item counts again. BannerView runs the carousel
 * from a timer, with a row of dots that follows the page in view. Asynchronous answers test a weak
 * reference to an alive flag before they touch a view.
 */
#include "home/StoryView.h"

#include <algorithm>
#include <charconv>

#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/Controller.h"
#include "gui/GList.h"
#include "gui/GLoader.h"
#include "gui/GRoot.h"
#include "gui/ScrollPane.h"
#include "gui/Timers.h"
#include "gui/UIPackage.h"
#include "home/EconomyLink.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "home/MyNovelsItem.h"
#include "home/NovelDetailsView.h"
#include "home/NovelItem.h"
#include "home/NovelMoreView.h"
#include "model/HomeEvents.h"
#include "platform/SDKMgr.h"
#include "platform/SensorsService.h"
#include "ui/CommonLoadUtil.h"
#include "ui/UIMgr.h"

namespace {

constexpr const char* PACKAGE = "Home";

// A story id in decimal, or none.
std::optional<int> DecimalId(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that is no digit without reporting an error, so the
    // end pointer is compared too: "12a" parses as 12 but leaves ptr at the "a" and yields none. A
    // leading blank or plus sign and a value beyond int yield none as well, while "-5" gives -5.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// A section's "more" list: the cached stories handed over only for the limited-free section.
void OpenMoreList(const std::string& name, int showType) {
    if (!UIMgr::Inst().OpenView("NovelMoreView")) return;
    NovelMoreView* view = NovelMoreView::Opened();
    if (!view) return;
    const auto type = static_cast<CategoryShowType>(showType);
    // For the other show types the pointer stays null and the view gets only the name and type to
    // work with.
    const std::vector<NovelPtr>* cached =
        type == CategoryShowType::Ticket_Free ? HomeData::Inst().GetCategoryNovelList(name) : nullptr;
    view->InitView(name, NovelType::Interactive, cached, type);
}

// Takes the story object itself; nothing is looked up by name here.
void OpenDetailsByName(const NovelPtr& novel) {
    if (!UIMgr::Inst().OpenView("NovelDetailsView")) return;
    if (NovelDetailsView* view = NovelDetailsView::Opened()) view->InitView(novel);
}

}  // namespace

namespace {

// A section grows or shrinks with its list, which sits last in it.
void FitSection(gui::GList* list) {
    gui::GComponent* section = list ? list->Parent() : nullptr;
    if (!section) return;
    // The new height is the list's offset plus its height plus 24 below it: a list at y 60 that is
    // 500 high gives 584. The list must have its final height by now, so callers run ResizeToFit
    // first.
    section->SetHeight(list->Y() + list->Height() + 24);
    // The blocks below have to move when this one changes height, so the outer list lays itself
    // out again.
    if (auto* owner = dynamic_cast<gui::GList*>(section->Parent())) owner->UpdateLayout();
}

// A category without a cached list counts as 0, so callers can pass the result on as an item count
// without a test.
int CountOf(const std::string& category) {
    const std::vector<NovelPtr>* list = HomeData::Inst().GetCategoryNovelList(category);
    return list ? static_cast<int>(list->size()) : 0;
}

// Null for a category without a list and for a position outside it, so a cell rendered after the
// cached list has shrunk is skipped instead of reading past the end.
NovelPtr StoryAt(const std::string& category, int i) {
    const std::vector<NovelPtr>* list = HomeData::Inst().GetCategoryNovelList(category);
    return list && i >= 0 && i < static_cast<int>(list->size()) ? (*list)[i] : nullptr;
}

}  // namespace

// ---- BannerView

BannerView::BannerView(std::shared_ptr<ResLoader> loader) : resLoader(std::move(loader)) {
    // Kept as a member so that AddEvent and RemoveEvent hand the timer service the same callback.
    autoScroll = gui::TimerCallback(this, "AutoScroll", [this] { AutoScroll(); });
}

BannerView::~BannerView() {
    *alive = false;
    // The timer's callback captures this, so it has to be off before the members go.
    RemoveEvent();
}

void BannerView::InitBannerList(gui::GList* parentList, BannerPathType type) {
    bannerType = type;
    bannerListData = type == BannerPathType::Story ? HomeData::Inst().GetStoryBannerList()
                                                   : HomeData::Inst().GetNovelBannerList();
    // Without banners no block is added and bannerList stays null, which turns AddEvent,
    // AutoScroll and OnScrollEnd into calls without effect.
    if (!bannerListData || bannerListData->list.empty() || !parentList) return;
    auto com =
        std::dynamic_pointer_cast<gui::GComponent>(gui::UIPackage::CreateObject(PACKAGE, "BannerComponent"));
    if (!com) return;
    parentList->AddChild(com);
    parentList->UpdateLayout();
    bannerList = com->GetChild<gui::GList>("bannerList");
    dotList = com->GetChild<gui::GList>("dotList");
    if (!bannerList) return;
    if (gui::ScrollPane* pane = bannerList->GetScrollPane()) {
        pane->SetDecelerationRate(DECELERATION_RATE);
        pane->SetPageMode(true);
        pane->SetPageSnapThreshold(true, PAGE_SNAP_THRESHOLD);
        pane->onScrollEnd.Add([this] { OnScrollEnd(); }, this);
    }
    // Cells are reused and the last page is followed by the first, so AutoScroll can go right
    // without a wrap of its own. The price is that a child's position is no longer its banner's
    // index, which OnScrollEnd has to convert.
    bannerList->SetVirtualAndLoop();
    bannerList->itemRenderer = [this](int i, gui::GObject* item) { RenderBannerListItem(i, item); };
    // Each page is as wide as the root, so that snapping to a page shows one banner at a time; the
    // height stays the layout's. This and the renderer come before the count, which is what calls
    // for cells.
    bannerList->SetVirtualItemSize({gui::GRoot::Inst().Width(), bannerList->VirtualItemSize().y});
    bannerList->SetNumItems(static_cast<int>(bannerListData->list.size()));
    if (dotList) {
        dotList->itemRenderer = [this](int i, gui::GObject* dot) { RenderDotListItem(i, dot); };
        // The dot list is not virtual, so dot i is child i; the loop in OnScrollEnd relies on
        // that.
        dotList->SetNumItems(static_cast<int>(bannerListData->list.size()));
        dotList->ResizeToFit();
    }
}

void BannerView::AddEvent() {
    if (!bannerList) return;
    // A repeat count of 0 keeps the timer running until RemoveEvent takes it off.
    gui::Timers::Inst().Add(AUTO_SCROLL_SECONDS, 0, autoScroll);
}

void BannerView::RemoveEvent() {
    // AddEvent makes the same test, so without a list no timer was started and there is none to
    // take off.
    if (!bannerList) return;
    gui::Timers::Inst().Remove(autoScroll);
}

void BannerView::AutoScroll() {
    if (!bannerList || bannerList->IsDisposed()) return;
    // One page on, animated; when the scroll ends, OnScrollEnd moves the dots, just as after a
    // swipe by hand.
    if (gui::ScrollPane* pane = bannerList->GetScrollPane()) pane->ScrollRight(1, true);
}

void BannerView::OnScrollEnd() {
    if (!bannerList || !dotList) return;
    // The first child in view is a position among the reused cells, so it is turned into a banner
    // index before it is compared with dot positions.
    bannerIndex = bannerList->ChildIndexToItemIndex(bannerList->GetFirstChildInView());
    const int n = dotList->NumChildren();
    for (int i = 0; i < n; ++i) RenderDotListItem(i, dotList->GetChildAt(i));
}

void BannerView::RenderDotListItem(int i, gui::GObject* dot) {
    auto* com = dynamic_cast<gui::GComponent*>(dot);
    if (!com) return;
    // Each dot has both looks as children and shows one of them: with bannerIndex 2, dot 2 shows
    // "select" and the others "unselect".
    if (gui::GObject* select = com->GetChild("select")) select->SetVisible(i == bannerIndex);
    if (gui::GObject* unselect = com->GetChild("unselect")) unselect->SetVisible(i != bannerIndex);
}

void BannerView::RenderBannerListItem(int i, gui::GObject* item) {
    auto* com = dynamic_cast<gui::GComponent*>(item);
    if (!com || !bannerListData || i < 0 || i >= static_cast<int>(bannerListData->list.size())) return;
    com->SetWidth(gui::GRoot::Inst().Width());
    // A copy, because the click handler below outlives this call and must not depend on the cached
    // list staying as it is.
    const Banner banner = bannerListData->list[i];
    auto* mask = com->GetChild<gui::GComponent>("bannerMask");
    auto* icon = mask ? mask->GetChild<gui::GLoader>("icon") : nullptr;
    // Measured once, from the first cell that has an icon, and then used for every banner; 0 by 0
    // stands for not measured yet.
    if (icon && iconSize.x == 0 && iconSize.y == 0) iconSize = {icon->Width(), icon->Height()};
    CommonLoadUtil::LoadAndCacheTexture(banner.thumbnail, icon, iconSize, resLoader, nullptr, false);
    // Set replaces the earlier handler. A reused cell needs that: with Add, a tap would also act
    // for the banner the cell showed before.
    if (mask) mask->onClick.Set([this, banner] { OnBannerClick(banner); });
}

void BannerView::OnBannerClick(const Banner& banner) {
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    p["banner_id"] = banner.id;
    p["source"] = bannerType == BannerPathType::Story ? "Stories" : "Novels";
    // Tracked ahead of the switch, so a tap counts even if its category or ext leads nowhere.
    SensorsService::Track("click_banner", p);
    switch (banner.jumpCategory) {
        case 1: {
            // Here ext holds a story id. The request needs it as a number, while the cache is
            // asked with the text itself.
            const std::optional<int> id = DecimalId(banner.ext);
            if (!id) return;
            if (NovelPtr novel = HomeData::Inst().GetNovelById(banner.ext)) {
                OpenDetailsByName(novel);
                return;
            }
            // The callback captures this flag and no this, so an answer that comes after the
            // carousel has gone still puts the story in the cache.
            std::weak_ptr<bool> life = alive;
            HomeControl::GetNovelDetail(*id, [life](std::shared_ptr<Novel> novel) {
                if (!novel) return;
                HomeData::Inst().AddNovel(novel);
                // The carousel went with its home window: the user is elsewhere now.
                if (life.expired()) return;
                OpenDetailsByName(novel);
            });
            return;
        }
        case 2:
            EconomyLink::OpenPurchaseView("homebanner", true);
            return;
        case 3:
            SDKMgr::Inst().OpenUrl(banner.ext);
            return;
        default:
            return;
    }
}

// ---- StoryView

StoryView::StoryView() = default;

// The view is the flag's only owner, so when its members go, the weak references held by pending
// object creations expire.
StoryView::~StoryView() {
    *alive = false;
}

// The layout has to fit the Handler method that InitSingleList picks for the type:
// HandlerRankNovelsItem, for one, looks for the children rankItem1 to rankItem3. A value not
// listed here gets the common layout.
std::string StoryView::LayoutOf(int showType) {
    switch (static_cast<CategoryShowType>(showType)) {
        case CategoryShowType::Wish:
            return "WishNovelsItem";
        case CategoryShowType::Rank:
            return "RankNovelsItem";
        case CategoryShowType::Ticket_Free:
            return "FreeNovelsItem";
        case CategoryShowType::My:
            return "MyNovelsItem";
        default:
            return "NovelsItem";
    }
}

void StoryView::Init() {
    BaseView::Init();
    if (auto* area = Child<gui::GComponent>("storiesView")) allList = area->GetChild<gui::GList>("list");
    // If the window starts on another tab, InitView below builds nothing, and OnTabChanged does it
    // when tab 0 is first chosen.
    selectedIndex = HomeData::Inst().TabIndex;
    tabControl = ui ? ui->GetController("tabControl") : nullptr;
    if (tabControl) tabControl->onChanged.Add([this] { OnTabChanged(); }, this);
    // Has to exist before InitView, which uses it without a test.
    bannerView = std::make_unique<BannerView>(mResLoader);
    InitView();
}

void StoryView::AddEvent() {
    BaseView::AddEvent();
    engine::EventBus::Inst().Register<NovelsItemUpdateEvent>(
        this, [this](const NovelsItemUpdateEvent& e) { OnNovelsItemUpdate(e); });
}

void StoryView::RemoveEvent() {
    BaseView::RemoveEvent();
    engine::EventBus::Inst().Unregister<NovelsItemUpdateEvent>(this);
    if (tabControl) tabControl->onChanged.RemoveOwner(this);
    // The carousel and the recent books have registrations of their own. The latter is null as
    // long as tab 0 has not been built.
    if (bannerView) bannerView->RemoveEvent();
    if (myNovelsItem) myNovelsItem->RemoveEvent();
}

void StoryView::OnTabChanged() {
    if (tabControl) selectedIndex = tabControl->SelectedIndex();
    InitView();
}

void StoryView::InitView() {
    // Reached from Init and after each tab change; without isInit every return to tab 0 would
    // append all the blocks again.
    if (selectedIndex != 0 || isInit || !allList) return;
    isInit = true;
    bannerView->InitBannerList(allList, BannerPathType::Story);
    // Has to follow InitBannerList: the timer starts only if that call found a list.
    bannerView->AddEvent();
    InitNovelsList();
    // With the carousel at 0 and the first section at 1, order 2 is the next place. The sections
    // still to come are appended at the end, so they don't shift it.
    myNovelsItem = std::make_unique<MyNovelsItem>(allList, MY_NOVELS_ORDER, mResLoader);
    myNovelsItem->AddEvent();
}

void StoryView::InitNovelsList() {
    const std::vector<NovelList> sections = HomeData::Inst().GetNovelListList();
    const int n = static_cast<int>(sections.size());
    for (int i = 0; i < n; ++i) {
        if (i == 0) {
            InitSingleList(sections[0], false);
            continue;
        }
        // A copy for the lambda, since the local vector is gone when the delayed call runs.
        const NovelList section = sections[i];
        // With 4 sections, sections 1 to 3 follow after 0.5, 0.6 and 0.7 s, and the category grid
        // after 0.8 s. The index in the name gives each callback a different one under the same
        // owner.
        CallLater(SECTION_DELAY + SECTION_STEP * i,
                  gui::TimerCallback(this, "InitSingleList" + std::to_string(i),
                                     [this, section] { InitSingleList(section, false); }));
    }
    // Last, because the grid is inserted at a position counted among the blocks that are there by
    // then.
    CallLater(SECTION_DELAY + SECTION_STEP * n,
              gui::TimerCallback(this, "InitCategorysList", [this] { InitCategorysList(); }));
}

void StoryView::InitSingleList(const NovelList& data, bool isAsync) {
    std::vector<NovelPtr>* stories = HomeData::Inst().GetCategoryNovelList(data.name);
    // A section without stories gets no block, not even a title. It gets no entry in
    // novelsItemListDic either, so later update events for it are dropped.
    if (!stories || stories->empty() || !allList) return;
    // Shared by both ways of creating the object. It holds its own copy of data, as an
    // asynchronous creation can end after the caller's reference is gone.
    auto build = [this, data](std::shared_ptr<gui::GObject> obj) {
        auto com = std::dynamic_pointer_cast<gui::GComponent>(obj);
        if (!com || !allList) return;
        allList->AddChild(com);
        if (gui::GObject* tag = com->GetChild("tag")) tag->SetText(data.name);
        auto* list = com->GetChild<gui::GList>("list");
        // Entered even if the layout has no list; OnNovelsItemUpdate tests for null.
        novelsItemListDic[data.name] = list;
        showTypeDic[data.name] = data.showType;
        if (list) {
            switch (static_cast<CategoryShowType>(data.showType)) {
                case CategoryShowType::Ticket_Free:
                    HandlerFreeNovelsItem(list, data);
                    break;
                case CategoryShowType::Rank:
                    HandlerRankNovelsItem(com.get(), list, data);
                    break;
                case CategoryShowType::Wish:
                    HandlerWishNovelsItem(list, data);
                    break;
                default: {
                    // Full height for one frame, so the first cells all render at once.
                    const float height = list->Height();
                    list->SetHeight(gui::GRoot::Inst().Height());
                    gui::GList* target = list;
                    CallLater(0.001f, gui::TimerCallback(this, "RestoreHeight" + data.name,
                                                         [target, height] { target->SetHeight(height); }));
                    HandlerCommmonNovelsItem(list, data);
                    break;
                }
            }
        }
        // Comes after the handlers, because they can change the height of the section.
        allList->UpdateLayout();
        if (gui::GObject* more = com->GetChild("more")) {
            // The control stays hidden; the handler stands ready behind it.
            more->onClick.Set([name = data.name, showType = data.showType] { OpenMoreList(name, showType); });
            more->SetVisible(false);
        }
    };
    if (isAsync)
        gui::UIPackage::CreateObjectAsync(
            PACKAGE, LayoutOf(data.showType),
            [build, life = std::weak_ptr<bool>(alive)](std::shared_ptr<gui::GObject> obj) {
                // build captures this, so it may only run while the flag still lives.
                if (!life.expired()) build(obj);
            });
    else
        build(gui::UIPackage::CreateObject(PACKAGE, LayoutOf(data.showType)));
}

void StoryView::HandlerCommmonNovelsItem(gui::GList* list, const NovelList& data) {
    // A virtual list creates cells only for what is in view. Fitted to its content it would have
    // them all in view, so unlike the other handlers this one keeps the list's height and leaves
    // the section alone.
    list->SetVirtual();
    list->itemRenderer = [this, name = data.name](int i, gui::GObject* cell) {
        RenderNovelListItem(i, cell, name);
    };
    list->SetNumItems(CountOf(data.name));
}

void StoryView::HandlerWishNovelsItem(gui::GList* list, const NovelList& data) {
    list->itemRenderer = [this, name = data.name](int i, gui::GObject* cell) {
        RenderWishNovelListItem(i, cell, name);
    };
    // The order matters: the count creates the cells, ResizeToFit takes the list's height from
    // them, and FitSection takes the section's height from the list.
    list->SetNumItems(CountOf(data.name));
    list->ResizeToFit();
    FitSection(list);
}

void StoryView::HandlerFreeNovelsItem(gui::GList* list, const NovelList& data) {
    list->itemRenderer = [this, name = data.name](int i, gui::GObject* cell) {
        RenderFreeNovelListItem(i, cell, name);
    };
    // Same order as in the wish section: count, list height, section height.
    list->SetNumItems(CountOf(data.name));
    list->ResizeToFit();
    FitSection(list);
}

void StoryView::HandlerRankNovelsItem(gui::GComponent* novelsItem, gui::GList* list, const NovelList& data) {
    // The first three stories go to fixed items in the layout, not to list cells. The pointers are
    // kept so that OnNovelsItemUpdate can fill the same items again.
    for (int k = 0; k < 3; ++k) {
        topRankNovelItems[k] =
            dynamic_cast<TopRankNovelItem*>(novelsItem->GetChild("rankItem" + std::to_string(k + 1)));
        if (topRankNovelItems[k])
            topRankNovelItems[k]->InitView(StoryAt(data.name, k), mResLoader, data.name);
    }
    list->itemRenderer = [this, name = data.name](int i, gui::GObject* cell) {
        RenderRankNovelListItem(i, cell, name);
    };
    const int count = CountOf(data.name);
    // The list takes over from the fourth story: 10 stories give 7 cells, and 3 or fewer give 0
    // instead of a negative count.
    list->SetNumItems(count > 3 ? count - 3 : 0);
    list->ResizeToFit();
    FitSection(list);
}

void StoryView::RenderNovelListItem(int i, gui::GObject* cell, const std::string& category) {
    // A cell of another class or a position without a story is left as it is. The last argument is
    // where WeeklyView passes a day; a section has none.
    if (auto* item = dynamic_cast<NovelItem*>(cell))
        if (NovelPtr novel = StoryAt(category, i)) item->InitView(novel, mResLoader, category, std::nullopt);
}

void StoryView::RenderWishNovelListItem(int i, gui::GObject* cell, const std::string& category) {
    // Same cell class as in the rank section, but here the list starts with the first story, so
    // the position needs no offset.
    if (auto* item = dynamic_cast<RankNovelItem*>(cell))
        if (NovelPtr novel = StoryAt(category, i)) item->InitView(i, novel, mResLoader, category);
}

void StoryView::RenderRankNovelListItem(int i, gui::GObject* cell, const std::string& category) {
    if (auto* item = dynamic_cast<RankNovelItem*>(cell))
        if (NovelPtr novel = StoryAt(category, i + 3)) item->InitView(i + 3, novel, mResLoader, category);
}

void StoryView::RenderFreeNovelListItem(int i, gui::GObject* cell, const std::string& category) {
    if (auto* item = dynamic_cast<FreeNovelItem*>(cell))
        if (NovelPtr novel = StoryAt(category, i)) item->InitView(novel, mResLoader, category);
}

void StoryView::InitCategorysList() {
    // One place further down if there are last-read stories. The position is settled now, not when
    // the object arrives.
    const int index = HomeData::Inst().GetLastReadNovelIdList().empty() ? 4 : 5;
    // An empty cache leaves the categories from an earlier call in place.
    if (!HomeData::Inst().GetCategoryList().list.empty())
        categoryList = HomeData::Inst().GetCategoryList().list;
    if (categoryList.empty() || !allList) return;
    gui::UIPackage::CreateObjectAsync(
        PACKAGE, "CategorysItem",
        [this, index, life = std::weak_ptr<bool>(alive)](std::shared_ptr<gui::GObject> obj) {
            auto com = std::dynamic_pointer_cast<gui::GComponent>(obj);
            // The flag is tested first, since allList is read through this.
            if (life.expired() || !com || !allList || allList->IsDisposed()) return;
            // Fewer blocks may exist than expected: with 3 children and index 5 the grid goes to
            // 3, the end, where 5 would be out of range.
            allList->AddChildAt(com, std::min(index, allList->NumChildren()));
            allList->UpdateLayout();
            auto* list = com->GetChild<gui::GList>("list");
            if (!list) return;
            list->SetVirtual();
            list->itemRenderer = [this](int i, gui::GObject* cell) { RenderCategoryListItem(i, cell); };
            // Entry 0 gets no cell: 6 categories give 5 cells, and RenderCategoryListItem adds the
            // 1 back.
            list->SetNumItems(static_cast<int>(categoryList.size()) - 1);
        });
}

void StoryView::RenderCategoryListItem(int i, gui::GObject* cell) {
    auto* item = dynamic_cast<CategoryItem*>(cell);
    // The bound is tested again because categoryList is read when the cell is drawn, not when the
    // count was set.
    if (item && i + 1 < static_cast<int>(categoryList.size())) item->InitView(categoryList[i + 1], i + 1);
}

void StoryView::OnNovelsItemUpdate(const NovelsItemUpdateEvent& e) {
    auto it = novelsItemListDic.find(e.category);
    // Ignores a category whose block is not built or whose list is gone. A delayed section loses
    // nothing by it, as it reads the cache when it is built.
    if (it == novelsItemListDic.end() || !it->second || it->second->IsDisposed()) return;
    gui::GList* list = it->second;
    // After an update at most 8 stories show, even if the first build had more: 12 cached give 8,
    // and 5 give 5.
    const int shown = std::min(CountOf(e.category), UPDATE_SHOWN);
    switch (e.showType) {
        case CategoryShowType::Wish:
            list->SetNumItems(shown);
            list->ResizeToFit();
            FitSection(list);
            break;
        case CategoryShowType::Rank:
            // These items are no list cells, so a new item count would not redraw them.
            for (int k = 0; k < 3; ++k)
                if (topRankNovelItems[k])
                    topRankNovelItems[k]->InitView(StoryAt(e.category, k), mResLoader, e.category);
            // shown includes the three fixed items: 12 cached stories give 8 shown and 5 cells.
            // Above 3 stories the difference is at least 1.
            if (CountOf(e.category) > 3) list->SetNumItems(shown - 3);
            list->ResizeToFit();
            FitSection(list);
            break;
        default:
            // Setting the count renders the cells again from the cache, even if the number is the
            // same. The height is fixed here, so the section needs no new fit.
            list->SetNumItems(shown);
            break;
    }
}
