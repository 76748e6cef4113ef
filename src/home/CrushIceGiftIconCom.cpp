#include "home/CrushIceGiftIconCom.h"

#include "economy/PurchaseCrushIceGiftView.h"
#include "economy/PurchaseMgr.h"
#include "engine/EventBus.h"
#include "gui/Timers.h"
#include "gui/Transition.h"
#include "home/HomeData.h"
#include "model/AppEvents.h"
#include "model/EconomyEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"

CrushIceGiftIconCom::CrushIceGiftIconCom()
    : countDown(this, "CrushIceGiftIconCom.CountDown", [this] { UpdateCountDownTimeText(); }) {}

CrushIceGiftIconCom::~CrushIceGiftIconCom() {
    StopCountDown();
}

void CrushIceGiftIconCom::OnConstruct() {
    gui::GButton::OnConstruct();
    timeNode = GetChild("timeNode");
    timeTxt = GetChild("timeTxt");
    upAndDownAnim = GetTransition("upAndDown");
    UpdateInfo();
    onClick.Add([this] { OnClickCom(); }, this);
    auto& bus = engine::EventBus::Inst();
    bus.Register<BuyProductFinishEvent>(this, [this](const BuyProductFinishEvent& e) {
        if (e.result && e.product && e.product->type == PurchaseProductType::CrushIce) UpdateInfo();
    });
    bus.Register<OnAppResumeEvent>(this, [this](const OnAppResumeEvent&) {
        if (Visible()) SetTimeInfo();
    });
    bus.Register<OnViewOpenedEvent>(this, [this](const OnViewOpenedEvent& e) {
        if (e.viewName == PurchaseCrushIceGiftView::VIEW_NAME && upAndDownAnim) upAndDownAnim->Stop(false);
    });
    bus.Register<OnViewClosedEvent>(this, [this](const OnViewClosedEvent& e) {
        if (e.viewName == PurchaseCrushIceGiftView::VIEW_NAME && upAndDownAnim && !upAndDownAnim->Playing())
            upAndDownAnim->Play(nullptr, -1);
    });
    bus.Register<GameDataChangeEvent>(this, [this](const GameDataChangeEvent&) { UpdateInfo(); });
}

void CrushIceGiftIconCom::UpdateInfo() {
    const bool bought = LocalStorage::GetBool(LocalStorageKeys::PURCHASE_IS_BUY_CRUSH_ICE, false);
    SetVisible(!bought);
    SetTouchable(!bought);
    if (bought)
        StopCountDown();
    else
        SetTimeInfo();
}

void CrushIceGiftIconCom::SetTimeInfo() {
    StopCountDown();
    // Milliseconds in 64 bits: seconds times 1000 do not fit in 32.
    const int64_t nowMs = HomeData::Inst().GetUnixTime() * 1000;
    int64_t end = LocalStorage::GetLongInt(LocalStorageKeys::PURCHASE_CRUSH_ICE_GIFT_END_TIME, -1);
    if (end == -1) {
        end = nowMs + COUNTDOWN_MILLISECONDS;
        LocalStorage::SetLongInt(LocalStorageKeys::PURCHASE_CRUSH_ICE_GIFT_END_TIME, end);
    }
    secondsLeft = (end - nowMs) / 1000;
    if (secondsLeft < 0) {
        if (timeNode) timeNode->SetVisible(false);
        return;
    }
    if (timeNode) timeNode->SetVisible(true);
    if (timeTxt) timeTxt->SetText(Util::FormatCountDownTime(secondsLeft, true));
    gui::Timers::Inst().Add(1.0f, static_cast<int>(secondsLeft + 1), countDown);
}

void CrushIceGiftIconCom::UpdateCountDownTimeText() {
    --secondsLeft;
    if (timeTxt) timeTxt->SetText(Util::FormatCountDownTime(secondsLeft, true));
    if (secondsLeft < 0) {
        StopCountDown();
        if (timeNode) timeNode->SetVisible(false);
    }
}

void CrushIceGiftIconCom::OnClickCom() {
    PurchaseMgr::Inst().OpenCrushIceGiftView("home");
}

void CrushIceGiftIconCom::StopCountDown() {
    if (gui::Timers::HasInst()) gui::Timers::Inst().Remove(countDown);
}

void CrushIceGiftIconCom::HandleDispose() {
    StopCountDown();
    onClick.RemoveOwner(this);
    if (engine::EventBus::HasInst()) engine::EventBus::Inst().UnregisterAll(this);
    gui::GButton::HandleDispose();
}
