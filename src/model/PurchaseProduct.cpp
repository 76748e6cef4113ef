/*
 * Implements the store products, their bought flags and the analytics context of a purchase.
 * BuyProduct only notes the kind and sends a request on the event bus; charging and crediting are
 * left to whoever handles it. One-time products answer CheckCanBuy from a flag in LocalStorage,
 * which SetBuyRecord sets and ClearBuyRecord clears.
 */
#include "model/PurchaseProduct.h"

#include <utility>

#include "engine/EventBus.h"
#include "model/EconomyEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

// Inside the initialisers each parameter hides the member of the same name, so
// std::move(productId) moves from the argument, not from the member.
PurchaseProduct::PurchaseProduct(std::string productId, float money, float showCount,
                                 PurchaseProductType type, std::string bgName, float ticketCount,
                                 float diamondCount)
    : productId(std::move(productId)),
      money(money),
      showCount(showCount),
      type(type),
      bgName(std::move(bgName)),
      ticketCount(ticketCount),
      diamondCount(diamondCount) {}

PurchaseProduct::~PurchaseProduct() = default;

bool PurchaseProduct::CheckCanBuy() const {
    return true;
}
// Empty rather than pure virtual, so a caller holding a PurchaseProductPtr can record or clear a
// purchase without knowing the class.
void PurchaseProduct::SetBuyRecord() const {}
void PurchaseProduct::ClearBuyRecord() const {}

void PurchaseProduct::BuyProduct(const PurchaseProductPtr& product, PurchaseProductType type,
                                 int32_t novelId) {
    // Set before the event goes out, so a handler running during Send already reads the new kind.
    // The caller's type is used as given and is not compared with product->type.
    PurchaseCache::SetProductType(type);
    engine::EventBus::Inst().Send(RequestBuyProductEvent{product, novelId});
}

PackagePurchaseProduct::PackagePurchaseProduct(std::string packageId, std::string productId, float money,
                                               float showCount, PurchaseProductType type, std::string bgName,
                                               float ticketCount, float diamondCount)
    : PurchaseProduct(std::move(productId), money, showCount, type, std::move(bgName), ticketCount,
                      diamondCount),
      packageId(std::move(packageId)) {}

// The key comes from packageId, not productId, so bundles are told apart by package. A flag that
// was never stored reads as false, which makes the bundle available.
bool PackagePurchaseProduct::CheckCanBuy() const {
    return !LocalStorage::GetBool(LocalStorageKeys::GetPackagePurchaseProductBuyRecordKey(packageId), false);
}
void PackagePurchaseProduct::SetBuyRecord() const {
    LocalStorage::SetBool(LocalStorageKeys::GetPackagePurchaseProductBuyRecordKey(packageId), true);
}
void PackagePurchaseProduct::ClearBuyRecord() const {
    LocalStorage::SetBool(LocalStorageKeys::GetPackagePurchaseProductBuyRecordKey(packageId), false);
}

// One fixed key serves the whole class, so buying through one instance closes the offer for the
// others too.
bool CrushIcePurchaseProduct::CheckCanBuy() const {
    return !LocalStorage::GetBool(LocalStorageKeys::PURCHASE_IS_BUY_CRUSH_ICE, false);
}
void CrushIcePurchaseProduct::SetBuyRecord() const {
    LocalStorage::SetBool(LocalStorageKeys::PURCHASE_IS_BUY_CRUSH_ICE, true);
}
void CrushIcePurchaseProduct::ClearBuyRecord() const {
    LocalStorage::SetBool(LocalStorageKeys::PURCHASE_IS_BUY_CRUSH_ICE, false);
}

void PurchaseCache::SetProductType(PurchaseProductType type) {
    switch (type) {
        case PurchaseProductType::Banner:
            _type = "banner";
            break;
        case PurchaseProductType::TicketsProduct:
            _type = "tickets";
            break;
        case PurchaseProductType::DiamondsProduct:
            _type = "diamonds";
            break;
        case PurchaseProductType::CrushIce:
            _type = "banner0.99";
            break;
        // _type is left alone here: a day pass bought after a ticket product still reports
        // "tickets". With no default label, a compiler that checks enum switches can point out an
        // enumerator added later.
        case PurchaseProductType::NovelDayPass:
        case PurchaseProductType::Package:
        case PurchaseProductType::Subscribe:
            break;
    }
}

// These repeat the initial values of the static members in the header; change both together.
void PurchaseCache::Reset() {
    _sc = "Home";
    _scType = "diamonds";
    _type = "banner";
}
