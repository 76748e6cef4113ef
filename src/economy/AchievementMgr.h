#pragma once
// Achievements. For now only the account age that the catalogue reports on
// every home answer; the achievement list, progress and rewards join later.
#include <cstdint>

#include "engine/Singleton.h"

class AchievementMgr : public engine::Singleton<AchievementMgr> {
public:
    // Seconds since the first service time seen (stored once); a negative
    // stored first time changes nothing.
    void UpdateExistTime(int64_t unixTime);
    int64_t existTime = 0;

private:
    friend class engine::Singleton<AchievementMgr>;
    AchievementMgr() = default;
};
