/*
 * Runs the interactive reading screen as a chain of coroutines. Start looks up the sibling
 * controls, registers the events and begins the first line; NextChat then fetches a chat, clears
 * the previous one and stages the new one step by step. Taps and answers from boxes ask for the
 * next walk, and when no chat is left the chapter road checks the ticket, gets the next chapter's
 * package and walks into it. currentChatFinished and roadHolding decide whether a walk may begin,
 * while alive, isDestroyed and roadSerial make late callbacks drop out after destruction or a
 * replay.
 */
#include "reader/ReadMainControl.h"

#include "account/Player.h"
#include "economy/ReadTicketControl.h"
#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/Timers.h"
#include "gui/UIPanel.h"
#include "model/AccountEvents.h"
#include "model/EconomyEvents.h"
#include "platform/DataPointMgr.h"
#include "platform/SensorsService.h"
#include "platform/TimeLog.h"
#include "reader/ReadAutoClickControl.h"
#include "reader/ReadDialogControl.h"
#include "reader/ReadGmControl.h"
#include "reader/ReadMaskControl.h"
#include "reader/ReadOverView.h"
#include "reader/ReadPayToastControl.h"
#include "reader/ReadStageControls.h"
#include "reader/ReadTipControl.h"
#include "reader/ReadTopUIControl.h"
#include "reader/ReadVibrateControl.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/ChapterMgr.h"
#include "story/NovelMgr.h"
#include "story/NovelScoreMgr.h"
#include "story/NovelUtils.h"
#include "story/NovelZipLoader.h"
#include "story/ReadChapterConst.h"
#include "story/RoleMgr.h"
#include "ui/AudioMgr.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr float OPTION_WALK_DELAY = 0.3f;
constexpr float TOAST_SECONDS = 2;
const char* const DOWNLOAD_FAILED = "The resource download failed due to unknown reasons, please try again.";

// Monotonic time, so a change of the device's clock while a download runs does not distort its
// duration.
double NowMs() {
    return engine::Clock::Get().MonotonicSeconds() * 1000.0;
}

// info is taken by value, so the caller's object stays as it was. A start at 1000 and a call at
// 3500 give a duration of 2500 ms.
Json WithDuration(Json info, double startMs) {
    info["duration"] = NowMs() - startMs;
    return info;
}

// An option without a price is reported as 0 and never reaches GetOptionPrice.
int OptionCount(const std::string& price) {
    return price.empty() ? 0 : ChapterMgr::GetOptionPrice(price);
}

}  // namespace

ReadMainControl::ReadMainControl() = default;

ReadMainControl::~ReadMainControl() {
    gui::Timers::Inst().RemoveOwner(this);
}

// The order matters: InitMgr fills the manager pointers that InitChat uses, AddEvent needs the
// widgets found by Init, and the handlers must be in place before InitChat starts the first line.
void ReadMainControl::Start() {
    Init();
    InitMgr();
    AddEvent();
    InitChat();
    TimeLog::OpenReadingPage();
}

// Events go first so that none can start new work. The object is then marked dead through
// isDestroyed and alive before the routines are stopped and the installs aborted, so an install
// callback that still arrives finds the mark.
void ReadMainControl::OnDestroy() {
    RemoveEvent();
    isDestroyed = true;
    alive.reset();
    gui::Timers::Inst().Remove(optionTimer);
    engine::Routines::StopAll(this);
    if (preloadInstall) NovelZipLoader::Abort(preloadInstall);
    if (waitInstall) NovelZipLoader::Abort(waitInstall);
}

void ReadMainControl::InitMgr() {
    // The member has the same name as its class. Before "::" C++ looks only for types and
    // namespaces, so the right side still means the class; the same holds for the two lines below.
    NovelMgr = &NovelMgr::Inst();
    ChapterMgr = &ChapterMgr::Inst();
    RoleMgr = &RoleMgr::Inst();
    scoreMgr = NovelMgr->scoreMgr;
}

