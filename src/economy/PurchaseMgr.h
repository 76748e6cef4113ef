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
// late answer until a later buy replaces it. The open request decides only
// what the screens do (which wait ends, which dialog opens), not what is
// credited.
//
// Invariants:
// - An answer naming a catalogue product with an order id not credited
//   before (the last 100 are kept under "purchase_local_credited_orders") is
//   credited exactly once, whichever request is open: stores deliver every
//   completed purchase, again after a restart, until it is acknowledged. An
//   answer without an order id can only be told apart as the open request's
//   own, and is credited only as that. An empty or unreadable answer, or one
//   naming no catalogue product, is the open request's failure.
// - Settling the open request, remembering the order id, the daily count, the
//   credit (balances, pay record, bought mark, day pass) and their upload
//   journal entries are one preferences transaction: a kill anywhere in it
//   leaves none of them, so the store's repeated answer credits it then.
// - A day-pass answer carries no story: it is matched to the story of the
//   open day-pass request, else to the oldest day-pass request still
//   unanswered (kept under "purchase_local_day_pass_stories").
// - BuyProductFinishEvent is sent once per request that reached the store and
//   was answered: with the product on success, without it on failure. An
//   answer for another request than the open one is credited without it.
// - A bought one-time product is refused before the store.
// - The store's answer reaches the log only masked (it may carry a purchase token).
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
    static constexpr size_t DAY_PASS_STORIES_KEPT = 20;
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
    // Stories of day-pass requests that went to the store and have no answer yet, oldest first.
    std::vector<int32_t> DayPassStories() const;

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
    // False when the wallet refused a count (nothing of the answer may then be stored).
    bool Credit(const PurchaseProduct& product, int32_t novelId);
    void RememberCredited(const std::string& orderId);
    void SetDayPassStories(const std::vector<int32_t>& stories);
    // Takes the story of a day-pass answer out of the list: `asked` when the open
    // request is a day pass (0 otherwise: the oldest); 0 when none is known.
    int32_t TakeDayPassStory(int32_t asked);

    bool probing = false;
    uint64_t probeCount = 0;  // the probe that may still go on to the store
    bool waiting = false;
    bool openRequestLoaded = false;
    std::optional<OpenRequest> openRequest;
    uint64_t waitTimer = 0;
};
