/*
 * Works out what a story offers the reader right now: its remaining free time and tag, whether it
 * can be read free, its saved chapter, and whether a running preload forbids deleting it. Both
 * UpdateNovelShowTag overloads share UpdateTag and differ only in where the day pass end comes
 * from, a single store lookup or a DayPassEnds that reads all ends at once for a run of stories.
 * CheckNovelCanFreeRead refreshes the record first, so its answer follows the current clock.
 */
#include "story/NovelUtils.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <string>

#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "story/ChapterMgr.h"
#include "story/ChatNovelChapterMgr.h"
#include "story/ChatNovelMgr.h"
#include "story/NovelMgr.h"
#include "story/StorySlots.h"
#include "story/TxtNovelChapterMgr.h"
#include "story/TxtNovelMgr.h"

namespace {

// The first offer that applies wins: day pass, then new-user time, then a timed offer; with none,
// both time fields keep their values. The day pass end is passed as a function so that storage is
// read only for stories that have a day pass.
void UpdateTag(Novel& n, const std::function<int64_t()>& dayPassEnd) {
    const NovelUtils::CatalogueClock clock = NovelUtils::catalogueClock();
    if (n.dayPass > 0) {
        int64_t end = dayPassEnd();
        // An end of 1000600 at clock time 1000000 leaves 600 seconds. A missing end is -1, which
        // gives a negative rest and so no free time.
        n.limitFreeTime = static_cast<int32_t>(end - clock.unixTime);
        n.limitFreeTotalTime = NovelUtils::DAY_PASS_SECONDS;
    } else if (n.newUserFree > 0) {
        // An allowance that is used up by both clock values: 1000 less 300 and 100 leaves 600.
        n.limitFreeTime =
            static_cast<int32_t>(n.newUserFree - clock.deviceExistTime - clock.deviceOnlineTime);
        n.limitFreeTotalTime = n.newUserFree;
    } else if (n.timeRemaining > 0) {
        n.limitFreeTime = static_cast<int32_t>(n.timeRemaining - clock.deviceOnlineTime);
        n.limitFreeTotalTime = n.freeEndTime - n.freeStartTime;
    }
    // The newness tags hide the free tag but leave limitFreeTime alone, so code asking whether a
    // story is free must test the time and not the tag.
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

// The first call loads every stored end and later calls only look in the map, so a pass stored
// afterwards goes unnoticed; use a fresh object for each refresh. The -1 matches the default of
// the single lookup.
int64_t NovelUtils::DayPassEnds::Of(int32_t novelId) {
    if (!read_) {
        read_ = true;
        // The key of story 0 less its number: the part every story's key starts with.
        std::string prefix = LocalStorageKeys::GetDayPassBookEndTimeKey(0);
        prefix.pop_back();
        for (const auto& [key, end] : LocalStorage::GetIntsWithPrefix(prefix)) {
            const std::string digits = key.substr(prefix.size());
            int32_t id = 0;
            // "12x" stops before the end of the text and an oversized number sets ec; "007" parses
            // as 7 but fails the rebuilt key test below.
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

namespace {

// The record a story manager reads for that id, or null.
NovelPtr CurrentRecord(int novelId) {
    auto reading = [novelId](const NovelMgr& mgr) { return mgr.HasStory() && mgr.GetId() == novelId; };
    // HasInst is asked first because Inst would create a manager just to learn that it has no
    // story.
    if (engine::Singleton<NovelMgr>::HasInst() && reading(NovelMgr::Inst())) return NovelMgr::Inst().curNovel;
    if (engine::Singleton<ChatNovelMgr>::HasInst() && reading(ChatNovelMgr::Inst()))
        return ChatNovelMgr::Inst().curNovel;
    if (engine::Singleton<TxtNovelMgr>::HasInst() && reading(TxtNovelMgr::Inst()))
        return TxtNovelMgr::Inst().curNovel;
    return nullptr;
}

}  // namespace

bool NovelUtils::CheckNovelCanFreeRead(int novelId) {
    NovelPtr novel =
        StorySlots::getCachedNovel ? StorySlots::getCachedNovel(std::to_string(novelId)) : nullptr;
    // A story opened from outside the catalogue cache is judged by the record being read.
    if (!novel) novel = CurrentRecord(novelId);
    if (!novel) return false;
    // Writes the fresh times and tag into the shared record, so this check also changes what other
    // holders of the record see.
    UpdateNovelShowTag(novel);
    return novel->limitFreeTime > 0;
}

// Each kind has its own chapter manager to ask for the history. The final return covers a kind
// outside the three.
int NovelUtils::GetNovelNowChapterIndex(const NovelPtr& novel) {
    if (!novel) return 0;
    switch (novel->novelType) {
        case NovelType::Interactive:
            return ChapterMgr::Inst().GetChapterIndexHistory(novel->id);
        case NovelType::Chat:
            return ChatNovelChapterMgr::Inst().GetChapterIndexHistory(novel->id);
        case NovelType::Text:
            return TxtNovelChapterMgr::Inst().GetChapterIndexHistory(novel->id);
    }
    return 0;
}

// An id is listed at most once, so a single remove lifts the protection however often it was
// added.
void NovelUtils::AddNovelIdInPreloadingList(int novelId) {
    if (std::find(preloadingNovelIdList.begin(), preloadingNovelIdList.end(), novelId) ==
        preloadingNovelIdList.end())
        preloadingNovelIdList.push_back(novelId);
}

void NovelUtils::RemoveNovelIdInPreloadingList(int novelId) {
    auto it = std::find(preloadingNovelIdList.begin(), preloadingNovelIdList.end(), novelId);
    if (it != preloadingNovelIdList.end()) preloadingNovelIdList.erase(it);
}

bool NovelUtils::CheckNovelCanDelete(int novelId) {
    return std::find(preloadingNovelIdList.begin(), preloadingNovelIdList.end(), novelId) ==
           preloadingNovelIdList.end();
}

bool NovelUtils::IsNewUser() {
    const int64_t activated = LocalStorage::GetLongInt(LocalStorageKeys::ACTIVATE_TIME, 0);
    // Zero means that no activation time was stored, and such a user does not count as new.
    if (activated == 0) return false;
    // The seconds are compared as a single-precision float. They are made in
    // double first: as a float the tick count itself is only good to 0.03 s,
    // which would still count a user as new at exactly three days.
    const double seconds = static_cast<double>(Util::LocalTicks() - activated) / DateTime::TICKS_PER_SECOND;
    return static_cast<float>(seconds) < NEW_USER_SECONDS;
}
