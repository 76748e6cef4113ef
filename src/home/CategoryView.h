#pragma once
// The Category tab (page 1 of the home window): a row of category tabs over
// one paged story list (NovelListView). At creation it only pre-loads the
// first category's first page when another tab is shown; the tab is built
// the first time its page is selected or by the first jump from the Stories
// tab's category grid. Also TitleTabItem, the class of the tab buttons.
#include <memory>
#include <vector>

#include "gui/GButton.h"
#include "model/records/NovelLists.h"
#include "ui/BaseView.h"

namespace gui {
class Controller;
class GComponent;
class GList;
class GObject;
}  // namespace gui
class NovelListView;
struct JumpToCategoryTabEvent;

class TitleTabItem : public gui::GButton {
public:
    void OnConstruct() override;
    void InitView(const NovelCategory& novelCategory, const std::shared_ptr<ResLoader>& resLoader);
    gui::GObject* unSelectTitle = nullptr;
    gui::GObject* selectTitle = nullptr;
};

class CategoryView : public BaseView {
public:
    static constexpr int TAB_INDEX = 1;
    static constexpr float JUMP_LOADING_SECONDS = 0.3f;

    CategoryView();
    ~CategoryView() override;

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;

    void PreFetchCategoryNovelList(int categoryTabIndex);
    void InitView();
    void OnTabChanged();
    void InitTitleTabList();
    void RenderTitleTabListItem(int index, gui::GObject* cell);
    void ScrollToView(int index);
    void OnTitleTabClick(gui::GObject* item);
    void OnJumpToCategoryTab(const JumpToCategoryTabEvent& e);

    gui::GComponent* categoryView = nullptr;
    gui::GList* tabList = nullptr;
    gui::Controller* tabControl = nullptr;
    std::vector<NovelCategory> novelCategoryList;
    std::unique_ptr<NovelListView> novelListView;
    bool isInit = false;
    int selectedIndex = -1;
    int categoryTabIndex = 0;
};
