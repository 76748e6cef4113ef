/*
 * Shows one reward at a time and runs its callback after the close animation. SetInfo fills the
 * dialog and arms the button, AddDataToList queues further rewards, and CheckClose either shows
 * the next one or closes the view. The taking flag spans this cycle: a tap sets it and the next
 * SetInfo clears it.
 */
#include "economy/RewardGetBaseView.h"

#include "gui/Controller.h"
#include "gui/GButton.h"
#include "gui/GTween.h"
#include "ui/UIMgr.h"

// Set after the base has applied the settings, so that they cannot turn closing by the mask back
// on.
void RewardGetBaseView::ApplySettings(const nlohmann::json& settings) {
    BaseDialog::ApplySettings(settings);
    isClickMaskCloseView = false;
}

void RewardGetBaseView::Init() {
    BaseDialog::Init();
    getRewardBtn = Child<gui::GButton>("getRewardBtn");
    diamondCount = Child<gui::GObject>("diamondCount");
    ticketCount = Child<gui::GObject>("ticketCount");
    infoTxt = Child<gui::GObject>("infoTxt");
    starBg = Child<gui::GObject>("starBg");
    dimaond = Child<gui::GObject>("dimaond");
    ticket = Child<gui::GObject>("ticket");
    state = ui ? ui->GetController("state") : nullptr;
    if (dimaond) diamondBase = dimaond->ScaleX();
    if (ticket) ticketBase = ticket->ScaleX();
}

void RewardGetBaseView::AddEvent() {
    BaseDialog::AddEvent();
    if (getRewardBtn) getRewardBtn->onClick.Add([this] { OnClickConfirmBtn(); }, this);
}

// The endless star turn and the icon pulses work on raw object pointers, so they are killed before
// the base tears the view down.
void RewardGetBaseView::OnViewDestroyed() {
    for (gui::GObject* object : {starBg, dimaond, ticket})
        if (object) gui::GTween::Kill(object);
    BaseDialog::OnViewDestroyed();
}

void RewardGetBaseView::SetInfo(int32_t diamonds, int32_t tickets, std::function<void()> callback,
                                const std::string& infoStr) {
    taking = false;
    if (diamondCount) diamondCount->SetText("+ " + std::to_string(diamonds));
    if (ticketCount) ticketCount->SetText("+ " + std::to_string(tickets));
    if (infoTxt) infoTxt->SetText(infoStr);
    cb = std::move(callback);
    // Amounts (20, 0) select "diamond", (0, 1) "ticket" and (15, 1) "all". Two zeros also give
    // "diamond", as tickets are tested first.
    if (state) state->SetSelectedPage(tickets <= 0 ? "diamond" : diamonds <= 0 ? "ticket" : "all");
    SetIconAnim(dimaond);
    SetIconAnim(ticket);
    CallLater(0.3f, gui::TimerCallback(this, "StarTurn", [this] {
                  if (!starBg) return;
                  // A queued reward reuses the same star, so the former endless turn is killed
                  // before another starts.
                  gui::GTween::Kill(starBg);
                  starBg->SetRotation(0);
                  starBg->TweenRotate(360, 4)->SetEase(gui::EaseType::Linear)->SetRepeat(-1);
              }));
}

void RewardGetBaseView::AddDataToList(int32_t diamonds, int32_t tickets, std::function<void()> callback,
                                      const std::string& infoStr) {
    dataList.push_back({diamonds, tickets, std::move(callback), infoStr});
}

void RewardGetBaseView::CheckClose() {
    if (dataList.empty()) {
        UIMgr::Inst().CloseView(this);
        return;
    }
    RewardGetBaseViewData next = std::move(dataList.front());
    dataList.pop_front();
    SetInfo(next.diamondCount, next.ticketCount, std::move(next.cb), next.infoStr);
    ShowOpenAnim();
}

void RewardGetBaseView::OnClickConfirmBtn() {
    // One take per reward: a tap while the close animation plays would credit it again.
    if (taking) return;
    taking = true;
    ShowCloseAnim([this] {
        // The callback is moved out and cb cleared before the call, so a reward can run only once.
        // CheckClose comes after it, so a reward the callback queues here is shown before the
        // dialog can close.
        std::function<void()> take = std::move(cb);
        cb = nullptr;
        if (take) take();
        CheckClose();
    });
}

void RewardGetBaseView::SetIconAnim(gui::GObject* image) {
    if (!image) return;
    const float base = image == dimaond ? diamondBase : ticketBase;
    gui::GTween::Kill(image);
    image->SetScale(base, base);
    // The icon grows by a fifth and shrinks back: a base of 0.5 goes to 0.6 in 0.56 s and returns
    // in 0.31 s.
    image->TweenScale({base * 1.2f, base * 1.2f}, 0.56f)->OnComplete([image, base] {
        image->TweenScale({base, base}, 0.31f);
    });
}
