#include "story/StorySlots.h"

void StorySlots::Clear() {
    getNovelDetail = nullptr;
    getCachedNovel = nullptr;
    getRecommendNovel = nullptr;
    getHomeSectionNovels = nullptr;
    initNovelDetailsView = nullptr;
    isVip = nullptr;
    initTxtChapterUnlockView = nullptr;
}
