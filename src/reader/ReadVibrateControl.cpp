/*
 * Turns a chat's shockDuration into a vibration length, where 1 gives 2000 ms, 2 gives 1400 ms and
 * 3 gives 700 ms, and passes it to the platform layer.
 */
#include "reader/ReadVibrateControl.h"

#include "engine/Log.h"
#include "platform/SDKMgr.h"

void ReadVibrateControl::DoVibrate(const ChapterChatPtr& chat) {
    if (!chat) return;
    int64_t milliseconds = 0;
    switch (chat->shockDuration) {
        case 1:
            engine::LogInfo("长震动");
            milliseconds = 2000;
            break;
        case 2:
            engine::LogInfo("中震动");
            milliseconds = 1400;
            break;
        case 3:
            engine::LogInfo("短震动");
            milliseconds = 700;
            break;
        // Other values mean no vibration, so the platform is not called.
        default:
            return;
    }
    SDKMgr::Inst().Vibrate(milliseconds);
}
