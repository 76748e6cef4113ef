#pragma once
// The Stories tab (page 0 of the home window): one vertical list built once,
// the first time the tab is selected, from the catalogue cache: the banner
// carousel, one block per home section (the first at once, section i after
// 0.4 + 0.1 i s), the recent books at position 2, and the category grid after
// 0.4 + 0.1 n s. Later changes come through NovelsItemUpdateEvent, the cells'
// own events and the recent-books section. Also BannerView, the carousel.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/TimerCallback.h"
#include "model/records/BannerList.h"
#include "model/records/NovelLists.h"
#include "ui/BaseView.h"

namespace gui {
class Controller;
class EventContext;
class GComponent;
class GList;
class GObject;
}  // namespace gui
class MyNovelsItem;
class TopRankNovelItem;
struct NovelsItemUpdateEvent;

class BannerView {
public:
    static constexpr float AUTO_SCROLL_SECONDS = 5.0f;
    static constexpr float DECELERATION_RATE = 0.5f;
    static constexpr float PAGE_SNAP_THRESHOLD = 0.005f;

    explicit BannerView(std::shared_ptr<ResLoader> resLoader);
    ~BannerView();

    void InitBannerList(gui::GList* parentList, BannerPathType bannerType);
    void AddEvent();
    void RemoveEvent();
    void OnScrollEnd();
    void RenderDotListItem(int index, gui::GObject* dot);
    void AutoScroll();
    void RenderBannerListItem(int index, gui::GObject* item);
    void OnBannerClick(const Banner& banner);

    gui::GList* bannerList = nullptr;
    gui::GList* dotList = nullptr;
    int bannerIndex = 0;
    std::shared_ptr<BannerList> bannerListData;
    gui::Vec2 iconSize;
    BannerPathType bannerType = BannerPathType::Story;
    std::shared_ptr<ResLoader> resLoader;

private:
    gui::TimerCallback autoScroll;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

class StoryView : public BaseView {
public:
    static constexpr float SECTION_DELAY = 0.4f;
    static constexpr float SECTION_STEP = 0.1f;
    static constexpr int UPDATE_SHOWN = 8;
    static constexpr int MY_NOVELS_ORDER = 2;

    StoryView();
    ~StoryView() override;

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void InitView();
    void OnTabChanged();
    void InitNovelsList();
    void InitSingleList(const NovelList& data, bool isAsync);
    void HandlerCommmonNovelsItem(gui::GList* list, const NovelList& data);
    void HandlerWishNovelsItem(gui::GList* list, const NovelList& data);
    void HandlerRankNovelsItem(gui::GComponent* novelsItem, gui::GList* list, const NovelList& data);
    void HandlerFreeNovelsItem(gui::GList* list, const NovelList& data);
    void InitCategorysList();
    void RenderNovelListItem(int index, gui::GObject* cell, const std::string& category);
    void RenderWishNovelListItem(int index, gui::GObject* cell, const std::string& category);
    void RenderRankNovelListItem(int index, gui::GObject* cell, const std::string& category);
    void RenderFreeNovelListItem(int index, gui::GObject* cell, const std::string& category);
    void RenderCategoryListItem(int index, gui::GObject* cell);
    void OnNovelsItemUpdate(const NovelsItemUpdateEvent& e);

    // The section layout of a showType.
    static std::string LayoutOf(int showType);

    gui::GList* allList = nullptr;
    std::unique_ptr<BannerView> bannerView;
    std::unique_ptr<MyNovelsItem> myNovelsItem;
    std::array<TopRankNovelItem*, 3> topRankNovelItems{};
    std::map<std::string, gui::GList*> novelsItemListDic;
    std::map<std::string, int> showTypeDic;
    int selectedIndex = -1;
    bool isInit = false;
    std::vector<NovelCategory> categoryList;
    gui::Controller* tabControl = nullptr;

private:
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
