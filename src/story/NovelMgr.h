#pragma once
// The state of the story being read, one manager per story kind: NovelMgr
// for interactive stories, ChatNovelMgr and TxtNovelMgr (derived) for chat and
// text stories. A manager holds the current story and the directory it was
// installed in, binds the chapter, role and score managers of its kind, opens
// the loading screen, has the packages installed, enters its reader, restarts
// a story or a chapter, and clears the story's state when the reader is left.
//
// Model: a story is current from EnterRead (SwitchNovel) until
// ClearDataAndRes (ResetNovel). A manager without a directory has no story:
// its getters then answer 0, "" or null whatever curNovel holds, and its
// resource directory is the packaged sample story's.
//
// Invariants:
// - Each manager is made on first use and lives for the process; making it
//   registers its restart handler (GameReEnterEvent -> its own ClearDataAndRes).
// - Everything a manager reads of "the current story" comes from the manager
//   of the story being read, never from another kind's manager; the loading
//   screen is opened through NovelMgr::Inst for every kind and picks the
//   manager by the story's kind.
// - The reader opens, and a restart announces itself, also when the chapter
//   script could not be loaded.
// Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Singleton.h"
#include "model/Novel.h"

class ChapterMgr;
class RoleMgr;
class NovelScoreMgr;

class NovelMgr : public engine::Singleton<NovelMgr> {
public:
    using ProgressAct = std::function<void(float)>;
    using SuccessAct = std::function<void(int novelId, const std::string& dir)>;
    using FailAct = std::function<void(int novelId)>;

    // The packaged story used while no story is current: "resources://books/" + this setting + "/".
    static constexpr const char* SAMPLE_STORY_SETTING = "story.sample.folder";

    static NovelMgr& Inst();
    virtual ~NovelMgr();

    NovelPtr curNovel;
    std::optional<std::string> curNovelDir;
    ChapterMgr* chapterMgr = nullptr;
    RoleMgr* roleMgr = nullptr;
    NovelScoreMgr* scoreMgr = nullptr;

    virtual void InitMgr();
    virtual void ResetNovel();
    virtual std::string GetNowChatIdKey(int novelId) const;
    virtual void SaveNovelProgressToDB(int novelId, int chapterIndex, const std::string& chatId);
    virtual void ResetNovelProgressToDB(int novelId);
    virtual void RestartNowNovelAsync(std::function<void()> callback);
    virtual void EnterRead(const NovelPtr& novel, const std::string& dir);
    virtual void ReturnToStore(bool uploadData);
    virtual void ClearDataAndRes();
    virtual void OpenNovelLoading(const NovelPtr& novel);
    virtual void SetReadingHistory();
    virtual int GetLastChapterIndex(int id) const;
    virtual void LoadNovelRes(const NovelPtr& novel, ProgressAct progressAct, SuccessAct loadSuccessAct,
                              FailAct loadFailAct);

    const NovelPtr& GetCurrentNovel() const { return curNovel; }
    void SwitchNovel(const NovelPtr& novel, const std::optional<std::string>& novelDir);
    bool HasStory() const { return curNovel && curNovelDir; }
    std::string GetResDir() const;
    int GetId() const;
    int GetBookVersion() const;
    std::string GetTitle() const;
    std::string GetBgUrl() const;
    std::string GetMd5() const;
    std::string GetDataMd5() const;
    std::string GetDataUrl() const;
    const std::vector<ChapterResItem>* GetChapters() const;
    std::string GetNowChatId() const;

    void OpenNovelDetail(const NovelPtr& novel);
    void OpenReadQuitAlertView();

    void RestartNowNovel();
    void RestartNowChapterAsync();
    void RestartNowChapter();
    virtual bool CheckNowNovelNextChapterDirExist() const;
    bool CheckNovelChapterNeedTickets(int bookId, int chapterIndex) const;
    NovelPtr GetRecommendNovel() const;

protected:
    friend class engine::Singleton<NovelMgr>;
    NovelMgr();

    // Opens the view "NovelLoadingView" and hands it the story.
    void OpenNovelLoadingView(const NovelPtr& novel);
    // Opens a reading screen by name after every other view closed.
    static void OpenReader(const std::string& viewName);
    // The first id of the loaded chapter, "" without one.
    std::string FirstChatId() const;
};
