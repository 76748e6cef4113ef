#pragma once
// Base of every screen opened by name on the view stack (UIMgr).
//
// A view lives on the scene object made from its template: the object also
// carries the template's gui::UIPanel, whose root component is `ui`. The
// creation hook (OnViewCreated: Init, AddEvent, ShowOpenAnim) runs once, as
// the view is instantiated; OnViewDestroyed runs when the object is destroyed
// (at the end of the frame of CloseView), unregisters the listeners, recycles
// the loader handle and removes every timer the view started, so no callback
// of a closed view runs later.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "gui/TimerCallback.h"

namespace gui {
class GComponent;
class UIPanel;
}  // namespace gui
class ResLoader;

enum class OpenAnimType {
    NoEffect = 1,
    FadeIn = 2,
    ScaleLarge = 3,
    MoveLeft = 4,
    MoveUp = 5,
    OnlyMaskFadeIn = 6
};
enum class CloseAnimType {
    NoEffect = 1,
    FadeOut = 2,
    ScaleSmall = 3,
    MoveRight = 4,
    MoveDown = 5,
    OnlyMaskFadeOut = 6
};

// Template texts ("FadeIn") or numbers (2); unknown values give NoEffect.
OpenAnimType ParseOpenAnimType(const nlohmann::json& value);
CloseAnimType ParseCloseAnimType(const nlohmann::json& value);

class BaseView : public engine::Component {
public:
    BaseView();
    ~BaseView() override;

    gui::UIPanel* panel = nullptr;
    gui::GComponent* ui = nullptr;
    std::shared_ptr<ResLoader> mResLoader;
    OpenAnimType openAnimType = OpenAnimType::NoEffect;
    CloseAnimType closeAnimType = CloseAnimType::NoEffect;
    float duration = 0.25f;
    std::vector<gui::TimerCallback> cbList;

    // The name the view was opened by (its object's name).
    const std::string& ViewName() const { return Owner().Name(); }

    // Settings of the view's entry in its template (animation types, duration, ...).
    virtual void ApplySettings(const nlohmann::json& settings);

    virtual void OnViewCreated();
    virtual void Init();
    virtual void Adapative();
    virtual void AddEvent() {}
    virtual void RemoveEvent() {}
    virtual void OnViewDestroyed();
    virtual void OnCloseClick();
    virtual void ShowOpenAnim();
    virtual void ShowCloseAnim(std::function<void()> cb);

    // UI timers that die with the view. A timer is identified by its callback:
    // starting one that runs already replaces it.
    void CallLater(float delay, gui::TimerCallback cb);
    void CallLater(gui::TimerCallback cb);
    // repeat 0: until removed.
    void StartTimer(float interval, int repeat, gui::TimerCallback cb);
    void RemoveTimer(const gui::TimerCallback& cb);
    // Stops every timer of the view. UIMgr calls it when the view is closed: the
    // object lives to the frame's end, but its package may already be unloaded.
    void StopTimers();

    // The creation hook runs once: UIMgr calls it while instantiating, the engine's Awake is a fallback.
    void Awake() override;
    void OnDestroy() override;
    bool Created() const { return created_; }
    // Whether the engine has run this component's creation hook.
    bool Awoken() const { return awoken_; }

    // A named child of `ui`, typed; nullptr with an error naming the view and the child.
    template <class T>
    T* Child(const std::string& name) const;

protected:
    // The UI root's width (for slides).
    static float RootWidth();
    void Remember(const gui::TimerCallback& cb);
    // Shows the global modal wait for one animation of this view; the returned
    // callback lets go of it (once). The wait closes when the view's last hold
    // goes, or when the view is destroyed still holding it: its tweens and timers
    // then die without their completion.
    std::function<void()> HoldModalWait();

private:
    std::shared_ptr<int> modalHolds_ = std::make_shared<int>(0);
    bool created_ = false;
    bool awoken_ = false;
    bool destroyed_ = false;
};

#include "gui/GComponent.h"

template <class T>
T* BaseView::Child(const std::string& name) const {
    if (!ui) return nullptr;
    return ui->GetChild<T>(name);
}
