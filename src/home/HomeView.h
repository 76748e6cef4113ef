#pragma once
// The home window: the tab bar and the four tab areas on one UI root, the
// remembered tab, and the chain of popups that greet the user: a pushed
// story, the recommended story (once per installation), the daily check-in
// and the first-purchase gift. The chain's pending step lives in timerCb and
// is dropped when any other view opens; the 2 s membership and reward checks
// and the resume lookup are not.
#include <memory>
#include <string>
#include <vector>

#include "gui/TimerCallback.h"
#include "model/Novel.h"
#include "model/records/CheckInData.h"
#include "ui/BaseView.h"

namespace gui {
class Controller;
class GComponent;
class GObject;
}  // namespace gui
struct OnDetailsViewClosedEvent;
struct OnViewClosedEvent;
struct OnViewOpenedEvent;

class HomeView : public BaseView {
public:
    static constexpr float TAB_SCALE = 1.2f;
    static constexpr float TAB_SCALE_SECONDS = 0.15f;
    static constexpr float PUSH_DELAY = 1.0f;
    static constexpr float NEXT_FRAME = 0.001f;
    static constexpr float STEP_DELAY = 0.6f;
    static constexpr float CHECKS_DELAY = 2.0f;
    static constexpr float RESUME_DELAY = 0.1f;
    static constexpr size_t CHECK_IN_DAYS = 7;

    // The cell classes of the "Home" package's list items.
    static void RegisterCellClasses();

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;

    void OnTabChanged();
    void ShowActiveView();
    // Step 1; true when a pushed story was found (and its opening scheduled).
    bool ShowPushNovel(float delay);
    bool IsShowRecommendStory();
    void ShowRecommendNovel();
    void ShowDailyCheckInMissions();
    void ShowCrushIceGift();
    void EnterRecommendNovelReader();
    void OnAppResume();
    void OnDetailsViewClosed(const OnDetailsViewClosedEvent& e);
    void OnViewOpened(const OnViewOpenedEvent& e);
    void OnViewClosed(const OnViewClosedEvent& e);

    NovelPtr pushNovel;
    NovelPtr recommendNovel;
    gui::TimerCallback timerCb;
    gui::GComponent* storiesView = nullptr;
    gui::GComponent* novelsView = nullptr;
    gui::GComponent* categoryView = nullptr;
    gui::GComponent* myView = nullptr;
    gui::Controller* tabControl = nullptr;
    int curSelectedIndex = -1;
    int preSelectedIndex = -1;

private:
    void SetTimer(float delay, const std::string& key, std::function<void()> fn);
    void ClearTimer();
    void ShowAreas();
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
