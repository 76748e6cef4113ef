/*
 * Connects the reward events to one callback and restores the default answers of the reward
 * checks. Both event methods use the owner pointer as the key, so whoever listens must unlisten
 * with the same pointer before it goes away.
 */
#include "home/MyPageLinks.h"

#include "economy/AchievementMgr.h"
#include "economy/CheckInMgr.h"
#include "engine/EventBus.h"
#include "model/TicketRewardEvents.h"

// Each handler holds its own copy of onChange. An event added here needs its line in
// UnlistenRewardEvents too, or its handler stays registered after the owner has unsubscribed.
void MyPageLinks::ListenRewardEvents(const void* owner, std::function<void()> onChange) {
    auto& bus = engine::EventBus::Inst();
    bus.Register<CheckInInfoUpdateEvent>(owner, [onChange](const CheckInInfoUpdateEvent&) { onChange(); });
    bus.Register<ContinueCheckInDataChangeEvent>(
        owner, [onChange](const ContinueCheckInDataChangeEvent&) { onChange(); });
    bus.Register<AchDataListUpdateEvent>(owner, [onChange](const AchDataListUpdateEvent&) { onChange(); });
    bus.Register<ReadTimeTicketRewardDataChangeEvent>(
        owner, [onChange](const ReadTimeTicketRewardDataChangeEvent&) { onChange(); });
}

void MyPageLinks::UnlistenRewardEvents(const void* owner) {
    auto& bus = engine::EventBus::Inst();
    bus.Unregister<CheckInInfoUpdateEvent>(owner);
    bus.Unregister<ContinueCheckInDataChangeEvent>(owner);
    bus.Unregister<ReadTimeTicketRewardDataChangeEvent>(owner);
    bus.Unregister<AchDataListUpdateEvent>(owner);
}

void MyPageLinks::Reset() {
    achievementCanGetReward = [] { return false; };
    checkInCanGetReward = [] { return false; };
    freeTicketCanGetReward = [] { return false; };
    freeTicketCheckNeedReset = [] {};
    initAchievementStrip = [](gui::GComponent*) {};
}
