#pragma once
// The loading bar with a percentage label that moves along it, built by the UI
// toolkit for "ui://Base/LoadingProgressWithMoveTxtCom" (children: "progress",
// a progress bar from 0 to 1; its "txtCom", the moving label; that label's
// "valTxt", the percentage).
//
// `value` is the stored progress and the only thing that may be written from
// another thread (an unzip worker reports through it): it is one atomic 64-bit
// number, written and read whole. The display copies it on the main thread,
// once at construction and then every 0.1 s from a UI timer that ends when the
// component is disposed.
#include <atomic>

#include "gui/GComponent.h"
#include "gui/TimerCallback.h"

namespace gui {
class GProgressBar;
}

class LoadingProgressCom : public gui::GComponent {
public:
    static constexpr float REFRESH_SECONDS = 0.1f;
    static constexpr const char* URL = "ui://Base/LoadingProgressWithMoveTxtCom";

    LoadingProgressCom();
    ~LoadingProgressCom() override;
    const char* TypeName() const override { return "LoadingProgressCom"; }

    gui::GProgressBar* progress = nullptr;
    gui::GComponent* txtCom = nullptr;
    gui::GObject* valTxt = nullptr;
    // 0..1; stored only, shown by the next refresh.
    std::atomic<double> value{0.0};

    void OnConstruct() override;
    // Copies `value` to the bar, the label's place and its text.
    void Refresh();

    // "40%" for 0.4: value × 100 to the nearest whole number, halves to even.
    static std::string PercentText(double value);

protected:
    void HandleDispose() override;

private:
    void StopTimer();
    gui::TimerCallback refreshCb;
};