void ReadMainControl::Init() {
    auto* panel = Owner().GetComponent<gui::UIPanel>();
    gui::GComponent* root = panel ? panel->ui() : nullptr;
    if (root) {
        globalTouch = root->GetChild("globalTouch");
        returnBtn = root->GetChild("returnBtn");
        settingBtn = root->GetChild("settingBtn");
    }
    // This is only logged: the places that use these three pointers test them, so the reader runs
    // on without the missing widget.
    if (!globalTouch || !returnBtn || !settingBtn)
        engine::LogError("ReadMainControl: the reading screen lacks globalTouch, returnBtn or settingBtn");
    engine::GameObject& self = Owner();
    // A control that is not on the object leaves its pointer null, and the step that needs it is
    // skipped later on.
    bgControl = self.GetComponent<ReadBgControl>();
    dialogControl = self.GetComponent<ReadDialogControl>();
    roleControl = self.GetComponent<ReadRoleControl>();
    ticketControl = self.GetComponent<ReadTicketControl>();
    maskControl = self.GetComponent<ReadMaskControl>();
    tipControl = self.GetComponent<ReadTipControl>();
    gmControl = self.GetComponent<ReadGmControl>();
    clothRoomControl = self.GetComponent<ReadClothRoomControl>();
    readTopUIControl = self.GetComponent<ReadTopUIControl>();
    readAutoClickControl = self.GetComponent<ReadAutoClickControl>();
    readPayToastControl = self.GetComponent<ReadPayToastControl>();
    ticketRewardControl = self.GetComponent<ReadTicketRewardControl>();
    cameraControl = self.GetComponent<ReadCameraControl>();
    vibrateControl = self.GetComponent<ReadVibrateControl>();
    effectControl = self.GetComponent<ReadEffectControl>();
    if (bgControl) bgControl->Init();
    if (dialogControl) dialogControl->Init();
    if (roleControl) roleControl->Init();
    if (ticketControl) ticketControl->Init();
    if (maskControl) maskControl->Init();
    if (tipControl) tipControl->Init();
    if (gmControl) gmControl->Init();
    if (clothRoomControl) clothRoomControl->Init();
    if (readTopUIControl) readTopUIControl->Init();
    if (readAutoClickControl) readAutoClickControl->Init();
    if (readPayToastControl) readPayToastControl->Init();
    if (ticketRewardControl) ticketRewardControl->Init();
    if (cameraControl) cameraControl->Init();
    if (vibrateControl) vibrateControl->Init();
    if (effectControl) effectControl->Init();
}

// Each handler is registered with this as its owner, and RemoveEvent takes it off by that owner. A
// handler added here needs its counterpart there, or it could be called on a destroyed reader.
void ReadMainControl::AddEvent() {
    auto& bus = engine::EventBus::Inst();
    bus.Register<ReadOptionSelectedEvent>(this,
                                          [this](const ReadOptionSelectedEvent& e) { OnOptionSelected(e); });
    bus.Register<ReadNameInputFinishEvent>(this, [this](const ReadNameInputFinishEvent&) { OnNameInput(); });
    bus.Register<ReadRoleSelectEvent>(this, [this](const ReadRoleSelectEvent& e) { OnRoleSelected(e); });
    bus.Register<ReadTurnToNextChatEvent>(this,
                                          [this](const ReadTurnToNextChatEvent&) { OnTurnToNextChat(); });
    bus.Register<ReadReplayGameEvent>(this, [this](const ReadReplayGameEvent& e) { ReplayGame(e); });
    bus.Register<LoginViewAutoCloseEvent>(
        this, [this](const LoginViewAutoCloseEvent&) { OnLoginViewAutoCloseEvent(); });
    if (globalTouch) globalTouch->onTouchEnd.Add([this] { OnTouchEnd(); }, this);
    if (returnBtn) returnBtn->onClick.Add([this] { OnClickReturnBtn(); }, this);
    if (settingBtn) settingBtn->onClick.Add([this] { OnClickSettingBtn(); }, this);
}

