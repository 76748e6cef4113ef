/*
 * Shows the button to users without a membership and checks again on each VipDataChangeEvent; the
 * click handler and the event registration both carry this as owner, by which HandleDispose finds
 * and removes them.
 */
#include "home/VipHomeIconCom.h"

#include "economy/VipMgr.h"
#include "engine/EventBus.h"
#include "model/EconomyEvents.h"
#include "platform/SensorsService.h"

void VipHomeIconCom::OnConstruct() {
    gui::GButton::OnConstruct();
    onClick.Add(
        [] {
            VipMgr::Inst().OpenSubscribeView();
            SensorsService::Track("vip_home_btn_click");
        },
        this);
    engine::EventBus::Inst().Register<VipDataChangeEvent>(this,
                                                          [this](const VipDataChangeEvent&) { InitView(); });
    InitView();
}

void VipHomeIconCom::InitView() {
    SetVisible(!VipMgr::Inst().isVip);
}

void VipHomeIconCom::HandleDispose() {
    // Removed before the base class disposes, since the event handler captures this.
    onClick.RemoveOwner(this);
    engine::EventBus::Inst().Unregister<VipDataChangeEvent>(this);
    gui::GButton::HandleDispose();
}
