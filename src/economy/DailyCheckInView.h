#pragma once
// The daily check-in dialog: the seven days of CheckInMgr's list, the check-in
// buttons (members one that doubles, others a plain one and one that doubles
// after a rewarded ad) and the streak bar with its four milestones. The opener
// hands it the manager's list (InitData) right after opening; it is read at
// the first draw, a frame later. A new list after that is drawn at once.
//
// A day is taken once: a take turns all three check-in buttons off. The
// double button's ad leaves them on (an abandoned ad never answers); its
// reward credits nothing when it comes after the dialog has gone or after
// the day was taken. Taking the last thing there was to claim closes the dialog 0.3 s
// later.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "economy/CheckInMgr.h"
#include "ui/BaseDialog.h"

namespace gui {
class GButton;
class GComponent;
class GObject;
class GProgressBar;
}  // namespace gui
class ContinueCheckInItem;
struct VipDataChangeEvent;

class DailyCheckInView : public BaseDialog {
public:
    static constexpr const char* VIEW_NAME = "DailyCheckInView";
    static constexpr float CLOSE_DELAY = 0.3f;
    // Where the four milestones sit on the bar.
    static constexpr std::array<float, 4> PROGRESS_POINTS = {0.09f, 0.33f, 0.63f, 1.0f};
    static constexpr float DONE_ALPHA = 0.3f;
    // How far the two reward icons of a day cell overlap its middle.
    static constexpr float ICON_OVERLAP = 8.0f;
    static constexpr const char* STATUS_VALID = "ui://CheckIn/mission_daily_checkin_dialog_item_status_valid";
    static constexpr const char* STATUS_INVALID =
        "ui://CheckIn/mission_daily_checkin_dialog_item_status_invalid";

    CheckInMgr::MissionList missionList;
    std::vector<gui::GComponent*> missionItems;
    gui::GButton* closeBtn = nullptr;
    gui::GButton* checkInBtn = nullptr;
    gui::GButton* doubleCheckInBtn = nullptr;
    gui::GButton* vipCheckInBtn = nullptr;
    // The index of today's day in missionList, -1 when none can be taken. An
    // index, not a pointer: a new list (InitData again) frees the old one.
    int32_t targetMission = -1;
    int32_t day = 0;
    gui::GProgressBar* continueCheckInProgress = nullptr;
    gui::GObject* progressTxt = nullptr;
    std::vector<ContinueCheckInItem*> continueCheckInItems;
    std::vector<gui::GObject*> itemActives;
    std::vector<gui::GObject*> itemUnActives;

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void OnCloseClick() override;

    void InitData(CheckInMgr::MissionList list);
    void UpdateBtn();
    void UpdateBaseView();
    void UpdateContinueCheckInView();
    void OnCheckInBtnClick(bool isDouble);
    void OnDoubleCheckInBtnClick();
    bool Drawn() const { return drawn; }

    // The bar's fraction for a streak of n with the milestone days (rising).
    static float ProgressOf(int32_t n, const std::vector<ContinueCheckinMission>& milestones);

private:
    void DrawItem(size_t index);
    void SetButtonsEnabled(bool enabled);
    void FirstDraw();
    // Today's day of the list, or nullptr.
    CheckinMission* Target();

    bool drawn = false;
    // Lets an ad answer that comes after the dialog has gone do nothing.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
