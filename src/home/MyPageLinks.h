#pragma once
// What My page asks of the economy: the reward checks of achievements,
// check-in and the free-ticket timer, the timer's day check, the four events
// that change them, and the achievement strip. The composition root fills the
// functions; until then a check answers false and a call does nothing. They
// are plain members so the page's tests can set the answers.
#include <functional>

namespace gui {
class GComponent;
}

class MyPageLinks {
public:
    MyPageLinks() = delete;

    // AchievementMgr::CheckCanGetReward, filled by the composition root.
    static inline std::function<bool()> achievementCanGetReward = [] { return false; };
    // CheckInMgr::CheckCanGetReward, filled by the composition root.
    static inline std::function<bool()> checkInCanGetReward = [] { return false; };
    // ReadTimeTicketRewardMgr::CheckCanGetReward, filled by the composition root.
    static inline std::function<bool()> freeTicketCanGetReward = [] { return false; };
    // ReadTimeTicketRewardMgr::CheckNeedReset, filled by the composition root.
    static inline std::function<void()> freeTicketCheckNeedReset = [] {};
    // AchievementMyViewItemCom::InitView on the page's "achievementMyViewItem", filled by the composition
    // root.
    static inline std::function<void(gui::GComponent* strip)> initAchievementStrip = [](gui::GComponent*) {};

    // CheckInInfoUpdateEvent, ContinueCheckInDataChangeEvent,
    // AchDataListUpdateEvent and ReadTimeTicketRewardDataChangeEvent, each
    // running onChange.
    static void ListenRewardEvents(const void* owner, std::function<void()> onChange);
    static void UnlistenRewardEvents(const void* owner);

    // Restores the answers above to their defaults (tests).
    static void Reset();
};
