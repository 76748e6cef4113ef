#pragma once
// The story layer's calls up into the layers above it: the catalogue, the
// details screen and the membership. The composition root fills each slot at
// start-up; an empty slot answers as if that layer knew nothing (no record, no
// member), so the story layer runs on its own in tests and tools.
#include <functional>
#include <string>
#include <vector>

#include "model/Novel.h"
#include "model/records/TextNovelChapterList.h"

namespace gui {
class UIPanel;
}

class StorySlots {
public:
    StorySlots() = delete;

    using DetailSuccess = std::function<void(NovelPtr)>;
    using DetailFailure = std::function<void(const std::string& message)>;

    // HomeControl::GetNovelDetail: the story's refreshed record, its free time and tag set;
    // exactly one callback runs, later, on the main thread.
    static inline std::function<void(int novelId, DetailSuccess, DetailFailure)> getNovelDetail;
    // HomeData::GetNovelById: the cached catalogue record of an id (decimal text), or null.
    static inline std::function<NovelPtr(const std::string& novelId)> getCachedNovel;
    // HomeData's recommended story, or null.
    static inline std::function<NovelPtr()> getRecommendNovel;
    // The stories of the home sections, section by section in catalogue order.
    static inline std::function<std::vector<NovelPtr>()> getHomeSectionNovels;
    // NovelDetailsView::InitView on the details view just opened.
    static inline std::function<void(const NovelPtr&)> initNovelDetailsView;
    // Whether the user is a member (VipMgr's isVip); empty: nobody is.
    static inline std::function<bool()> isVip;

    // TxtChapterUnlockView::SetInfo on the unlock dialog just opened (its panel).
    static inline std::function<void(gui::UIPanel*, const NovelPtr&, const TextNovelChapter&,
                                     std::function<void()>)>
        initTxtChapterUnlockView;

    static bool IsVip() { return isVip && isVip(); }
    // Empties every slot (tests).
    static void Clear();
};
