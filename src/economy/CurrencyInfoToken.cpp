/*
 * Draws a balance and reacts to taps for a currency described by kind_, which names the children
 * and the click event. OnConstruct looks up the children, then calls the virtual AddEvent, where a
 * subclass can add its bus handlers, and draws the first balance. Disposal undoes the
 * registrations before the base class runs.
 */
#include "economy/CurrencyInfoToken.h"

#include "economy/PurchaseMgr.h"
#include "engine/EventBus.h"
#include "gui/GRoot.h"
#include "platform/SensorsAttrs.h"
#include "platform/SensorsService.h"

void CurrencyInfoToken::OnConstruct() {
    txt = GetChild(kind_.txtName);
    node = GetChild(kind_.nodeName);
    btn = GetChild(kind_.btnName);
    icon = GetChild(kind_.iconName);
    AddEvent();
    ShowBalance();
}

void CurrencyInfoToken::AddEvent() {
    for (gui::GObject* obj : {node, btn})
        if (obj) obj->onClick.Add([this] { OnClickNode(); }, this);
}

void CurrencyInfoToken::RemoveEvent() {
    for (gui::GObject* obj : {node, btn})
        if (obj) obj->onClick.RemoveOwner(this);
    // Drops the handlers a subclass registered under this too, so it need not override
    // RemoveEvent. The check avoids asking for a bus that does not exist.
    if (engine::EventBus::HasInst()) engine::EventBus::Inst().UnregisterAll(this);
}

void CurrencyInfoToken::ShowBalance() {
    if (txt) txt->SetText(std::to_string(Balance()));
}

void CurrencyInfoToken::OnClickNode() {
    // A tap is tracked only when the store view really opened.
    if (!PurchaseMgr::Inst().OpenPurchaseView(srcType, kind_.isDiamonds)) return;
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    p[SensorsAttrs::SC] = PurchaseCache::Sc();
    SensorsService::TrackWithNovelInfo(kind_.clickEvent, p);
}

bool CurrencyInfoToken::IsInScreen() const {
    if (IsDisposed() || !OnStage()) return false;
    // A hidden ancestor hides the widget although its own flag is still set, so the whole parent
    // chain is checked.
    for (const gui::GObject* at = this; at; at = at->Parent())
        if (!at->Visible()) return false;
    const gui::Vec2 origin = LocalToGlobal(gui::Vec2{0, 0});
    const float w = gui::GRoot::Inst().Width();
    const float h = gui::GRoot::Inst().Height();
    return origin.x >= 0 && origin.x <= w && origin.y >= 0 && origin.y <= h;
}

void CurrencyInfoToken::HandleDispose() {
    RemoveEvent();
    gui::GComponent::HandleDispose();
}
