/*
 * Builds the product catalogue for one platform and answers lookups in it. Build makes one shared
 * object per product, and the named fields and the lists hold pointers to that same object, so all
 * holders see the same product. Get builds the running platform's catalogue at the first call and
 * keeps it. The two searches walk its lists and hand out the same shared pointers, not copies.
 */
#include "economy/PurchaseProductData.h"

#include <memory>

#include "storage/Util.h"

namespace {

using Type = PurchaseProductType;

}  // namespace

// Only the exact text "ANDROID" selects the first id of each pair; another spelling or an empty
// name gets the second.
PurchaseProductData::Catalogue PurchaseProductData::Build(const std::string& platform) {
    const bool android = platform == "ANDROID";
    auto id = [android](const char* androidId, const char* otherId) {
        return std::string(android ? androidId : otherId);
    };
    // The count shown and the amounts credited are separate arguments, and tickets come before
    // diamonds: "5, 0" at the end credits five tickets.
    auto plain = [](std::string productId, float money, float showCount, Type type, const char* bgName,
                    float tickets, float diamonds) -> PurchaseProductPtr {
        return std::make_shared<PurchaseProduct>(std::move(productId), money, showCount, type, bgName,
                                                 tickets, diamonds);
    };
    Catalogue c;
    c.Diamonds_199 = plain(id("100872_1.99_20", "quillmoor_100872"), 1.99f, 20, Type::DiamondsProduct,
                           "diamond_item_icon_1", 0, 20);
    c.Diamonds_499 = plain(id("100874_4.99_55", "quillmoor_100874"), 4.99f, 55, Type::DiamondsProduct,
                           "diamond_item_icon_2", 0, 55);
    c.Diamonds_999 = plain(id("100877_9.99_120", "quillmoor_100877"), 9.99f, 120, Type::DiamondsProduct,
                           "diamond_item_icon_3", 0, 120);
    // The other platforms number the three largest packs differently.
    c.Diamonds_1999 = plain(id("100878_19.99_250", "quillmoor_100876"), 19.99f, 200, Type::DiamondsProduct,
                            "diamond_item_icon_4", 0, 250);
    // The number 100878 means this pack on the other platforms but the 19.99 pack on Android, so a
    // number alone does not identify a pack.
    c.Diamonds_3999 = plain(id("100879_39.99_550", "quillmoor_100878"), 39.99f, 400, Type::DiamondsProduct,
                            "diamond_item_icon_5", 0, 550);
    c.Diamonds_9999 = plain(id("100880_99.99_1500", "quillmoor_100879"), 99.99f, 1000, Type::DiamondsProduct,
                            "diamond_item_icon_6", 0, 1500);
    c.Tickets_199 = plain(id("200873_1.99_5", "quillmoor_200873"), 1.99f, 5, Type::TicketsProduct,
                          "ticket_item_icon_1", 5, 0);
    c.Tickets_999 = plain(id("200875_9.99_30", "quillmoor_200875"), 9.99f, 25, Type::TicketsProduct,
                          "ticket_item_icon_2", 30, 0);
    // Shown as 100 but credited as 110, which the store screen prints as "100 + 10".
    c.Tickets_3999 = plain(id("200876_39.99_110", "quillmoor_200876"), 39.99f, 100, Type::TicketsProduct,
                           "ticket_item_icon_3", 110, 0);
    c.Crush_Ice = std::make_shared<CrushIcePurchaseProduct>(id("300871_0.99_30", "quillmoor_300871"), 0.99f,
                                                            0, Type::CrushIce, "package_item_icon_1", 5, 30);
    c.Package_499 =
        std::make_shared<PackagePurchaseProduct>("2", id("300872_4.99_60", "quillmoor_300872"), 4.99f, 0,
                                                 Type::Package, "package_item_icon_2", 10, 60);
    c.Package_999 =
        std::make_shared<PackagePurchaseProduct>("3", id("300873_9.99_150", "quillmoor_300873"), 9.99f, 0,
                                                 Type::Package, "package_item_icon_3", 10, 150);
    // Credits no tickets or diamonds: what it grants is a pass for a story, and the story comes
    // from the request, not from the product.
    c.NovelDayPass = plain(id("400871_0.99_1", "quillmoor_400871"), 0.99f, 0, Type::NovelDayPass, "", 0, 0);
    c.MonthSubscribe = plain(id("500001_9.99", "quillmoor_500001"), 9.99f, 0, Type::Subscribe, "", 10, 120);

    // List order is row order on the store screen, where the ticket badge goes to index 0, so
    // reordering the ticket packs moves the badge.
    c.diamondList = {c.Diamonds_199,  c.Diamonds_499,  c.Diamonds_999,
                     c.Diamonds_1999, c.Diamonds_3999, c.Diamonds_9999};
    c.ticketList = {c.Tickets_199, c.Tickets_999, c.Tickets_3999};
    c.packageList = {c.Crush_Ice, c.Package_499, c.Package_999};
    // Six diamond packs, three ticket packs, three bundles and the two single products make
    // fourteen. FindByProductId searches only this list, so a product left out here could not be
    // matched to a store answer.
    c.AllProductsList = c.diamondList;
    c.AllProductsList.insert(c.AllProductsList.end(), c.ticketList.begin(), c.ticketList.end());
    c.AllProductsList.insert(c.AllProductsList.end(), c.packageList.begin(), c.packageList.end());
    c.AllProductsList.push_back(c.NovelDayPass);
    c.AllProductsList.push_back(c.MonthSubscribe);
    return c;
}

const PurchaseProductData::Catalogue& PurchaseProductData::Get() {
    // A function-local static lives until the program ends, which lets the accessors return
    // references into it.
    static const Catalogue catalogue = Build(Util::GetPlatform());
    return catalogue;
}

// CheckCanBuy is asked at each call, so a screen has to fetch the list again after a purchase.
std::vector<PurchaseProductPtr> PurchaseProductData::GetCanBuyPackageList() {
    std::vector<PurchaseProductPtr> list;
    for (const auto& product : Get().packageList)
        if (product->CheckCanBuy()) list.push_back(product);
    return list;
}

PurchaseProductPtr PurchaseProductData::FindByProductId(const std::string& productId) {
    PurchaseProductPtr found;
    // The loop does not stop at a match; that is how a later duplicate wins.
    for (const auto& product : AllProductsList())
        if (product->productId == productId) found = product;
    return found;
}
