/*
 * Offers one fixed gift product, requests its purchase and reports showing, closing and buying to
 * the tracking service. The constructor fetches the product, Init settles whether this is the
 * first opening, and InitView then sends the show record, so it has to run after Init. The
 * purchase result arrives as a bus event, which closes the dialog.
 */
#include "economy/PurchaseCrushIceGiftView.h"

#include <cmath>

#include "economy/PurchaseProductData.h"
#include "engine/EventBus.h"
#include "model/EconomyEvents.h"
#include "platform/SensorsAttrs.h"
#include "platform/SensorsEnums.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

PurchaseCrushIceGiftView::PurchaseCrushIceGiftView() : product(PurchaseProductData::Crush_Ice()) {}

void PurchaseCrushIceGiftView::Init() {
    BaseDialog::Init();
    closeBtn = Child<gui::GObject>("closeBtn");
    buyBtn = Child<gui::GObject>("buyBtn");
    // Read before the flag is written on the next line; the other way round, every opening would
    // count as a repeated one.
    isFirstOpen = !LocalStorage::GetBool(LocalStorageKeys::PURCHASE_IS_OPEN_CRUSH_ICE, false);
    LocalStorage::SetBool(LocalStorageKeys::PURCHASE_IS_OPEN_CRUSH_ICE, true);
}

void PurchaseCrushIceGiftView::AddEvent() {
    BaseDialog::AddEvent();
    if (buyBtn) buyBtn->onClick.Add([this] { OnClickBuyBtn(); }, this);
    if (closeBtn) closeBtn->onClick.Add([this] { OnClickCloseBtn(); }, this);
    engine::EventBus::Inst().Register<::BuyProductFinishEvent>(
        this, [this](const ::BuyProductFinishEvent& e) { BuyProductFinishEvent(e); });
}

void PurchaseCrushIceGiftView::RemoveEvent() {
    BaseDialog::RemoveEvent();
    if (buyBtn) buyBtn->onClick.RemoveOwner(this);
    if (closeBtn) closeBtn->onClick.RemoveOwner(this);
    engine::EventBus::Inst().Unregister<::BuyProductFinishEvent>(this);
}

nlohmann::ordered_json PurchaseCrushIceGiftView::Properties() const {
    // The price is a float, and 4.99 widens to about 4.98999977; times 100, rounded and divided by
    // 100 it is reported as 4.99. A null product gives price 0 and an empty id.
    return {
        {SensorsAttrs::SC, isFirstOpen ? "firstTime" : "notFirstTime"},
        {"purchase_price", product ? std::round(static_cast<double>(product->money) * 100.0) / 100.0 : 0.0},
        {"purchase_productid", product ? product->productId : std::string()}};
}

void PurchaseCrushIceGiftView::InitView(const std::string& sc) {
    nlohmann::ordered_json p = {{"source", sc}};
    // Kept in a named variable so that the object outlives the loop over its items.
    const nlohmann::ordered_json gift = Properties();
    for (const auto& [key, value] : gift.items()) p[key] = value;
    SensorsService::Track(SensorsEnums::HOME_PACKPAGEPURCHASE_SHOW, p);
}

void PurchaseCrushIceGiftView::OnClickBuyBtn() {
    PurchaseProduct::BuyProduct(product, PurchaseProductType::CrushIce);
}

void PurchaseCrushIceGiftView::OnClickCloseBtn() {
    ShowCloseAnim([this] { OnCloseClick(); });
    SensorsService::Track(SensorsEnums::HOME_PACKPAGEPURCHASE_CLOSE, Properties());
}

void PurchaseCrushIceGiftView::BuyProductFinishEvent(const ::BuyProductFinishEvent& info) {
    // A failed purchase leaves the dialog open for another try.
    if (!info.result || !info.product) return;
    if (info.product->type != PurchaseProductType::CrushIce &&
        info.product->type != PurchaseProductType::Package)
        return;
    ShowCloseAnim([this] { OnCloseClick(); });
    SensorsService::Track(SensorsEnums::HOME_PACKPAGEPURCHASE_OPEN, Properties());
}
