/*
 * Connects the settings popup's four buttons to the voice settings, the platform's share call and
 * the UI manager. Init looks the buttons up and shows the current switch states on them. A tap on
 * a switch changes the setting first, and the button then takes the state the setting returned, so
 * the two stay in step.
 */
#include "reader/ReadQuitAlertView.h"

#include "gui/GButton.h"
#include "platform/SDKMgr.h"
#include "ui/UIMgr.h"
#include "ui/VoiceSettiingUtil.h"

// Children are looked up before AddEvent can bind them; a button the layout lacks stays null and
// is passed over everywhere below.
void ReadQuitAlertView::Init() {
    BaseDialog::Init();
    shareBtn = Child<gui::GObject>("shareBtn");
    closeBtn = Child<gui::GObject>("closeBtn");
    musicBtn = Child<gui::GButton>("musicBtn");
    soundBtn = Child<gui::GButton>("soundBtn");
    if (musicBtn) musicBtn->SetSelected(VoiceSettiingUtil::Inst().GetMusicSwitch());
    if (soundBtn) soundBtn->SetSelected(VoiceSettiingUtil::Inst().GetSoundSwitch());
}

void ReadQuitAlertView::AddEvent() {
    BaseDialog::AddEvent();
    if (shareBtn) shareBtn->onClick.Add([this] { OnClickShareBtn(); }, this);
    if (closeBtn) closeBtn->onClick.Add([this] { OnClickCloseBtn(); }, this);
    if (musicBtn) musicBtn->onClick.Add([this] { OnClickMusicBtn(); }, this);
    if (soundBtn) soundBtn->onClick.Add([this] { OnClickSoundBtn(); }, this);
}

// AddEvent named this as the owner of each handler, so one RemoveOwner per button is enough. The
// casts give the list a single element type.
void ReadQuitAlertView::RemoveEvent() {
    for (gui::GObject* button :
         {shareBtn, closeBtn, static_cast<gui::GObject*>(musicBtn), static_cast<gui::GObject*>(soundBtn)})
        if (button) button->onClick.RemoveOwner(this);
    BaseDialog::RemoveEvent();
}

void ReadQuitAlertView::OnClickShareBtn() {
    SDKMgr::Inst().Share(SDKMgr::Inst().GetShareText(), "");
}

void ReadQuitAlertView::OnClickCloseBtn() {
    UIMgr::Inst().CloseView(VIEW_NAME);
}

void ReadQuitAlertView::OnClickMusicBtn() {
    const bool on = VoiceSettiingUtil::Inst().ChangeMusicSwitch();
    if (musicBtn) musicBtn->SetSelected(on);
}

void ReadQuitAlertView::OnClickSoundBtn() {
    const bool on = VoiceSettiingUtil::Inst().ChangeSoundSwitch();
    if (soundBtn) soundBtn->SetSelected(on);
}
