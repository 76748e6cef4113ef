#include "platform/AdLog.h"

#include "platform/BridgeHooks.h"
#include "platform/DataPointEnum.h"
#include "platform/DataPointMgr.h"
#include "platform/SensorsAttrs.h"
#include "platform/SensorsEnums.h"
#include "platform/SensorsService.h"

const char* AdLog::SceneName(AdSC sc) {
    switch (sc) {
        case AdSC::CLOTH:
            return "CLOTH";
        case AdSC::PAY:
            return "PAY";
        case AdSC::BOX:
            return "BOX";
        case AdSC::TASK:
            return "TASK";
        case AdSC::TAB:
            return "TAB";
        case AdSC::CLOTHROOM:
            return "CLOTHROOM";
    }
    return "";
}

nlohmann::ordered_json AdLog::CreateLogParams() {
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    p[SensorsAttrs::SC] = SceneName(SC);
    if (SC == AdSC::CLOTH || SC == AdSC::CLOTHROOM) {
        p[SensorsAttrs::NOVEL_ID] = BridgeHooks::PlayerNovelId();
        p[SensorsAttrs::NOVEL_NAME] = BridgeHooks::PlayerNovelTitle();
        p[SensorsAttrs::NOVEL_VERSION] = BridgeHooks::PlayerNovelVersion();
        p[SensorsAttrs::GOODS_ID] = ClothId;
    } else if (SC == AdSC::PAY) {
        p[SensorsAttrs::DIAMONDS] = BridgeHooks::PlayerDiamonds();
    }
    return p;
}

void AdLog::Send(const char* sensorsEvent, const char* marketingEvent) {
    nlohmann::ordered_json params = CreateLogParams();
    SensorsService::Track(sensorsEvent, params);
    if (marketingEvent) DataPointMgr::Inst().Track(marketingEvent, params);
}

void AdLog::ShowAdIcon(AdSC sc, const std::string& clothId) {
    SC = sc;
    ClothId = clothId;
    Send(SensorsEnums::REWARD_AD_SHOW, nullptr);
}

void AdLog::ClickAdIcon(AdSC sc) {
    SC = sc;
    Send(SensorsEnums::REWARD_AD_CLICK, nullptr);
}

void AdLog::PlayAdBegin() {
    Send(SensorsEnums::REWARD_AD_BEGIN, DataPointEnum::START_WATCH_VIDEO);
}
void AdLog::CloseAdVideo() {
    Send(SensorsEnums::REWARD_AD_CLOSE, DataPointEnum::VIDEO_SHOW_SUCCESS);
}
void AdLog::EarnRewardedAd() {
    Send(SensorsEnums::REWARD_AD_EARNED, DataPointEnum::FINISH_WATCH_VIDEO);
}