void ReadMainControl::RemoveEvent() {
    auto& bus = engine::EventBus::Inst();
    bus.Unregister<ReadOptionSelectedEvent>(this);
    bus.Unregister<ReadNameInputFinishEvent>(this);
    bus.Unregister<ReadRoleSelectEvent>(this);
    bus.Unregister<ReadTurnToNextChatEvent>(this);
    bus.Unregister<ReadReplayGameEvent>(this);
    bus.Unregister<LoginViewAutoCloseEvent>(this);
    if (globalTouch) globalTouch->onTouchEnd.RemoveOwner(this);
    if (returnBtn) returnBtn->onClick.RemoveOwner(this);
    if (settingBtn) settingBtn->onClick.RemoveOwner(this);
}

void ReadMainControl::InitChat() {
    const std::string nextId = NovelMgr->GetNowChatId();
    // Only a reading without a current line id resets the role configuration; one that resumes at
    // a line keeps what is stored.
    if (nextId.empty()) RoleMgr->ResetRoleConfigToDB();
    ReportOpenChapterIndex();
    // NextChat returns at once while currentChatFinished is false. A replay may have stopped a
    // line in the middle of its staging, so the flag has to be raised before the first walk.
    CurrentChatDone();
    StartNextChat(nextId);
    PreloadNextChapterRes();
}

void ReadMainControl::StartNextChat(const std::string& nextId) {
    // The routine is owned by this, so StopAll(this) in OnDestroy and ReplayGame ends it wherever
    // it waits.
    engine::Routines::Start(this, NextChat(nextId));
}

// Stages one line from start to end. currentChatFinished is lowered before the first co_await and
// raised again by CurrentChatDone, so a second walk asked for in between returns at the guard.
// nextId is taken by value because the coroutine can outlive the caller's string.
engine::Routine ReadMainControl::NextChat(std::string nextId) {
    if (!currentChatFinished || roadHolding) co_return;
    // This walk replaces a kept one; an id left over here would cause a second walk once the line
    // is staged.
    pendingWalk.reset();
    ChapterChatPtr chat = ChapterMgr->GetNextChat(nextId);
    // Sent before the null test, so a handler must expect a null chat at the end of a chapter.
    engine::EventBus::Inst().Send(ReadNextChatStartEvent{chat});
    if (!chat) {
        // currentChatFinished is still true on this path, so a further tap can come through here
        // again while the road waits at its ticket check; StartChapterRoad then replaces the
        // waiting road.
        StartChapterRoad();
        co_return;
    }
    Json reading = GetNovelFullInfo();
    reading["desc"] = chat->content;
    SensorsService::Track("reading_chat", reading);
    currentChatFinished = false;
    ToggleTouchLayer(chat);
    LoadAudioRes(chat);
    co_await ClearLastChat(chat);
    co_await LoadBgRes(chat);
    co_await DoEffect(chat);
    DoVibrate(chat);
    co_await DoBgAnimation(chat);
    co_await LoadRole(chat);
    co_await DoCameraAnim(chat);
    engine::EventBus::Inst().Send(ReadNextChatRoleAnimEndEvent{chat});
    co_await LoadDialog(chat);
    if (scoreMgr) scoreMgr->SetScore(chat);
    engine::EventBus::Inst().Send(ReadNextChatDoneEvent{chat});
    CurrentChatDone();
    // A box confirmed while its line was staging: its one walk goes now.
    if (pendingWalk) {
        // The id is copied because reset destroys the string inside pendingWalk. CurrentChatDone
        // has already run, otherwise the new walk would stop at the guard.
        const std::string kept = *pendingWalk;
        pendingWalk.reset();
        StartNextChat(kept);
    }
}

// Starts the walk a box asks for, or keeps it while its line is still being staged. There is room
// for one, so a later answer replaces an earlier one. An empty id is kept as well, since
// pendingWalk is tested for presence and not for content. While roadHolding is set nothing is
// kept, and NextChat turns the walk away.
void ReadMainControl::WalkFromBox(const std::string& nextId) {
    if (!currentChatFinished && !roadHolding) {
        pendingWalk = nextId;
        return;
    }
    StartNextChat(nextId);
}

