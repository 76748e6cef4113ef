#pragma once
// The reading screen's top bar ("top"): the story's title, "Chapter {0} of
// {1}" and the diamond balance ("diamondInfoToken"). It slides in (0.3 s)
// when the reader opens and hides 5 s after each show; a show while shown
// changes nothing, so neither postpones that hide. A touch on "topTouchNode"
// and the tap hand bring it back (the hand not while the cloakroom is open).
// Choices and look pickers show or hide the balance. Every registration and
// the pending hide end with the screen. Main thread only.
#include "engine/GameObject.h"
#include "gui/TimerCallback.h"

namespace gui {
class GObject;
}

class ReadTopUIControl : public engine::Component {
public:
    static constexpr float SLIDE = 500;
    static constexpr float SLIDE_TIME = 0.3f;
    static constexpr float SHOW_TIME = 5;
    static constexpr const char* CLOTH_ROOM_VIEW = "ReadClothRoomView";

    gui::GObject* topGroup = nullptr;
    gui::GObject* topTouchNode = nullptr;
    gui::GObject* novelNameTxt = nullptr;
    gui::GObject* chapterInfoTxt = nullptr;
    gui::GObject* diamondInfoToken = nullptr;
    float topGroupY = 0;
    bool isShowTopGroup = false;

    virtual void Init();
    void OnDestroy() override;
    void ShowTopUI(int param = 0);
    void HideTopUI(int param = 0);
    void UpdateNovelChapterInfo();
    void OnTouchTop();
    void OnHandTipShow();
    void OnSetDiamondInfoTokenState(bool isShow);

    // "Chapter {0} of {1}": the saved index capped at latestChapter.
    static std::string ChapterText(int savedIndex, int latestChapter);

private:
    void RemoveEvent();

    gui::TimerCallback hideTimer;
    bool initialised = false;
};
