#pragma once
// My page's achievement strip, built by the UI toolkit for
// "ui://Home/AchievementMyViewItem": it asks for the definitions once shown
// (InitView), shows "loading", then the list of cells or the retry group, and
// a red point while a stage can be claimed. Its title area opens the
// achievement screen; a cell opens the reward dialog for its achievement.
#include <memory>
#include <vector>

#include "gui/GComponent.h"
#include "model/records/AchievementList.h"

namespace gui {
class GButton;
class GList;
}  // namespace gui
class ResLoader;

class AchievementMyViewItemCom : public gui::GComponent {
public:
    static constexpr const char* URL = "ui://Home/AchievementMyViewItem";

    AchievementMyViewItemCom();
    ~AchievementMyViewItemCom() override;
    const char* TypeName() const override { return "AchievementMyViewItemCom"; }

    gui::GObject* loading = nullptr;
    gui::GObject* clickNode = nullptr;
    gui::GObject* content = nullptr;
    gui::GObject* retry = nullptr;
    gui::GList* list = nullptr;
    gui::GButton* retryBtn = nullptr;
    gui::GObject* redPoint = nullptr;
    std::shared_ptr<ResLoader> resLoader;
    std::vector<AchievementData> dataList;

    void OnConstruct() override;
    void InitView();
    void Refresh();

protected:
    void HandleDispose() override;

private:
    void OnSuccess();
    void OnFail();
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