void ReadMainControl::CurrentChatDone() {
    currentChatFinished = true;
    engine::LogInfo("current chat done");
}

// Without a dialog control there is no text to wait for, so the answer is yes.
bool ReadMainControl::IsCurrentDialogFinish() {
    return !dialogControl || dialogControl->IsCurrentDialogFinish();
}

void ReadMainControl::OnTouchEnd() {
    // While a line stages (or a road holds walks) the current chat is not being
    // left: its toast would show before it is seen, and again when it is left.
    // In the box's opening the tap still completes the typing.
    if (!WalkMayStart()) {
        if (dialogControl && !roadHolding) dialogControl->FinishOpeningContent();
        return;
    }
    if (!IsCurrentDialogFinish()) return;
    // The toast belongs to the chat being left, so it is read before the walk makes another chat
    // the current one.
    ShowToastIfNeed();
    StartNextChat("");
}

void ReadMainControl::ShowToastIfNeed() {
    ChapterChatPtr chat = ChapterMgr->GetCurrentChat();
    if (!chat || chat->toast.empty()) return;
    CommonWinMgr::Inst().OpenTextToast(chat->toast, TOAST_SECONDS);
    engine::LogInfo("ShowToastIfNeed    " + chat->toast);
}

void ReadMainControl::OnOptionSelected(const ReadOptionSelectedEvent& event) {
    ShowToastIfNeed();
    // The timer fires after this handler has returned, so the callback captures a copy and not the
    // event's reference.
    const ChapterSelect option = event.option;
    // Kept in a member so that OnDestroy and ReplayGame can remove it; otherwise a pick made just
    // before a replay would still walk in the new reading.
    optionTimer = gui::TimerCallback(this, "OptionWalk", [this, option] {
        Json info = GetNovelFullInfo();
        info["optionId"] = option.key;
        info["optionContent"] = option.content;
        info["count"] = OptionCount(option.price);
        SensorsService::Track("reading_option_tap", info);
        WalkFromBox(option.nextId);
    });
    gui::Timers::Inst().CallLater(OPTION_WALK_DELAY, optionTimer);
}

void ReadMainControl::OnRoleSelected(const ReadRoleSelectEvent& event) {
    engine::EventBus::Inst().Send(UploadGameDataEvent{});
    ShowToastIfNeed();
    WalkFromBox(event.option.nextId);
}

void ReadMainControl::OnNameInput() {
    engine::EventBus::Inst().Send(UploadGameDataEvent{});
    ShowToastIfNeed();
    WalkFromBox("");
}

void ReadMainControl::OnTurnToNextChat() {
    // Unlike an answer from a box, a request that comes at the wrong moment is dropped and not
    // kept for later.
    if (!WalkMayStart()) return;
    ShowToastIfNeed();
    StartNextChat("");
}

// Clears what the old reading left behind and starts over on the same object. StopAll ends the
// staging and road routines, but callbacks held by the installer or the chapter manager are not
// routines. They compare the serial they captured: one taken at 3 no longer matches once it is 4
// here.
void ReadMainControl::ReplayGame(const ReadReplayGameEvent&) {
    engine::Routines::StopAll(this);
    gui::Timers::Inst().Remove(optionTimer);
    roadHolding = false;
    roadRoutine = 0;
    pendingWalk.reset();
    // The old reading's chapter-end wait must not answer the new one.
    ++roadSerial;
    // These are the old road's answers to a preload, which is itself not aborted here. Once they
    // are empty, finish has no old road left to call.
    preloadSuccessCb = nullptr;
    preloadFailCb = nullptr;
    if (waitInstall) {
        NovelZipLoader::Abort(waitInstall);
        waitInstall = 0;
    }
    // The old road's success callback now stops at its serial check before it can close the
    // waiting window, so that is done here.
    if (roadWaitOpen) {
        roadWaitOpen = false;
        CommonWinMgr::Inst().CloseLoadingWait();
    }
    InitChat();
}

