#pragma once
// Device and app texts copied once at start-up from the bridge's CommonParams
// (feedback mail subject and the like). Outside a device build every text but
// the app name stays empty. The copy is never refreshed within a process.
#include <functional>
#include <optional>
#include <string>

#include "engine/Singleton.h"
#include "model/CommonParams.h"

class BaseInfo : public engine::Singleton<BaseInfo> {
public:
    // Reads the platform and the bridge's CommonParams; call once after the
    // service base URL is chosen.
    static void Init();
    // The same steps for a given platform name ("ANDROID", "IOS", ...) and
    // params source; Init() uses the running platform and SDKMgr.
    static void Init(const std::string& platformName,
                     const std::function<std::optional<CommonParams>()>& params);

    static const std::string& AppName() { return _appShowName; }
    static const std::string& AppVersion() { return _appVersion; }
    static const std::string& Uid() { return _uid; }
    static const std::string& Model() { return _model; }
    static const std::string& SysVersion() { return _sysVersion; }
    static const std::string& SdkVersion() { return _sdkVersion; }
    static const std::string& SysLang() { return _sysLang; }
    static const std::string& Os() { return _os; }
    static const std::string& Referrer() { return _referrer; }
    static const std::string& Country() { return _country; }
    static const std::string& Zone() { return _zone; }
    static const std::string& Brand() { return _brand; }
    static const std::string& Channel() { return _channel; }
    static const std::string& Device() { return _device; }
    static const std::string& Pkg() { return _pkg; }

    // Subject line of the feedback mail built from the texts above.
    static std::string FeedbackMailSubject();

    // Back to the start-up state (tests).
    static void ResetForTests();

private:
    friend class engine::Singleton<BaseInfo>;
    BaseInfo() = default;

    static inline std::string _appShowName = "Quillmoor";
    static inline std::string _appVersion;
    static inline std::string _uid;
    static inline std::string _model;
    static inline std::string _sysVersion;
    static inline std::string _sdkVersion;
    static inline std::string _sysLang;
    static inline std::string _os;
    static inline std::string _referrer;
    static inline std::string _country;
    static inline std::string _zone;
    static inline std::string _brand;
    static inline std::string _channel;
    static inline std::string _device;
    static inline std::string _pkg;
};
