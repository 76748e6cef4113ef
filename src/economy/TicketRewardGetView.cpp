#include "economy/TicketRewardGetView.h"

#include "economy/TopResFlyAnimMgr.h"
#include "gui/GButton.h"
#include "gui/GTween.h"
#include "ui/UIMgr.h"

void TicketRewardGetView::ApplySettings(const nlohmann::json& settings) {
    BaseDialog::ApplySettings(settings);
    isClickMaskCloseView = false;
}

void TicketRewardGetView::Init() {
    BaseDialog::Init();
    confirmBtn = Child<gui::GButton>("confirmBtn");
    numTxt = Child<gui::GObject>("numTxt");
    lightBg = Child<gui::GObject>("light");
    CallLater(0.3f, gui::TimerCallback(this, "LightTurn", [this] {
                  if (!lightBg) return;
                  lightBg->SetRotation(0);
                  lightBg->TweenRotate(360, 4)->SetEase(gui::EaseType::Linear)->SetRepeat(-1);
              }));
}

void TicketRewardGetView::AddEvent() {
    BaseDialog::AddEvent();
    if (confirmBtn) confirmBtn->onClick.Add([this] { OnClickConfirmBtn(); }, this);
}

void TicketRewardGetView::OnViewDestroyed() {
    if (lightBg) gui::GTween::Kill(lightBg);
    BaseDialog::OnViewDestroyed();
}

void TicketRewardGetView::SetInfo(int32_t num, std::function<void()> callback) {
    if (numTxt) numTxt->SetText("x " + std::to_string(num));
    cb = std::move(callback);
    rewardNum = num;
}

void TicketRewardGetView::OnClickConfirmBtn() {
    if (confirmed) return;
    confirmed = true;
    std::function<void()> confirm = std::move(cb);
    cb = nullptr;
    if (confirm) confirm();
    const int32_t num = rewardNum;
    UIMgr::Inst().CloseView(this);
    TopResFlyAnimMgr::Inst().ShowTicketFlyAnim({0, 0}, num);
}