// Decides whether a tap anywhere on the screen may advance the line. A selectId of 0 means no
// options; with selectId 12 the layer is switched off only if 12 really has options. A name line
// switches it off in either case, because the name box has to answer first.
void ReadMainControl::ToggleTouchLayer(const ChapterChatPtr& chat) {
    if (!globalTouch) return;
    bool hasOptions = false;
    if (chat->selectId != 0) {
        auto options = ChapterMgr->GetOptionsBySelectId(std::to_string(chat->selectId));
        hasOptions = options && !options->empty();
    }
    // A look line without looks shows nothing and goes on by a tap.
    const bool lookLine = chat->chatType == ReadChapterConst::CHAT_TYPE_ROLE && hasOptions;
    const bool touchable = !lookLine && chat->chatType != ReadChapterConst::CHAT_TYPE_NAME && !hasOptions;
    globalTouch->SetTouchable(touchable);
}

void ReadMainControl::LoadAudioRes(const ChapterChatPtr& chat) {
    AudioMgr::Inst().PlayBgm(chat->bgmId);
    AudioMgr::Inst().PlaySound(chat->soundId);
}

// chat is the line about to be staged, not the one being cleared. GameOver passes null, so the
// four controls behind these calls must accept a null chat.
engine::Routine ReadMainControl::ClearLastChat(ChapterChatPtr chat) {
    co_await ClearDialog(chat);
    co_await ClearCamera(chat);
    co_await ClearRole(chat);
    co_await ClearEffect(chat);
}

// Here and in the wrappers below, a missing control makes the step end at once, so NextChat can
// await them all without tests of its own.
engine::Routine ReadMainControl::LoadBgRes(ChapterChatPtr chat) {
    if (bgControl) co_await bgControl->LoadBgRes(chat);
}

engine::Routine ReadMainControl::DoEffect(ChapterChatPtr chat) {
    if (effectControl) co_await effectControl->DoEffect(chat);
}

void ReadMainControl::DoVibrate(const ChapterChatPtr& chat) {
    if (vibrateControl) vibrateControl->DoVibrate(chat);
}

engine::Routine ReadMainControl::DoBgAnimation(ChapterChatPtr chat) {
    if (bgControl) co_await bgControl->DoBgAnimation(chat);
}

engine::Routine ReadMainControl::LoadRole(ChapterChatPtr chat) {
    if (roleControl) co_await roleControl->LoadRole(chat);
}

engine::Routine ReadMainControl::DoCameraAnim(ChapterChatPtr chat) {
    if (cameraControl) co_await cameraControl->DoCameraAnim(chat);
}

engine::Routine ReadMainControl::LoadDialog(ChapterChatPtr chat) {
    if (dialogControl) co_await dialogControl->LoadDialog(chat);
}

engine::Routine ReadMainControl::ClearDialog(ChapterChatPtr chat) {
    if (dialogControl) co_await dialogControl->ClearDialog(chat);
}

engine::Routine ReadMainControl::ClearCamera(ChapterChatPtr chat) {
    if (cameraControl) co_await cameraControl->ClearCameraAnim(chat);
}

engine::Routine ReadMainControl::ClearRole(ChapterChatPtr chat) {
    if (roleControl) co_await roleControl->ClearRole(chat);
}

engine::Routine ReadMainControl::ClearEffect(ChapterChatPtr chat) {
    if (effectControl) co_await effectControl->ClearEffect(chat);
}

// Chapter end.

void ReadMainControl::StartChapterRoad() {
    // Every running road is parked at its ticket check (one past it holds walks back).
    if (roadRoutine && engine::Routines::IsRunning(roadRoutine)) engine::Routines::Stop(roadRoutine);
    // The handle is kept so that the next walk at the chapter's end replaces this road; two roads
    // past the ticket check would both load the chapter.
    roadRoutine =
        engine::Routines::Start(this, DoBeforeNextChapterLoaded([this] { LoadAndDoNextChapter(); }));
}

