#pragma once
// The 3-second bar of a timed choice's paid option
// ("ui://Read/ReadTimeLimitProgressCom"): its child "progress" runs from 1
// (full) to 0 in maxVal steps of time / maxVal seconds. Its timer ends with
// Clear and with the component's disposal. Main thread only.
#include "gui/GComponent.h"
#include "gui/TimerCallback.h"

namespace gui {
class GProgressBar;
}

class ReadTimeLimitProgressCom : public gui::GComponent {
public:
    static constexpr const char* URL = "ui://Read/ReadTimeLimitProgressCom";

    ~ReadTimeLimitProgressCom() override;
    const char* TypeName() const override { return "ReadTimeLimitProgressCom"; }

    gui::GProgressBar* progress = nullptr;
    float nowVal = 0;
    float maxVal = 100;
    float time = 4;

    void OnConstruct() override;
    void Start(float seconds);
    void Clear();
    bool IsRunning() const;

protected:
    void HandleDispose() override;

private:
    void Step();
    void SetBar(double value);

    gui::TimerCallback stepTimer;
};
