#include "net/NetMgr.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/Hash.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "model/GameData.h"
#include "net/NetConfig.h"
#include "net/RequestMgr.h"
#include "platform/BridgeHooks.h"
#include "platform/SDKMgr.h"
#include "storage/Util.h"

namespace {

// Values that never appear in a "Start request:" line: personal fields of the
// sign-in request and tokens.
constexpr std::array<std::string_view, 6> MASKED_KEYS = {"thirdId",  "name",      "email",
                                                         "portrait", "device_id", "token"};
constexpr const char* MASK = "***";

bool IsMasked(const std::string& key) {
    return std::find(MASKED_KEYS.begin(), MASKED_KEYS.end(), key) != MASKED_KEYS.end();
}

std::string JoinPairs(const NetMgr::Params& parameters, bool masked) {
    std::string out;
    for (const auto& [key, value] : parameters) {
        out += NetMgr::Escape(key);
        out += '=';
        if (value) out += masked && IsMasked(key) ? MASK : NetMgr::Escape(*value);
        out += '&';
    }
    return out;
}

std::string QueryWith(const std::string& callPart) {
    if (NetMgr::baseParamsStr.empty()) {
        NetMgr::Params base;
        for (const auto& [key, value] : NetConfig::GetBaseParams()) base.emplace_back(key, value);
        NetMgr::baseParamsStr = JoinPairs(base, false);
    }
    std::string query = "?" + callPart + NetMgr::baseParamsStr;
    query.pop_back();  // the trailing "&" (or the lone "?" when nothing follows)
    return query;
}

// The text form of a JSON member: a string as it is, anything else as JSON.
std::string TextForm(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

std::string NetMgr::Escape(const std::string& text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0x0F];
        }
    }
    return out;
}

std::string NetMgr::BuildQuery(const Params& parameters) {
    return QueryWith(JoinPairs(parameters, false));
}

int NetMgr::MaxAnswerDepth() {
    const int64_t depth = engine::Settings::Inst().GetInt(MAX_DEPTH_SETTING, DEFAULT_MAX_DEPTH);
    return depth > 0 && depth <= 100000 ? static_cast<int>(depth) : DEFAULT_MAX_DEPTH;
}

std::string NetMgr::UnreadableText(const std::string& why) {
    return "Unreadable service answer: " + why;
}

std::string NetMgr::ServiceUrl(const std::string& path) {
    const std::string& base = NetConfig::baseUrl.empty() ? NetConfig::releaseUrl() : NetConfig::baseUrl;
    return base + path;
}

void NetMgr::RequestWithUrl(const std::string& url, const Params& parameters, const std::string& postData,
                            TextSuccess success, Failure failure, const Headers& extraHeaders) {
    std::string fullUrl = url + BuildQuery(parameters);
    RequestMgr::Headers headers;
    if (Util::IsNative()) headers.emplace_back("Accept-Encoding", "gzip,deflate");
    for (const auto& header : extraHeaders) headers.push_back(header);
    engine::LogInfo("Start request:" + url + QueryWith(JoinPairs(parameters, true)));

    auto onFinished = [success = std::move(success), failure = std::move(failure)](RequestTask& task) {
        if (task.isDone()) {
            if (success) success(task.text().value_or(""));
        } else if (failure) {
            failure(task.error().value_or(""));
        }
    };
    if (postData.empty()) {
        RequestMgr::Get(fullUrl, std::move(onFinished), &headers);
    } else {
        RequestMgr::Post(fullUrl, RequestTask::Bytes(postData.begin(), postData.end()), std::move(onFinished),
                         &headers);
    }
}

void NetMgr::Get(const std::string& path, const Params& parameters, TextSuccess success, Failure failure) {
    RequestWithUrl(ServiceUrl(path), parameters, "", std::move(success), std::move(failure));
}

void NetMgr::Post(const std::string& path, const Params& parameters, TextSuccess success, Failure failure) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters) {
        if (value) {
            body[key] = *value;
        } else {
            body[key] = nullptr;
        }
    }
    RequestWithUrl(ServiceUrl(path), {},
                   body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                   std::move(success), std::move(failure));
}