// Walks are held only once the ticket check has returned. Until then a tap may reach the chapter's
// end again and restart the check; afterwards NextChat refuses until the road lowers the flag.
engine::Routine ReadMainControl::DoBeforeNextChapterLoaded(std::function<void()> continuation) {
    co_await CheckIfNeedConsumeTicket();
    roadHolding = true;
    continuation();
}

engine::Routine ReadMainControl::CheckIfNeedConsumeTicket() {
    if (ticketControl) co_await ticketControl->CheckIfNeedConsumeTicket();
}

void ReadMainControl::LoadAndDoNextChapter() {
    // Set here as well because the Retry button enters at this point, after LoadChapterResFailed
    // has lowered the flag.
    roadHolding = true;
    LoadChapterRes([this](bool ok) {
        if (!ok) {
            engine::LogInfo("章节资源加载失败，请重试");
            return;
        }
        NextChapter();
        CurrentChatDone();
    });
}

// Calls back once the next chapter's package is ready or has failed. A running preload takes over
// both answers, an installed chat story succeeds at once, and otherwise the installer is asked for
// chapterIndex + 1, so chapter 4 asks for 5. The waiting window and the wait tracking are used
// only if the chapter's directory is missing at the start.
void ReadMainControl::LoadChapterRes(std::function<void(bool)> callback) {
    const bool nextChapterExist = NovelMgr->CheckNowNovelNextChapterDirExist();
    const double startTime = NowMs();
    if (!nextChapterExist) {
        roadWaitOpen = true;
        CommonWinMgr::Inst().OpenLoadingWait("loading...", true, -1, 0.7f);
        SensorsService::Track("novel_wait_load_next_chapter_start", GetNovelBaseInfo());
    }
    std::weak_ptr<int> weak = alive;
    const int serial = roadSerial;
    auto success = [this, weak, serial, nextChapterExist, startTime, callback] {
        if (!nextChapterExist)
            SensorsService::Track("novel_wait_load_next_chapter_success",
                                  WithDuration(GetNovelBaseInfo(), startTime));
        // The token is tested first: once it has expired the object may be gone, and the short
        // circuit keeps isDestroyed and roadSerial from being read.
        if (weak.expired() || isDestroyed || serial != roadSerial) return;
        // The install has ended, so its handle is cleared and neither OnDestroy nor ReplayGame
        // tries to abort it.
        waitInstall = 0;
        roadWaitOpen = false;
        LoadChapterResSuccess();
        callback(true);
    };
    auto fail = [this, weak, serial, nextChapterExist, callback] {
        if (!nextChapterExist) SensorsService::Track("novel_wait_load_next_chapter_fail", GetNovelBaseInfo());
        if (weak.expired() || isDestroyed || serial != roadSerial) return;
        waitInstall = 0;
        LoadChapterResFailed([this] {
            SensorsService::Track("novel_wait_load_next_chapter_retry", GetNovelBaseInfo());
            LoadAndDoNextChapter();
        });
        callback(false);
    };
    if (isPreloading) {
        // A preload is already fetching, so the road hangs its answers on it and starts no second
        // install; finish calls one of the two.
        preloadSuccessCb = success;
        preloadFailCb = fail;
        return;
    }
    // The chat kind keeps every chapter in its one package: installed is installed. The
    // interactive kind asks the installer, which puts in any package changed since.
    const NovelPtr& novel = NovelMgr->GetCurrentNovel();
    if (nextChapterExist && novel && novel->novelType == NovelType::Chat) {
        success();
        return;
    }
    const std::vector<ChapterResItem>* chapters = NovelMgr->GetChapters();
    waitInstall = NovelZipLoader::LoadNovel(
        NovelMgr->GetId(), NovelMgr->GetTitle(), NovelMgr->GetBookVersion(),
        chapters ? *chapters : std::vector<ChapterResItem>{}, ChapterMgr->chapterIndex + 1,
        NovelMgr->GetMd5(), NovelMgr->GetDataUrl(), NovelMgr->GetDataMd5(), nullptr, nullptr,
        [success](int, const std::string&) { success(); }, [fail](int) { fail(); });
}

