/*
 * Tries the charge first and lets its result decide: a refusal opens the purchase offer and
 * returns false, while a success is tracked with the option's key and price and returns true.
 */
#include "reader/ReadOptionPay.h"

#include <nlohmann/json.hpp>

#include "account/Player.h"
#include "economy/PurchaseMgr.h"
#include "platform/SensorsAttrsConst.h"
#include "platform/SensorsService.h"
#include "story/NovelMgr.h"

namespace ReadOptionPay {

bool Pay(const ChapterSelect& option, int price) {
    if (!Player::Inst().ConsumeDiamond(NovelMgr::Inst().GetId(), option.key, price)) {
        PurchaseMgr::Inst().TryGoToPurchase(SensorsAttrsConst::READING, true);
        return false;
    }
    nlohmann::ordered_json info = nlohmann::ordered_json::object();
    info["sc"] = SensorsAttrsConst::READING;
    info["goods_id"] = option.key;
    info["count"] = price;
    SensorsService::TrackWithNovelInfo("diamonds_buy_purchased", info);
    return true;
}

}  // namespace ReadOptionPay
