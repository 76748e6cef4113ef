#include "home/CategoryView.h"

#include "engine/EventBus.h"
#include "gui/Controller.h"
#include "gui/GList.h"
#include "gui/UIObjectFactory.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "home/NovelListView.h"
#include "model/HomeEvents.h"
#include "platform/SensorsService.h"

// ---- TitleTabItem

void TitleTabItem::OnConstruct() {
    gui::GButton::OnConstruct();
    unSelectTitle = GetChild("unSelectTitle");
    selectTitle = GetChild("selectTitle");
}

void TitleTabItem::InitView(const NovelCategory&, const std::shared_ptr<ResLoader>&) {}

// ---- CategoryView

CategoryView::CategoryView() = default;
CategoryView::~CategoryView() = default;

void CategoryView::Init() {
    BaseView::Init();
    categoryView = Child<gui::GComponent>("categoryView");
    tabList = categoryView ? categoryView->GetChild<gui::GList>("tabList") : nullptr;
    selectedIndex = HomeData::Inst().TabIndex;
    novelCategoryList = HomeData::Inst().GetCategoryList().list;
    tabControl = ui ? ui->GetController("tabControl") : nullptr;
    if (tabControl) tabControl->onChanged.Add([this] { OnTabChanged(); }, this);
    gui::UIObjectFactory::SetPackageItemExtension<TitleTabItem>("ui://Home/CategoryTabBtn");
    gui::UIObjectFactory::SetPackageItemExtension<CategoryNovelItem>("ui://Home/CategoryNovelItem");
    if (selectedIndex != TAB_INDEX) {
        PreFetchCategoryNovelList(0);
    } else {
        isInit = true;
        InitTitleTabList();
    }
}

void CategoryView::AddEvent() {
    BaseView::AddEvent();
    engine::EventBus::Inst().Register<JumpToCategoryTabEvent>(
        this, [this](const JumpToCategoryTabEvent& e) { OnJumpToCategoryTab(e); });
}

void CategoryView::RemoveEvent() {
    BaseView::RemoveEvent();
    if (engine::EventBus::HasInst()) engine::EventBus::Inst().Unregister<JumpToCategoryTabEvent>(this);
    if (tabControl) tabControl->onChanged.RemoveOwner(this);
}

void CategoryView::PreFetchCategoryNovelList(int index) {
    if (index < 0 || index >= static_cast<int>(novelCategoryList.size())) return;
    const NovelCategory& category = novelCategoryList[index];
    if (!HomeData::Inst().GetCategoryNovelList(category.category))
        HomeControl::GetCategoryNovelList(category, false);
}

void CategoryView::InitView() {
    if (selectedIndex != TAB_INDEX || isInit) return;
    isInit = true;
    InitTitleTabList();
}

void CategoryView::OnTabChanged() {
    if (tabControl) selectedIndex = tabControl->SelectedIndex();
    InitView();
}

void CategoryView::InitTitleTabList() {
    novelListView = std::make_unique<NovelListView>(mResLoader);
    // An empty category list leaves the tab empty.
    if (novelCategoryList.empty()) return;
    if (tabList) {
        tabList->itemRenderer = [this](int i, gui::GObject* cell) { RenderTitleTabListItem(i, cell); };
        tabList->SetNumItems(static_cast<int>(novelCategoryList.size()));
        tabList->onClickItem.Set(
            [this](gui::EventContext& context) { OnTitleTabClick(context.DataObject()); });
    }
    novelListView->Init(categoryView, categoryTabIndex);
    ScrollToView(categoryTabIndex);
}

void CategoryView::RenderTitleTabListItem(int i, gui::GObject* cell) {
    auto* item = dynamic_cast<gui::GComponent*>(cell);
    if (!item || i < 0 || i >= static_cast<int>(novelCategoryList.size())) return;
    const std::string& name = novelCategoryList[i].category;
    if (gui::GObject* text = item->GetChild("unSelectTitle")) text->SetText(name);
    if (gui::GObject* text = item->GetChild("selectTitle")) text->SetText(name);
    if (auto* tab = dynamic_cast<TitleTabItem*>(cell)) tab->InitView(novelCategoryList[i], mResLoader);
}

void CategoryView::ScrollToView(int index) {
    if (!tabList) return;
    if (index >= 0 && index < tabList->NumItems()) tabList->ScrollToView(index, false);
    for (int c = 0; c < tabList->NumChildren(); ++c)
        if (auto* button = dynamic_cast<gui::GButton*>(tabList->GetChildAt(c)))
            button->SetSelected(tabList->ChildIndexToItemIndex(c) == index);
}

void CategoryView::OnTitleTabClick(gui::GObject* item) {
    if (!tabList || !item || !novelListView) return;
    const int child = tabList->GetChildIndex(item);
    if (child < 0) return;
    categoryTabIndex = tabList->ChildIndexToItemIndex(child);
    if (categoryTabIndex < 0 || categoryTabIndex >= static_cast<int>(novelCategoryList.size())) return;
    novelListView->FetchCategoryNovelList(categoryTabIndex, 0);
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    p["name"] = novelCategoryList[categoryTabIndex].category;
    SensorsService::Track("home_category_tab_click", p);
}

void CategoryView::OnJumpToCategoryTab(const JumpToCategoryTabEvent& e) {
    categoryTabIndex = e.categoryTabIndex;
    const bool built = isInit;
    if (tabControl) tabControl->SetSelectedIndex(TAB_INDEX);
    // A jump that built the tab has loaded the category already.
    if (!built || !novelListView) return;
    novelListView->FetchCategoryNovelList(categoryTabIndex, JUMP_LOADING_SECONDS);
    ScrollToView(categoryTabIndex);
}
