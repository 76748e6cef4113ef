/*
 * Carries a purchase from the request event to the credit. OnRequestBuyProduct checks the product
 * and the login, ExecuteBuyProduct stores the open request and asks the store, and OnPayCallback
 * matches the answer, credits it in one transaction and sends BuyProductFinishEvent, which this
 * class also hears to show the result. The probing and waiting flags keep a second request out
 * meanwhile. The open request, the credited order ids and the waiting day-pass stories are kept in
 * local storage, so an answer after a restart can still be matched. AddEvent and FillSlots connect
 * the two inputs and must run first.
 */
#include "economy/PurchaseMgr.h"

#include <algorithm>
#include <cmath>

#include "account/GameDataControl.h"
#include "account/Player.h"
#include "economy/CoinNotEnoughTipView.h"
#include "economy/DiamondPayCheckOrder.h"
#include "economy/NovelDayPassMgr.h"
#include "economy/PurchaseCrushIceGiftView.h"
#include "economy/PurchaseProductData.h"
#include "economy/PurchaseSuccessView.h"
#include "economy/PurchaseView.h"
#include "economy/TicketPayCheckOrder.h"
#include "engine/DelayedCall.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "gui/UIPanel.h"
#include "model/AccountEvents.h"
#include "platform/BridgeHooks.h"
#include "platform/DataPointEnum.h"
#include "platform/DataPointMgr.h"
#include "platform/LogMask.h"
#include "platform/SDKMgr.h"
#include "platform/SensorsEnums.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

using Json = nlohmann::ordered_json;

