#include "app/DoubleClickCloseApp.h"

#include "engine/Loop.h"
#include "platform/SDKMgr.h"
#include "platform/TimeLog.h"
#include "storage/Util.h"

void DoubleClickCloseApp::Start() {
    backPressedCount = 0;
}

void DoubleClickCloseApp::Update() {
    if (Util::GetPlatform() != "ANDROID") return;
    if (backKeyDown && backKeyDown()) OnBackPressed();
}

void DoubleClickCloseApp::OnBackPressed() {
    if (backPressedCount == 0) {
        SDKMgr::Inst().ShowToast("One more click to exit");
        backPressedCount = 1;
        resetCall = engine::DelayedCalls::Call(this, RESET_SECONDS, [this] { ResetBackCount(); });
        return;
    }
    engine::DelayedCalls::Cancel(resetCall);
    backPressedCount = 0;
    TimeLog::PauseApp();
    engine::Loop::Inst().Quit(0);
}

void DoubleClickCloseApp::ResetBackCount() {
    backPressedCount = 0;
}
