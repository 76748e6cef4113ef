#include "story/TxtNovelMgr.h"

#include "platform/TimeLog.h"
#include "engine/Log.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/LazyInst.h"
#include "story/NovelZipLoader.h"

TxtNovelMgr& TxtNovelMgr::Inst() {
    return LazyInst<TxtNovelMgr>();
}

void TxtNovelMgr::InitMgr() {
    // FIXME: chapterMgr := TxtNovelChapterMgr::Inst once the text chapter manager exists.
}

void TxtNovelMgr::ResetNovel() {
    NovelMgr::ResetNovel();
    chapterList.reset();
}

void TxtNovelMgr::SetReadingHistory() {
    if (curNovel) LocalStorage::SetInt(LocalStorageKeys::CHAT_NOVEL_LAST_READING_NOVEL_ID, curNovel->id);
}

void TxtNovelMgr::LoadNovelRes(const NovelPtr& novel, ProgressAct progressAct, SuccessAct loadSuccessAct,
                               FailAct loadFailAct) {
    if (!novel) return;
    // FIXME: the text chapter manager takes this position as its current chapter.
    const int index = LocalStorage::GetInt(LocalStorageKeys::GetChapterIndexKey(novel->id), 0);
    NovelZipLoader::LoadTxtChapterList(
        novel->id, novel->latestChapter, index, nullptr,
        [progressAct](int, float p) {
            if (progressAct) progressAct(p);
        },
        [loadSuccessAct](int id, const std::string& dir, const std::vector<TextNovelChapter>& chapters) {
            TxtNovelMgr::Inst().chapterList = chapters;
            if (loadSuccessAct) loadSuccessAct(id, dir);
        },
        [loadFailAct](int id) {
            if (loadFailAct) loadFailAct(id);
        });
}

void TxtNovelMgr::EnterRead(const NovelPtr& novel, const std::string& dir) {
    SwitchNovel(novel, dir);
    // FIXME: the text reader makes the saved chapter current and opens only when its text is there.
    OpenReader("TxtReadView");
}

void TxtNovelMgr::RestartNowNovelAsync(std::function<void()> callback) {
    // FIXME: the text story's restart comes with the text chapter manager.
    engine::LogWarning("FIXME: TxtNovelMgr::RestartNowNovelAsync is not built yet");
}

void TxtNovelMgr::ClearDataAndRes() {
    TimeLog::QuitReadingPage();
    ResetNovel();
    engine::LogInfo("TxtNovelMgr Clear");
}
