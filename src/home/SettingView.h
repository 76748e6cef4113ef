#pragma once
// The settings screen: the music and sound switches, the clear-cache entry,
// and the hidden way into the developer tools. Six swipes in a fixed order
// (kinds below) turn the device-local developer switch "gm_switch_on" on,
// which shows three more buttons: the debug panel, switching it off again
// and the in-app log viewer. The unlock progress lives with the screen.
//
// The developer switch's event belongs to the developer tools, a layer above
// this one: the screen announces and hears it through the slots below, which
// the app fills at start-up.
#include <array>
#include <functional>

#include "engine/CallSlot.h"
#include "gui/GuiTypes.h"
#include "ui/BaseView.h"

namespace gui {
class GButton;
class GObject;
}  // namespace gui

// The kinds of swipe of the unlock sequence; comparisons are strict, y grows downwards.
enum class SwipeKind {
    Right = 1,      // end x > start x
    Down = 2,       // end y > start y
    DownLeft = 3,   // below and to the left
    DownRight = 4,  // below and to the right
};

class SettingView : public BaseView {
public:
    static constexpr int STEPS = 6;
    // Kept in docs/devtools.md; change both together.
    static constexpr std::array<SwipeKind, STEPS> UNLOCK_SEQUENCE = {SwipeKind::Right,     SwipeKind::Down,
                                                                     SwipeKind::DownLeft,  SwipeKind::Right,
                                                                     SwipeKind::DownRight, SwipeKind::Down};
    static constexpr const char* CLOSE_GM_TITLE = "Message";
    static constexpr const char* CLOSE_GM_CONTENT = "Do you want to close gm?";

    // The developer tools' log viewer, opened by name.
    static constexpr const char* LOG_VIEWER = "LogViewerView";

    static bool Matches(SwipeKind kind, gui::Vec2 start, gui::Vec2 end);

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;

    void InitBtnState();
    void GmSwitchOnEventHandler();
    void OnClickMusicBtn();
    void OnClickSoundBtn();
    void OnClearCacheClick();
    void OnClickReturnBtn();
    void OnClickGmBtn();
    void OnClickCloseGmBtn();
    void OnClickOpenLogBtn();
    void OnViewBeginTouch(gui::Vec2 pos);
    void OnViewEndTouch(gui::Vec2 pos);
    // Tests the swipe from startTouchPos to endPos against its step; true when it matched.
    bool CheckHandle(gui::Vec2 endPos);

    std::array<SwipeKind, STEPS> handles = UNLOCK_SEQUENCE;
    int handleIndex = 0;
    gui::Vec2 startTouchPos;

    gui::GButton* musicBtn = nullptr;
    gui::GButton* soundBtn = nullptr;
    gui::GObject* itemClear = nullptr;
    gui::GObject* returnBtn = nullptr;
    gui::GObject* gmBtn = nullptr;
    gui::GObject* closeGmBtn = nullptr;
    gui::GObject* openLogBtn = nullptr;

private:
    void ShowGmButtons();
    bool TestStep(gui::Vec2 endPos);
};