void NetMgr::ReadUntyped(const std::string& text, const JsonSuccess& success, const Failure& failure) {
    nlohmann::json answer;
    int64_t errNo = 0;
    try {
        answer = JsonMap::ParseBounded(text, MaxAnswerDepth());
        if (!answer.is_object()) throw JsonMapError("the answer is not an object");
        auto errnoIt = answer.find("errno");
        if (errnoIt == answer.end()) throw JsonMapError("no \"errno\"");
        std::string errnoText = TextForm(*errnoIt);
        size_t used = 0;
        errNo = std::stoll(errnoText, &used);
        if (used != errnoText.size()) throw JsonMapError("\"errno\" is not a number: " + errnoText);
    } catch (const std::exception& e) {
        if (failure) failure(UnreadableText(e.what()));
        return;
    }
    if (errNo != 0) {
        auto errmsgIt = answer.find("errmsg");
        if (failure) failure(errmsgIt == answer.end() || errmsgIt->is_null() ? "" : TextForm(*errmsgIt));
        return;
    }
    auto dataIt = answer.find("data");
    if (success) success(dataIt == answer.end() ? nlohmann::json("") : *dataIt);
}

void NetMgr::GetUntyped(const char* path, const Params& parameters, JsonSuccess success, Failure failure) {
    Get(
        path, parameters,
        [success, failure](const std::string& text) { ReadUntyped(text, success, failure); }, failure);
}

void NetMgr::GetNovelList(const std::string& category, int newUser, Success<NovelLists> success,
                          Failure failure) {
    GetTyped<NovelLists>(NetConfig::novelHomepage,
                         {{"category", category}, {"newUser", std::to_string(newUser)}}, std::move(success),
                         std::move(failure));
}

void NetMgr::GetTextNovelList(Success<TextNovelLists> success, Failure failure) {
    GetTyped<TextNovelLists>(NetConfig::textNovelList, {}, std::move(success), std::move(failure));
}

void NetMgr::GetBannerList(int bannerType, Success<BannerList> success, Failure failure) {
    GetTyped<BannerList>(NetConfig::bannerList, {{"bannerType", std::to_string(bannerType)}},
                         std::move(success), std::move(failure));
}

void NetMgr::GetLastReadNovelList(const std::string& ids, int newUser, Success<NovelList> success,
                                  Failure failure) {
    GetTyped<NovelList>(NetConfig::lastReadNovelList, {{"ids", ids}, {"newUser", std::to_string(newUser)}},
                        std::move(success), std::move(failure));
}

void NetMgr::GetCategoryList(Success<NovelCategoryList> success, Failure failure) {
    GetTyped<NovelCategoryList>(NetConfig::categoryList, {}, std::move(success), std::move(failure));
}

void NetMgr::GetCategoryNovelList(int categoryType, int showType, const std::string& category, int curPage,
                                  int pageNum, int newUser, Success<NovelList> success, Failure failure) {
    GetTyped<NovelList>(NetConfig::categoryNovelList,
                        {{"showType", std::to_string(showType)},
                         {"categoryType", std::to_string(categoryType)},
                         {"perPage", std::to_string(pageNum)},
                         {"page", std::to_string(curPage)},
                         {"category", category},
                         {"newUser", std::to_string(newUser)}},
                        std::move(success), std::move(failure));
}

void NetMgr::GetTextNovelChapterList(int novelId, int curPage, int pageNum,
                                     Success<TextNovelChapterList> success, Failure failure) {
    GetTyped<TextNovelChapterList>(NetConfig::textNovelChapterList,
                                   {{"perPage", std::to_string(pageNum)},
                                    {"page", std::to_string(curPage)},
                                    {"id", std::to_string(novelId)}},
                                   std::move(success), std::move(failure));
}

void NetMgr::GetTextNovelContent(int novelId, int chapterId, const std::string& contentUrl,
                                 TextSuccess success, Failure failure) {
    Success<std::string> typed;
    if (success)
        typed = [success](std::shared_ptr<std::string> text) { success(text ? *text : std::string()); };
    GetTyped<std::string>(NetConfig::textNovelContent,
                          {{"chapterId", std::to_string(chapterId)},
                           {"id", std::to_string(novelId)},
                           {"contentUrl", contentUrl}},
                          std::move(typed), std::move(failure));
}

