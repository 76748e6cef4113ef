#pragma once
// The reward dialog of one achievement: its cell, the next stage's text and a
// bar of the counter against that stage's condition (or the completion text
// and a full bar), and the claim button, enabled only while a stage can be
// claimed. The claim reads the achievement's state again from the manager,
// so a dialog filled earlier never claims a stage twice or one not reached.
#include <cstdint>

#include "model/records/AchievementList.h"
#include "ui/BaseDialog.h"

namespace gui {
class GButton;
class GObject;
class GProgressBar;
}  // namespace gui
class AchievementItemCom;

class AchievementRewardView : public BaseDialog {
public:
    static constexpr const char* VIEW_NAME = "AchievementRewardView";
    static constexpr const char* COMPLETE_TEXT = "Congratulations! You have completed all achievements~";

    gui::GObject* titleTxt = nullptr;
    gui::GObject* descTxt = nullptr;
    gui::GButton* closeBtn = nullptr;
    gui::GButton* getBtn = nullptr;
    gui::GProgressBar* progress = nullptr;
    gui::GObject* progressTxt = nullptr;
    AchievementItemCom* achievementItem = nullptr;
    AchievementData data;

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void InitView(const AchievementData& data);
    void OnGetBtnClick();

private:
    bool claimed = false;
};
