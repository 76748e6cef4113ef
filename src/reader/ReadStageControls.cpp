#include "reader/ReadStageControls.h"

engine::Routine ReadBgControl::LoadBgRes(ChapterChatPtr) {
    co_return;
}

engine::Routine ReadBgControl::DoBgAnimation(ChapterChatPtr) {
    co_return;
}

engine::Routine ReadRoleControl::LoadRole(ChapterChatPtr) {
    co_return;
}

engine::Routine ReadRoleControl::ClearRole(ChapterChatPtr) {
    co_return;
}

engine::Routine ReadCameraControl::DoCameraAnim(ChapterChatPtr) {
    co_return;
}

engine::Routine ReadCameraControl::ClearCameraAnim(ChapterChatPtr) {
    co_return;
}

engine::Routine ReadEffectControl::DoEffect(ChapterChatPtr) {
    co_return;
}

engine::Routine ReadEffectControl::ClearEffect(ChapterChatPtr) {
    co_return;
}
