/*
 * Shows one story's day-pass offer and turns a click on its buy button into a purchase request
 * that carries the story's id. The opener calls SetInfo after the view is created, which supplies
 * the story for the cover, the tracking and the purchase. The result comes back over the event
 * bus, not from the buy call.
 */
#include "economy/NovelDayPassView.h"

#include "economy/PurchaseProductData.h"
#include "engine/EventBus.h"
#include "gui/GButton.h"
#include "gui/GLoader.h"
#include "model/EconomyEvents.h"
#include "platform/SensorsEnums.h"
#include "platform/SensorsService.h"
#include "ui/CommonLoadUtil.h"
#include "ui/UIMgr.h"

namespace {

// Without a story the id is 0 and the title empty, so tracking works before SetInfo has run.
nlohmann::ordered_json Properties(const NovelPtr& novel) {
    return {{"novelId", novel ? novel->id : 0}, {"novel_name", novel ? novel->title : std::string()}};
}

}  // namespace

void NovelDayPassView::Init() {
    BaseDialog::Init();
    buyBtn = Child<gui::GButton>("buyBtn");
    closeBtn = Child<gui::GButton>("closeBtn");
    if (auto* mask = Child<gui::GComponent>("novelIconMask"))
        novelIcon = mask->GetChild<gui::GLoader>("novelIcon");
}

void NovelDayPassView::AddEvent() {
    BaseDialog::AddEvent();
    if (buyBtn) buyBtn->onClick.Add([this] { OnBuyClick(); }, this);
    if (closeBtn)
        closeBtn->onClick.Add([this] { ShowCloseAnim([this] { UIMgr::Inst().CloseView(this); }); }, this);
    engine::EventBus::Inst().Register<BuyProductFinishEvent>(
        this, [this](const BuyProductFinishEvent& e) { OnBuyProductFinish(e); });
}

void NovelDayPassView::RemoveEvent() {
    BaseDialog::RemoveEvent();
    // The handler captures this view, so it must leave the bus with it.
    engine::EventBus::Inst().Unregister<BuyProductFinishEvent>(this);
}

void NovelDayPassView::SetInfo(const NovelPtr& shown) {
    novel = shown;
    if (novel && novelIcon)
        CommonLoadUtil::LoadAndCacheTexture(novel->iconUrl, novelIcon, novelIcon->Size(), mResLoader);
    SensorsService::Track(SensorsEnums::DAY_PASS_VIEW_ENTER, Properties(novel));
}

void NovelDayPassView::OnBuyClick() {
    SensorsService::Track(SensorsEnums::DAY_PASS_BUY_BTN_CLICK, Properties(novel));
    PurchaseProduct::BuyProduct(PurchaseProductData::NovelDayPass(), PurchaseProductType::NovelDayPass,
                                novel ? novel->id : 0);
}

// The event reports purchases of other products too, and a failed one carries no product, so both
// are checked before the type is read.
void NovelDayPassView::OnBuyProductFinish(const BuyProductFinishEvent& info) {
    if (info.result && info.product && info.product->type == PurchaseProductType::NovelDayPass)
        UIMgr::Inst().CloseView(this);
}
