#pragma once
// My page's offer of 2 diamonds for a rewarded video, bound to its component
// "missionFreeAdItem": the button while the offer stands, else a count-down
// of the 120 s cool-down that starts when the diamonds are taken
// ("last_free_ad_watching_time"). It hears the take only while My page is
// enabled (AddEvent / RemoveEvent); Destroy stops the count-down.
#include <cstdint>
#include <memory>

#include "gui/TimerCallback.h"

namespace gui {
class GButton;
class GComponent;
class GObject;
}  // namespace gui

class WatchAdGetDiamondItem {
public:
    static constexpr int64_t timeToRewardInMS = 120000;

    explicit WatchAdGetDiamondItem(gui::GComponent* com);
    ~WatchAdGetDiamondItem();
    WatchAdGetDiamondItem(const WatchAdGetDiamondItem&) = delete;
    WatchAdGetDiamondItem& operator=(const WatchAdGetDiamondItem&) = delete;

    gui::GComponent* com = nullptr;
    gui::GButton* watchAdBtn = nullptr;
    gui::GObject* cds = nullptr;
    gui::GObject* cd = nullptr;
    int32_t secondsLeft = 0;

    void AddEvent();
    void RemoveEvent();
    void Destroy();
    void CheckIfNeedCountDown();
    void UpdateFreeAdItem();
    void OnWatchAdCb(bool isWatchEnd);
    void UpdateCountDownTimeText();

private:
    void ShowButton(bool button);
    // The widgets are My page's: touched only while its component still exists.
    bool Alive() const { return !comWeak.expired(); }
    std::weak_ptr<gui::GObject> comWeak;
    gui::TimerCallback tick;
    // Lets an ad callback that comes after this item is gone do nothing.
    std::shared_ptr<WatchAdGetDiamondItem*> self;
};
