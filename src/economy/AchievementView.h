#pragma once
// The achievement screen: every achievement as a cell, claimable ones first,
// redrawn whenever the states change; a cell opens its reward dialog.
#include <vector>

#include "model/records/AchievementList.h"
#include "ui/BaseView.h"

namespace gui {
class GButton;
class GList;
}  // namespace gui

class AchievementView : public BaseView {
public:
    static constexpr const char* VIEW_NAME = "AchievementView";

    gui::GButton* returnBtn = nullptr;
    gui::GList* list = nullptr;
    std::vector<AchievementData> dataList;

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void Refresh();
};
