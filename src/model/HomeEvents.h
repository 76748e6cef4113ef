#pragma once
// Events of the home window and the catalogue, sent on engine::EventBus.
#include <any>
#include <string>

#include "model/records/CategoryShowType.h"

// Tells the recent-books section to rebuild from the cache.
struct MyNovelsListChangeEvent {};

// The story details dialog closed; data holds the story id as an int.
struct OnDetailsViewClosedEvent {
    std::any data;
};

// The stored story list of a home section grew (the "more" list paged on).
struct NovelsItemUpdateEvent {
    std::string category;
    CategoryShowType showType = static_cast<CategoryShowType>(0);
};

// The show tag of a story may have changed; -1 means every story.
struct NovelTagUpdateEvent {
    int novelId = -1;
};

// Show the Category tab on the category at this index of the catalogue's list.
struct JumpToCategoryTabEvent {
    int categoryTabIndex = 0;
};

// A day pass was bought: the open details dialog shows its story again.
struct ForceUpdateNovelDetailViewEvent {};
