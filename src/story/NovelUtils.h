#pragma once
// Story helpers shared by the catalogue, the cells and the readers.
#include <vector>

#include "story/Novel.h"

class NovelUtils {
public:
    NovelUtils() = delete;

    // New users are those whose first start is less than three days ago.
    static constexpr float NEW_USER_SECONDS = 259200.0f;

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
};
