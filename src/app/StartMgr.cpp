#include "app/StartMgr.h"

#include <nlohmann/json.hpp>

#include "app/GamePreload.h"
#include "engine/DelayedCall.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Settings.h"
#include "gui/UIPanel.h"
#include "model/AppEvents.h"
#include "net/NetMgr.h"
#include "platform/SDKMgr.h"
#include "platform/SensorsService.h"
#include "platform/TimeLog.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "ui/BigLoadingView.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

namespace {
// How long the loading screen's cover picture takes to fade out when there is no screen to wait for.
constexpr double COVER_FADE_SECONDS = 0.8;
}  // namespace

StartMgr::StartMgr() {
    if (!inst) inst = this;
    // Only the sequencer in charge restarts, should a second one exist.
    engine::EventBus::Inst().Register<RequestReEnterEvent>(this, [this](const RequestReEnterEvent&) {
        if (inst == this) ReEnter();
    });
}

StartMgr::~StartMgr() {
    // Only tests destroy the sequencer; the bus may already be gone.
    if (engine::EventBus::HasInst()) engine::EventBus::Inst().Unregister<RequestReEnterEvent>(this);
    if (inst == this) inst = nullptr;
}

StartMgr& StartMgr::Inst() {
    if (!inst) {
        engine::GameObject* object = engine::Scene::Create("StartMgr");
        object->DontDestroyOnLoad();
        inst = object->AddComponent<StartMgr>();
    }
    return *inst;
}

void StartMgr::Awake() {
    inst = this;
}

void StartMgr::OnDestroy() {
    engine::Routines::StopAll(this);
    engine::DelayedCalls::CancelAll(this);
    if (inst == this) inst = nullptr;
}

void StartMgr::UpdateProgress(float progress) {
    engine::EventBus::Inst().Send(UpdateBigLoadingProgressEvent{progress});
}

void StartMgr::Enter() {
    TimeLog::StartLaunch();
    gui::UIPanel* panel = UIMgr::Inst().OpenView("BigLoadingView");
    UpdateProgress(0);
    if (BigLoadingView* view = panel ? panel->Owner().GetComponent<BigLoadingView>() : nullptr) {
        view->StartLoad([this] { _Enter(); });
        return;
    }
    // Without its screen start-up still waits the cover's time, then goes on.
    engine::LogError("StartMgr: the loading screen could not be opened");
    engine::DelayedCalls::Call(this, COVER_FADE_SECONDS, [this] { _Enter(); });
}

void StartMgr::_Enter() {
    auto next = [this] { __Enter(); };
    CommonWinMgr::Inst().OpenStorageMemoryNotEnoughTipView(next, next);
}

void StartMgr::__Enter() {
    AppForceUpdateIfNeeded([this](bool forced) {
        if (forced)
            ShowAppForceUpdateAlert();
        else
            EnterInternal();
    });
}

void StartMgr::AppForceUpdateIfNeeded(std::function<void(bool)> finishCb) {
    auto failed = [finishCb](const std::string& message) {
        engine::LogInfo("强制更新信息获取失败：" + message);
        finishCb(false);
    };
    NetMgr::FetchAppForceUpdate(
        [finishCb, failed](const nlohmann::json& data) {
            if (!data.is_object() || !data.contains("forceUpdate") ||
                !data["forceUpdate"].is_number_integer()) {
                failed("the answer holds no integer forceUpdate");
                return;
            }
            finishCb(data["forceUpdate"].get<int64_t>() == 1);
        },
        failed);
}

void StartMgr::ShowAppForceUpdateAlert() {
    CommonWinMgr::Inst().OpenAlertMessageView(
        FORCE_UPDATE_TITLE, FORCE_UPDATE_CONTENT,
        [] { SDKMgr::Inst().OpenUrl(engine::Settings::Inst().GetString("store.link")); }, nullptr, false,
        "YES");
}

void StartMgr::EnterInternal() {
    if (!LocalStorage::GetBool(LocalStorageKeys::hasLegalDlgShowed, false)) {
        SDKMgr::Inst().RegisterPushNotifications();
        LocalStorage::SetBool(LocalStorageKeys::hasLegalDlgShowed, true);
        LocalStorage::SetLongInt(LocalStorageKeys::ACTIVATE_TIME, Util::LocalTicks());
    }
    LoadData();
}

void StartMgr::LoadData() {
    startMs = Util::GetTimeStamp(false);
    // A restart during a preload replaces it rather than running two.
    engine::Routines::StopAll(this);
    auto start = [this] {
        SensorsService::Track("startup_loading_page_show");
        UpdateProgress(0);
    };
    auto progress = [this](float p) { UpdateProgress(p); };
    auto fail = [this] { ShowRetry(); };
    auto finish = [this](const std::string& dir) { OnPreloadFinished(dir); };
    engine::Routines::Start(this, GamePreload::Inst().PreLoad(start, progress, fail, finish));
}

void StartMgr::ShowRetry() {
    CommonWinMgr::Inst().OpenNormalMessageView(RETRY_CONTENT, "Retry", [this] {
        SensorsService::Track("startup_loading_page_retry");
        LoadData();
    });
    SensorsService::Track("startup_loading_page_fail");
}

void StartMgr::OnPreloadFinished(const std::string& dir) {
    nlohmann::ordered_json properties;
    properties["duration"] = Util::GetTimeStamp(false) - startMs;
    properties["startup_load_novel"] = !dir.empty();
    SensorsService::Track("startup_loading_page_time", properties);
    TimeLog::EndLaunch();
    EnterHome();
    SDKMgr::Inst().InitRewardAd();
}

void StartMgr::EnterHome() {
    UIMgr::Inst().CloseAllView();
    if (!UIMgr::Inst().OpenView("HomeView")) engine::LogError("StartMgr: the home window did not open");
}

void StartMgr::ReEnter() {
    UIMgr::Inst().CloseAllView();
    // The run before ends here, so its late answers cannot lead it home.
    engine::Routines::StopAll(this);
    engine::DelayedCalls::CancelAll(this);
    // A restart runs every preload step again, also after a start-up that
    // failed half-way, so no manager keeps the state of the run before.
    GamePreload::Inst().ClearTag();
    engine::EventBus::Inst().Send(GameReEnterEvent{});
    Enter();
}