namespace {

constexpr const char* PURCHASE_FAILED = "Purchase failed";
constexpr const char* PROBE_FAILED = "Purchase fail, Please try again";
constexpr const char* STORE_SILENT = "The store has not answered yet.";

// A member of the answer as text; a number keeps its digits, anything else is empty.
std::string AnswerText(const nlohmann::json& answer, const char* key) {
    auto it = answer.find(key);
    if (it == answer.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return {};
}

// The view class on an opened view's object, or nullptr.
template <class T>
T* OpenedView(gui::UIPanel* panel) {
    return panel ? panel->Owner().GetComponent<T>() : nullptr;
}

// Rounds to cents because the float widens inexactly: 1.99 becomes about 1.9900000095, then 199
// after scaling and rounding, and is reported as 1.99.
double Price(const PurchaseProduct& product) {
    return std::round(static_cast<double>(product.money) * 100.0) / 100.0;
}

}  // namespace

PurchaseMgr::~PurchaseMgr() {
    // The wait timer's callback captures this object, so it must not outlive it.
    engine::DelayedCalls::CancelAll(this);
}

void PurchaseMgr::AddEvent() {
    auto& bus = engine::EventBus::Inst();
    bus.Register<RequestBuyProductEvent>(this,
                                         [this](const RequestBuyProductEvent& e) { OnRequestBuyProduct(e); });
    bus.Register<BuyProductFinishEvent>(this,
                                        [this](const BuyProductFinishEvent& e) { OnBuyProductFinish(e); });
}

void PurchaseMgr::OnGameReEnterEvent(const GameReEnterEvent&) {
    // The restart closed every view: no probe or wait of the run before goes on. An open
    // request stays open for its answer.
    probing = false;
    StopWaiting();
}

void PurchaseMgr::FillSlots() {
    BridgeHooks::payResult.Fill([](const std::string& order) { Inst().OnPayCallback(order); });
}

// ---- Entry points of the screens ----

bool PurchaseMgr::OpenPurchaseView(const std::string& sc, bool isDiamonds) {
    // False means only that the screen is already open, in which case the stored source stays as
    // it was. A failed opening is logged and still returns true.
    if (UIMgr::Inst().CheckViewOpen("PurchaseView")) return false;
    if (!sc.empty()) PurchaseCache::SetSc(sc);
    PurchaseCache::SetScType(isDiamonds);
    if (PurchaseView* view = OpenedView<PurchaseView>(UIMgr::Inst().OpenView(PurchaseView::VIEW_NAME)))
        view->InitView(false);
    else
        engine::LogError("PurchaseMgr: the store screen could not be opened");
    return true;
}

void PurchaseMgr::TryGoToPurchase(const std::string& sc, bool isDiamonds) {
    OpenCoinNotEnoughTipView(sc, isDiamonds);
}

void PurchaseMgr::OpenCoinNotEnoughTipView(const std::string& sc, bool isDiamonds) {
    // The packages that can still be bought come first, and the single product of the currency
    // that is short is added last, so the list is never empty.
    std::vector<PurchaseProductPtr> list = PurchaseProductData::GetCanBuyPackageList();
    list.push_back(isDiamonds ? PurchaseProductData::Diamonds_499() : PurchaseProductData::Tickets_199());
    if (auto* view =
            OpenedView<CoinNotEnoughTipView>(UIMgr::Inst().OpenView(CoinNotEnoughTipView::VIEW_NAME)))
        view->InitView(list);
    else
        engine::LogError("PurchaseMgr: the not-enough-currency offer could not be opened");
    SensorsService::Track(SensorsEnums::COIN_NOT_ENOUGH_TIP_SHOW, Json{{"source", sc}});
}

// The gift is offered on its own only while it is unbought, its open record is unset and its
// dialog is not on screen.
bool PurchaseMgr::IsCanOpenCrushIceGiftView() {
    return !LocalStorage::GetBool(LocalStorageKeys::PURCHASE_IS_BUY_CRUSH_ICE, false) &&
           !LocalStorage::GetBool(LocalStorageKeys::GetCurshIceGiftOpenRecordKey(), false) &&
           !UIMgr::Inst().CheckViewOpen("PurchaseCrushIceGiftView");
}

bool PurchaseMgr::TryToOpenCrushIcePurchaseView() {
    if (!IsCanOpenCrushIceGiftView()) return false;
    OpenCrushIceGiftView("home");
    // Only this automatic path writes the record. Opening the gift directly through
    // OpenCrushIceGiftView does not use up the automatic offer.
    LocalStorage::SetBool(LocalStorageKeys::GetCurshIceGiftOpenRecordKey(), true);
    return true;
}

void PurchaseMgr::OpenCrushIceGiftView(const std::string& sc) {
    if (auto* view =
            OpenedView<PurchaseCrushIceGiftView>(UIMgr::Inst().OpenView(PurchaseCrushIceGiftView::VIEW_NAME)))
        view->InitView(sc);
    else
        engine::LogError("PurchaseMgr: the first-purchase gift dialog could not be opened");
}

// ---- The purchase ----

void PurchaseMgr::OnRequestBuyProduct(const RequestBuyProductEvent& info) {
    if (!info.product) return;
    const std::string productId = info.product->productId;
    // Probing covers the time until the login check answers, waiting the time until the store
    // answers or the timer runs out. After a timeout both are false, so a new request is accepted
    // and takes the place of the open one.
    if (probing || waiting) {
        engine::LogInfo("PurchaseMgr: a purchase is under way, " + productId + " is not asked for");
        return;
    }
    if (!info.product->CheckCanBuy()) {
        engine::LogInfo("PurchaseMgr: " + productId + " was bought before and is bought once");
        SDKMgr::Inst().ShowToast(PURCHASE_FAILED);
        return;
    }
    probing = true;
    // The number tells this probe's callbacks from older ones. If a restart clears the flag during
    // probe 1 and the user asks again, probing is true once more, but the late answer of probe 1
    // finds the count at 2 and is dropped.
    const uint64_t probe = ++probeCount;
    GameDataControl::CheckIsLoginInOtherDevice(
        [this, info, probe](bool free) {
            if (!probing || probe != probeCount) return;  // a restart came in between
            probing = false;
            // The loading mask opens only in ExecuteBuyProduct, so a refused or failed probe has
            // none to close.
            if (free) ExecuteBuyProduct(info);
        },
        [this, probe] {
            if (!probing || probe != probeCount) return;
            probing = false;
            SDKMgr::Inst().ShowToast(PROBE_FAILED);
        },
        true);
}

void PurchaseMgr::ExecuteBuyProduct(const RequestBuyProductEvent& info) {
    const PurchaseProduct& product = *info.product;
    CommonWinMgr::Inst().OpenLoadingWait("waiting", true, -1, WAIT_MASK_ALPHA);
    SensorsService::TrackWithNovelInfo(SensorsEnums::RECHARGE_PAGE_CLICK,
                                       Json{{"sc", PurchaseCache::Sc()},
                                            {"purchase_sc_type", PurchaseCache::ScType()},
                                            {"purchase_type", PurchaseCache::Type()},
                                            {"purchase_price", Price(product)},
                                            {"purchase_productid", product.productId}});
    // Stored before the store is asked: an answer may come at once, or after a restart.
    SetOpenRequest(OpenRequest{product.productId, info.novelId});
    // The open request holds just one purchase and is overwritten by the next. The story is
    // therefore also queued here, so that a day pass answered after a newer request still finds
    // its story.
    if (product.type == PurchaseProductType::NovelDayPass) {
        std::vector<int32_t> stories = DayPassStories();
        stories.push_back(info.novelId);
        SetDayPassStories(stories);
    }
    // The flag and the timer are set before RequestBuy. If the answer came within that call,
    // StopWaiting would run first, and setting them afterwards would start a wait that nothing
    // ends but the timeout.
    waiting = true;
    const double timeout =
        static_cast<double>(engine::Settings::Inst().GetInt("economy.wait_timeout", WAIT_TIMEOUT_SECONDS));
    waitTimer = engine::DelayedCalls::Call(this, timeout, [this] { OnWaitTimeout(); });
    SDKMgr::Inst().RequestBuy(product.productId);
}

// Ends only the wait on screen. No finish event is sent, so the mask is closed here and not by
// OnBuyProductFinish, and the stored request is left untouched.
void PurchaseMgr::OnWaitTimeout() {
    waitTimer = 0;
    if (!waiting) return;
    waiting = false;
    engine::LogWarning("PurchaseMgr: the store has not answered; the request stays open for a late answer");
    CommonWinMgr::Inst().CloseLoadingWait();
    SDKMgr::Inst().ShowToast(STORE_SILENT);
}

// A waitTimer of 0 means that no timer is pending, so this can be called with no wait under way.
void PurchaseMgr::StopWaiting() {
    waiting = false;
    if (waitTimer) engine::DelayedCalls::Cancel(waitTimer);
    waitTimer = 0;
}

// Handles each answer of the store, expected or not. An unreadable answer or an unknown product
// goes to PayFailed, which closes the open request. An answer turned down for its order id just
// returns, and the open request stays.
void PurchaseMgr::OnPayCallback(const std::string& param) {
    if (param.empty()) return PayFailed("the answer is empty");
    const nlohmann::json answer = nlohmann::json::parse(param, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) return PayFailed("the answer is no JSON object");
    const std::string contentId = AnswerText(answer, "content_id");
    PurchaseProductPtr product = PurchaseProductData::FindByProductId(contentId);
    if (!product) return PayFailed("the answer names no product of the catalogue: " + contentId);

    const std::optional<OpenRequest> request = GetOpenRequest();
    // If A is open and an answer for B arrives, this is false: B can still be credited by its
    // order id, while A stays open and its wait goes on.
    const bool forOpen = request && request->productId == contentId;
    const std::string orderId = AnswerText(answer, "order_id");
    // Without an order id a repeated answer cannot be recognised, so such an answer counts only
    // for the open request, which the credit then closes.
    if (orderId.empty() && !forOpen) {
        engine::LogWarning("PurchaseMgr: an answer for " + contentId + " without an order id while " +
                           (request ? request->productId + " is open" : std::string("nothing is open")) +
                           "; nothing credited");
        return;
    }
    if (!orderId.empty()) {
        const std::vector<std::string> credited = CreditedOrders();
        if (std::find(credited.begin(), credited.end(), orderId) != credited.end()) {
            engine::LogWarning("PurchaseMgr: order " + orderId + " was credited before; nothing credited");
            return;
        }
    }

    // Settle, remember, count and credit together: a kill in between leaves none of it, and the
    // store's repeated answer then credits the purchase.
    int32_t novelId = 0;
    {
        engine::PreferencesTransaction transaction;
        // The story must be known before Credit grants the pass. An answer to an earlier request
        // passes 0 and receives the story that has waited longest.
        if (product->type == PurchaseProductType::NovelDayPass)
            novelId = TakeDayPassStory(forOpen ? request->novelId : 0);
        if (forOpen) SetOpenRequest(std::nullopt);
        if (!orderId.empty()) RememberCredited(orderId);
        AddTodayPurchaseCount();
        // A credit the wallet refuses (past its range) takes the whole answer back with it.
        if (!Credit(*product, novelId)) engine::Preferences::Inst().RollbackTransaction();
        if (!transaction.Commit()) {
            engine::LogError("PurchaseMgr: the credit of " + contentId +
                             " could not be stored; nothing credited");
            // The memory follows the store again: the request is open as stored, the balances as stored.
            openRequestLoaded = false;
            Player::Inst().ReloadBalances();
            // Returning here skips StopWaiting, so a wait in progress runs on to its timeout,
            // which closes the mask.
            return;
        }
    }
    // An answer to an earlier request must not end the wait of the one now open.
    if (forOpen) StopWaiting();

    // Reporting starts only after the commit, so a purchase that was taken back is never reported
    // as paid.
    Json record = {{"ticketCount", product->TicketCount()}, {"diamondCount", product->DiamondCount()}};
    if (ReportsAttribution(Util::GetPlatform(), orderId))
        SDKMgr::Inst().TrackInAppPurchase(AnswerText(answer, "revenue"), AnswerText(answer, "content_type"),
                                          contentId, orderId);
    record["sc"] = PurchaseCache::Sc();
    record["purchase_sc_type"] = PurchaseCache::ScType();
    record["purchase_type"] = PurchaseCache::Type();
    record["purchase_price"] = Price(*product);
    record["purchase_productid"] = product->productId;
    record["purchase_order_id"] = orderId;
    SensorsService::AddNovelInfo(record);
    SensorsService::Track(SensorsEnums::RECHARGE_BUY_PAYED, record);
    DataPointMgr::Inst().Track(DataPointEnum::PAY_SUCCESS, record);
    // Masked as the bridge logs it: the answer may carry the store's purchase token.
    engine::LogInfo("onPayCallback json is " + LogMask::MaskJsonText(param));
    auto& bus = engine::EventBus::Inst();
    // The finish event closes the loading mask and opens the success dialog. Sent for an earlier
    // request, it would uncover the screen while the current purchase still waits.
    if (forOpen)
        bus.Send(BuyProductFinishEvent{true, product, novelId});
    else
        engine::LogInfo("PurchaseMgr: " + contentId + " of an earlier request was credited; " +
                        (request ? request->productId + " still waits" : std::string("nothing is open")));
    // The balances or records changed in both cases, so the upload is asked for even when no
    // finish event was sent.
    bus.Send(UploadGameDataEvent{});
}

// An answer that fails this early names no usable product, so the failure is put down to the open
// request. With none open there is nothing to close, and the user sees no message.
void PurchaseMgr::PayFailed(const std::string& why) {
    const std::optional<OpenRequest> request = GetOpenRequest();
    if (!request) {
        engine::LogWarning("PurchaseMgr: " + why + ", and no purchase is open; ignored");
        return;
    }
    engine::LogWarning("PurchaseMgr: the purchase failed: " + why);
    // This is null when the catalogue does not know the stored id; the request is then closed
    // without touching the waiting stories.
    PurchaseProductPtr product = PurchaseProductData::FindByProductId(request->productId);
    {
        engine::PreferencesTransaction transaction;
        // A failed day pass is never delivered: its story waits for no answer.
        if (product && product->type == PurchaseProductType::NovelDayPass) TakeDayPassStory(request->novelId);
        SetOpenRequest(std::nullopt);
        transaction.Commit();
    }
    StopWaiting();
    SDKMgr::Inst().ShowToast(PURCHASE_FAILED);
    engine::EventBus::Inst().Send(BuyProductFinishEvent{false, nullptr, 0});
}

// Runs inside the transaction of OnPayCallback and relies on it. False means that the wallet
// refused an amount, and the caller then rolls back whatever was written before the refusal.
bool PurchaseMgr::Credit(const PurchaseProduct& product, int32_t novelId) {
    Player& player = Player::Inst();
    switch (product.type) {
        case PurchaseProductType::TicketsProduct:
            if (!player.AddTicket(product.TicketCount(), true)) return false;
            TicketPayCheckOrder::SavePay(product);
            return true;
        case PurchaseProductType::DiamondsProduct:
            if (!player.AddDiamond(product.DiamondCount(), true)) return false;
            DiamondPayCheckOrder::SavePay(product);
            return true;
        case PurchaseProductType::CrushIce:
        case PurchaseProductType::Package:
            // The buy record, the tickets and the diamonds are separate writes. If the tickets are
            // added and the diamonds refused, the rollback takes back the record and the tickets
            // as well.
            product.SetBuyRecord();
            return player.AddTicket(product.TicketCount(), true) &&
                   player.AddDiamond(product.DiamondCount(), true);
        case PurchaseProductType::NovelDayPass:
            NovelDayPassMgr::Inst().GrantPass(novelId);
            return true;
        // Nothing is added to the wallet for these types, but true still lets the answer be
        // settled, counted and reported.
        case PurchaseProductType::Subscribe:
        case PurchaseProductType::Banner:
            return true;
    }
    return true;
}

// On iOS each credited purchase is reported. On Android the order id must contain "GPA": "GPA.12"
// is reported, while "12" or an empty id is not. Any other platform reports nothing.
bool PurchaseMgr::ReportsAttribution(const std::string& platform, const std::string& orderId) {
    if (platform == "IOS") return true;
    return platform == "ANDROID" && orderId.find("GPA") != std::string::npos;
}

void PurchaseMgr::OnBuyProductFinish(const BuyProductFinishEvent& info) {
    // Comes before the result check because a failed purchase has to uncover the screen too.
    CommonWinMgr::Inst().CloseLoadingWait();
    if (!info.result) {
        engine::LogInfo("PurchaseMgr: the purchase ended without success");
        return;
    }
    if (auto* view = OpenedView<PurchaseSuccessView>(UIMgr::Inst().OpenView(PurchaseSuccessView::VIEW_NAME)))
        view->SetProduct(info.product);
    else
        engine::LogError("PurchaseMgr: the purchase success dialog could not be opened");
}

// ---- The open request and the credited orders ----

std::optional<PurchaseMgr::OpenRequest> PurchaseMgr::GetOpenRequest() {
    // The stored text is parsed once, and later calls answer from memory. OnPayCallback clears the
    // flag after a failed commit to force a new read. It is set before parsing, so an unreadable
    // text is warned about once and not on each call.
    if (!openRequestLoaded) {
        openRequestLoaded = true;
        openRequest.reset();
        const std::string stored = LocalStorage::GetString(LocalStorageKeys::PURCHASE_LOCAL_OPEN_REQUEST);
        const nlohmann::json j = nlohmann::json::parse(stored, nullptr, false);
        if (!stored.empty() && j.is_object() && j.value("productId", nlohmann::json()).is_string()) {
            // A missing or non-integer story id reads as 0, meaning no story, and does not make
            // the whole request unreadable.
            const auto& novel = j.value("novelId", nlohmann::json());
            openRequest = OpenRequest{j["productId"].get<std::string>(),
                                      novel.is_number_integer() ? novel.get<int32_t>() : 0};
        } else if (!stored.empty()) {
            engine::LogWarning("PurchaseMgr: the stored open purchase cannot be read; none is open");
        }
    }
    return openRequest;
}

// Memory and storage change together, so GetOpenRequest sees the new state at once. An empty
// request removes the key.
void PurchaseMgr::SetOpenRequest(const std::optional<OpenRequest>& request) {
    openRequestLoaded = true;
    openRequest = request;
    if (request)
        LocalStorage::SetString(
            LocalStorageKeys::PURCHASE_LOCAL_OPEN_REQUEST,
            Json{{"productId", request->productId}, {"novelId", request->novelId}}.dump());
    else
        LocalStorage::Remove(LocalStorageKeys::PURCHASE_LOCAL_OPEN_REQUEST);
}

std::vector<std::string> PurchaseMgr::CreditedOrders() const {
    std::vector<std::string> orders;
    const nlohmann::json j = nlohmann::json::parse(
        LocalStorage::GetString(LocalStorageKeys::PURCHASE_LOCAL_CREDITED_ORDERS), nullptr, false);
    // A missing or unreadable list counts as empty, and entries that are not text are skipped.
    if (!j.is_array()) return orders;
    for (const auto& item : j)
        if (item.is_string()) orders.push_back(item.get<std::string>());
    return orders;
}

void PurchaseMgr::RememberCredited(const std::string& orderId) {
    std::vector<std::string> orders = CreditedOrders();
    orders.push_back(orderId);
    // New ids go to the end, so the oldest are dropped. If the limit were 3, the list a, b, c, d
    // would be stored as b, c, d. An order that has dropped out is no longer recognised as
    // credited.
    if (orders.size() > CREDITED_ORDERS_KEPT)
        orders.erase(orders.begin(), orders.end() - static_cast<std::ptrdiff_t>(CREDITED_ORDERS_KEPT));
    LocalStorage::SetString(LocalStorageKeys::PURCHASE_LOCAL_CREDITED_ORDERS, Json(orders).dump());
}

// Returns the stories in the order they were asked for, oldest first. TakeDayPassStory relies on
// this order.
std::vector<int32_t> PurchaseMgr::DayPassStories() const {
    std::vector<int32_t> stories;
    const nlohmann::json j = nlohmann::json::parse(
        LocalStorage::GetString(LocalStorageKeys::PURCHASE_LOCAL_DAY_PASS_STORIES), nullptr, false);
    if (!j.is_array()) return stories;
    for (const auto& item : j)
        if (item.is_number_integer()) stories.push_back(item.get<int32_t>());
    return stories;
}

void PurchaseMgr::SetDayPassStories(const std::vector<int32_t>& stories) {
    // Trimmed from the front like the credited orders, so the newest requests survive.
    std::vector<int32_t> kept = stories;
    if (kept.size() > DAY_PASS_STORIES_KEPT)
        kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(DAY_PASS_STORIES_KEPT));
    if (kept.empty())
        LocalStorage::Remove(LocalStorageKeys::PURCHASE_LOCAL_DAY_PASS_STORIES);
    else
        LocalStorage::SetString(LocalStorageKeys::PURCHASE_LOCAL_DAY_PASS_STORIES, Json(kept).dump());
}

