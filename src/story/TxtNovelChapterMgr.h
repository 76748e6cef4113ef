#pragma once
// The chapter manager of text stories: the current chapter record and its
// text, read from the cached file "{dir}/textNovel_chapter_{chapterId}_content.json",
// and the reader's rows made from it. The chapter index of the base is the
// current chapter's position in TxtNovelMgr's chapter list.
#include <optional>
#include <string>
#include <vector>

#include "model/records/TextNovelChapterList.h"
#include "story/ChapterMgr.h"
#include "story/TxtReadListItemInfo.h"

class TxtNovelChapterMgr : public ChapterMgr, public engine::Singleton<TxtNovelChapterMgr> {
public:
    static TxtNovelChapterMgr& Inst();

    std::string content;
    std::optional<TextNovelChapter> chapter;

    void InitMgr() override;
    void ClearChapterConfig() override;

    void SetTextNovelChapter(const TextNovelChapter& info) { chapter = info; }
    // The current chapter's text from its file ("" when missing); true when not empty.
    bool InitChapterContent();
    const std::string& GetChapterContent() const { return content; }
    std::vector<TxtReadListItemInfo> GetChapterContentList() const;

    // The rows of one chapter's text: header "Chapter N", "\t" + each non-empty
    // piece between "\r\n" (a lone "\n" does not split), "Chapter N End".
    static std::vector<TxtReadListItemInfo> BuildRows(const std::string& text, int index,
                                                      int chapterRecordId);
    // The path of a chapter's text under a story directory (with or without its trailing slash).
    static std::string ContentPath(const std::string& dir, int chapterId);

protected:
    bool FeedsWardrobe() const override { return false; }

private:
    friend class engine::Singleton<TxtNovelChapterMgr>;
    TxtNovelChapterMgr() = default;
};

// Rows of a given text shown in the text reader (unused by the app).
class TxtReadTempMgr : public engine::Singleton<TxtReadTempMgr> {
public:
    std::vector<TxtReadListItemInfo> tempList;
    void Open(const std::string& text);
};
