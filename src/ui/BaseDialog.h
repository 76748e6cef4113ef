#pragma once
// Base of every dialog: a view with a full-screen dim mask below its UI (the
// "MaskCom" item of the "Base" package) and the dialog open and close
// animations. Each animation shows the global modal wait while it plays.
// Dialog classes that override AddEvent call BaseDialog::AddEvent first.
#include <memory>

#include "ui/BaseView.h"

namespace gui {
class GObject;
class GTweener;
}  // namespace gui

class BaseDialog : public BaseView {
public:
    bool isClickMaskCloseView = false;
    float alpha = 0.8f;
    std::shared_ptr<gui::GObject> mask;

    void ApplySettings(const nlohmann::json& settings) override;
    void Init() override;
    void AddEvent() override;
    void OnViewDestroyed() override;
    void ShowOpenAnim() override;
    void ShowCloseAnim(std::function<void()> cb) override;
    virtual void OnClickMask();

private:
    gui::GTweener* MaskFadeIn();
    gui::GTweener* MaskFadeOut();
};
