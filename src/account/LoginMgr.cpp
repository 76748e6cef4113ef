#include "account/LoginMgr.h"

#include <nlohmann/json.hpp>

#include "account/LoginControl.h"
#include "engine/EventBus.h"
#include "model/AccountEvents.h"
#include "model/GameData.h"
#include "platform/DataPointMgr.h"
#include "platform/SDKMgr.h"
#include "platform/SensorsService.h"
#include "ui/CommonWinMgr.h"

void LoginMgr::AddEvent() {
    engine::EventBus::Inst().Register<SDKLoginStateEvent>(
        this, [this](const SDKLoginStateEvent& e) { OnSDKLoginState(e); });
}

void LoginMgr::OnSDKLoginState(const SDKLoginStateEvent& info) {
    if (!info.isSuccess) {
        CommonWinMgr::Inst().CloseLoadingWait();
        SDKMgr::Inst().ShowToast("login failed");
        return;
    }
    CommonWinMgr::Inst().OpenLoadingWait(LOADING_TIP, true, LOADING_TIMEOUT_SECONDS, 0);
    LoginControl::Login([this](std::shared_ptr<LoginData> data) { OnLoginSuccess(data); },
                        [this](const std::string& message) { OnLoginFail(message); });
}

void LoginMgr::OnLoginSuccess(const std::shared_ptr<LoginData>& data) {
    CommonWinMgr::Inst().CloseLoadingWait();
    nlohmann::ordered_json source = {{"source", GameData::Inst().channel}};
    SensorsService::Track("home_myloginsource_click", source);
    DataPointMgr::Inst().Track("user_login", source);
    SDKMgr::Inst().ShowToast("login successful");
    engine::EventBus::Inst().Send(LoginStateEvent{true, data});
}

void LoginMgr::OnLoginFail(const std::string&) {
    CommonWinMgr::Inst().CloseLoadingWait();
    CommonWinMgr::Inst().OpenTextToast("login failed", 1.5f);
}
