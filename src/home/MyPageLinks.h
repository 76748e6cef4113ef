#pragma once
// What My page needs of parts that are not written yet: the reward checks of
// achievements, check-in and the free-ticket timer, the timer's day check, the
// four events that change them, and the achievement strip. Until each lands
// its check answers false, its call does nothing and no event is heard; the
// functions are plain members so the page's tests can set the answers.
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
    // FIXME: ReadTimeTicketRewardMgr::CheckCanGetReward once the free-ticket timer is written.
    static inline std::function<bool()> freeTicketCanGetReward = [] { return false; };
    // FIXME: ReadTimeTicketRewardMgr::CheckNeedReset.
    static inline std::function<void()> freeTicketCheckNeedReset = [] {};
    // AchievementMyViewItemCom::InitView on the page's "achievementMyViewItem", filled by the composition
    // root.
    static inline std::function<void(gui::GComponent* strip)> initAchievementStrip = [](gui::GComponent*) {};

    // CheckInInfoUpdateEvent, ContinueCheckInDataChangeEvent and
    // AchDataListUpdateEvent, each running onChange; FIXME:
    // ReadTimeTicketRewardDataChangeEvent once it exists.
    static void ListenRewardEvents(const void* owner, std::function<void()> onChange);
    static void UnlistenRewardEvents(const void* owner);

    // Restores the answers above to their defaults (tests).
    static void Reset();
};
