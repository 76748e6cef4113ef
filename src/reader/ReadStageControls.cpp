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

engine::Routine ReadTicketControl::CheckIfNeedConsumeTicket() {
    // FIXME: the economy's chapter-ticket check (the unlock page when the next
    // chapter needs a ticket) goes here; until it is wired every chapter may be read.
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
