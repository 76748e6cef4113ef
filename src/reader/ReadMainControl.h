#pragma once
// The interactive reader's engine, a component of the reading screen
// "ReadView" beside its fifteen controllers. It walks the chapter chat by
// chat, running the controllers' steps for each chat in a fixed order, each
// awaited; turns taps, options, looks, names and auto-play turns into walks;
// and at the chapter's end checks the ticket, installs the next chapter
// (behind a loading wait with Retry), changes chapter behind the black mask,
// or opens the end page.
//
// Invariants:
// - One walk at a time: a walk starts only when the current chat is fully
//   staged (currentChatFinished); every other one ends at once. A tap or an
//   auto-play turn that could not start one does nothing, not even the toast
//   (a tap in a box's opening still completes its typing). The one walk a box
//   asks for while its line stages (an option, a look, a name) is kept and
//   runs once the line is staged.
// - A replay detaches the old reading's chapter-end wait (its preload answers,
//   its download, its loading wait, its script load).
// - One chapter-end road at a time: past its ticket check a road holds every
//   walk back until the new chapter's first chat, the end page or the
//   failure message. A road begun while an earlier one is parked at its
//   ticket check replaces it, so one unlock starts one chapter.
// - The next-chapter check, the preload and the scores ask the engine's own
//   story manager, so a reader of another kind never reads the interactive
//   kind's story.
// - Install answers after the screen ended do only their analytics and the
//   preloading list; the replay and the end of the screen cancel the option's
//   0.3 s walk.
// Main thread only.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "gui/TimerCallback.h"
#include "model/ChapterChat.h"
#include "model/ReadEvents.h"

namespace gui {
class GObject;
}
class ReadBgControl;
class ReadDialogControl;
class ReadRoleControl;
class ReadTicketControl;
class ReadMaskControl;
class ReadTipControl;
class ReadGmControl;
class ReadClothRoomControl;
class ReadTopUIControl;
class ReadAutoClickControl;
class ReadPayToastControl;
class ReadTicketRewardControl;
class ReadCameraControl;
class ReadVibrateControl;
class ReadEffectControl;
class NovelMgr;
class ChapterMgr;
class RoleMgr;
class NovelScoreMgr;

class ReadMainControl : public engine::Component {
public:
    ReadMainControl();
    ~ReadMainControl() override;

    ReadBgControl* bgControl = nullptr;
    ReadDialogControl* dialogControl = nullptr;
    ReadRoleControl* roleControl = nullptr;
    ReadTicketControl* ticketControl = nullptr;
    ReadMaskControl* maskControl = nullptr;
    ReadTipControl* tipControl = nullptr;
    ReadGmControl* gmControl = nullptr;
    ReadClothRoomControl* clothRoomControl = nullptr;
    ReadTopUIControl* readTopUIControl = nullptr;
    ReadAutoClickControl* readAutoClickControl = nullptr;
    ReadPayToastControl* readPayToastControl = nullptr;
    ReadTicketRewardControl* ticketRewardControl = nullptr;
    ReadCameraControl* cameraControl = nullptr;
    ReadVibrateControl* vibrateControl = nullptr;
    ReadEffectControl* effectControl = nullptr;
    gui::GObject* globalTouch = nullptr;
    gui::GObject* returnBtn = nullptr;
    gui::GObject* settingBtn = nullptr;
    bool currentChatFinished = false;
    bool isDestroyed = false;
    ::NovelMgr* NovelMgr = nullptr;
    ::ChapterMgr* ChapterMgr = nullptr;
    ::RoleMgr* RoleMgr = nullptr;
    NovelScoreMgr* scoreMgr = nullptr;
    bool isPreloading = false;
    std::function<void()> preloadSuccessCb;
    std::function<void()> preloadFailCb;

    void Start() override;
    void OnDestroy() override;

    virtual void InitMgr();
    virtual void Init();
    virtual void AddEvent();
    virtual void RemoveEvent();
    virtual void OnOptionSelected(const ReadOptionSelectedEvent& event);
    virtual void OnTouchEnd();
    virtual bool IsCurrentDialogFinish();
    virtual engine::Routine NextChat(std::string nextId);
    virtual engine::Routine LoadBgRes(ChapterChatPtr chat);
    virtual engine::Routine DoEffect(ChapterChatPtr chat);
    virtual void DoVibrate(const ChapterChatPtr& chat);
    virtual engine::Routine DoBgAnimation(ChapterChatPtr chat);
    virtual engine::Routine LoadRole(ChapterChatPtr chat);
    virtual engine::Routine DoCameraAnim(ChapterChatPtr chat);
    virtual engine::Routine LoadDialog(ChapterChatPtr chat);
    virtual void LoadAndDoNextChapter();
    virtual void LoadChapterRes(std::function<void(bool)> callback);
    virtual engine::Routine DoBeforeNextChapterStart();
    virtual void GameOver();
    virtual void ToggleTouchLayer(const ChapterChatPtr& chat);
    virtual engine::Routine ClearDialog(ChapterChatPtr chat);
    virtual engine::Routine ClearCamera(ChapterChatPtr chat);
    virtual engine::Routine ClearRole(ChapterChatPtr chat);
    virtual engine::Routine ClearEffect(ChapterChatPtr chat);
    virtual engine::Routine ShowFullScreenMask();
    virtual void ReplayGame(const ReadReplayGameEvent& event);
    virtual engine::Routine CheckIfNeedConsumeTicket();

    void InitChat();
    void ShowToastIfNeed();
    void OnNameInput();
    void OnRoleSelected(const ReadRoleSelectEvent& event);
    void OnTurnToNextChat();
    void CurrentChatDone();
    void ReportOpenChapterIndex();
    nlohmann::ordered_json GetNovelBaseInfo() const;
    void LoadAudioRes(const ChapterChatPtr& chat);
    engine::Routine ClearLastChat(ChapterChatPtr chat);
    void PreloadNextChapterRes();
    void LoadChapterResSuccess();
    void LoadChapterResFailed(std::function<void()> retry);
    void NextChapter();
    void NextChapterResultCb(bool hasNextChapter);
    void SaveCompletedChapter(int chapterIndex);
    engine::Routine DoBeforeNextChapterLoaded(std::function<void()> continuation);
    void OnClickReturnBtn();
    void OnClickSettingBtn();
    void ReturnToHome(bool uploadData);
    void OnLoginViewAutoCloseEvent();

    // A chapter-end road is past its ticket check and holds walks back.
    bool IsRoadHolding() const { return roadHolding; }

protected:
    // Starts a walk as a routine of the engine.
    void StartNextChat(const std::string& nextId);
    // The base information with the current chat id after the chapter.
    nlohmann::ordered_json GetNovelFullInfo() const;

private:
    void StartChapterRoad();
    // The walk a box asks for (an option, a look, a name): kept while the
    // current line still stages, and run once it is staged.
    void WalkFromBox(const std::string& nextId);
    // A walk started now would leave the current chat (the guard of NextChat).
    bool WalkMayStart() const { return currentChatFinished && !roadHolding; }

    bool roadHolding = false;
    std::optional<std::string> pendingWalk;
    // Raised by a replay: a chapter-end wait of the reading before answers nothing.
    int roadSerial = 0;
    bool roadWaitOpen = false;
    engine::RoutineId roadRoutine = 0;
    gui::TimerCallback optionTimer;
    int64_t preloadInstall = 0;
    int64_t waitInstall = 0;
    // Expires with the engine: install answers that come later do only their analytics.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};
