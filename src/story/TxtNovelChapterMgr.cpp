#include "story/TxtNovelChapterMgr.h"

#include "storage/FileUtil.h"
#include "story/LazyInst.h"
#include "story/TxtNovelMgr.h"
#include "ui/UIMgr.h"

TxtNovelChapterMgr& TxtNovelChapterMgr::Inst() {
    return LazyInst<TxtNovelChapterMgr>();
}

void TxtNovelChapterMgr::InitMgr() {
    novelMgr = &TxtNovelMgr::Inst();
}

void TxtNovelChapterMgr::ClearChapterConfig() {
    ChapterMgr::ClearChapterConfig();
    content.clear();
    chapter.reset();
}

std::string TxtNovelChapterMgr::ContentPath(const std::string& dir, int chapterId) {
    std::string base = dir;
    if (!base.empty() && base.back() != '/') base += '/';
    return base + "textNovel_chapter_" + std::to_string(chapterId) + "_content.json";
}

bool TxtNovelChapterMgr::InitChapterContent() {
    content.clear();
    if (chapter) content = FileUtil::ReadFile(ContentPath(novelMgr->GetResDir(), chapter->chapterId));
    return !content.empty();
}

std::vector<TxtReadListItemInfo> TxtNovelChapterMgr::BuildRows(const std::string& text, int index,
                                                               int chapterRecordId) {
    std::vector<TxtReadListItemInfo> rows;
    const std::string label = "Chapter " + std::to_string(index);
    rows.emplace_back(index, chapterRecordId, label, 0);
    int order = 0;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t at = text.find("\r\n", start);
        const size_t end = at == std::string::npos ? text.size() : at;
        if (end > start) rows.emplace_back(0, 0, "\t" + text.substr(start, end - start), ++order);
        if (at == std::string::npos) break;
        start = at + 2;
    }
    rows.emplace_back(index, chapterRecordId, label + " End", order + 1);
    return rows;
}

std::vector<TxtReadListItemInfo> TxtNovelChapterMgr::GetChapterContentList() const {
    if (!chapter) return BuildRows(content, 0, 0);
    return BuildRows(content, chapter->index, chapter->id);
}

void TxtReadTempMgr::Open(const std::string& text) {
    tempList = TxtNovelChapterMgr::BuildRows(text, 1, 0);
    tempList.front().index = 0;
    tempList.back().index = 0;
    UIMgr::Inst().OpenView("TxtReadView");
}
