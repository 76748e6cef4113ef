#include "home/BaseTokenBar.h"

#include "account/Player.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GRoot.h"
#include "home/EconomyLink.h"
#include "model/AccountEvents.h"
#include "platform/SensorsAttrs.h"
#include "platform/SensorsService.h"
#include "ui/UIMgr.h"

namespace {

// The fly animation keeps its targets alive while it flies.
std::shared_ptr<gui::GObject> Shared(gui::GObject* object) {
    return object ? object->shared_from_this() : nullptr;
}

}  // namespace

void BaseTokenBar::ApplySettings(const nlohmann::json& settings) {
    BaseView::ApplySettings(settings);
    if (settings.contains("srcType") && settings["srcType"].is_string()) srcType = settings["srcType"];
    if (settings.contains("isShowdrawerBtn") && settings["isShowdrawerBtn"].is_boolean())
        isShowdrawerBtn = settings["isShowdrawerBtn"];
    if (settings.contains("tokenLocation")) {
        const auto& v = settings["tokenLocation"];
        if (v == "Read" || v == 1) tokenLocation = TokenLocation::Read;
        if (v == "Home" || v == 0) tokenLocation = TokenLocation::Home;
    }
}

void BaseTokenBar::Init() {
    BaseView::Init();
    com = ui ? ui->GetChild<gui::GComponent>("topToken") : nullptr;
    if (!com) {
        isFind = false;
        return;
    }
    drawerBtn = com->GetChild("drawerBtn");
    if (auto* inner = com->GetChild<gui::GComponent>("topToken")) {
        ticketIcon = inner->GetChild("ticketIcon");
        diamondIcon = inner->GetChild("diamondIcon");
        ticketNode = inner->GetChild("ticketNode");
        diamondNode = inner->GetChild("diamondNode");
        ticketBtn = inner->GetChild("ticketBtn");
        diamondBtn = inner->GetChild("diamondBtn");
        tickTxt = inner->GetChild("tickTxt");
        diamondTxt = inner->GetChild("diamondTxt");
    }
    if (drawerBtn) drawerBtn->SetVisible(isShowdrawerBtn);
}

void BaseTokenBar::SetEnabled(bool on) {
    if (on == enabled) return;
    if (on)
        AddEvent();
    else
        RemoveEvent();
}

void BaseTokenBar::AddEvent() {
    if (!isFind || enabled) return;
    enabled = true;
    for (gui::GObject* obj : {ticketNode, ticketBtn})
        if (obj) obj->onClick.Add([this] { OnClickTicketNode(); }, this);
    for (gui::GObject* obj : {diamondNode, diamondBtn})
        if (obj) obj->onClick.Add([this] { OnClickDiamondNode(); }, this);
    if (drawerBtn && !drawerHandlerAdded) {
        drawerHandlerAdded = true;
        drawerBtn->onClick.Add([this] { OnClickDrawerBtn(); }, this);
    }
    auto& bus = engine::EventBus::Inst();
    bus.Register<PlayerTicketChangedEvent>(
        this, [this](const PlayerTicketChangedEvent&) { PlayerTicketChanged(); });
    bus.Register<PlayerDiamondChangedEvent>(
        this, [this](const PlayerDiamondChangedEvent&) { PlayerDiamondChanged(); });
    PlayerTicketChanged();
    PlayerDiamondChanged();
    bus.Register<ShowTicketFlyAnim_Get_Node_Event>(this, [this](const ShowTicketFlyAnim_Get_Node_Event&) {
        if (IsInScreen())
            engine::EventBus::Inst().Send(
                ShowTicketFlyAnim_Response_Node_Event{Shared(ticketIcon), Shared(tickTxt), tokenLocation});
    });
    bus.Register<ShowDiamondFlyAnim_Get_Node_Event>(this, [this](const ShowDiamondFlyAnim_Get_Node_Event&) {
        if (IsInScreen())
            engine::EventBus::Inst().Send(ShowDiamondFlyAnim_Response_Node_Event{
                Shared(diamondIcon), Shared(diamondTxt), tokenLocation});
    });
}

void BaseTokenBar::RemoveEvent() {
    if (!isFind || !enabled) return;
    enabled = false;
    for (gui::GObject* obj : {ticketNode, diamondNode, ticketBtn, diamondBtn})
        if (obj) obj->onClick.RemoveOwner(this);
    auto& bus = engine::EventBus::Inst();
    bus.Unregister<PlayerTicketChangedEvent>(this);
    bus.Unregister<PlayerDiamondChangedEvent>(this);
    bus.Unregister<ShowTicketFlyAnim_Get_Node_Event>(this);
    bus.Unregister<ShowDiamondFlyAnim_Get_Node_Event>(this);
}

void BaseTokenBar::PlayerTicketChanged() {
    if (tickTxt) tickTxt->SetText(std::to_string(Player::Inst().TicketCnt()));
}

void BaseTokenBar::PlayerDiamondChanged() {
    if (diamondTxt) diamondTxt->SetText(std::to_string(Player::Inst().DiamondCnt()));
}

void BaseTokenBar::OnClickTicketNode() {
    engine::LogInfo("BaseTokenBar: tickets tapped");
    if (!EconomyLink::OpenPurchaseView(srcType, false)) return;
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    p[SensorsAttrs::SC] = EconomyLink::PurchaseSc();
    SensorsService::TrackWithNovelInfo("tickets_buy_click", p);
}

void BaseTokenBar::OnClickDiamondNode() {
    engine::LogInfo("BaseTokenBar: diamonds tapped");
    if (!EconomyLink::OpenPurchaseView(srcType, true)) return;
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    p[SensorsAttrs::SC] = EconomyLink::PurchaseSc();
    SensorsService::TrackWithNovelInfo("diamonds_buy_click", p);
}

void BaseTokenBar::OnClickDrawerBtn() {
    if (!UIMgr::Inst().OpenView("HomeDrawerView"))
        engine::LogError("BaseTokenBar: the drawer cannot be opened");
}

bool BaseTokenBar::IsInScreen() const {
    if (!com || com->IsDisposed()) return false;
    const gui::Vec2 corner = com->LocalToGlobal(gui::Vec2{0, 0});
    const float w = gui::GRoot::Inst().Width();
    const float h = gui::GRoot::Inst().Height();
    return corner.x >= 0 && corner.x <= w && corner.y >= 0 && corner.y <= h;
}
