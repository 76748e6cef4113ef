#pragma once
// The full-screen "more" view of a home section: a fixed list handed over by
// the caller, a vertical list that pages through the service (pull up for
// the next page, pull down to start again), or the weekly pages for the
// weekly-update section. The first fetch asks for page 1 only when the
// section's paging is not complete and fewer than 21 stories are cached.
// The sections hide their "more" controls, so only their handlers open it.
#include <memory>
#include <string>
#include <vector>

#include "home/WeeklyView.h"
#include "model/Novel.h"
#include "model/records/CategoryShowType.h"
#include "ui/BaseView.h"

namespace gui {
class Controller;
class GComponent;
class GList;
class GObject;
}  // namespace gui

class NovelMoreView : public BaseView {
public:
    static constexpr float LEAST_LOADING_SECONDS = 0.3f;

    // The open view of that name, or null.
    static NovelMoreView* Opened();

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;

    void InitView(const std::string& category, NovelType novelType, const std::vector<NovelPtr>* dataList,
                  CategoryShowType showType);
    void FetchCategoryNovelList();
    void UpdateNovelList();
    void UpdateWeeklyNovelList();
    void RenderListItem(int index, gui::GObject* cell);
    void OnPullUp();
    void OnPullDown();

    std::string category;
    NovelType novelType = NovelType::Interactive;
    CategoryShowType showType = CategoryShowType::Common;
    std::vector<NovelPtr> novelList;
    WeeklyNovelDic weeklyNovelDic;
    std::unique_ptr<WeeklyView> weeklyView;
    gui::GObject* title = nullptr;
    gui::GList* list = nullptr;
    gui::GObject* retryCmp = nullptr;
    gui::GObject* loading = nullptr;
    gui::Controller* c1 = nullptr;
    gui::GComponent* header = nullptr;
    gui::GComponent* footer = nullptr;
    gui::Controller* headerC1 = nullptr;
    gui::Controller* footerC1 = nullptr;
    bool fixedList = false;

private:
    void SetFooterStatus();
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
