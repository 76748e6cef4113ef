#include "ui/RewardToastView.h"

#include <string>

#include "gui/GComponent.h"
#include "gui/Transition.h"
#include "ui/UIMgr.h"

void RewardToastView::Init() {
    BaseView::Init();
    if (auto* toast = Child<gui::GComponent>("toast")) {
        diamondCountTxt = toast->GetChild<gui::GObject>("diamondCount");
        ticketCountTxt = toast->GetChild<gui::GObject>("ticketCount");
        ticket = toast->GetChild<gui::GObject>("ticket");
        diamond = toast->GetChild<gui::GObject>("diamond");
    }
    if (ui) showAnim = ui->GetTransition("showAnim");
}

void RewardToastView::Show(int ticketCount, int diamondCount) {
    if (ticketCountTxt) {
        ticketCountTxt->SetText("+" + std::to_string(ticketCount));
        ticketCountTxt->SetVisible(ticketCount > 0);
    }
    if (ticket) ticket->SetVisible(ticketCount > 0);
    if (diamondCountTxt) {
        diamondCountTxt->SetText("+" + std::to_string(diamondCount));
        diamondCountTxt->SetVisible(diamondCount > 0);
    }
    if (diamond) diamond->SetVisible(diamondCount > 0);
    auto close = [this] { UIMgr::Inst().CloseToast(&Owner()); };
    if (!showAnim) {
        // Without its animation the toast still goes, on the next frame.
        CallLater(gui::TimerCallback(this, "Close", close));
        return;
    }
    showAnim->Stop();
    showAnim->Play(close);
}
