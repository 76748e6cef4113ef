#pragma once
// Where the service lives and what every request carries: the base URLs
// (settings), the API paths and the fixed base query parameters. The base URL
// is chosen once at start-up from the stored "gm_connect_url_tag"; the base
// parameters are copied once from the device information and never change.
#include <string>
#include <utility>
#include <vector>

class NetConfig {
public:
    NetConfig() = delete;
    using Params = std::vector<std::pair<std::string, std::string>>;

    // Settings "server.url.development", "server.url.test", "server.url.production".
    static std::string devUrl();
    static std::string debugUrl();
    static std::string releaseUrl();
    static inline std::string baseUrl;
    // Production push registration: the production service's origin.
    static std::string reportPushTokenUrl();
    // Test push registration: setting "push.url".
    static std::string debugReportPushTokenUrl();

    static constexpr const char* novelHomepage = "/brindle/novel/v2/homepage";
    static constexpr const char* textNovelList = "/brindle/textnovel/list";
    static constexpr const char* bannerList = "/brindle/novel/listbanner";
    static constexpr const char* lastReadNovelList = "/brindle/novel/getids";
    static constexpr const char* categoryList = "/brindle/category/listcategory";
    static constexpr const char* categoryNovelList = "/brindle/category/listcategorynovel";
    static constexpr const char* textNovelChapterList = "/brindle/textnovel/chapter";
    static constexpr const char* textNovelContent = "/brindle/textnovel/content";
    static constexpr const char* missionList = "/brindle/mission/list";
    static constexpr const char* shareNovel = "/brindle/novel/updateshare";
    static constexpr const char* shareChatNovel = "/brindle/chatnovel/updateshare";
    static constexpr const char* likeNovel = "/brindle/novel/updatevote";
    static constexpr const char* likeChatNovel = "/brindle/chatnovel/updatevote";
    static constexpr const char* novelDetail = "/brindle/novel/getdetail";
    static constexpr const char* forceUpdate = "/brindle/forceupdate";
    static constexpr const char* login = "/brindle/passport/login";
    static constexpr const char* uploadData = "/brindle/passport/userst";
    static constexpr const char* reportPushToken = "/subscription/push/updatedevice";
    static constexpr const char* achievement = "/brindle/novel/achievement";
    static constexpr const char* missionTreasure = "/brindle/mission/treasure";

    static constexpr const char* PRODUCT = "quillmoor";
    static constexpr const char* DefaultVersion = "2.15.0.0";

    // Chooses baseUrl: tag 1 the test service, 2 the development one, else production.
    static void Init();
    // The test push URL while the stored tag is 1 or 2, else the production one; read at each call.
    static std::string GetPushTokenUrl();
    // Built on first use from SDKMgr::GetCommonParams, in the service's order.
    static const Params& GetBaseParams();

    // Forgets the chosen URL and the base parameters (tests).
    static void ResetForTests();

private:
    static int StoredUrlTag();
    static inline Params baseParams;
    static inline bool baseParamsBuilt = false;
};
