#pragma once
// The weekly pages of the "more" view: seven horizontal pages, Monday to
// Sunday, each listing the stories updated that day, a row of seven day
// buttons, and today's page (the device's local date) shown first. Paging a
// day page asks for more of the section and announces it with
// WeeklyNovelListUpdateEvent, on which the view regroups and rebuilds.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/Novel.h"

namespace gui {
class GButton;
class GComponent;
class GList;
class GObject;
}  // namespace gui
class ResLoader;

struct WeeklyNovelListUpdateEvent {};

using WeeklyNovelDic = std::map<std::string, std::vector<NovelPtr>>;

class WeeklyView {
public:
    static constexpr float DECELERATION_RATE = 0.5f;
    static constexpr float PAGE_SNAP_THRESHOLD = 0.005f;
    static const std::array<std::string, 7> DAYS;

    explicit WeeklyView(std::shared_ptr<ResLoader> resLoader);
    ~WeeklyView();

    void InitList(gui::GComponent* ui);
    void UpdateNovelList(const WeeklyNovelDic& dic, const std::string& category, NovelType novelType);
    void RenderWeeklyListItem(int index, gui::GObject* page);
    void OnDayBtnClick(int index);
    void OnScrollEnd();
    void SelectDayBtn(int index);

    // Today's page: Monday 0 ... Sunday 6, from the local calendar date.
    static int TodayIndex();
    // The day names a story is listed under.
    static std::vector<std::string> DaysOf(const std::string& updateTime);
    static WeeklyNovelDic Group(const std::vector<NovelPtr>& list);

    std::array<gui::GButton*, 7> dayBtns{};
    int curDay = -1;
    int preDay = -1;
    gui::GList* weeklyList = nullptr;
    WeeklyNovelDic weeklyNovelDic;
    bool hasDic = false;
    std::string category;
    NovelType novelType = NovelType::Interactive;
    std::shared_ptr<ResLoader> resLoader;

private:
    void LoadMore(gui::GList* list);
    void LoadAgain(gui::GList* list);
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
