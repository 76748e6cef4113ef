#include "home/MyPageLinks.h"

void MyPageLinks::ListenRewardEvents(const void*, std::function<void()>) {}

void MyPageLinks::UnlistenRewardEvents(const void*) {}

void MyPageLinks::Reset() {
    achievementCanGetReward = [] { return false; };
    checkInCanGetReward = [] { return false; };
    freeTicketCanGetReward = [] { return false; };
    freeTicketCheckNeedReset = [] {};
    initAchievementStrip = [](gui::GComponent*) {};
}
