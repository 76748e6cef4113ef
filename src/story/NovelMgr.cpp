/*
 * Holds the story being read as a pair, its record and its install directory, and takes it from
 * the loading screen to the reader and back out. LoadNovelRes has the packages installed,
 * EnterRead makes the story current and loads what the reader needs from its directory, and
 * ClearDataAndRes undoes that. Reading positions are kept in LocalStorage under keys built from
 * the story id, so the restart methods first change those entries and the scores, then have the
 * chapter manager load again. InitMgr must run before entering, restarting or clearing, because
 * the chapter, role and score pointers start out null.
 */
#include "story/NovelMgr.h"

#include "account/Player.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "gui/UIPanel.h"
#include "model/AccountEvents.h"
#include "model/AppEvents.h"
#include "model/ReadEvents.h"
#include "platform/SensorsAttrs.h"
#include "platform/SensorsService.h"
#include "platform/TimeLog.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/NovelResCacheMgr.h"
#include "story/ChapterMgr.h"
#include "story/CloakRoomMgr.h"
#include "story/LazyInst.h"
#include "story/NovelLoadingView.h"
#include "story/NovelScoreMgr.h"
#include "story/NovelUtils.h"
#include "story/NovelZipLoader.h"
#include "story/RoleMgr.h"
#include "story/StorySlots.h"
#include "ui/AudioMgr.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

NovelMgr& NovelMgr::Inst() {
    return LazyInst<NovelMgr>();
}

NovelMgr::NovelMgr() {
    // The call is virtual and made when the event arrives, not during construction, so a derived
    // manager clears its own state although this base constructor registers the handler.
    engine::EventBus::Inst().Register<GameReEnterEvent>(
        this, [this](const GameReEnterEvent&) { ClearDataAndRes(); });
}

// The handler captured a raw this, so it has to leave the bus before the object is gone.
NovelMgr::~NovelMgr() {
    // Only a test reset destroys a manager; the bus may be gone already.
    if (engine::EventBus::HasInst()) engine::EventBus::Inst().UnregisterAll(this);
}

// Binding is kept out of the constructor because NovelScoreMgr::InitMgr fetches NovelMgr::Inst in
// turn; two constructors that each needed the other could not finish.
void NovelMgr::InitMgr() {
    chapterMgr = &ChapterMgr::Inst();
    roleMgr = &RoleMgr::Inst();
    scoreMgr = &NovelScoreMgr::Inst();
}

// From here on HasStory is false and GetId answers 0, so work that needs the story's id has to
// come first.
void NovelMgr::ResetNovel() {
    curNovel.reset();
    curNovelDir.reset();
}

// The record is assigned before SetReadingHistory, which reads curNovel. Passing no directory sets
// the record but leaves HasStory false, and the reading history is not touched.
void NovelMgr::SwitchNovel(const NovelPtr& novel, const std::optional<std::string>& novelDir) {
    curNovel = novel;
    curNovelDir = novelDir;
    if (novelDir) SetReadingHistory();
    Player::Inst().SetNovel(novel);
}

std::string NovelMgr::GetResDir() const {
    if (!curNovelDir) {
        const std::string folder = engine::Settings::Inst().GetString(SAMPLE_STORY_SETTING, "sample");
        return "resources://books/" + folder + "/";
    }
    // Callers append file names directly, so the result has to end in a slash: "books/12" and
    // "books/12/" both give "books/12/".
    if (!curNovelDir->empty() && curNovelDir->back() == '/') return *curNovelDir;
    return *curNovelDir + "/";
}

// The 0 also ends up in storage keys: GetNowChatId without a story looks up the entry of story 0.
int NovelMgr::GetId() const {
    return HasStory() ? curNovel->id : 0;
}

int NovelMgr::GetBookVersion() const {
    return HasStory() ? curNovel->novelVersion : 0;
}

std::string NovelMgr::GetTitle() const {
    return HasStory() ? curNovel->title : std::string();
}

std::string NovelMgr::GetBgUrl() const {
    return HasStory() ? curNovel->bgUrl : std::string();
}

