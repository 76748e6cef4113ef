#include "story/NovelUtils.h"

#include <charconv>
#include <functional>
#include <string>

#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace {

void UpdateTag(Novel& n, const std::function<int64_t()>& dayPassEnd) {
    const NovelUtils::CatalogueClock clock = NovelUtils::catalogueClock();
    if (n.dayPass > 0) {
        int64_t end = dayPassEnd();
        n.limitFreeTime = static_cast<int32_t>(end - clock.unixTime);
        n.limitFreeTotalTime = NovelUtils::DAY_PASS_SECONDS;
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

}  // namespace

void NovelUtils::UpdateNovelShowTag(const NovelPtr& novel) {
    if (!novel) return;
    const int32_t id = novel->id;
    UpdateTag(*novel,
              [id] { return LocalStorage::GetInt(LocalStorageKeys::GetDayPassBookEndTimeKey(id), -1); });
}

void NovelUtils::UpdateNovelShowTag(const NovelPtr& novel, DayPassEnds& ends) {
    if (!novel) return;
    const int32_t id = novel->id;
    UpdateTag(*novel, [&ends, id] { return ends.Of(id); });
}

int64_t NovelUtils::DayPassEnds::Of(int32_t novelId) {
    if (!read_) {
        read_ = true;
        // The key of story 0 less its number: the part every story's key starts with.
        std::string prefix = LocalStorageKeys::GetDayPassBookEndTimeKey(0);
        prefix.pop_back();
        for (const auto& [key, end] : LocalStorage::GetIntsWithPrefix(prefix)) {
            const std::string digits = key.substr(prefix.size());
            int32_t id = 0;
            auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
            // Only a key the story's own key builder makes stands for that story.
            if (ec == std::errc() && ptr == digits.data() + digits.size() &&
                LocalStorageKeys::GetDayPassBookEndTimeKey(id) == key)
                ends_[id] = end;
        }
    }
    auto it = ends_.find(novelId);
    return it == ends_.end() ? -1 : it->second;
}
