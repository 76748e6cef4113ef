#pragma once
// The client of the app's service: one operation per endpoint. Each builds its
// query (call parameters in order, then the base parameters), sends it through
// RequestMgr, reads the answer envelope and calls exactly one of its two
// optional callbacks on the main thread: success with the typed data (null
// when the answer carried none), or failure with a message (the transport's
// text, the service's errmsg, or why the answer could not be read).
//
// Every query key and value is percent-encoded on its own, so no value can
// add or change parameters. Personal fields and tokens never reach the log.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/records/ServiceRsp.h"

class GameData;

class NetMgr {
public:
    NetMgr() = delete;

    template <typename T>
    using Success = std::function<void(std::shared_ptr<T>)>;
    using Failure = std::function<void(const std::string& message)>;
    using TextSuccess = std::function<void(const std::string& text)>;
    using JsonSuccess = std::function<void(const nlohmann::json& data)>;
    // Call parameters in the order they are sent; none gives "key=".
    using Params = std::vector<std::pair<std::string, std::optional<std::string>>>;

    static void GetNovelList(const std::string& category, int newUser, Success<NovelLists> success = nullptr,
                             Failure failure = nullptr);
    static void GetTextNovelList(Success<TextNovelLists> success = nullptr, Failure failure = nullptr);
    static void GetBannerList(int bannerType, Success<BannerList> success = nullptr,
                              Failure failure = nullptr);
    static void GetLastReadNovelList(const std::string& ids, int newUser,
                                     Success<NovelList> success = nullptr, Failure failure = nullptr);
    static void GetCategoryList(Success<NovelCategoryList> success = nullptr, Failure failure = nullptr);
    static void GetCategoryNovelList(int categoryType, int showType, const std::string& category, int curPage,
                                     int pageNum, int newUser, Success<NovelList> success = nullptr,
                                     Failure failure = nullptr);
    static void GetTextNovelChapterList(int novelId, int curPage, int pageNum,
                                        Success<TextNovelChapterList> success = nullptr,
                                        Failure failure = nullptr);
    // The chapter's text; empty when the answer carried none.
    static void GetTextNovelContent(int novelId, int chapterId, const std::string& contentUrl,
                                    TextSuccess success = nullptr, Failure failure = nullptr);
    static void GetMissionDailyCheckinList(Success<CheckInData> success = nullptr, Failure failure = nullptr);
    static void ShareNovel(int novelId, JsonSuccess success = nullptr, Failure failure = nullptr);
    static void ShareChatNovel(int novelId, JsonSuccess success = nullptr, Failure failure = nullptr);
    static void LikeNovel(int novelId, bool voteState, JsonSuccess success = nullptr,
                          Failure failure = nullptr);
    static void LikeChatNovel(int novelId, bool voteState, JsonSuccess success = nullptr,
                              Failure failure = nullptr);
    static void GetNovelDetail(int novelId, int newUser, Success<Novel> success = nullptr,
                               Failure failure = nullptr);
    static void FetchAchievementList(Success<AchievementList> success = nullptr, Failure failure = nullptr);
    // The caller reads the number "forceUpdate" of the data (1: update forced).
    static void FetchAppForceUpdate(JsonSuccess success = nullptr, Failure failure = nullptr);
    // accountProof ("<scheme> <credential>") goes in the header "X-Account-Proof", never in the URL or the
    // log.
    static void Login(const GameData& gameData, Success<LoginData> success = nullptr,
                      Failure failure = nullptr, const std::string& accountProof = "");
    static void UploadData(const GameData& gameData, const std::string& userData,
                           Success<::UploadData> success = nullptr, Failure failure = nullptr);
    // Fire and forget: the answer is ignored.
    static void ReportPushDeviceToken(const std::string& token);
    // Hands the bridge's push tokens to ReportPushDeviceToken.
    static void FillSlots();

    // GET of base URL + path.
    static void Get(const std::string& path, const Params& parameters, TextSuccess success, Failure failure);
    // POST of base URL + path: only the base parameters in the query, the call
    // parameters as one JSON object in the body.
    static void Post(const std::string& path, const Params& parameters, TextSuccess success, Failure failure);
    // A body that is not empty makes it a POST. Extra headers are never logged.
    using Headers = std::vector<std::pair<std::string, std::string>>;
    static void RequestWithUrl(const std::string& url, const Params& parameters, const std::string& postData,
                               TextSuccess success, Failure failure, const Headers& extraHeaders = {});

    // The query text of a request: "?" + the call parameters + the base parameters, each encoded.
    static std::string BuildQuery(const Params& parameters);
    // RFC 3986 percent-encoding of everything but the unreserved characters.
    static std::string Escape(const std::string& text);

    // The base parameters as query text ("k=v&" each), built by the first request.
    static inline std::string baseParamsStr;

    // Maps an answer text onto a typed envelope; exactly one callback runs.
    template <typename T>
    static void ReadTyped(const std::string& text, const Success<T>& success, const Failure& failure) {
        ServiceRsp<T> rsp;
        std::string why;
        if (!JsonMap::Parse(text, rsp, why, MaxAnswerDepth())) {
            if (failure) failure(UnreadableText(why));
            return;
        }
        if (rsp.errNo != 0) {
            if (failure) failure(rsp.errmsg);
            return;
        }
        if (success) success(rsp.data);
    }
    // The deepest nesting of arrays and objects an answer may have: setting
    // "net.answer.depth.max" (default 64; the service's own answers stay under 10).
    static constexpr const char* MAX_DEPTH_SETTING = "net.answer.depth.max";
    static constexpr int DEFAULT_MAX_DEPTH = 64;
    static int MaxAnswerDepth();
    // The envelope read as loose JSON (share, like, forced update).
    static void ReadUntyped(const std::string& text, const JsonSuccess& success, const Failure& failure);

private:
    static std::string UnreadableText(const std::string& why);
    static std::string ServiceUrl(const std::string& path);
    template <typename T>
    static void GetTyped(const char* path, const Params& parameters, Success<T> success, Failure failure) {
        Get(
            path, parameters,
            [success, failure](const std::string& text) { ReadTyped<T>(text, success, failure); }, failure);
    }
    static void GetUntyped(const char* path, const Params& parameters, JsonSuccess success, Failure failure);
};
