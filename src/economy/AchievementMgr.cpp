#include "economy/AchievementMgr.h"

#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

void AchievementMgr::UpdateExistTime(int64_t unixTime) {
    int64_t first = LocalStorage::GetLongInt(LocalStorageKeys::ACHIEVEMENT_FIRST_UNIX_TIME, 0);
    if (first == 0) {
        LocalStorage::SetLongInt(LocalStorageKeys::ACHIEVEMENT_FIRST_UNIX_TIME, unixTime);
        existTime = 0;
    } else if (first > 0) {
        existTime = unixTime - first;
    }
}