// Removes one waiting entry and returns its story. With 5, 9, 5 stored, asking for 5 leaves 9, 5,
// and asking for 0 also takes the first 5 as the oldest. Asking for 7 returns 7 and changes
// nothing. With an empty list, 0 comes back as 0, for which GrantPass grants nothing.
int32_t PurchaseMgr::TakeDayPassStory(int32_t asked) {
    std::vector<int32_t> stories = DayPassStories();
    auto it = asked > 0 ? std::find(stories.begin(), stories.end(), asked) : stories.begin();
    int32_t story = asked;
    if (it != stories.end()) {
        story = *it;
        stories.erase(it);
        SetDayPassStories(stories);
    }
    return story;
}

// ---- Daily purchase count ----

std::map<std::string, int32_t> PurchaseMgr::GetPurchaseCountMap() {
    std::map<std::string, int32_t> map;
    const std::string stored = LocalStorage::GetString(LocalStorageKeys::PURCHASE_DAILY_SUCCESS_COUNT);
    if (stored.empty()) return map;
    const nlohmann::json j = nlohmann::json::parse(stored, nullptr, false);
    // One count that is not a whole number discards every day, including those already copied into
    // the map.
    bool readable = j.is_object();
    if (readable)
        for (const auto& [day, count] : j.items()) {
            if (!count.is_number_integer()) {
                readable = false;
                break;
            }
            map[day] = count.get<int32_t>();
        }
    if (!readable) {
        engine::LogWarning("PurchaseMgr: the daily purchase count cannot be read; it starts again");
        map.clear();
    }
    return map;
}

void PurchaseMgr::AddTodayPurchaseCount() {
    std::map<std::string, int32_t> map = GetPurchaseCountMap();
    // A day without an entry starts at 0, so its first purchase stores 1. This runs inside the
    // credit's transaction, so a purchase that is taken back is not counted.
    ++map[Util::TodayText()];
    LocalStorage::SetString(LocalStorageKeys::PURCHASE_DAILY_SUCCESS_COUNT, Json(map).dump());
}

int32_t PurchaseMgr::GetTodayTotalPurchaseCount() {
    const std::map<std::string, int32_t> map = GetPurchaseCountMap();
    // The day's text is the key, so a new day finds no entry and reads 0 without any reset.
    auto it = map.find(Util::TodayText());
    return it == map.end() ? 0 : it->second;
}
