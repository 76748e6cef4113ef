#pragma once
// Story helpers shared by the catalogue, the cells and the readers.
#include "story/Novel.h"

class NovelUtils {
public:
    NovelUtils() = delete;

    // Recomputes the story's free window (limitFreeTime, limitFreeTotalTime) from
    // the service-time estimate and then its cover tag. A null record is left alone.
    static void UpdateNovelShowTag(const NovelPtr& novel);
};
