/*
 * Controls the cloakroom entry on the reading screen. The entry is hidden when a chat starts, and
 * UpdateInfo decides again once the role animation has ended. A click on the button hides the
 * reading content and opens the view; the view's close event asks for a role update and brings the
 * content back. Init looks up the UI objects and reads isHadData before it registers the handlers
 * that use them.
 */
#include "reader/ReadClothRoomControl.h"

#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/UIPanel.h"
#include "model/ReadEvents.h"
#include "reader/ReadClothRoomView.h"
#include "story/ChapterMgr.h"
#include "story/CloakRoomMgr.h"
#include "story/ReadChapterConst.h"
#include "story/RoleMgr.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

// The bus handlers capture this, so they are removed here as well, even if OnDestroy did not run.
ReadClothRoomControl::~ReadClothRoomControl() {
    engine::EventBus::Inst().UnregisterAll(this);
}

void ReadClothRoomControl::Init() {
    auto* panel = Owner().GetComponent<gui::UIPanel>();
    gui::GComponent* root = panel ? panel->ui() : nullptr;
    content = root ? root->GetChild("content") : nullptr;
    com = root ? root->GetChild("clothRoomTouchCom") : nullptr;
    // The icons are children of the entry, so it is needed as a component; a missing entry or one
    // of another type leaves both icons null, and later uses test for that.
    auto* entry = dynamic_cast<gui::GComponent*>(com);
    greyIcon = entry ? entry->GetChild("greyIcon") : nullptr;
    clothRoomBtn = entry ? entry->GetChild("clothRoomBtn") : nullptr;
    if (!com || !greyIcon || !clothRoomBtn)
        engine::LogError("ReadClothRoomControl: the reading screen lacks clothRoomTouchCom or its icons");
    if (com) com->SetVisible(false);
    // Read once: the entry and the unlock toast both rely on this copy for as long as the screen
    // lives.
    isHadData = CloakRoomMgr::Inst().IsHadData();
    AddEvent();
}

void ReadClothRoomControl::AddEvent() {
    auto& bus = engine::EventBus::Inst();
    bus.Register<ReadNextChatStartEvent>(this, [this](const ReadNextChatStartEvent&) {
        if (com) com->SetVisible(false);
    });
    bus.Register<ReadNextChatRoleAnimEndEvent>(
        this, [this](const ReadNextChatRoleAnimEndEvent& e) { UpdateInfo(e.chat); });
    bus.Register<ReadEnterNextChapterStartEvent>(
        this, [this](const ReadEnterNextChapterStartEvent&) { CheckShowUnlockToast(); });
    bus.Register<ReadClothRoomViewCloseEvent>(this, [this](const ReadClothRoomViewCloseEvent&) {
        // The role update is sent before the content is shown, so it is requested while the old
        // figures are still hidden.
        engine::EventBus::Inst().Send(ReadForceUpdateRoleEvent{});
        if (content) content->SetVisible(true);
    });
    if (greyIcon) greyIcon->onClick.Add([this] { OnClickGreyIcon(); }, this);
    if (clothRoomBtn) clothRoomBtn->onClick.Add([this] { OnClickClothRoomBtn(); }, this);
}

void ReadClothRoomControl::RemoveEvent() {
    engine::EventBus::Inst().UnregisterAll(this);
    if (greyIcon) greyIcon->onClick.RemoveOwner(this);
    if (clothRoomBtn) clothRoomBtn->onClick.RemoveOwner(this);
}

void ReadClothRoomControl::OnDestroy() {
    RemoveEvent();
}

void ReadClothRoomControl::UpdateInfo(const ChapterChatPtr& chat) {
    if (!com) return;
    // The entry appears only on spoken lines of the leading role, and only if there is cloakroom
    // data.
    const bool shown = isHadData && chat && chat->chatType == ReadChapterConst::CHAT_TYPE_DIALOG &&
                       chat->roleId == RoleMgr::GetLeadingRoleId();
    com->SetVisible(shown);
    // Exactly one of the two icons is visible: index 0 or below shows the grey one, index 1 and up
    // the working button.
    const int index = ChapterMgr::Inst().GetCurrentChapterIndex();
    if (greyIcon) greyIcon->SetVisible(index <= 0);
    if (clothRoomBtn) clothRoomBtn->SetVisible(index > 0);
}

void ReadClothRoomControl::CheckShowUnlockToast() {
    // The test is for exactly 1, the first index at which UpdateInfo shows the button, so entering
    // later chapters brings no toast.
    if (isHadData && ChapterMgr::Inst().GetCurrentChapterIndex() == 1)
        CommonWinMgr::Inst().OpenTextToast(UNLOCKED_TOAST, TOAST_SECONDS);
}

void ReadClothRoomControl::OnClickGreyIcon() {
    CommonWinMgr::Inst().OpenTextToast(LOCKED_TOAST, TOAST_SECONDS);
}

void ReadClothRoomControl::OnClickClothRoomBtn() {
    // The content stays hidden until ReadClothRoomViewCloseEvent arrives; the handler in AddEvent
    // is what shows it again.
    if (content) content->SetVisible(false);
    UIMgr::Inst().OpenView(ReadClothRoomView::VIEW_NAME);
}
