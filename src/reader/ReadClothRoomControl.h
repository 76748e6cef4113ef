#pragma once
// The cloakroom entry on the reading screen ("clothRoomTouchCom"): shown on
// the leading role's speech lines of a story with wardrobe offers; before the
// second chapter it shows "greyIcon" (a toast says it is locked), later
// "clothRoomBtn", which opens "ReadClothRoomView". Entering chapter index 1
// announces the cloakroom. When the view closes the shown figure is redrawn.
// Main thread only.
#include "engine/GameObject.h"
#include "model/ChapterChat.h"

namespace gui {
class GObject;
}  // namespace gui

class ReadClothRoomControl : public engine::Component {
public:
    static constexpr float TOAST_SECONDS = 1.5f;
    static constexpr const char* LOCKED_TOAST = "Sorry, the cloakroom hasn't been unlocked yet";
    static constexpr const char* UNLOCKED_TOAST = "Cloakroom function activated";

    ~ReadClothRoomControl() override;

    gui::GObject* content = nullptr;
    gui::GObject* com = nullptr;
    gui::GObject* greyIcon = nullptr;
    gui::GObject* clothRoomBtn = nullptr;
    bool isHadData = false;

    virtual void Init();
    void AddEvent();
    void RemoveEvent();
    void UpdateInfo(const ChapterChatPtr& chat);
    void CheckShowUnlockToast();
    void OnClickGreyIcon();
    void OnClickClothRoomBtn();

protected:
    void OnDestroy() override;
};