void ReadMainControl::LoadChapterResSuccess() {
    CommonWinMgr::Inst().CloseLoadingWait();
}

void ReadMainControl::LoadChapterResFailed(std::function<void()> retry) {
    engine::LogInfo("下载失败!!!!!!!!!!");
    SensorsService::Track("nextchapter_loadingfail_page", GetNovelBaseInfo());
    // The road lets walks go again: the message's Retry starts a new wait.
    roadHolding = false;
    CommonWinMgr::Inst().OpenNormalMessageView(DOWNLOAD_FAILED, "Retry", std::move(retry));
}

void ReadMainControl::NextChapter() {
    std::weak_ptr<int> weak = alive;
    const int serial = roadSerial;
    ChapterMgr->InitNextChapterConfigAsync([this, weak, serial](bool hasNext) {
        // A replay meanwhile dropped this load: its "no chapter" is no story's end.
        if (weak.expired() || isDestroyed || serial != roadSerial) return;
        NextChapterResultCb(hasNext);
    });
}

// With a next chapter, roadHolding stays set until DoBeforeNextChapterStart has shown the mask.
// Without one, the last chapter is recorded and reported before the end view opens.
void ReadMainControl::NextChapterResultCb(bool hasNextChapter) {
    if (hasNextChapter) {
        engine::EventBus::Inst().Send(DoBeforeNextChapterStartEvent{});
        engine::Routines::Start(this, DoBeforeNextChapterStart());
        engine::EventBus::Inst().Send(UpdateAchievementDataEvent{AchievementType::Read_Chapter, 1});
        return;
    }
    SaveCompletedChapter(ChapterMgr->chapterIndex);
    const Json info = GetNovelFullInfo();
    SensorsService::Track("open_novel_over", info);
    DataPointMgr::Inst().Track("read_over", info);
    roadHolding = false;
    GameOver();
}

engine::Routine ReadMainControl::DoBeforeNextChapterStart() {
    SaveCompletedChapter(ChapterMgr->chapterIndex);
    co_await ShowFullScreenMask();
    // Must be lowered before NextChat, which returns at once while it is set. Up to here it keeps
    // a tap from walking into the new chapter before the mask step has ended.
    roadHolding = false;
    // Awaited, so the preload of the following chapter and the report of the opened one wait until
    // this walk is over.
    co_await NextChat("");
    PreloadNextChapterRes();
    engine::EventBus::Inst().Send(ReadEnterNextChapterStartEvent{});
    ReportOpenChapterIndex();
}

engine::Routine ReadMainControl::ShowFullScreenMask() {
    if (maskControl) co_await maskControl->ShowFullScreenMask();
}

// Keeps the highest index reached: with 5 stored, reading chapter 2 again writes nothing, while 6
// replaces it. A missing key reads as 0, so index 0 is never written.
void ReadMainControl::SaveCompletedChapter(int chapterIndex) {
    const std::string key = LocalStorageKeys::GetCompleteChapterIndexKey(NovelMgr->GetId());
    if (LocalStorage::GetInt(key, 0) < chapterIndex) LocalStorage::SetInt(key, chapterIndex);
}

void ReadMainControl::GameOver() {
    // Started as a routine of its own, so the end view opens without waiting for the old line to
    // be cleared.
    engine::Routines::Start(this, ClearLastChat(nullptr));
    ReadOverView::Open(NovelType::Interactive);
    engine::LogInfo("game over.");
}

