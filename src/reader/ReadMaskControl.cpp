#include "reader/ReadMaskControl.h"

#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/GTween.h"
#include "gui/UIPanel.h"

void ReadMaskControl::Init() {
    auto* panel = Owner().GetComponent<gui::UIPanel>();
    ui = panel ? panel->ui() : nullptr;
    fullMask = ui ? ui->GetChild("fullMask") : nullptr;
    if (!fullMask) {
        engine::LogError("ReadMaskControl: the reading screen has no fullMask");
        return;
    }
    fullMask->SetVisible(false);
    fullMask->SetAlpha(0);
    isExecuteFadeOut = false;
    MaskFadeOut();
}

void ReadMaskControl::MaskFadeOut() {
    if (!fullMask) return;
    fullMask->SetVisible(true);
    fullMask->SetAlpha(1);
    isExecuteFadeOut = true;
    fullMask->TweenFade(0, 1)->SetEase(gui::EaseType::SineIn)->OnComplete([this] {
        isExecuteFadeOut = false;
        fullMask->SetVisible(false);
    });
}

engine::Routine ReadMaskControl::ShowFullScreenMask() {
    if (!fullMask) co_return;
    gui::GTween::Kill(fullMask);
    isExecuteFadeOut = false;
    const int change = ++changes;
    fullMask->SetVisible(true);
    fullMask->SetAlpha(0);
    fullMask->TweenFade(1, 1.5f)->SetEase(gui::EaseType::SineOut)->OnComplete([this, change] {
        blackChange = change;
    });
    gui::GTween::To(1.0f, 0.0f, 2.5f)
        ->SetTarget(fullMask, gui::TweenPropType::Alpha)
        ->SetEase(gui::EaseType::SineOut)
        ->SetDelay(2)
        ->OnComplete([this] { fullMask->SetVisible(false); });
    // A later change replaces this one's tweens; its black ends this wait too.
    engine::WaitUntil black{[this, change] { return blackChange >= change; }};
    co_await std::move(black);
}

void ReadMaskControl::OnDestroy() {
    isExecuteFadeOut = false;
    if (fullMask) gui::GTween::Kill(fullMask);
}
