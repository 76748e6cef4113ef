/*
 * Starts a timer when the dialog opens; when it fires, the closing animation plays, and its
 * callback removes the dialog and sends the close event with the product.
 */
#include "economy/PurchaseSuccessView.h"

#include "economy/TopResFlyAnimMgr.h"
#include "engine/EventBus.h"
#include "model/EconomyEvents.h"
#include "ui/UIMgr.h"

void PurchaseSuccessView::Init() {
    BaseDialog::Init();
    CallLater(SHOW_SECONDS,
              gui::TimerCallback(this, "PurchaseSuccessView.CloseView", [this] { CloseView(); }));
}

void PurchaseSuccessView::CloseView() {
    // A copy, so a SetProduct call during the animation cannot change which product the event
    // names.
    const PurchaseProductPtr shown = product;
    ShowCloseAnim([this, shown] {
        UIMgr::Inst().CloseView(this);
        engine::EventBus::Inst().Send(BuySuccessViewCloseEvent{true, shown});
    });
    // The gain flies while the dialog closes; a day pass has none.
    if (shown) TopResFlyAnimMgr::Inst().ShowAnimByCount(shown->DiamondCount(), shown->TicketCount(), nullptr);
}
