#pragma once
// One product of the store catalogue, shared by every screen that offers it.
// The counts are whole numbers held as floats; the shown count may differ
// from the credited one. One-time products (the bundles and the first-purchase
// gift) keep a bought flag in the key-value store, so it travels with the
// cloud save; a plain product can always be bought.
#include <cstdint>
#include <memory>
#include <string>

enum class PurchaseProductType : int32_t {
    Banner = 0,
    TicketsProduct = 1,
    DiamondsProduct = 2,
    CrushIce = 3,
    NovelDayPass = 4,
    Package = 5,
    Subscribe = 6,
};

class PurchaseProduct;
using PurchaseProductPtr = std::shared_ptr<const PurchaseProduct>;

class PurchaseProduct {
public:
    PurchaseProduct(std::string productId, float money, float showCount, PurchaseProductType type,
                    std::string bgName, float ticketCount, float diamondCount);
    virtual ~PurchaseProduct();

    std::string productId;
    float money = 0;
    float showCount = 0;
    PurchaseProductType type = PurchaseProductType::Banner;
    std::string bgName;
    float ticketCount = 0;
    float diamondCount = 0;

    // Whether the product may be offered (and bought) now.
    virtual bool CheckCanBuy() const;
    virtual void SetBuyRecord() const;
    virtual void ClearBuyRecord() const;

    int32_t TicketCount() const { return static_cast<int32_t>(ticketCount); }
    int32_t DiamondCount() const { return static_cast<int32_t>(diamondCount); }

    // The only way to start a purchase: notes the kind for analytics and asks
    // for the product. novelId: the story a day pass is bought for.
    static void BuyProduct(const PurchaseProductPtr& product, PurchaseProductType type, int32_t novelId = 0);
};

// A one-time bundle, bought once per account data.
class PackagePurchaseProduct : public PurchaseProduct {
public:
    PackagePurchaseProduct(std::string packageId, std::string productId, float money, float showCount,
                           PurchaseProductType type, std::string bgName, float ticketCount,
                           float diamondCount);

    std::string packageId;

    bool CheckCanBuy() const override;
    void SetBuyRecord() const override;
    void ClearBuyRecord() const override;
};

// The first-purchase gift, bought once per account data.
class CrushIcePurchaseProduct : public PurchaseProduct {
public:
    using PurchaseProduct::PurchaseProduct;

    bool CheckCanBuy() const override;
    void SetBuyRecord() const override;
    void ClearBuyRecord() const override;
};

// The analytics context of the current purchase: where it started, which
// currency the user lacked or wanted, and the kind of product. Memory only,
// never reset; each value stays until it is set again.
class PurchaseCache {
public:
    PurchaseCache() = delete;

    static const std::string& Sc() { return _sc; }
    static const std::string& ScType() { return _scType; }
    static const std::string& Type() { return _type; }

    static void SetSc(const std::string& val) { _sc = val; }
    static void SetScType(bool isDiamonds) { _scType = isDiamonds ? "diamonds" : "tickets"; }
    // The day pass, bundles and the subscription leave the kind as it was.
    static void SetProductType(PurchaseProductType type);
    // Back to the values of a fresh process (tests).
    static void Reset();

private:
    static inline std::string _sc = "Home";
    static inline std::string _scType = "diamonds";
    static inline std::string _type = "banner";
};
