#pragma once
// The root of the UI tree, sized to the design size (portrait 750 x 1334).
// Layers are children ordered by sorting order (views, then toasts, then
// popups, then the global modal wait on top). Pointer input arrives in root
// coordinates and goes to the top-most touchable object under it; presses on
// scroll panes may turn into drags. While the global modal wait shows it
// covers the whole root and swallows all input.
#include <memory>
#include <vector>

#include "engine/Singleton.h"
#include "gui/GComponent.h"

namespace gui {

class ScrollPane;
class GTextInput;

class GRoot : public GComponent, public engine::Singleton<GRoot> {
public:
    ~GRoot() override;
    const char* TypeName() const override { return "GRoot"; }
    static GRoot& Inst() { return engine::Singleton<GRoot>::Inst(); }

    // Sorting orders of the toolkit's own layers.
    static constexpr int POPUP_ORDER = 1000000;
    static constexpr int MODAL_WAIT_ORDER = 2000000;

    // Popups: shown above everything but the modal wait, below `target` when
    // given (above it when it does not fit); a press outside every popup closes them.
    void ShowPopup(std::shared_ptr<GObject> popup, GObject* target = nullptr);
    void HidePopup(GObject* popup = nullptr);  // nullptr: all
    bool HasAnyPopup() const { return !popups_.empty(); }
    void TogglePopup(std::shared_ptr<GObject> popup, GObject* target = nullptr);

    // The global modal wait (UIConfig::globalModalWaiting); blocks all input while shown.
    void ShowModalWait();
    void CloseModalWait();
    bool ModalWaiting() const { return modalWaitShown_; }
    GObject* ModalWaitPane() const { return modalWait_.get(); }

    // Pointer input in root coordinates. With multi-touch off only the first
    // pointer is followed.
    void OnPointerDown(Vec2 point, int touchId = 0);
    void OnPointerMove(Vec2 point, int touchId = 0);
    void OnPointerUp(Vec2 point, int touchId = 0);
    // The mouse wheel or a touchpad scroll over a point.
    void OnMouseWheel(Vec2 point, float delta);
    // Text typed on the keyboard goes to the focused input.
    void OnTextInput(const std::string& utf8);
    void OnBackspace();
    GTextInput* FocusedInput() const { return focusWeak_.expired() ? nullptr : focus_; }
    void SetFocus(GTextInput* input);
    Vec2 TouchPosition() const { return lastPoint_; }
    // The object under a point (what a press there would hit).
    GObject* HitTestAt(Vec2 point);

    // Resets the root for tests: removes every child and popup, closes the
    // modal wait, clears focus and pointer state.
    void Reset();

private:
    friend class engine::Singleton<GRoot>;
    GRoot();
    void ClosePopupsOutside(GObject* hit);
    // Runs one listener kind along the press chain (target first, then its ancestors).
    void Bubble(EventListener GObject::*listener, Vec2 point, int touchId);
    void DispatchClick(Vec2 point, int touchId);
    std::vector<std::shared_ptr<GObject>> LiveChain() const;

    struct Popup {
        std::shared_ptr<GObject> obj;
        std::weak_ptr<GObject> target;
        GObject* targetRaw = nullptr;
    };
    std::vector<Popup> popups_;
    std::weak_ptr<GObject> focusWeak_;
    std::shared_ptr<GObject> modalWait_;
    bool modalWaitShown_ = false;
    GTextInput* focus_ = nullptr;
    bool dispatching_ = false;

    struct Press {
        bool active = false;
        int touchId = 0;
        std::weak_ptr<GObject> target;
        std::vector<std::weak_ptr<GObject>> chain;  // target and its ancestors
        Vec2 start;
        ScrollPane* pane = nullptr;      // the pane that took the drag
        std::vector<ScrollPane*> panes;  // panes under the press, innermost first
        bool dragged = false;
    } press_;
    Vec2 lastPoint_;
};

}  // namespace gui
