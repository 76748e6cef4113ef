#include "platform/SensorsService.h"

#include "engine/Log.h"
#include "platform/BridgeHooks.h"
#include "platform/JsonText.h"
#include "platform/LogMask.h"
#include "platform/SDKMgr.h"

using Json = nlohmann::ordered_json;

void SensorsService::Track(const std::string& eventName, Json param) {
    if (param.is_null()) param = Json::object();
    if (!param.is_object()) {
        engine::LogError("[Sensors Log] " + eventName + ": properties are no object, sent without them");
        param = Json::object();
    }
    param["eventName"] = eventName;
    Send(eventName, param);
}

void SensorsService::TrackWithNovelInfo(const std::string& eventName, Json param) {
    AddNovelInfo(param);
    Track(eventName, std::move(param));
}

void SensorsService::AddNovelInfo(Json& param) {
    if (!param.is_object()) param = Json::object();
    const BridgeHooks::PlayerState player = BridgeHooks::playerState();
    param["novelId"] = player.novelId;
    param["novel_name"] = player.novelTitle;
    param["chapter"] = player.chapterIndex;
    param["chatId"] = player.chatId;
    param["novel_version"] = player.novelVersion;
}

void SensorsService::TrackDuration(const std::string& eventName, double duration) {
    Json event = Json::object();
    event["eventName"] = eventName;
    event["duration"] = duration;
    Send(eventName, event);
}

void SensorsService::TrackCount(const std::string& eventName, float count) {
    Json event = Json::object();
    event["eventName"] = eventName;
    event["count"] = static_cast<double>(count);
    Send(eventName, event);
}

void SensorsService::ProfileSet() {
    SDKMgr::Inst().ProfileSet();
}

void SensorsService::Send(const std::string& eventName, const Json& event) {
    const std::string text = JsonText::Dump(event);
    engine::LogInfo("[Sensors Log] " + eventName + "  " + LogMask::MaskJsonText(text));
    SDKMgr::Inst().Track(text);
}
