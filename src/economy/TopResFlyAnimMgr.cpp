#include "economy/TopResFlyAnimMgr.h"

#include "economy/TopResFlyAnimView.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GRoot.h"
#include "gui/UIPanel.h"
#include "model/EconomyEvents.h"
#include "ui/UIMgr.h"

void TopResFlyAnimMgr::InitData() {
    isShowingDiamondAnim = false;
    isShowingTicketAnim = false;
    diamondRewardCount = 0;
    ticketRewardCount = 0;
}

void TopResFlyAnimMgr::AddEvent() {
    auto& bus = engine::EventBus::Inst();
    bus.Register<ShowTicketFlyAnim_Response_Node_Event>(
        this, [this](const ShowTicketFlyAnim_Response_Node_Event& e) { TicketFlyAnim_Response_Node(e); });
    bus.Register<ShowDiamondFlyAnim_Response_Node_Event>(
        this, [this](const ShowDiamondFlyAnim_Response_Node_Event& e) { DiamondFlyAnim_Response_Node(e); });
}

gui::Vec2 TopResFlyAnimMgr::ScreenCentre() {
    const auto width = static_cast<int>(gui::GRoot::Inst().Width());
    const auto height = static_cast<int>(gui::GRoot::Inst().Height());
    return {static_cast<float>(width / 2), static_cast<float>(height / 2)};
}

bool TopResFlyAnimMgr::ShowAnimByCount(int32_t diamondCount, int32_t ticketCount, std::function<void()> cb) {
    if (diamondCount <= 0 && ticketCount <= 0) return false;
    const bool diamondsFlying = isShowingDiamondAnim;
    const bool ticketsFlying = isShowingTicketAnim;
    if (diamondCount > 0 && ticketCount > 0) {
        const auto width = static_cast<int>(gui::GRoot::Inst().Width());
        const auto height = static_cast<int>(gui::GRoot::Inst().Height());
        ShowDiamondFlyAnim({static_cast<float>(width * 3 / 4), static_cast<float>(height / 2)}, diamondCount);
        ShowTicketFlyAnim({static_cast<float>(width / 4), static_cast<float>(height / 2)}, ticketCount);
    } else if (diamondCount > 0) {
        ShowDiamondFlyAnim({0, 0}, diamondCount);
    } else {
        ShowTicketFlyAnim({0, 0}, ticketCount);
    }
    finishCb = std::move(cb);
    return (diamondCount > 0 && !diamondsFlying && isShowingDiamondAnim) ||
           (ticketCount > 0 && !ticketsFlying && isShowingTicketAnim);
}

void TopResFlyAnimMgr::ShowDiamondFlyAnim(gui::Vec2 screenPos, int32_t count) {
    if (isShowingDiamondAnim) return;
    diamondStartScreenPos = screenPos.x == 0 && screenPos.y == 0 ? ScreenCentre() : screenPos;
    diamondRewardCount = count;
    engine::EventBus::Inst().Send(ShowDiamondFlyAnim_Get_Node_Event{});
}

void TopResFlyAnimMgr::ShowTicketFlyAnim(gui::Vec2 screenPos, int32_t count) {
    if (isShowingTicketAnim) return;
    ticketStartScreenPos = screenPos.x == 0 && screenPos.y == 0 ? ScreenCentre() : screenPos;
    ticketRewardCount = count;
    engine::EventBus::Inst().Send(ShowTicketFlyAnim_Get_Node_Event{});
}

void TopResFlyAnimMgr::DiamondFlyAnim_Response_Node(const ShowDiamondFlyAnim_Response_Node_Event& info) {
    if (isShowingDiamondAnim) return;
    TopResFlyAnimView* view = GetTopResFlyAnimView();
    if (!view) return;
    isShowingDiamondAnim = true;
    view->ShowDiamondFlyAnim(diamondStartScreenPos, info, diamondRewardCount);
}

void TopResFlyAnimMgr::TicketFlyAnim_Response_Node(const ShowTicketFlyAnim_Response_Node_Event& info) {
    if (isShowingTicketAnim) return;
    TopResFlyAnimView* view = GetTopResFlyAnimView();
    if (!view) return;
    isShowingTicketAnim = true;
    view->ShowTicketFlyAnim(ticketStartScreenPos, info, ticketRewardCount);
}

TopResFlyAnimView* TopResFlyAnimMgr::GetTopResFlyAnimView() {
    gui::UIPanel* panel = UIMgr::Inst().OpenView(VIEW_NAME);
    TopResFlyAnimView* view = panel ? panel->Owner().GetComponent<TopResFlyAnimView>() : nullptr;
    if (!view) engine::LogError("TopResFlyAnimMgr: the fly overlay could not be opened");
    return view;
}

void TopResFlyAnimMgr::SetAnimTagEnd() {
    isShowingDiamondAnim = false;
    isShowingTicketAnim = false;
    std::function<void()> cb = std::move(finishCb);
    finishCb = nullptr;
    if (cb) cb();
}
