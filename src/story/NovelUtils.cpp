#include "story/NovelUtils.h"

#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

void NovelUtils::UpdateNovelShowTag(const NovelPtr& novel) {
    if (!novel) return;
    Novel& n = *novel;
    const CatalogueClock clock = catalogueClock();
    if (n.dayPass > 0) {
        int64_t end = LocalStorage::GetInt(LocalStorageKeys::GetDayPassBookEndTimeKey(n.id), -1);
        n.limitFreeTime = static_cast<int32_t>(end - clock.unixTime);
        n.limitFreeTotalTime = DAY_PASS_SECONDS;
    } else if (n.newUserFree > 0) {
        n.limitFreeTime = static_cast<int32_t>(n.newUserFree - clock.deviceExistTime - clock.deviceOnlineTime);
        n.limitFreeTotalTime = n.newUserFree;
    } else if (n.timeRemaining > 0) {
        n.limitFreeTime = static_cast<int32_t>(n.timeRemaining - clock.deviceOnlineTime);
        n.limitFreeTotalTime = n.freeEndTime - n.freeStartTime;
    }
    if (n.isNew == 1)
        n.showTag = ShowTagType::NewBook;
    else if (n.isNewChapter == 1)
        n.showTag = ShowTagType::NewChapter;
    else if (n.limitFreeTime <= 0)
        n.showTag = ShowTagType::None;
    else
        n.showTag = ShowTagType::Free;
}
