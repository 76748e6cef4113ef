#include "ui/TextToastView.h"

#include "gui/GComponent.h"
#include "gui/Transition.h"
#include "ui/UIMgr.h"

void TextToastView::Init() {
    BaseView::Init();
    if (auto* toast = Child<gui::GComponent>("toast")) contentTxt = toast->GetChild<gui::GObject>("content");
    if (ui) {
        showAnim = ui->GetTransition("showAnim");
        hideAnim = ui->GetTransition("hideAnim");
    }
}

void TextToastView::Show(const std::string& tipTxt, float timeout) {
    if (contentTxt) contentTxt->SetText(tipTxt);
    if (showAnim) {
        showAnim->Stop();
        showAnim->Play();
    }
    CallLater(timeout, gui::TimerCallback(this, "Hide", [this] { Hide(); }));
}

void TextToastView::Hide() {
    auto close = [this] { UIMgr::Inst().CloseToast(&Owner()); };
    if (!hideAnim) {
        close();
        return;
    }
    hideAnim->Stop();
    hideAnim->Play(close);
}
