#pragma once
// Story helpers shared by the catalogue, the cells and the readers.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/CallSlot.h"
#include "model/Novel.h"

class NovelUtils {
public:
    NovelUtils() = delete;

    // The catalogue's service-time estimate (all in seconds).
    struct CatalogueClock {
        int64_t unixTime = 0;          // service time now
        int64_t deviceExistTime = 0;   // between this device's first catalogue answer and the latest
        int64_t deviceOnlineTime = 0;  // counted since the latest catalogue answer
    };
    // Filled by the catalogue cache (HomeData).
    static inline engine::CallSlot<CatalogueClock()> catalogueClock{"NovelUtils::catalogueClock"};

    // A day pass frees its story for this long.
    static constexpr int32_t DAY_PASS_SECONDS = 86400;
    // New users are those whose first start is less than three days ago.
    static constexpr float NEW_USER_SECONDS = 259200.0f;

    // The stored day-pass ends of every story (Unix seconds), read in one query
    // at the first lookup, for a refresh of many stories' tags at once.
    class DayPassEnds {
    public:
        // The end stored for the story, -1 without one (as the single-story read gives).
        int64_t Of(int32_t novelId);

    private:
        bool read_ = false;
        std::unordered_map<int32_t, int64_t> ends_;
    };

    // Recomputes the story's free window (limitFreeTime, limitFreeTotalTime) from
    // the service-time estimate and then its cover tag. A null record is left alone.
    static void UpdateNovelShowTag(const NovelPtr& novel);
    // Whether free reading time is left for the story: its catalogue record,
    // else the current record of a story manager reading it; false for neither.
    static bool CheckNovelCanFreeRead(int novelId);
    // The saved chapter index of the story, asked of the chapter manager of its kind.
    static int GetNovelNowChapterIndex(const NovelPtr& novel);

    // Stories whose next chapter is being preloaded must not be deleted.
    static inline std::vector<int> preloadingNovelIdList;
    static void AddNovelIdInPreloadingList(int novelId);
    static void RemoveNovelIdInPreloadingList(int novelId);
    static bool CheckNovelCanDelete(int novelId);

    static bool IsNewUser();
    // The same with the day-pass end taken from `ends`.
    static void UpdateNovelShowTag(const NovelPtr& novel, DayPassEnds& ends);
};
