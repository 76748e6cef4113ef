#pragma once
// Achievement progress: the wallet and the reader report it, the achievement
// manager adds it to the pending progress of its kind.
#include <cstdint>

#include "model/records/AchievementList.h"

struct UpdateAchievementDataEvent {
    AchievementType achType = static_cast<AchievementType>(0);
    int32_t value = 0;
};
