#include "ui/BaseDialog.h"

#include "engine/Log.h"
#include "gui/GRoot.h"
#include "gui/GTween.h"
#include "gui/UIPackage.h"
#include "gui/UIPanel.h"

namespace {
// Where a dialog enters from and leaves to, below the bottom edge.
constexpr float OFFSCREEN_Y = 850;
}  // namespace

void BaseDialog::ApplySettings(const nlohmann::json& settings) {
    BaseView::ApplySettings(settings);
    if (!settings.is_object()) return;
    if (settings.contains("isClickMaskCloseView") && settings["isClickMaskCloseView"].is_boolean())
        isClickMaskCloseView = settings["isClickMaskCloseView"].get<bool>();
}

void BaseDialog::Init() {
    BaseView::Init();
    gui::GComponent* container = panel ? panel->container() : nullptr;
    if (!container) return;
    mask = gui::UIPackage::CreateObject("Base", "MaskCom");
    if (!mask) {
        engine::LogError("BaseDialog: no MaskCom in the Base package for " + ViewName());
        return;
    }
    mask->SetName("mask");
    mask->MakeFullScreen();
    container->AddChildAt(mask, 0);
    mask->SetXY(0, 0);
    mask->SetAlpha(alpha);
}

void BaseDialog::AddEvent() {
    if (!isClickMaskCloseView || !mask) return;
    // Taps beside the dialog's content reach the mask.
    if (ui) ui->SetOpaque(false);
    mask->onClick.Add([this] { OnClickMask(); }, this);
}

void BaseDialog::OnViewDestroyed() {
    BaseView::OnViewDestroyed();
    if (mask) {
        mask->Dispose();
        mask.reset();
    }
}

void BaseDialog::OnClickMask() {
    ShowCloseAnim([this] { OnCloseClick(); });
}

gui::GTweener* BaseDialog::MaskFadeIn() {
    if (!mask) return nullptr;
    mask->SetAlpha(0);
    return mask->TweenFade(alpha, duration)->SetEase(gui::EaseType::SineOut);
}

gui::GTweener* BaseDialog::MaskFadeOut() {
    if (!mask) return nullptr;
    mask->SetAlpha(alpha);
    return mask->TweenFade(0, duration)->SetEase(gui::EaseType::SineOut);
}

void BaseDialog::ShowOpenAnim() {
    if (!ui) return;
    switch (openAnimType) {
        case OpenAnimType::FadeIn: {
            auto release = HoldModalWait();
            ui->SetAlpha(0);
            ui->TweenFade(1, duration)->SetEase(gui::EaseType::SineOut)->OnComplete(release);
            break;
        }
        case OpenAnimType::ScaleLarge: {
            auto release = HoldModalWait();
            MaskFadeIn();
            ui->SetScale(0, 0);
            ui->TweenScale({1, 1}, duration)->SetEase(gui::EaseType::BackOut)->OnComplete(release);
            break;
        }
        case OpenAnimType::MoveUp: {
            auto release = HoldModalWait();
            MaskFadeIn();
            ui->SetAlpha(0);
            CallLater(0.001f, gui::TimerCallback(this, "MoveUpIn", [this, release] {
                          if (!ui) return release();
                          ui->SetAlpha(1);
                          ui->SetXY(0, OFFSCREEN_Y);
                          ui->TweenMoveY(0, duration)->SetEase(gui::EaseType::QuadOut)->OnComplete(release);
                      }));
            break;
        }
        case OpenAnimType::OnlyMaskFadeIn:
            if (!mask) break;
            MaskFadeIn()->OnComplete(HoldModalWait());
            break;
        case OpenAnimType::NoEffect:
        case OpenAnimType::MoveLeft:
            break;
    }
}

void BaseDialog::ShowCloseAnim(std::function<void()> cb) {
    if (!ui) {
        if (cb) cb();
        return;
    }
    auto finishing = [this, cb] {
        return [release = HoldModalWait(), cb] {
            release();
            if (cb) cb();
        };
    };
    switch (closeAnimType) {
        case CloseAnimType::FadeOut: {
            auto finish = finishing();
            MaskFadeOut();
            ui->SetAlpha(1);
            ui->TweenFade(0, duration)->SetEase(gui::EaseType::SineIn)->OnComplete(finish);
            return;
        }
        case CloseAnimType::ScaleSmall: {
            auto finish = finishing();
            MaskFadeOut();
            ui->SetScale(1, 1);
            ui->TweenScale({0, 0}, duration)->SetEase(gui::EaseType::BackIn)->OnComplete(finish);
            return;
        }
        case CloseAnimType::MoveDown: {
            auto finish = finishing();
            MaskFadeOut();
            ui->TweenMove({0, OFFSCREEN_Y}, duration)->SetEase(gui::EaseType::QuadOut)->OnComplete(finish);
            return;
        }
        case CloseAnimType::OnlyMaskFadeOut:
            if (mask) {
                auto finish = finishing();
                MaskFadeOut()->OnComplete(finish);
                return;
            }
            break;
        case CloseAnimType::NoEffect:
        case CloseAnimType::MoveRight:
            // MoveRight is for plain views; a dialog given it closes at once instead of never.
            break;
    }
    if (cb) cb();
}
