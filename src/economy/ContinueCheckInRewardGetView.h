#pragma once
// The reward dialog of a streak milestone: its diamonds, its tickets or both,
// taken plain or doubled after a rewarded ad. The milestone is claimed and
// credited once: a second tap, or an ad that answers during the close
// animation or after the dialog has gone, credits nothing. Closing it without
// a take leaves the milestone claimable.
#include <cstdint>
#include <memory>

#include "gui/TimerCallback.h"
#include "ui/BaseDialog.h"

namespace gui {
class GButton;
class GObject;
}  // namespace gui

class ContinueCheckInRewardGetView : public BaseDialog {
public:
    static constexpr const char* VIEW_NAME = "ContinueCheckInRewardGetView";
    static constexpr float PULSE_SCALE = 1.2f;
    static constexpr float PULSE_UP_SECONDS = 0.56f;
    static constexpr float PULSE_DOWN_SECONDS = 0.31f;
    static constexpr float STAR_DELAY = 0.3f;
    static constexpr float STAR_TURN_SECONDS = 4.0f;

    gui::GButton* doubleGetBtn = nullptr;
    gui::GButton* getBtn = nullptr;
    gui::GObject* diamondNode = nullptr;
    gui::GObject* ticketNode = nullptr;
    gui::GObject* ticketDiamondNode = nullptr;
    gui::GObject* diamondCountTxt = nullptr;
    gui::GObject* ticketCountTxt = nullptr;
    gui::GObject* diamondCount1Txt = nullptr;
    gui::GObject* ticketCount1Txt = nullptr;
    gui::GObject* starBg = nullptr;
    gui::GObject* diamondIcon = nullptr;
    gui::GObject* ticketIcon = nullptr;
    gui::GObject* ticketDiamondIcon = nullptr;
    int32_t index = 0;
    int32_t diamondCount = 0;
    int32_t ticketCount = 0;
    gui::TimerCallback timerCb;

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void OnViewDestroyed() override;

    void SetView(int32_t index, int32_t diamondCount, int32_t ticketCount);
    void GetReward(bool isDouble);
    void OnDoubleGetBtnClick();
    bool Taken() const { return taken; }

private:
    void Pulse(gui::GObject* icon);

    bool taken = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
