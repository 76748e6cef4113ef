#include "account/GameDataUploader.h"

#include "account/GameDataControl.h"
#include "engine/EventBus.h"
#include "gui/Timers.h"
#include "model/AccountEvents.h"
#include "model/AppEvents.h"

void GameDataUploader::Awake() {
    if (registered) return;
    registered = true;
    auto& bus = engine::EventBus::Inst();
    bus.Register<UploadGameDataEvent>(
        this, [](const UploadGameDataEvent&) { GameDataControl::UploadChangeData(); });
    bus.Register<OnAppPauseEvent>(this, [](const OnAppPauseEvent&) { GameDataControl::UploadChangeData(); });
    bus.Register<OnAppResumeEvent>(this, [](const OnAppResumeEvent&) {
        GameDataControl::CheckIsLoginInOtherDevice(nullptr, nullptr, false);
    });
    uploadTimer = gui::TimerCallback(this, "UploadChangeData", [] { GameDataControl::UploadChangeData(); });
    gui::Timers::Inst().Add(UPLOAD_INTERVAL_SECONDS, 0, uploadTimer);
}

void GameDataUploader::OnDestroy() {
    if (!registered) return;
    registered = false;
    if (engine::EventBus::HasInst()) {
        auto& bus = engine::EventBus::Inst();
        bus.Unregister<UploadGameDataEvent>(this);
        bus.Unregister<OnAppPauseEvent>(this);
        bus.Unregister<OnAppResumeEvent>(this);
    }
    if (gui::Timers::HasInst()) gui::Timers::Inst().Remove(uploadTimer);
}
