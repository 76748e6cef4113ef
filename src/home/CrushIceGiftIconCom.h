#pragma once
// The first-purchase gift icon of the home screens ("ui://Home/CrushIceGiftIconCom"):
// shown until the gift is bought, bobbing ("upAndDown", paused while the gift
// dialog is open), with a 24-hour countdown from the first time it showed.
// The end is kept in Unix milliseconds of server time under
// "purchase_crush_ice_gift_end_time" and never moves; the countdown is
// realigned with the server clock on every resume and hidden once over.
#include <cstdint>

#include "gui/GButton.h"
#include "gui/TimerCallback.h"

namespace gui {
class Transition;
}

class CrushIceGiftIconCom : public gui::GButton {
public:
    static constexpr const char* URL = "ui://Home/CrushIceGiftIconCom";
    static constexpr int64_t COUNTDOWN_MILLISECONDS = 86'400'000;

    CrushIceGiftIconCom();
    ~CrushIceGiftIconCom() override;
    const char* TypeName() const override { return "CrushIceGiftIconCom"; }

    gui::GObject* timeNode = nullptr;
    gui::GObject* timeTxt = nullptr;
    gui::Transition* upAndDownAnim = nullptr;
    int64_t secondsLeft = 0;

    void OnConstruct() override;
    void UpdateInfo();
    void SetTimeInfo();
    void UpdateCountDownTimeText();
    void OnClickCom();

protected:
    void HandleDispose() override;

private:
    void StopCountDown();
    gui::TimerCallback countDown;
};