std::string NovelMgr::GetMd5() const {
    return HasStory() ? curNovel->md5 : std::string();
}

std::string NovelMgr::GetDataMd5() const {
    return HasStory() ? curNovel->dataMd5 : std::string();
}

std::string NovelMgr::GetDataUrl() const {
    return HasStory() ? curNovel->dataUrl : std::string();
}

// Points into the current record and is not a copy; do not keep it beyond ResetNovel or
// SwitchNovel, which may release that record.
const std::vector<ChapterResItem>* NovelMgr::GetChapters() const {
    return HasStory() ? &curNovel->chapter : nullptr;
}

// SaveNovelProgressToDB and ResetNovelProgressToDB build this key themselves instead of calling
// this method, so a manager that overrides one of the three has to keep the others in step.
std::string NovelMgr::GetNowChatIdKey(int novelId) const {
    return LocalStorageKeys::GetChatIdKey(novelId);
}

std::string NovelMgr::GetNowChatId() const {
    return LocalStorage::GetString(GetNowChatIdKey(GetId()));
}

void NovelMgr::SaveNovelProgressToDB(int novelId, int chapterIndex, const std::string& chatId) {
    LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(novelId), chapterIndex);
    LocalStorage::SetString(LocalStorageKeys::GetChatIdKey(novelId), chatId);
}

// Removing the entries makes the next read fall back to its default, which is chapter index 0 in
// LoadNovelRes.
void NovelMgr::ResetNovelProgressToDB(int novelId) {
    LocalStorage::Remove(LocalStorageKeys::GetChapterIndexKey(novelId));
    LocalStorage::Remove(LocalStorageKeys::GetChatIdKey(novelId));
}

// ResetNovelProgressToDB does not remove this entry, so a restarted story still counts as read up
// to here in GetRecommendNovel.
int NovelMgr::GetLastChapterIndex(int id) const {
    return LocalStorage::GetInt(LocalStorageKeys::GetCompleteChapterIndexKey(id), 0);
}

void NovelMgr::SetReadingHistory() {
    if (!curNovel) return;
    LocalStorage::SetInt(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_ID, curNovel->id);
    LocalStorage::SetString(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_NAME, curNovel->title);
    LocalStorage::SetInt(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_VERSION, curNovel->novelVersion);
}

void NovelMgr::OpenNovelLoading(const NovelPtr& novel) {
    OpenNovelLoadingView(novel);
}

void NovelMgr::OpenNovelLoadingView(const NovelPtr& novel) {
    gui::UIPanel* panel = UIMgr::Inst().OpenView("NovelLoadingView");
    auto* view = panel ? panel->Owner().GetComponent<NovelLoadingView>() : nullptr;
    if (!view) {
        engine::LogError("NovelMgr: the view NovelLoadingView did not open");
        return;
    }
    view->SetInfo(novel);
}

void NovelMgr::OpenNovelDetail(const NovelPtr& novel) {
    if (!novel) return;
    const NovelPtr recommended = StorySlots::getRecommendNovel ? StorySlots::getRecommendNovel() : nullptr;
    nlohmann::ordered_json param = nlohmann::ordered_json::object();
    param[SensorsAttrs::NOVEL_ID] = novel->id;
    param[SensorsAttrs::NOVEL_NAME] = novel->title;
    // Compared by id, since the slot may hand out a different record object for the same story.
    param[SensorsAttrs::SC] =
        recommended && recommended->id == novel->id ? "homepage_recommend" : "homepage_click";
    SensorsService::Track("book_detail_page_show", param);
    // The view is opened before the slot is called, so that the slot has an open view to fill.
    UIMgr::Inst().OpenView("NovelDetailsView");
    if (StorySlots::initNovelDetailsView) StorySlots::initNovelDetailsView(novel);
}

void NovelMgr::OpenReadQuitAlertView() {
    UIMgr::Inst().OpenView("ReadQuitAlertView");
}

