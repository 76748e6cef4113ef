#pragma once
// Runs every purchase from the buy button to the credit: the other-device
// probe, the waiting indicator, the store request and the store's answer.
//
// Model: at most one request is open at the store (its product, and for a
// day pass its story). It is kept in memory and under
// "purchase_local_open_request", so an answer that arrives after a restart
// still settles it. While a request is being probed or waits for the store, a
// further buy is dropped (a double tap reaches the store once); after the
// wait timed out ("economy.wait_timeout", 120 s) the request stays open for a
// late answer until a later buy replaces it.
//
// Invariants:
// - A purchase is credited only by an answer naming the open request's
//   product with an order id that was not credited before (the last 100 are
//   kept under "purchase_local_credited_orders"); any other answer credits
//   nothing and is logged. An empty or unreadable answer, or one naming no
//   catalogue product, is the open request's failure.
// - BuyProductFinishEvent is sent once per request that reached the store and
//   was answered: with the product on success, without it on failure.
// - A bought one-time product is refused before the store.
// The store's answers are trusted as the native module gives them: there is
// no receipt check, since the service has none. Main thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Singleton.h"
#include "model/BaseMgr.h"
#include "model/EconomyEvents.h"

class PurchaseMgr : public engine::Singleton<PurchaseMgr>, public BaseMgr {
public:
    static constexpr int WAIT_TIMEOUT_SECONDS = 120;
    static constexpr size_t CREDITED_ORDERS_KEPT = 100;
    static constexpr float WAIT_MASK_ALPHA = 0.7f;

    struct OpenRequest {
        std::string productId;
        int32_t novelId = 0;
    };

    bool OpenPurchaseView(const std::string& sc, bool isDiamonds);
    void TryGoToPurchase(const std::string& sc, bool isDiamonds);
    void OpenCoinNotEnoughTipView(const std::string& sc, bool isDiamonds);
    bool IsCanOpenCrushIceGiftView();
    bool TryToOpenCrushIcePurchaseView();
    void OpenCrushIceGiftView(const std::string& sc);

    // The store's answer to the open request (the bridge's only way in).
    void OnPayCallback(const std::string& param);

    void AddTodayPurchaseCount();
    // An empty map when nothing (or nothing readable) is stored.
    std::map<std::string, int32_t> GetPurchaseCountMap();
    int32_t GetTodayTotalPurchaseCount();

    void OnRequestBuyProduct(const RequestBuyProductEvent& info);
    void ExecuteBuyProduct(const RequestBuyProductEvent& info);
    void OnBuyProductFinish(const BuyProductFinishEvent& info);

    // The open request, read from the store on first use after a start.
    std::optional<OpenRequest> GetOpenRequest();
    bool IsWaitingForStore() const { return waiting; }
    std::vector<std::string> CreditedOrders() const;

    // Attribution hears of a purchase on iPhone, and on Android only for the store's own order ids.
    static bool ReportsAttribution(const std::string& platform, const std::string& orderId);

    // Gives the bridge the purchase answers.
    static void FillSlots();

protected:
    void AddEvent() override;
    void OnGameReEnterEvent(const GameReEnterEvent& info) override;

private:
    friend class engine::Singleton<PurchaseMgr>;
    PurchaseMgr() = default;
    ~PurchaseMgr() override;

    void SetOpenRequest(const std::optional<OpenRequest>& request);
    void StopWaiting();
    void OnWaitTimeout();
    // The open request failed at the store (or its answer was unusable).
    void PayFailed(const std::string& why);
    void Credit(const PurchaseProduct& product);
    void RememberCredited(const std::string& orderId);

    bool probing = false;
    uint64_t probeCount = 0;  // the probe that may still go on to the store
    bool waiting = false;
    bool openRequestLoaded = false;
    std::optional<OpenRequest> openRequest;
    uint64_t waitTimer = 0;
};
