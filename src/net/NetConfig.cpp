#include "net/NetConfig.h"

#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "net/NetMgr.h"
#include "platform/SDKMgr.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

std::string NetConfig::devUrl() {
    return engine::Settings::Inst().GetString("server.url.development");
}
std::string NetConfig::debugUrl() {
    return engine::Settings::Inst().GetString("server.url.test");
}
std::string NetConfig::releaseUrl() {
    return engine::Settings::Inst().GetString("server.url.production");
}
std::string NetConfig::reportPushTokenUrl() {
    return releaseUrl();
}
std::string NetConfig::debugReportPushTokenUrl() {
    return engine::Settings::Inst().GetString("push.url");
}

int NetConfig::StoredUrlTag() {
    if (!engine::Preferences::Inst().HasKey(LocalStorageKeys::GM_CONNECT_URL_TAG)) return -1;
    return LocalStorage::GetInt(LocalStorageKeys::GM_CONNECT_URL_TAG, 0);
}

void NetConfig::Init() {
    switch (StoredUrlTag()) {
        case 1:
            baseUrl = debugUrl();
            break;
        case 2:
            baseUrl = devUrl();
            break;
        default:
            baseUrl = releaseUrl();
            break;
    }
}

std::string NetConfig::GetPushTokenUrl() {
    int tag = StoredUrlTag();
    return tag == 1 || tag == 2 ? debugReportPushTokenUrl() : reportPushTokenUrl();
}

const NetConfig::Params& NetConfig::GetBaseParams() {
    if (baseParamsBuilt) return baseParams;
    // A platform that reports nothing still sends every key, with empty values.
    CommonParams params = SDKMgr::Inst().GetCommonParams().value_or(CommonParams{});
    baseParams = {
        {"product", PRODUCT},
        {"app_version", params.app_version.empty() ? DefaultVersion : params.app_version},
        {"system_version", params.system_version},
        {"sdk_version", params.sdk_version},
        {"device", params.device},
        {"sys_lang", params.sys_lang},
        {"country", params.country},
        {"uuid", params.uuid},
        {"model", params.model},
        {"referrer", params.referrer},
        {"brand", params.brand},
        {"pkg", params.pkg},
        {"zone", params.zone},
        {"channel", params.channel},
    };
    baseParamsBuilt = true;
    return baseParams;
}

void NetConfig::ResetForTests() {
    baseUrl.clear();
    baseParams.clear();
    baseParamsBuilt = false;
    NetMgr::baseParamsStr.clear();
}
