/*
 * Connects the settings buttons to the stored switches and other views, and watches swipes over
 * the whole screen for the unlock sequence. The developer switch lives in LocalStorage; whoever
 * changes it stores the value first and then sends GmSwitchOnEvent, upon which ShowGmButtons reads
 * it back. A touch passes from OnViewBeginTouch, which keeps the start point, to OnViewEndTouch,
 * CheckHandle and TestStep, with handleIndex as the progress.
 */
#include "home/SettingView.h"

#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GButton.h"
#include "model/DevtoolsEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"
#include "ui/VoiceSettiingUtil.h"

// The kinds overlap: a swipe from (100, 100) to (50, 200) is both Down and DownLeft. That is why a
// swipe is tested against the expected kind and not sorted into one. A tap that ends where it
// began matches none.
bool SettingView::Matches(SwipeKind kind, gui::Vec2 start, gui::Vec2 end) {
    switch (kind) {
        case SwipeKind::Right:
            return end.x > start.x;
        case SwipeKind::Down:
            return end.y > start.y;
        case SwipeKind::DownLeft:
            return end.y > start.y && end.x < start.x;
        case SwipeKind::DownRight:
            return end.y > start.y && end.x > start.x;
    }
    return false;
}

void SettingView::Init() {
    BaseView::Init();
    musicBtn = Child<gui::GButton>("musicBtn");
    soundBtn = Child<gui::GButton>("soundBtn");
    itemClear = Child<gui::GObject>("itemClear");
    returnBtn = Child<gui::GObject>("returnBtn");
    gmBtn = Child<gui::GObject>("gmBtn");
    closeGmBtn = Child<gui::GObject>("closeGmBtn");
    openLogBtn = Child<gui::GObject>("openLogBtn");
    ShowGmButtons();
    InitBtnState();
}

void SettingView::InitBtnState() {
    if (musicBtn) musicBtn->SetSelected(VoiceSettiingUtil::Inst().GetMusicSwitch());
    if (soundBtn) soundBtn->SetSelected(VoiceSettiingUtil::Inst().GetSoundSwitch());
}

void SettingView::ShowGmButtons() {
    // A device where the switch was never stored reads false, so the three buttons start hidden.
    const bool on = LocalStorage::GetBool(LocalStorageKeys::GM_SWITCH_ON, false);
    for (gui::GObject* btn : {gmBtn, closeGmBtn, openLogBtn})
        if (btn) btn->SetVisible(on);
}

void SettingView::AddEvent() {
    BaseView::AddEvent();
    auto tap = [this](gui::GObject* obj, void (SettingView::*fn)()) {
        // Each handler is added with this as its owner, which is what RemoveEvent uses to take it
        // off again. A button added here needs an entry there too.
        if (obj) obj->onClick.Add([this, fn] { (this->*fn)(); }, this);
    };
    tap(musicBtn, &SettingView::OnClickMusicBtn);
    tap(soundBtn, &SettingView::OnClickSoundBtn);
    tap(itemClear, &SettingView::OnClearCacheClick);
    tap(returnBtn, &SettingView::OnClickReturnBtn);
    tap(gmBtn, &SettingView::OnClickGmBtn);
    tap(closeGmBtn, &SettingView::OnClickCloseGmBtn);
    tap(openLogBtn, &SettingView::OnClickOpenLogBtn);
    if (ui) {
        ui->onTouchBegin.Add([this](gui::EventContext& c) { OnViewBeginTouch(c.position); }, this);
        ui->onTouchEnd.Add([this](gui::EventContext& c) { OnViewEndTouch(c.position); }, this);
    }
    engine::EventBus::Inst().Register<GmSwitchOnEvent>(
        this, [this](const GmSwitchOnEvent&) { GmSwitchOnEventHandler(); });
}

void SettingView::RemoveEvent() {
    BaseView::RemoveEvent();
    // The casts give all entries one type, without which the braced list would not compile.
    for (gui::GObject* obj : {static_cast<gui::GObject*>(musicBtn), static_cast<gui::GObject*>(soundBtn),
                              itemClear, returnBtn, gmBtn, closeGmBtn, openLogBtn})
        if (obj) obj->onClick.RemoveOwner(this);
    if (ui) {
        ui->onTouchBegin.RemoveOwner(this);
        ui->onTouchEnd.RemoveOwner(this);
    }
    engine::EventBus::Inst().Unregister<GmSwitchOnEvent>(this);
}

void SettingView::GmSwitchOnEventHandler() {
    ShowGmButtons();
}

void SettingView::OnClickMusicBtn() {
    const bool on = VoiceSettiingUtil::Inst().ChangeMusicSwitch();
    // The button shows the state that the change returned, so it follows the stored switch and not
    // its own toggling.
    if (musicBtn) musicBtn->SetSelected(on);
}

void SettingView::OnClickSoundBtn() {
    const bool on = VoiceSettiingUtil::Inst().ChangeSoundSwitch();
    if (soundBtn) soundBtn->SetSelected(on);
}

void SettingView::OnClearCacheClick() {
    UIMgr::Inst().OpenView("ClearCacheView");
}

void SettingView::OnClickReturnBtn() {
    ShowCloseAnim([this] { UIMgr::Inst().CloseView(this); });
}

void SettingView::OnClickGmBtn() {
    UIMgr::Inst().OpenView("GmView");
}

void SettingView::OnClickCloseGmBtn() {
    CommonWinMgr::Inst().OpenAlertMessageView(
        CLOSE_GM_TITLE, CLOSE_GM_CONTENT,
        [] {
            // The order matters: the handler of the event reads the switch from storage, so
            // sending first would leave the buttons visible. The same event announces both on and
            // off.
            LocalStorage::SetBool(LocalStorageKeys::GM_SWITCH_ON, false);
            engine::EventBus::Inst().Send(GmSwitchOnEvent{});
        },
        nullptr, true, "YES");
}

void SettingView::OnClickOpenLogBtn() {
    if (!UIMgr::Inst().CheckViewOpen(LOG_VIEWER)) UIMgr::Inst().OpenView(LOG_VIEWER);
}

void SettingView::OnViewBeginTouch(gui::Vec2 pos) {
    startTouchPos = pos;
}

void SettingView::OnViewEndTouch(gui::Vec2 pos) {
    CheckHandle(pos);
}

// handleIndex stays within 0 to 5. The sixth match raises it to 6, which equals STEPS, so it
// returns to 0 before the switch is stored and announced, and the sequence can be started afresh.
bool SettingView::TestStep(gui::Vec2 endPos) {
    if (!Matches(handles[handleIndex], startTouchPos, endPos)) return false;
    if (++handleIndex == STEPS) {
        handleIndex = 0;
        LocalStorage::SetBool(LocalStorageKeys::GM_SWITCH_ON, true);
        engine::EventBus::Inst().Send(GmSwitchOnEvent{});
    }
    return true;
}

bool SettingView::CheckHandle(gui::Vec2 endPos) {
    if (TestStep(endPos)) return true;
    // A wrong swipe may itself begin the next attempt.
    const bool wasFirst = handleIndex == 0;
    handleIndex = 0;
    // At the first step the swipe has just been tested against that very kind, so a second test
    // could only fail again.
    if (wasFirst) return false;
    // Example: at index 1 a Down is expected, but a level swipe to the right comes. The index
    // drops to 0, the swipe matches Right there, and the index is 1 again. The result is still
    // false, since the swipe missed the step it was meant for.
    TestStep(endPos);
    return false;
}
