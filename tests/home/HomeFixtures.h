/*
 * Builds minimal story records from bare ids and brings the shared HomeData to a known empty
 * state. MakeNovels and MakeSection assemble what a test puts in, and Ids turns a list back into
 * numbers, so that tests can compare order and content at once.
 */
#pragma once
// Small story records and answers for the catalogue tests.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "home/HomeData.h"
#include "model/Novel.h"
#include "model/records/NovelLists.h"

namespace hometest {

inline NovelPtr MakeNovel(int id, const std::string& title = "") {
    auto novel = std::make_shared<Novel>();
    novel->id = id;
    // MakeNovel(7) is titled "Story 7".
    novel->title = title.empty() ? "Story " + std::to_string(id) : title;
    return novel;
}

inline std::vector<NovelPtr> MakeNovels(std::initializer_list<int> ids) {
    std::vector<NovelPtr> list;
    for (int id : ids) list.push_back(MakeNovel(id));
    return list;
}

inline NovelList MakeSection(const std::string& name, int showType, std::vector<NovelPtr> list,
                             int count = -1) {
    NovelList section;
    section.name = name;
    section.showType = showType;
    // A negative count means the length of the list, so three stories give 3; a larger count can
    // stand for stories not yet loaded. It must be worked out before the list is moved away on the
    // next line.
    section.count = count < 0 ? static_cast<int>(list.size()) : count;
    section.list = std::move(list);
    return section;
}

// The catalogue a home window test starts from: empty, on the first tab.
inline void ClearHomeData() {
    HomeData& data = HomeData::Inst();
    data.novelListList.clear();
    data.categoryNovelDic.clear();
    data.allNovelDic.clear();
    data.lastReadNovelIdList.clear();
    data.storyBannerList.reset();
    data.recommendNovel.reset();
    data.TabIndex = 0;
}

inline std::vector<int> Ids(const std::vector<NovelPtr>& list) {
    std::vector<int> ids;
    // A null entry becomes -999, which keeps its place visible in a comparison.
    for (const auto& n : list) ids.push_back(n ? n->id : -999);
    return ids;
}

}  // namespace hometest
