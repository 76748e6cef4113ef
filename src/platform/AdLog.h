#pragma once
// Analytics of rewarded ads. Each step goes to product analytics and, for
// the steps that have one, then to marketing, with one property object built
// from the scene of the last offer.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/AdData.h"

class AdLog {
public:
    AdLog() = delete;

    static inline AdSC SC = AdSC::CLOTH;
    static inline std::string ClothId;

    static const char* SceneName(AdSC sc);

    // An offer became visible.
    static void ShowAdIcon(AdSC sc, const std::string& clothId);
    static void ClickAdIcon(AdSC sc);
    static void PlayAdBegin();
    static void CloseAdVideo();
    static void EarnRewardedAd();
    static nlohmann::ordered_json CreateLogParams();

private:
    static void Send(const char* sensorsEvent, const char* marketingEvent);
};
