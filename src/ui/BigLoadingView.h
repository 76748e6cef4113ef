#pragma once
// The full-screen start-up loading screen: a cover picture that fades out, a
// background picture, the loading bar (LoadingProgressCom) and a tip line that
// changes every 3 s. It shows start-up progress from
// UpdateBigLoadingProgressEvent (stored into the bar, shown by the bar's own
// refresh) and hides or shows the bar and tip on SetBigLoadingProgressEvent,
// from creation to destruction.
#include <functional>
#include <string>
#include <vector>

#include "ui/BaseView.h"

namespace gui {
class GObject;
}
class LoadingProgressCom;
struct UpdateBigLoadingProgressEvent;
struct SetBigLoadingProgressEvent;

class BigLoadingView : public BaseView {
public:
    static constexpr float COVER_FADE_SECONDS = 0.8f;
    static constexpr float TIP_SECONDS = 3.0f;

    BigLoadingView();

    LoadingProgressCom* progressBar = nullptr;
    gui::GObject* firstBg = nullptr;
    std::function<void()> startCb;
    gui::GObject* descTxt = nullptr;
    std::vector<std::string> descList;

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void OnViewDestroyed() override;

    // Fades the cover out, then runs startCb (when given).
    void StartLoad(std::function<void()> startCb);

    // The tip shown now (its index in the shuffled descList).
    int TipIndex() const { return tipIndex; }

private:
    void ShowTip();
    void NextTip();
    void OnUpdateProgress(const UpdateBigLoadingProgressEvent& e);
    void OnSetProgress(const SetBigLoadingProgressEvent& e);

    int tipIndex = 0;
};