// Fetches the next chapter's package while the current chapter is being read. LoadChapterRes goes
// by isPreloading, so the flag must be false whenever no preload runs: it is lowered here if the
// package is already there, and otherwise in finish.
void ReadMainControl::PreloadNextChapterRes() {
    if (NovelMgr->CheckNowNovelNextChapterDirExist()) {
        engine::LogInfo("下一章节资源已经下载完成，无需预下载");
        isPreloading = false;
        return;
    }
    const double startTime = NowMs();
    SensorsService::Track("novel_preload_next_chapter_start", GetNovelBaseInfo());
    engine::LogInfo("开始预下载下一个章节的资源");
    isPreloading = true;
    // Captured by value below, so the id taken off the preloading list is the one put on it, even
    // if the manager has moved to another novel by then.
    const int novelId = NovelMgr->GetId();
    NovelUtils::AddNovelIdInPreloadingList(novelId);
    std::weak_ptr<int> weak = alive;
    auto finish = [this, weak](bool ok) {
        if (weak.expired() || isDestroyed) return;
        preloadInstall = 0;
        isPreloading = false;
        // The flag and both answers are settled before the answer runs, because success leads on
        // to the next chapter, whose own preload sets them again. A moved-from std::function has
        // an unspecified state, hence the explicit nullptr.
        auto answer = ok ? std::move(preloadSuccessCb) : std::move(preloadFailCb);
        preloadSuccessCb = nullptr;
        preloadFailCb = nullptr;
        if (answer) answer();
    };
    const std::vector<ChapterResItem>* chapters = NovelMgr->GetChapters();
    preloadInstall = NovelZipLoader::LoadNovel(
        novelId, NovelMgr->GetTitle(), NovelMgr->GetBookVersion(),
        chapters ? *chapters : std::vector<ChapterResItem>{}, ChapterMgr->chapterIndex + 1,
        NovelMgr->GetMd5(), NovelMgr->GetDataUrl(), NovelMgr->GetDataMd5(), nullptr, nullptr,
        [this, finish, novelId, startTime](int, const std::string&) {
            SensorsService::Track("novel_preload_next_chapter_success",
                                  WithDuration(GetNovelBaseInfo(), startTime));
            // Done before finish and outside its checks, so the list is corrected even when the
            // reader is already destroyed.
            NovelUtils::RemoveNovelIdInPreloadingList(novelId);
            finish(true);
        },
        [this, finish, novelId](int) {
            SensorsService::Track("novel_preload_next_chapter_fail", GetNovelBaseInfo());
            NovelUtils::RemoveNovelIdInPreloadingList(novelId);
            finish(false);
        });
}

void ReadMainControl::ReportOpenChapterIndex() {
    SensorsService::Track("open_chapter_index", GetNovelFullInfo());
}

nlohmann::ordered_json ReadMainControl::GetNovelBaseInfo() const {
    Player& player = Player::Inst();
    Json info = Json::object();
    info["novelId"] = player.GetNovelId();
    info["novel_name"] = player.GetNovelTitle();
    info["chapter"] = player.GetChapterIndex();
    info["novel_version"] = player.GetNovelVersion();
    return info;
}

// The base fields plus chatId. ordered_json keeps the order of insertion, so building this from
// GetNovelBaseInfo and appending chatId would change the order of the keys.
nlohmann::ordered_json ReadMainControl::GetNovelFullInfo() const {
    Player& player = Player::Inst();
    Json info = Json::object();
    info["novelId"] = player.GetNovelId();
    info["novel_name"] = player.GetNovelTitle();
    info["chapter"] = player.GetChapterIndex();
    info["chatId"] = player.GetChatId();
    info["novel_version"] = player.GetNovelVersion();
    return info;
}

// Leaving.

void ReadMainControl::OnClickReturnBtn() {
    engine::LogInfo("点击返回！！！！");
    ReturnToHome(true);
}

void ReadMainControl::OnLoginViewAutoCloseEvent() {
    ReturnToHome(false);
}

// The return button and the login view's closing meet here and differ only in uploadData. The exit
// is tracked and the progress event sent before ReturnToStore, while the managers still describe
// this reading.
void ReadMainControl::ReturnToHome(bool uploadData) {
    SensorsService::Track("reading_exit", GetNovelFullInfo());
    engine::EventBus::Inst().Send(ReadProgressUpdateEvent{NovelMgr->GetId()});
    NovelMgr->ReturnToStore(uploadData);
}

// Only asks for the quit alert; this handler itself stops no routine or timer of the reader.
void ReadMainControl::OnClickSettingBtn() {
    engine::LogInfo("点击设置！！！！");
    NovelMgr->OpenReadQuitAlertView();
}
