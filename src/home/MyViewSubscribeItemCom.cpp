/*
 * Keeps a button's page in step with the membership flag. OnConstruct binds the tap and the event
 * and paints the first state, UpdateState repaints on each change, and HandleDispose undoes both
 * bindings.
 */
#include "home/MyViewSubscribeItemCom.h"

#include "economy/VipMgr.h"
#include "engine/EventBus.h"
#include "gui/Controller.h"
#include "model/EconomyEvents.h"
#include "platform/SensorsService.h"

void MyViewSubscribeItemCom::OnConstruct() {
    gui::GButton::OnConstruct();
    controller = GetController("state");
    onClick.Add(
        [] {
            VipMgr::Inst().OpenSubscribeView();
            SensorsService::Track("vip_my_btn_click");
        },
        this);
    engine::EventBus::Inst().Register<VipDataChangeEvent>(
        this, [this](const VipDataChangeEvent&) { UpdateState(); });
    UpdateState();
}

void MyViewSubscribeItemCom::UpdateState() {
    if (controller) controller->SetSelectedPage(VipMgr::Inst().isVip ? "hadBuy" : "unBuy");
}

void MyViewSubscribeItemCom::HandleDispose() {
    onClick.RemoveOwner(this);
    // The handler captures this, so it has to go before the button does.
    engine::EventBus::Inst().Unregister<VipDataChangeEvent>(this);
    gui::GButton::HandleDispose();
}
