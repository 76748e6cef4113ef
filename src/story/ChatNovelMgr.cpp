/*
 * Takes a chat story from its package to an open reader. LoadNovelRes passes the story's package
 * data to NovelZipLoader, and the installed directory then goes to EnterRead, which switches to
 * the story, prepares roles and audio and lets the chapter manager read the chapter files on a
 * worker. The reader opens from that load's callback, and only if the story was not left in the
 * meantime.
 */
#include "story/ChatNovelMgr.h"

#include <filesystem>

#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/ChatNovelChapterMgr.h"
#include "story/LazyInst.h"
#include "story/NovelScoreMgr.h"
#include "story/NovelZipLoader.h"
#include "story/RoleMgr.h"
#include "ui/AudioMgr.h"
#include "ui/CommonWinMgr.h"

ChatNovelMgr& ChatNovelMgr::Inst() {
    return LazyInst<ChatNovelMgr>();
}

void ChatNovelMgr::InitMgr() {
    chapterMgr = &ChatNovelChapterMgr::Inst();
    roleMgr = &ChatNovelRoleMgr::Inst();
    scoreMgr = &ChatNovelScoreMgr::Inst();
}

void ChatNovelMgr::SetReadingHistory() {
    if (curNovel) LocalStorage::SetInt(LocalStorageKeys::CHAT_NOVEL_LAST_READING_NOVEL_ID, curNovel->id);
}

void ChatNovelMgr::LoadNovelRes(const NovelPtr& novel, ProgressAct progressAct, SuccessAct loadSuccessAct,
                                FailAct loadFailAct) {
    // A null story ends here, and none of the three callbacks runs.
    if (!novel) return;
    NovelZipLoader::LoadZip(
        novel->id, novel->resUrl, novel->md5, nullptr,
        [progressAct](int, float p) {
            if (progressAct) progressAct(p);
        },
        [loadSuccessAct](int id, const std::string& dir) {
            if (loadSuccessAct) loadSuccessAct(id, dir);
        },
        [loadFailAct](int id) {
            if (loadFailAct) loadFailAct(id);
        });
}

void ChatNovelMgr::EnterRead(const NovelPtr& novel, const std::string& dir) {
    SwitchNovel(novel, dir);
    roleMgr->InitRoleConfig();
    AudioMgr::Inst().InitAudioConfig(GetResDir());
    CommonWinMgr::Inst().OpenLoadingWait("loading...", true, -1, 0.7f);
    const int generation = chapterMgr->LoadGeneration();
    chapterMgr->InitNextChapterConfigAsync([this, generation](bool) {
        // Stands ahead of the generation check, so the waiting window closes even when the story
        // was left.
        CommonWinMgr::Inst().CloseLoadingWait();
        // Left before the chapter was read: no reader for a story that is gone.
        if (chapterMgr->LoadGeneration() != generation) return;
        OpenReader("ChatReadView");
        SensorsService::TrackWithNovelInfo("novel_read_success", nlohmann::ordered_json::object());
    });
}

bool ChatNovelMgr::CheckNowNovelNextChapterDirExist() const {
    if (!HasStory() || !NovelZipLoader::IsMd5(GetMd5())) return false;
    // With an error code a failed lookup gives false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_directory(NovelZipLoader::WholeStoryDir(GetId(), GetMd5()), ec);
}
