#pragma once
// The story manager of text stories, so far only as far as the loading screen
// needs it: it installs the chapter list and the saved chapter's text, and
// enters its reader by name.
// FIXME: the text chapter manager (TxtNovelChapterMgr), the chapter turns and
// unlocks, the restart and the reader come with the text reader; until then
// this manager binds no chapter manager.
#include <optional>
#include <vector>

#include "model/records/TextNovelChapterList.h"
#include "story/NovelMgr.h"

class TxtNovelMgr : public NovelMgr, public engine::Singleton<TxtNovelMgr> {
public:
    static TxtNovelMgr& Inst();

    std::optional<std::vector<TextNovelChapter>> chapterList;

    void InitMgr() override;
    void ResetNovel() override;
    void SetReadingHistory() override;
    void LoadNovelRes(const NovelPtr& novel, ProgressAct progressAct, SuccessAct loadSuccessAct,
                      FailAct loadFailAct) override;
    void EnterRead(const NovelPtr& novel, const std::string& dir) override;
    void RestartNowNovelAsync(std::function<void()> callback) override;
    void ClearDataAndRes() override;

    const std::optional<std::vector<TextNovelChapter>>& GetChapterList() const { return chapterList; }

private:
    friend class engine::Singleton<TxtNovelMgr>;
    TxtNovelMgr() = default;
};
