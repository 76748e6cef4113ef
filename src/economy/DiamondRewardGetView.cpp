/*
 * Pays out a fixed diamond reward when its button is clicked and announces the claim on the event
 * bus. Init looks up the children and starts the star animation, AddEvent wires the button, and
 * the click handler credits, notifies, closes and then starts the flying-diamond effect.
 */
#include "economy/DiamondRewardGetView.h"

#include "account/Player.h"
#include "economy/TopResFlyAnimMgr.h"
#include "engine/EventBus.h"
#include "gui/GButton.h"
#include "gui/GTween.h"
#include "model/EconomyEvents.h"
#include "platform/SDKMgr.h"
#include "ui/UIMgr.h"

void DiamondRewardGetView::ApplySettings(const nlohmann::json& settings) {
    BaseDialog::ApplySettings(settings);
    isClickMaskCloseView = false;
}

void DiamondRewardGetView::Init() {
    BaseDialog::Init();
    getRewardBtn = Child<gui::GButton>("getRewardBtn");
    starBg = Child<gui::GObject>("starBg");
    stars = Child<gui::GObject>("stars");
    if (starBg) starBg->SetVisible(false);
    if (stars)
        stars->TweenScale({1.2f, 1.2f}, 0.56f)->OnComplete([s = stars] { s->TweenScale({1, 1}, 0.31f); });
    // The background was hidden above and appears 0.3 seconds later, already turning one full
    // circle every 4 seconds.
    CallLater(0.3f, gui::TimerCallback(this, "StarTurn", [this] {
                  if (!starBg) return;
                  starBg->SetVisible(true);
                  starBg->SetRotation(0);
                  starBg->TweenRotate(360, 4)->SetEase(gui::EaseType::Linear)->SetRepeat(-1);
              }));
}

void DiamondRewardGetView::AddEvent() {
    BaseDialog::AddEvent();
    if (getRewardBtn) getRewardBtn->onClick.Add([this] { OnGetRewardBtnClick(); }, this);
}

// The background's turn repeats without end, so the tweens are killed before the base class
// finishes the teardown.
void DiamondRewardGetView::OnViewDestroyed() {
    if (stars) gui::GTween::Kill(stars);
    if (starBg) gui::GTween::Kill(starBg);
    BaseDialog::OnViewDestroyed();
}

void DiamondRewardGetView::OnGetRewardBtnClick() {
    // Set before the credit, so a second click while the view closes adds nothing.
    if (taken) return;
    taken = true;
    Player::Inst().AddDiamond(diamondCnt, false);
    SDKMgr::Inst().ShowToast("Received");
    engine::EventBus::Inst().Send(OnGetAdRewardEvent{});
    UIMgr::Inst().CloseView(this);
    TopResFlyAnimMgr::Inst().ShowDiamondFlyAnim({0, 0}, diamondCnt);
}
