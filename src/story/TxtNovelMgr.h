#pragma once
// The story manager of text stories: the chapter list, the current chapter
// (TxtNovelChapterMgr's index into that list) and its text, chapter turns,
// per-chapter read marks and reading positions, and chapter unlocks.
//
// Invariants:
// - A turn changes nothing until the target's text is on disk and not empty:
//   then the index, its saved copy and the chapter's text change together.
// - A chapter that is unlocked is never charged again; a locked chapter of a
//   story whose record gives both prices as 0 counts as unlocked. A price the
//   record leaves out is unknown: without a known price the chapter stays
//   locked, and its unlock offers nothing to buy (logged).
// Main thread only.
#include <functional>
#include <optional>
#include <vector>

#include "model/records/TextNovelChapterList.h"
#include "story/NovelMgr.h"

class TxtNovelChapterMgr;

class TxtNovelMgr : public NovelMgr, public engine::Singleton<TxtNovelMgr> {
public:
    static inline const std::string CONTENT_FAILED = "Failed to load, please try again.";
    static inline const std::string RETRY = "Retry";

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
    void OpenNovelLoading(const NovelPtr& novel) override;

    const std::optional<std::vector<TextNovelChapter>>& GetChapterList() const { return chapterList; }
    int ChapterCount() const { return chapterList ? static_cast<int>(chapterList->size()) : 0; }
    bool CheckChapterExist(int index) const;
    bool CheckLastChapterExist() const;
    bool CheckNextChapterExist() const;
    // The chapter at a position; null outside the list.
    const TextNovelChapter* GetChapterInfoByIndex(int index) const;
    void SetTextNovelChapter(int index);
    void InitChapterListAsync(std::function<void(bool)> callback);
    void LoadChapterContent(int chapterIndex, std::function<void(bool)> callback);
    void TurnToLastChapter(std::function<void(bool)> callback);
    void TurnToNextChapter(std::function<void(bool)> callback);
    void PreloadNextChapterRes();

    bool CheckChapterHadRead(const TextNovelChapter& chapterInfo) const;
    void SetNowChapterRead();
    void SaveNowChapterIndexRecord(int order);
    int GetNowChapterIndexRecord() const;
    bool CheckChapterUnlockById(int index) const;
    bool CheckChapterUnlock(const TextNovelChapter& chapterInfo) const;
    bool BuyChapter(const TextNovelChapter& chapterInfo);

    // What a locked chapter of the current story costs.
    enum class Price { Diamonds, Tickets, Free, Unknown };
    Price ChapterPrice() const;
    void ClearNovelAllData();
    void OpenChapterUnlockView(const TextNovelChapter& chapterInfo, std::function<void()> callback);

    TxtNovelChapterMgr& TextChapterMgr() const;
    int CurrentIndex() const;

private:
    friend class engine::Singleton<TxtNovelMgr>;
    TxtNovelMgr() = default;

    // Entering failed on an empty or missing text: the failure message, whose Retry fetches it again.
    void OfferEnterRetry(const NovelPtr& novel, const std::string& dir);
};
