#include "economy/VipMgr.h"

#include <charconv>
#include <cmath>

#include "account/Player.h"
#include "economy/PurchaseMgr.h"
#include "economy/PurchaseProductData.h"
#include "economy/RewardMgr.h"
#include "economy/TopResFlyAnimMgr.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "gui/Timers.h"
#include "model/EconomyEvents.h"
#include "platform/BridgeHooks.h"
#include "platform/DataPointEnum.h"
#include "platform/DataPointMgr.h"
#include "platform/SDKMgr.h"
#include "platform/SensorsEnums.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "story/NovelUtils.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

using Json = nlohmann::ordered_json;

namespace {

std::string AnswerText(const nlohmann::json& answer, const char* key) {
    auto it = answer.find(key);
    if (it == answer.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return {};
}

double Price(const PurchaseProduct& product) {
    return std::round(static_cast<double>(product.money) * 100.0) / 100.0;
}

}  // namespace

VipMgr::VipMgr()
    : queryTimer(this, "QuerySubscriptionState", [this] { QuerySubscriptionState(); }),
      waitTimer(this, "StoreWait", [this] {
          if (!isShowLoading) return;
          engine::LogWarning("VipMgr: the store has not answered the subscription yet");
          CheckCloseLoadingWait();
          SDKMgr::Inst().ShowToast("The store has not answered yet.");
      }) {}

VipMgr::~VipMgr() {
    if (gui::Timers::HasInst()) gui::Timers::Inst().RemoveOwner(this);
}

void VipMgr::FillSlots() {
    BridgeHooks::subscriptionResult.Fill([](const std::string& info) { Inst().OnSubscriptionResult(info); });
}

void VipMgr::InitData() {
    SubscriptionBuild();
}

void VipMgr::OnGameDataChangeEvent(const GameDataChangeEvent&) {
    QuerySubscriptionState();
    CheckQueryTimers();
}

// ---- Requests to the store ----

void VipMgr::SubscriptionBuild() {
    SDKMgr::Inst().SubscriptionBuild(PurchaseProductData::MonthSubscribe()->productId);
}

void VipMgr::OpenWait() {
    isShowLoading = true;
    CommonWinMgr::Inst().OpenLoadingWait("waiting", true, -1, PurchaseMgr::WAIT_MASK_ALPHA);
    const auto timeout = static_cast<float>(
        engine::Settings::Inst().GetInt("economy.wait_timeout", PurchaseMgr::WAIT_TIMEOUT_SECONDS));
    gui::Timers::Inst().CallLater(timeout, waitTimer);
}

void VipMgr::Subscribe() {
    OpenWait();
    SDKMgr::Inst().Subscribe(PurchaseProductData::MonthSubscribe()->productId);
}

void VipMgr::RestoreSubscribe() {
    OpenWait();
    SDKMgr::Inst().RestoreSubscribe(PurchaseProductData::MonthSubscribe()->productId);
}

void VipMgr::QuerySubscriptionState() {
    SDKMgr::Inst().QuerySubscriptionState(PurchaseProductData::MonthSubscribe()->productId);
}

void VipMgr::ImmediatelyQuery() {
    QuerySubscriptionState();
    CheckQueryTimers();
}

void VipMgr::OpenSubscribeView() {
    if (!UIMgr::Inst().OpenView("SubscribeView"))
        engine::LogWarning("VipMgr: the membership screen is not built yet");
}

// ---- Timers and the waiting indicator ----

void VipMgr::CheckQueryTimers() {
    if (!HasQueryTimer()) gui::Timers::Inst().Add(QUERY_INTERVAL_SECONDS, 0, queryTimer);
}

void VipMgr::RemoveQueryTimers() {
    gui::Timers::Inst().Remove(queryTimer);
}

bool VipMgr::HasQueryTimer() const {
    return gui::Timers::Inst().Exists(queryTimer);
}

void VipMgr::CheckCloseLoadingWait() {
    gui::Timers::Inst().Remove(waitTimer);
    if (!isShowLoading) return;
    isShowLoading = false;
    CommonWinMgr::Inst().CloseLoadingWait();
}

// ---- Answers ----

std::optional<int32_t> VipMgr::ReadState(const std::string& info) {
    const nlohmann::json answer = nlohmann::json::parse(info, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) return std::nullopt;
    auto it = answer.find("state");
    if (it == answer.end()) return std::nullopt;
    int64_t value = 0;
    if (it->is_number_integer()) {
        value = it->get<int64_t>();
    } else if (it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        const char* begin = text.data();
        const char* end = begin + text.size();
        if (begin != end && *begin == '+') ++begin;
        auto [ptr, ec] = std::from_chars(begin, end, value);
        if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (value < SubscriptionState::RESTORE_SUBSCRIPTION_FAIL ||
        value > SubscriptionState::RESTORE_SUBSCRIBING)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

void VipMgr::OnSubscriptionResult(const std::string& info) {
    const std::optional<int32_t> state = ReadState(info);
    if (!state) {
        engine::LogWarning("VipMgr: an answer without a known state is ignored");
        return;
    }
    const nlohmann::json answer = nlohmann::json::parse(info, nullptr, false);
    const PurchaseProduct& product = *PurchaseProductData::MonthSubscribe();
    auto purchaseProperties = [&] {
        return Json{{"purchase_price", Price(product)},
                    {"purchase_productid", product.productId},
                    {"purchase_order_id", AnswerText(answer, "order_id")}};
    };
    switch (*state) {
        case SubscriptionState::SUBSCRIBING:
            CheckQueryTimers();
            UpdateVipVal(true);
            break;
        case SubscriptionState::PURCHASE_SUBSCRIBING: {
            CheckQueryTimers();
            SDKMgr::Inst().ShowToast("Purchase subscription success");
            const std::string orderId = AnswerText(answer, "order_id");
            if (PurchaseMgr::ReportsAttribution(Util::GetPlatform(), orderId))
                SDKMgr::Inst().TrackInAppPurchase(AnswerText(answer, "revenue"),
                                                  AnswerText(answer, "content_type"),
                                                  AnswerText(answer, "content_id"), orderId);
            Json record = purchaseProperties();
            SensorsService::AddNovelInfo(record);
            SensorsService::Track(SensorsEnums::SUBSCRIBE_BUY_SUCCESS, record);
            DataPointMgr::Inst().Track(DataPointEnum::SUBSCRIBE_BUY_SUCCESS, record);
            CheckCloseLoadingWait();
            UpdateVipVal(true);
            break;
        }
        case SubscriptionState::RESTORE_SUBSCRIBING:
            CheckQueryTimers();
            SDKMgr::Inst().ShowToast("Restore subscription success");
            SensorsService::TrackWithNovelInfo(SensorsEnums::SUBSCRIBE_RESTORE_SUCCESS, purchaseProperties());
            CheckCloseLoadingWait();
            UpdateVipVal(true);
            break;
        case SubscriptionState::HAVE_NOT_SUBSCRIPTION:
            RemoveQueryTimers();
            UpdateVipVal(false);
            break;
        case SubscriptionState::SUBSCRIPTION_FAIL:
            RemoveQueryTimers();
            SDKMgr::Inst().ShowToast("Purchase subscription fail");
            CheckCloseLoadingWait();
            break;
        case SubscriptionState::RESTORE_SUBSCRIPTION_FAIL:
            RemoveQueryTimers();
            SDKMgr::Inst().ShowToast("Restore subscription fail");
            CheckCloseLoadingWait();
            break;
        case SubscriptionState::NEED_QUERY_SUBSCRIPT:
        case SubscriptionState::QUERY_SUBSCRIPTION_FAIL:
            QuerySubscriptionState();
            CheckQueryTimers();
            break;
    }
}

void VipMgr::UpdateVipVal(bool value) {
    if (value != isVip) {
        isVip = value;
        engine::EventBus::Inst().Send(VipDataChangeEvent{});
    }
    SDKMgr::Inst().SetSensorsCommonProperties(Json{{"isvip", value}});
    CheckVipFirstBuyReward();
    CheckGetVipDailyReward();
}

// ---- Rewards ----

bool VipMgr::RewardScreenOpen() {
    return UIMgr::Inst().CheckViewOpen("HomeView") || UIMgr::Inst().CheckViewOpen("ReadView");
}

int64_t VipMgr::ServerMillis() {
    return NovelUtils::catalogueClock().unixTime * 1000;
}

void VipMgr::CheckVipFirstBuyReward() {
    if (!isVip || !RewardScreenOpen()) return;
    if (LocalStorage::GetBool(LocalStorageKeys::ALREADY_BE_VIP_MEMBER, false)) return;
    // The daily reward counts from today, so it does not also come on the day of the subscription.
    LocalStorage::SetLongInt(LocalStorageKeys::GET_VIP_DALIY_REWARD_TIME, ServerMillis());
    LocalStorage::SetBool(LocalStorageKeys::ALREADY_BE_VIP_MEMBER, true);
    GetVipBuyReward();
}

void VipMgr::GetVipBuyReward() {
    const PurchaseProduct& product = *PurchaseProductData::MonthSubscribe();
    const int32_t diamonds = product.DiamondCount();
    const int32_t tickets = product.TicketCount();
    RewardMgr::Inst().OpenRewardGetBaseView(
        diamonds, tickets,
        [diamonds, tickets] {
            Player::Inst().AddDiamond(diamonds, false);
            Player::Inst().AddTicket(tickets, false);
            TopResFlyAnimMgr::Inst().ShowAnimByCount(diamonds, tickets, nullptr);
            SDKMgr::Inst().ShowToast("Get reward success");
            SensorsService::Track(SensorsEnums::GET_BUY_VIP_SUBSCRIBE_REWARD,
                                  Json{{"diamondCount", diamonds}, {"ticketCount", tickets}});
        },
        "Vip subscribe reward");
}

void VipMgr::CheckGetVipDailyReward() {
    if (!isVip || !RewardScreenOpen()) return;
    const int64_t last = LocalStorage::GetLongInt(LocalStorageKeys::GET_VIP_DALIY_REWARD_TIME, 0);
    const int64_t now = ServerMillis();
    const DateTime lastDate = Util::ConvertToDateTime(std::to_string(last));
    const DateTime nowDate = Util::ConvertToDateTime(std::to_string(now));
    engine::LogInfo("VipMgr: last daily reward " + lastDate.DateText() + ", now " + nowDate.DateText());
    if (Util::DateDiff(lastDate, nowDate) > 0) GetVipDailyReward();
}

void VipMgr::GetVipDailyReward() {
    const int32_t diamonds = DAILY_REWARD_DIAMONDS;
    // Counted when the reward is offered, not when it is taken.
    LocalStorage::SetLongInt(LocalStorageKeys::GET_VIP_DALIY_REWARD_TIME, ServerMillis());
    RewardMgr::Inst().OpenRewardGetBaseView(
        diamonds, 0,
        [diamonds] {
            Player::Inst().AddDiamond(diamonds, false);
            Player::Inst().AddTicket(0, false);
            TopResFlyAnimMgr::Inst().ShowAnimByCount(diamonds, 0, nullptr);
            SDKMgr::Inst().ShowToast("Get reward success");
            SensorsService::Track(SensorsEnums::GET_VIP_DAILY_REWARD,
                                  Json{{"diamondCount", diamonds}, {"ticketCount", 0}});
        },
        "Vip daily reward");
}