void NetMgr::GetMissionDailyCheckinList(Success<CheckInData> success, Failure failure) {
    GetTyped<CheckInData>(NetConfig::missionList, {}, std::move(success), std::move(failure));
}

void NetMgr::ShareNovel(int novelId, JsonSuccess success, Failure failure) {
    GetUntyped(NetConfig::shareNovel, {{"id", std::to_string(novelId)}, {"share", "1"}}, std::move(success),
               std::move(failure));
}

void NetMgr::ShareChatNovel(int novelId, JsonSuccess success, Failure failure) {
    GetUntyped(NetConfig::shareChatNovel, {{"id", std::to_string(novelId)}, {"share", "1"}},
               std::move(success), std::move(failure));
}

void NetMgr::LikeNovel(int novelId, bool voteState, JsonSuccess success, Failure failure) {
    GetUntyped(NetConfig::likeNovel, {{"id", std::to_string(novelId)}, {"vote", voteState ? "1" : "-1"}},
               std::move(success), std::move(failure));
}

void NetMgr::LikeChatNovel(int novelId, bool voteState, JsonSuccess success, Failure failure) {
    GetUntyped(NetConfig::likeChatNovel, {{"id", std::to_string(novelId)}, {"vote", voteState ? "1" : "-1"}},
               std::move(success), std::move(failure));
}

void NetMgr::GetNovelDetail(int novelId, int newUser, Success<Novel> success, Failure failure) {
    GetTyped<Novel>(NetConfig::novelDetail,
                    {{"id", std::to_string(novelId)}, {"newUser", std::to_string(newUser)}},
                    std::move(success), std::move(failure));
}

void NetMgr::FetchAchievementList(Success<AchievementList> success, Failure failure) {
    GetTyped<AchievementList>(NetConfig::achievement, {}, std::move(success), std::move(failure));
}

void NetMgr::FetchAppForceUpdate(JsonSuccess success, Failure failure) {
    GetUntyped(NetConfig::forceUpdate, {}, std::move(success), std::move(failure));
}

void NetMgr::Login(const GameData& gameData, Success<LoginData> success, Failure failure,
                   const std::string& accountProof) {
    const AccountData account = gameData.accountData.value_or(AccountData{});
    Headers proof;
    if (!accountProof.empty()) proof.emplace_back("X-Account-Proof", accountProof);
    RequestWithUrl(
        ServiceUrl(NetConfig::login),
        {{"dataVersion", std::to_string(gameData.uploadVersion)},
         {"thirdId", account.id},
         {"thirdType", gameData.channel},
         {"name", account.name},
         {"portrait", engine::Base64Encode(account.avatar)},
         {"email", account.email}},
        "", [success, failure](const std::string& text) { ReadTyped<LoginData>(text, success, failure); },
        failure, proof);
}

void NetMgr::UploadData(const GameData& gameData, const std::string& userData, Success<::UploadData> success,
                        Failure failure) {
    CommonParams params = SDKMgr::Inst().GetCommonParams().value_or(CommonParams{});
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["dataVersion"] = gameData.uploadVersion;
    body["uuid"] = params.uuid;
    body["token"] = gameData.token;
    body["data"] = userData;
    RequestWithUrl(
        ServiceUrl(NetConfig::uploadData), {},
        body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
        [success, failure](const std::string& text) { ReadTyped<::UploadData>(text, success, failure); },
        failure);
}

void NetMgr::ReportPushDeviceToken(const std::string& token) {
    std::string deviceType = Util::GetPlatform() == "ANDROID" ? "1" : "2";
    RequestWithUrl(NetConfig::GetPushTokenUrl() + NetConfig::reportPushToken,
                   {{"product", NetConfig::PRODUCT}, {"device_id", token}, {"device_type", deviceType}}, "",
                   nullptr, nullptr);
}

void NetMgr::FillSlots() {
    BridgeHooks::pushToken.Fill([](const std::string& token) { ReportPushDeviceToken(token); });
}