// A null story returns without calling any of the three callbacks, so a caller waiting for an
// outcome must rule out null first.
void NovelMgr::LoadNovelRes(const NovelPtr& novel, ProgressAct progressAct, SuccessAct loadSuccessAct,
                            FailAct loadFailAct) {
    if (!novel) return;
    // The saved chapter index goes to the installer with the chapter list; a story never opened
    // starts at 0.
    const int index = LocalStorage::GetInt(LocalStorageKeys::GetChapterIndexKey(novel->id), 0);
    // Each wrapper tests its callback before calling it, so callers may pass empty ones; calling
    // an empty std::function would throw.
    NovelZipLoader::LoadNovel(
        novel->id, novel->title, novel->novelVersion, novel->chapter, index, novel->md5, novel->dataUrl,
        novel->dataMd5, nullptr,
        [progressAct](int, float p) {
            // This may run on the unzip worker, so progressAct must not touch views; the loading
            // view only stores the number.
            if (progressAct) progressAct(p);
        },
        [loadSuccessAct](int id, const std::string& dir) {
            if (loadSuccessAct) loadSuccessAct(id, dir);
        },
        [loadFailAct](int id) {
            if (loadFailAct) loadFailAct(id);
        });
}

// Closing comes first because CloseAllView would otherwise take the new reader down as well.
void NovelMgr::OpenReader(const std::string& viewName) {
    UIMgr::Inst().CloseAllView();
    if (!UIMgr::Inst().OpenView(viewName))
        engine::LogError("NovelMgr: the reading screen " + viewName + " cannot be opened");
}

void NovelMgr::EnterRead(const NovelPtr& novel, const std::string& dir) {
    // Has to come before the audio setup, since GetResDir builds its path from the directory set
    // here.
    SwitchNovel(novel, dir);
    roleMgr->InitRoleConfig();
    AudioMgr::Inst().InitAudioConfig(GetResDir());
    // Taken before the load starts and compared when it ends: if it was 7 here and is 8 in the
    // callback, the chapter manager has moved on and this entry is dropped. The callback's bool
    // goes unused, which is how the reader still opens after a failed script load.
    const int generation = chapterMgr->LoadGeneration();
    chapterMgr->InitNextChapterConfigAsync([this, generation](bool) {
        // Left before the chapter was read: no reader for a story that is gone.
        if (chapterMgr->LoadGeneration() != generation) return;
        CloakRoomMgr::Inst().InitCloakRoomConfig();
        OpenReader("ReadView");
        SensorsService::TrackWithNovelInfo("novel_read_success", nlohmann::ordered_json::object());
    });
}

// The story is cleared before the upload event is sent, so a handler must not count on this
// manager's GetId or GetTitle.
void NovelMgr::ReturnToStore(bool uploadData) {
    Player::Inst().hadEnterRead = true;
    ClearDataAndRes();
    UIMgr::Inst().CloseAllView();
    UIMgr::Inst().OpenView("HomeView");
    if (uploadData) engine::EventBus::Inst().Send(UploadGameDataEvent{});
}

void NovelMgr::ClearDataAndRes() {
    // Runs while the story is still current; after ResetNovel its id and title could no longer be
    // read from this manager.
    TimeLog::QuitReadingPage();
    ResetNovel();
    roleMgr->ClearRoleConfig();
    chapterMgr->ResetCurrentChat();
    chapterMgr->ClearChapterConfig();
    AudioMgr::Inst().StopAllVoice();
    AudioMgr::Inst().ResetAudioConfig();
    CloakRoomMgr::Inst().ResetCloakRoomConfig();
    // Released last, once the roles, the chapter, the audio and the cloak room have been reset.
    NovelResCacheMgr::Ins().ReleaseAllRes();
    engine::LogInfo("NovelMgr Or ChatNovelMgr Clear");
}

// The empty result is harmless to ResetScoreByChatId, which returns at once on it, while the
// chapter restarts save it as the chat id.
std::string NovelMgr::FirstChatId() const {
    const auto& list = chapterMgr->chatIdList;
    return list && !list->empty() ? list->front() : std::string();
}

