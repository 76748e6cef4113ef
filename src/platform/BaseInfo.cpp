#include "platform/BaseInfo.h"

#include "platform/SDKMgr.h"
#include "storage/Util.h"

void BaseInfo::Init() {
    Init(Util::GetPlatform(), [] { return SDKMgr::Inst().GetCommonParams(); });
}

void BaseInfo::Init(const std::string& platformName,
                    const std::function<std::optional<CommonParams>()>& params) {
    const bool isAndroid = platformName == "ANDROID";
    const bool isIos = platformName == "IOS";
    if (!isAndroid && !isIos) return;
    _os = isIos ? "IOS" : "Android";

    std::optional<CommonParams> p = params ? params() : std::nullopt;
    if (!p) return;
    _appVersion = p->app_version;
    _uid = p->uuid;
    _model = p->model;
    _sysVersion = p->system_version;
    _sdkVersion = p->sdk_version;
    _sysLang = p->sys_lang;
    _referrer = p->referrer;
    _country = p->country;
    _zone = p->zone;
    _brand = p->brand;
    _channel = p->channel;
    _device = p->device;
    _pkg = p->pkg;
}

std::string BaseInfo::FeedbackMailSubject() {
    return "Help with " + _appShowName + " " + _appVersion + "-Feedback " + _uid + " from Model - " + _model +
           " of " + _os + " Version-" + _sysVersion + " " + _sysLang;
}

void BaseInfo::ResetForTests() {
    _appShowName = "Quillmoor";
    for (std::string* s : {&_appVersion, &_uid, &_model, &_sysVersion, &_sdkVersion, &_sysLang, &_os,
                           &_referrer, &_country, &_zone, &_brand, &_channel, &_device, &_pkg})
        s->clear();
}
