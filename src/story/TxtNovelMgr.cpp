#include "story/TxtNovelMgr.h"

#include "account/Player.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/UIPanel.h"
#include "model/AccountEvents.h"
#include "model/ReadEvents.h"
#include "platform/SensorsService.h"
#include "platform/TimeLog.h"
#include "storage/FileUtil.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/LazyInst.h"
#include "story/NovelZipLoader.h"
#include "story/StorySlots.h"
#include "story/TxtNovelChapterMgr.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

TxtNovelMgr& TxtNovelMgr::Inst() {
    return LazyInst<TxtNovelMgr>();
}

void TxtNovelMgr::InitMgr() {
    chapterMgr = &TxtNovelChapterMgr::Inst();
}

TxtNovelChapterMgr& TxtNovelMgr::TextChapterMgr() const {
    return TxtNovelChapterMgr::Inst();
}

int TxtNovelMgr::CurrentIndex() const {
    return TextChapterMgr().chapterIndex;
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
    ChapterMgr& mgr = TextChapterMgr();
    mgr.SetChapterIndex(mgr.GetChapterIndexHistory(novel->id));
    NovelZipLoader::LoadTxtChapterList(
        novel->id, novel->latestChapter, mgr.chapterIndex, nullptr,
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
    CommonWinMgr::Inst().OpenLoadingWait("loading...", true, -1, 0.7f);
    InitChapterListAsync([this, novel, dir](bool ok) {
        if (!ok) {
            CommonWinMgr::Inst().CloseLoadingWait();
            OfferEnterRetry(novel, dir);
            return;
        }
        UIMgr::Inst().CloseAllView();
        if (!UIMgr::Inst().OpenView("TxtReadView"))
            engine::LogError("TxtNovelMgr: the view TxtReadView did not open");
        CommonWinMgr::Inst().CloseLoadingWait();
        SensorsService::TrackWithNovelInfo("novel_read_success", nlohmann::ordered_json::object());
    });
}

void TxtNovelMgr::OfferEnterRetry(const NovelPtr& novel, const std::string& dir) {
    engine::LogWarning("TxtNovelMgr: the text of the chapter to read is missing or empty");
    CommonWinMgr::Inst().OpenNormalMessageView(CONTENT_FAILED, RETRY, [this, novel, dir] {
        // The story may have been left (back on the loading screen) meanwhile.
        if (!curNovel || curNovel != novel) return;
        const TextNovelChapter* chapter = GetChapterInfoByIndex(CurrentIndex());
        if (!chapter) {
            OfferEnterRetry(novel, dir);
            return;
        }
        CommonWinMgr::Inst().OpenLoadingWait("loading...", true, -1, 0.7f);
        NovelZipLoader::LoadChapterContent(
            novel->id, chapter->chapterId, chapter->contentUrl,
            [this, novel, dir] {
                CommonWinMgr::Inst().CloseLoadingWait();
                if (curNovel == novel) EnterRead(novel, dir);
            },
            [this, novel, dir] {
                CommonWinMgr::Inst().CloseLoadingWait();
                if (curNovel == novel) OfferEnterRetry(novel, dir);
            });
    });
}

void TxtNovelMgr::OpenNovelLoading(const NovelPtr& novel) {
    if (!novel) return;
    auto dir =
        NovelZipLoader::GetNovelDir(novel->id, novel->dataUrl, novel->dataMd5, novel->chapter, 0, novel->md5);
    if (dir) {
        EnterRead(novel, *dir);
        return;
    }
    OpenNovelLoadingView(novel);
}

void TxtNovelMgr::ClearDataAndRes() {
    TimeLog::QuitReadingPage();
    ResetNovel();
    chapterMgr->ResetCurrentChat();
    chapterMgr->ClearChapterConfig();
    engine::LogInfo("TxtNovelMgr Clear");
}

bool TxtNovelMgr::CheckChapterExist(int index) const {
    return index >= 0 && index < ChapterCount();
}

bool TxtNovelMgr::CheckLastChapterExist() const {
    return CheckChapterExist(CurrentIndex() - 1);
}

bool TxtNovelMgr::CheckNextChapterExist() const {
    return CheckChapterExist(CurrentIndex() + 1);
}

const TextNovelChapter* TxtNovelMgr::GetChapterInfoByIndex(int index) const {
    if (!CheckChapterExist(index)) return nullptr;
    return &(*chapterList)[static_cast<size_t>(index)];
}

void TxtNovelMgr::SetTextNovelChapter(int index) {
    if (const TextNovelChapter* chapter = GetChapterInfoByIndex(index))
        TextChapterMgr().SetTextNovelChapter(*chapter);
    else
        TextChapterMgr().chapter.reset();
}

void TxtNovelMgr::InitChapterListAsync(std::function<void(bool)> callback) {
    TxtNovelChapterMgr& mgr = TextChapterMgr();
    SetTextNovelChapter(mgr.chapterIndex);
    mgr.SaveChapterIndexToDB();
    const bool ok = mgr.InitChapterContent();
    if (callback) callback(ok);
}

void TxtNovelMgr::LoadChapterContent(int chapterIndex, std::function<void(bool)> callback) {
    const TextNovelChapter* found = GetChapterInfoByIndex(chapterIndex);
    if (!found) {
        if (callback) callback(false);
        return;
    }
    const TextNovelChapter chapter = *found;
    const int novelId = GetId();
    NovelZipLoader::LoadChapterContent(
        novelId, chapter.chapterId, chapter.contentUrl,
        [this, chapterIndex, chapter, novelId, callback] {
            // Left, or the story changed, while the text was on its way.
            if (GetId() != novelId || !HasStory()) {
                if (callback) callback(false);
                return;
            }
            // An empty text would leave the reader on a chapter it cannot show.
            if (FileUtil::ReadFile(TxtNovelChapterMgr::ContentPath(GetResDir(), chapter.chapterId)).empty()) {
                if (callback) callback(false);
                return;
            }
            TextChapterMgr().SetChapterIndex(chapterIndex);
            InitChapterListAsync(callback);
        },
        [callback] {
            if (callback) callback(false);
        });
}

void TxtNovelMgr::TurnToLastChapter(std::function<void(bool)> callback) {
    LoadChapterContent(CurrentIndex() - 1, std::move(callback));
}

void TxtNovelMgr::TurnToNextChapter(std::function<void(bool)> callback) {
    LoadChapterContent(CurrentIndex() + 1, std::move(callback));
}

void TxtNovelMgr::PreloadNextChapterRes() {
    const TextNovelChapter* next = GetChapterInfoByIndex(CurrentIndex() + 1);
    if (!next) return;
    engine::LogInfo("预加载文字小说下一章节");
    NovelZipLoader::LoadChapterContent(GetId(), next->chapterId, next->contentUrl, nullptr, nullptr);
}

bool TxtNovelMgr::CheckChapterHadRead(const TextNovelChapter& chapterInfo) const {
    return LocalStorage::GetBool(
        LocalStorageKeys::GetTxtReadNovelChapterHadRead(GetId(), chapterInfo.chapterId), false);
}

void TxtNovelMgr::SetNowChapterRead() {
    const auto& chapter = TextChapterMgr().chapter;
    if (!chapter) return;
    LocalStorage::SetBool(LocalStorageKeys::GetTxtReadNovelChapterHadRead(GetId(), chapter->chapterId), true);
}

void TxtNovelMgr::SaveNowChapterIndexRecord(int order) {
    const auto& chapter = TextChapterMgr().chapter;
    if (!chapter) return;
    LocalStorage::SetInt(LocalStorageKeys::GetTxtReadNovelChapterRecord(GetId(), chapter->chapterId), order);
}

int TxtNovelMgr::GetNowChapterIndexRecord() const {
    const auto& chapter = TextChapterMgr().chapter;
    if (!chapter) return 0;
    return LocalStorage::GetInt(LocalStorageKeys::GetTxtReadNovelChapterRecord(GetId(), chapter->chapterId),
                                0);
}

bool TxtNovelMgr::CheckChapterUnlockById(int index) const {
    const TextNovelChapter* chapter = GetChapterInfoByIndex(index);
    return chapter && CheckChapterUnlock(*chapter);
}

TxtNovelMgr::Price TxtNovelMgr::ChapterPrice() const {
    if (!curNovel) return Price::Unknown;
    if (curNovel->hasDiamondCount && curNovel->diamondCount != 0) return Price::Diamonds;
    // Without diamonds the ticket price decides; a price the record left out is not a 0.
    if (!curNovel->hasDiamondCount || !curNovel->hasTicketCount) return Price::Unknown;
    return curNovel->ticketCount == 0 ? Price::Free : Price::Tickets;
}

bool TxtNovelMgr::CheckChapterUnlock(const TextNovelChapter& chapterInfo) const {
    if (chapterInfo.vip == 0) return true;
    Player& player = Player::Inst();
    switch (ChapterPrice()) {
        case Price::Diamonds:
            return player.IsConsumedDiamond(chapterInfo.id, std::to_string(chapterInfo.chapterId));
        case Price::Tickets:
            return player.IsConsumedTicket(chapterInfo.id, chapterInfo.chapterId);
        case Price::Free:
            // Priced 0 in both currencies by the record: nothing to charge.
            return true;
        case Price::Unknown:
            break;
    }
    // A chapter bought before the price went missing stays bought.
    return player.IsConsumedDiamond(chapterInfo.id, std::to_string(chapterInfo.chapterId)) ||
           player.IsConsumedTicket(chapterInfo.id, chapterInfo.chapterId);
}

bool TxtNovelMgr::BuyChapter(const TextNovelChapter& chapterInfo) {
    // Bought already (or free): never charge twice.
    if (CheckChapterUnlock(chapterInfo)) return true;
    if (ChapterPrice() == Price::Unknown) {
        engine::LogWarning("TxtNovelMgr: the story record carries no price for chapter " +
                           std::to_string(chapterInfo.chapterId) + "; it stays locked and nothing is sold");
        return false;
    }
    const int diamonds = curNovel ? curNovel->diamondCount : 0;
    const int tickets = curNovel ? curNovel->ticketCount : 0;
    if (diamonds == 0) return Player::Inst().ConsumeTicket(chapterInfo.id, chapterInfo.chapterId, tickets);
    return Player::Inst().ConsumeDiamond(chapterInfo.id, std::to_string(chapterInfo.chapterId), diamonds);
}

void TxtNovelMgr::ClearNovelAllData() {
    const int id = GetId();
    ResetNovelProgressToDB(id);
    TxtNovelChapterMgr& mgr = TextChapterMgr();
    mgr.ResetCurrentChat();
    if (chapterList) {
        for (const TextNovelChapter& chapter : *chapterList) {
            LocalStorage::Remove(LocalStorageKeys::GetTxtReadNovelChapterHadRead(id, chapter.chapterId));
            LocalStorage::Remove(LocalStorageKeys::GetTxtReadNovelChapterRecord(id, chapter.chapterId));
        }
    }
    mgr.SetChapterIndex(mgr.GetChapterIndexHistory(id));
}

void TxtNovelMgr::RestartNowNovelAsync(std::function<void()> callback) {
    CommonWinMgr::Inst().OpenLoadingWait("waiting...", true, -1, 0.7f);
    ClearNovelAllData();
    InitChapterListAsync([callback](bool) {
        engine::EventBus::Inst().Send(ReadReplayGameEvent{});
        CommonWinMgr::Inst().CloseLoadingWait();
        if (callback) callback();
        engine::EventBus::Inst().Send(UploadGameDataEvent{});
    });
}

void TxtNovelMgr::OpenChapterUnlockView(const TextNovelChapter& chapterInfo, std::function<void()> callback) {
    if (!CheckChapterUnlock(chapterInfo) && ChapterPrice() == Price::Unknown) {
        engine::LogWarning("TxtNovelMgr: the story record carries no price for chapter " +
                           std::to_string(chapterInfo.chapterId) + "; no unlock is offered");
        return;
    }
    gui::UIPanel* panel = UIMgr::Inst().OpenView("TxtChapterUnlockView");
    if (!panel) {
        engine::LogError("TxtNovelMgr: the view TxtChapterUnlockView did not open");
        return;
    }
    if (StorySlots::initTxtChapterUnlockView)
        StorySlots::initTxtChapterUnlockView(panel, curNovel, chapterInfo, std::move(callback));
    else
        engine::LogWarning("TxtNovelMgr: nobody fills the unlock dialog");
}
