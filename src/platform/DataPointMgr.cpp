#include "platform/DataPointMgr.h"

#include "engine/Log.h"
#include "platform/JsonText.h"
#include "platform/LogMask.h"
#include "platform/SDKMgr.h"

void DataPointMgr::Track(const std::string& name, nlohmann::ordered_json param) {
    if (!param.is_object()) param = nlohmann::ordered_json::object();
    param["eventName"] = name;
    engine::LogInfo("[DataPointMgr Track] " + name + "  " + LogMask::MaskJsonText(JsonText::Dump(param)));
    SDKMgr::Inst().TrackAppsFlyerEvent(name, param);
    SDKMgr::Inst().TrackFirebaseEvent(name, param);
}
