#include "economy/WatchAdGetDiamondItem.h"

#include "economy/DiamondRewardGetView.h"
#include "engine/EventBus.h"
#include "gui/GButton.h"
#include "gui/GComponent.h"
#include "gui/Timers.h"
#include "model/EconomyEvents.h"
#include "platform/AdLog.h"
#include "platform/SDKMgr.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "ui/UIMgr.h"

WatchAdGetDiamondItem::WatchAdGetDiamondItem(gui::GComponent* component)
    : com(component),
      tick(this, "UpdateCountDownTimeText", [this] { UpdateCountDownTimeText(); }),
      self(std::make_shared<WatchAdGetDiamondItem*>(this)) {
    if (com) {
        comWeak = com->weak_from_this();
        watchAdBtn = com->GetChild<gui::GButton>("watchAdBtn");
        cds = com->GetChild("cds");
        cd = com->GetChild("cd");
    }
    if (watchAdBtn)
        watchAdBtn->onClick.Add(
            [this] {
                std::weak_ptr<WatchAdGetDiamondItem*> alive = self;
                SDKMgr::Inst().TryPlayAdVideo(
                    [alive](bool isWatchEnd) {
                        if (auto item = alive.lock()) (*item)->OnWatchAdCb(isWatchEnd);
                    },
                    AdSC::TAB, AdType::Other);
            },
            this);
    CheckIfNeedCountDown();
}

WatchAdGetDiamondItem::~WatchAdGetDiamondItem() {
    Destroy();
    RemoveEvent();
    if (Alive() && watchAdBtn) watchAdBtn->onClick.RemoveOwner(this);
}

void WatchAdGetDiamondItem::AddEvent() {
    engine::EventBus::Inst().Unregister<OnGetAdRewardEvent>(this);
    engine::EventBus::Inst().Register<OnGetAdRewardEvent>(
        this, [this](const OnGetAdRewardEvent&) { UpdateFreeAdItem(); });
}

void WatchAdGetDiamondItem::RemoveEvent() {
    engine::EventBus::Inst().Unregister<OnGetAdRewardEvent>(this);
}

void WatchAdGetDiamondItem::Destroy() {
    if (gui::Timers::HasInst()) gui::Timers::Inst().Remove(tick);
}

void WatchAdGetDiamondItem::ShowButton(bool button) {
    if (!Alive()) return;
    if (watchAdBtn) watchAdBtn->SetVisible(button);
    if (cds) cds->SetVisible(!button);
}

void WatchAdGetDiamondItem::CheckIfNeedCountDown() {
    const int64_t now = Util::GetTime();
    const int64_t last = LocalStorage::GetLongInt(LocalStorageKeys::lastFreeAdWatchingTime, 0);
    if (now - last > timeToRewardInMS) {
        ShowButton(true);
        AdLog::ShowAdIcon(AdSC::TAB, "");
        return;
    }
    ShowButton(false);
    secondsLeft = static_cast<int32_t>((timeToRewardInMS + last - now) / 1000);
    if (Alive() && cd) cd->SetText(Util::FormatCountDownTime(secondsLeft, false));
    gui::Timers::Inst().Add(1, secondsLeft, tick);
}

void WatchAdGetDiamondItem::UpdateCountDownTimeText() {
    --secondsLeft;
    if (Alive() && cd) cd->SetText(Util::FormatCountDownTime(secondsLeft < 0 ? 0 : secondsLeft, false));
    if (secondsLeft <= 0) {
        gui::Timers::Inst().Remove(tick);
        ShowButton(true);
    }
}

void WatchAdGetDiamondItem::UpdateFreeAdItem() {
    LocalStorage::SetLongInt(LocalStorageKeys::lastFreeAdWatchingTime, Util::GetTime());
    CheckIfNeedCountDown();
}

void WatchAdGetDiamondItem::OnWatchAdCb(bool isWatchEnd) {
    if (isWatchEnd) UIMgr::Inst().OpenView(DiamondRewardGetView::VIEW_NAME);
}
