#pragma once
// The store catalogue: fourteen products built once, shared by every screen,
// and the lists the screens offer. Each product has two store ids, the
// first used on Android and the second on every other platform.
#include <string>
#include <vector>

#include "model/PurchaseProduct.h"

class PurchaseProductData {
public:
    PurchaseProductData() = delete;

    // One catalogue for a platform name ("ANDROID", "IOS", anything else).
    struct Catalogue {
        PurchaseProductPtr Diamonds_199, Diamonds_499, Diamonds_999, Diamonds_1999, Diamonds_3999,
            Diamonds_9999;
        PurchaseProductPtr Tickets_199, Tickets_999, Tickets_3999;
        PurchaseProductPtr Crush_Ice, Package_499, Package_999;
        PurchaseProductPtr NovelDayPass, MonthSubscribe;
        std::vector<PurchaseProductPtr> AllProductsList, diamondList, ticketList, packageList;
    };
    static Catalogue Build(const std::string& platform);

    // The running platform's catalogue, built on first use.
    static const Catalogue& Get();
    static const PurchaseProductPtr& Diamonds_499() { return Get().Diamonds_499; }
    static const PurchaseProductPtr& Tickets_199() { return Get().Tickets_199; }
    static const PurchaseProductPtr& Crush_Ice() { return Get().Crush_Ice; }
    static const PurchaseProductPtr& NovelDayPass() { return Get().NovelDayPass; }
    static const PurchaseProductPtr& MonthSubscribe() { return Get().MonthSubscribe; }
    static const std::vector<PurchaseProductPtr>& AllProductsList() { return Get().AllProductsList; }

    // The bundles that can still be bought, in list order (zero to three).
    static std::vector<PurchaseProductPtr> GetCanBuyPackageList();
    // The catalogue product with that store id (the last one when ids repeated), or null.
    static PurchaseProductPtr FindByProductId(const std::string& productId);
};