// Scores and saved position are wiped before the load begins. The load result is ignored, so the
// replay event goes out and the waiting window closes after a failure too; callback runs after
// both and before the upload event.
void NovelMgr::RestartNowNovelAsync(std::function<void()> callback) {
    scoreMgr->ResetAllScore();
    ResetNovelProgressToDB(GetId());
    chapterMgr->ResetCurrentChat();
    CommonWinMgr::Inst().OpenLoadingWait("waiting...", true, -1, 0.7f);
    chapterMgr->InitNextChapterConfigAsync([callback](bool) {
        engine::EventBus::Inst().Send(ReadReplayGameEvent{});
        CommonWinMgr::Inst().CloseLoadingWait();
        if (callback) callback();
        engine::EventBus::Inst().Send(UploadGameDataEvent{});
    });
}

// Does the same work before returning, but shows no waiting window and sends no
// UploadGameDataEvent.
void NovelMgr::RestartNowNovel() {
    scoreMgr->ResetAllScore();
    ResetNovelProgressToDB(GetId());
    chapterMgr->ResetCurrentChat();
    chapterMgr->InitNextChapterConfig();
    engine::EventBus::Inst().Send(ReadReplayGameEvent{});
}

void NovelMgr::RestartNowChapterAsync() {
    // Index and first id are read before ResetCurrentChat and the reload can change them. For
    // chapter index 3 with first chat "301", points from id 301 upward become 0, earlier chapters
    // keep theirs, and the saved position becomes 3 and "301".
    const int index = chapterMgr->chapterIndex;
    const std::string first = FirstChatId();
    scoreMgr->ResetScoreByChatId(first);
    SaveNovelProgressToDB(GetId(), index, first);
    chapterMgr->ResetCurrentChat();
    chapterMgr->InitNextChapterConfigAsync([](bool) {
        engine::EventBus::Inst().Send(ReadReplayGameEvent{});
        engine::EventBus::Inst().Send(UploadGameDataEvent{});
    });
}

void NovelMgr::RestartNowChapter() {
    const int index = chapterMgr->chapterIndex;
    const std::string first = FirstChatId();
    scoreMgr->ResetScoreByChatId(first);
    SaveNovelProgressToDB(GetId(), index, first);
    chapterMgr->ResetCurrentChat();
    chapterMgr->InitNextChapterConfig();
    engine::EventBus::Inst().Send(ReadReplayGameEvent{});
    engine::EventBus::Inst().Send(UploadGameDataEvent{});
}

bool NovelMgr::CheckNowNovelNextChapterDirExist() const {
    const std::vector<ChapterResItem>* chapters = GetChapters();
    auto dir = NovelZipLoader::GetNovelDir(GetId(), GetDataUrl(), GetDataMd5(),
                                           chapters ? *chapters : std::vector<ChapterResItem>{},
                                           chapterMgr->chapterIndex + 1, GetMd5());
    // No answer and an empty path both mean that the next chapter is not installed.
    return dir && !dir->empty();
}

// Free reading outranks every lock. Otherwise a ticket is needed only for a listed chapter whose
// isLock is 1 and for which the player has not used one yet.
bool NovelMgr::CheckNovelChapterNeedTickets(int bookId, int chapterIndex) const {
    if (NovelUtils::CheckNovelCanFreeRead(bookId)) return false;
    // Without a chapter list there is nothing that asks for a ticket.
    const std::vector<ChapterResItem>* chapters = NovelMgr::Inst().GetChapters();
    if (!chapters) return false;
    // Chapter numbers are stored as text and matched exactly: index 3 finds "3" but not "03".
    const std::string number = std::to_string(chapterIndex);
    for (const ChapterResItem& item : *chapters) {
        if (item.chapterNum == number && item.isLock == 1)
            return !Player::Inst().IsConsumedTicket(bookId, chapterIndex);
    }
    return false;
}

// Picks the first story in section order that still has unread chapters: completed 4 of 6 is
// taken, 6 of 6 is passed over. Null when the slot is unset or everything is finished.
NovelPtr NovelMgr::GetRecommendNovel() const {
    if (!StorySlots::getHomeSectionNovels) return nullptr;
    for (const NovelPtr& novel : StorySlots::getHomeSectionNovels()) {
        if (novel && GetLastChapterIndex(novel->id) < novel->latestChapter) return novel;
    }
    return nullptr;
}
