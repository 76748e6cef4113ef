#pragma once
// The paged story list of the Category tab: one category at a time, pages of
// 21 from the service. Pulling up past the end loads the next page (footer
// "c1": 0 idle, 1 loading, 2 all loaded), pulling down past the top reloads
// page 1 (header "c1": 0 idle, 1 reloading); each part is held open at its
// authored height while its request runs. fetchIndex counts the requests:
// only the latest one's answer changes the screen, so a switch of category
// drops whatever the previous one still had on the way.
#include <memory>
#include <string>
#include <vector>

#include "gui/TimerCallback.h"
#include "home/NovelItem.h"
#include "model/records/NovelLists.h"

namespace gui {
class Controller;
class GComponent;
class GList;
class GObject;
}  // namespace gui
class ResLoader;

// A row of the Category tab: the home cell plus a short introduction.
class CategoryNovelItem : public NovelItem {
public:
    static constexpr int INTRO_LENGTH = 80;
    void OnConstruct() override;
    void InitView(const NovelPtr& novel, const std::shared_ptr<ResLoader>& resLoader,
                  const std::string& category);
    gui::GObject* intro = nullptr;
};

class NovelListView {
public:
    explicit NovelListView(std::shared_ptr<ResLoader> resLoader);
    ~NovelListView();

    void Init(gui::GComponent* view, int categoryTabIndex);
    void FetchCategoryNovelList(int categoryTabIndex, float delayTime);
    void UpdateListView(const std::string& category);
    void RenderNovelItem(int index, gui::GObject* cell);
    void OnPullUpToRefresh();
    void OnPullDownToRefresh();
    void FetchCategoryNovelListMore(const NovelCategory& category,
                                    std::function<void(const std::string&)> success,
                                    std::function<void()> failure);
    void FetchCategoryNovelListAgain(const NovelCategory& category,
                                     std::function<void(const std::string&)> success,
                                     std::function<void()> failure);
    void UpdateFooterStatus();
    void UpdateHeaderStatus();

    gui::GList* novelList = nullptr;
    gui::GComponent* header = nullptr;
    gui::Controller* headerController = nullptr;
    gui::GComponent* footer = nullptr;
    gui::Controller* footerController = nullptr;
    gui::GObject* loading = nullptr;
    gui::GObject* retryCmp = nullptr;
    std::vector<NovelCategory> novelCategoryList;
    int categoryTabIndex = -1;
    int fetchIndex = 0;
    std::shared_ptr<ResLoader> resLoader;

private:
    const NovelCategory* Shown() const;
    bool ListAlive() const;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    gui::TimerCallback loadedTimer;
};
