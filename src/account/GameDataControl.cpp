#include "account/GameDataControl.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "model/GameData.h"
#include "account/GameDataMgr.h"
#include "platform/TimeLog.h"
#include "engine/EventBus.h"
#include "engine/Hash.h"
#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "model/AppEvents.h"
#include "net/NetMgr.h"
#include "platform/SensorsService.h"
#include "ui/CommonWinMgr.h"

namespace {

constexpr const char* OTHER_DEVICE_TITLE = "Notice";
constexpr const char* OTHER_DEVICE_CONTENT =
    "Your account has been logged in on other mobile phone. Please check your password.";

// Sends one payload; the answer without data counts as unreadable.
void Send(const std::string& json, std::function<void(const ::UploadData&)> onAnswer,
          std::function<void(const std::string&)> onFailure) {
    NetMgr::UploadData(
        GameData::Inst(), engine::Base64Encode(json),
        [onAnswer, onFailure](std::shared_ptr<::UploadData> data) {
            if (!data) {
                onFailure("Unreadable service answer: no data");
                return;
            }
            onAnswer(*data);
        },
        onFailure);
}

void RaiseVersion() {
    auto& gameData = GameData::Inst();
    gameData.SetUploadVersion(gameData.uploadVersion + 1);
}

}  // namespace

void GameDataControl::ResetForTests() {
    isUploading = false;
    isNeedUpload = false;
}

void GameDataControl::ShowOtherDeviceAlert() {
    CommonWinMgr::Inst().OpenAlertMessageView(
        OTHER_DEVICE_TITLE, OTHER_DEVICE_CONTENT,
        [] {
            GameDataMgr::UpdateUserData(std::nullopt, -1);
            engine::EventBus::Inst().Send(RequestReEnterEvent{});
        },
        nullptr, false, "YES");
}

void GameDataControl::UploadData(const std::string& uploadData, UploadSuccess successCb, UploadFailure failCb,
                                 bool isShowAlert) {
    if (GameData::Inst().token.empty() || uploadData.empty()) {
        isUploading = false;
        if (failCb) engine::MainQueue::Post([failCb] { failCb(""); });
        return;
    }
    TimeLog::BeginSection();
    auto sent = std::make_shared<LocalStorage::UploadMap>(GameDataMgr::GetUploadDictionary());
    RaiseVersion();
    engine::LogInfo("上传的数据为：" + uploadData);
    Send(
        uploadData,
        [sent, successCb, isShowAlert](const ::UploadData& data) {
            isUploading = false;
            SensorsService::Track("home_mylogin_loadlingtime", {{"duration", TimeLog::EndSection()}});
            if (data.code == CODE_STORED) {
                engine::LogInfo("上传数据成功");
                GameDataMgr::ClearUploadData(*sent);
            } else if (data.code == CODE_OTHER_DEVICE) {
                if (isShowAlert) ShowOtherDeviceAlert();
            } else if (data.code == CODE_NEWER_ON_SERVICE) {
                if (!data.userData.empty()) GameDataMgr::UpdateUserData(data.userData, data.dataVersion);
            }
            if (successCb) successCb(data);
        },
        [failCb](const std::string& message) {
            engine::LogError("上传数据取失败：" + message);
            isUploading = false;
            if (failCb) failCb(message);
        });
}

void GameDataControl::UploadChangeData() {
    if (isUploading) {
        isNeedUpload = true;
        engine::LogInfo("ChangeData is uploading");
        return;
    }
    isUploading = true;
    auto again = [] {
        if (isNeedUpload && !isUploading) {
            isNeedUpload = false;
            UploadChangeData();
        }
    };
    UploadData(
        GameDataMgr::GetUploadData().value_or(""), [again](const ::UploadData&) { again(); },
        [again](const std::string&) { again(); }, true);
}

void GameDataControl::UploadAllUserData(UploadSuccess successCb, UploadFailure failCb, bool isShowAlert) {
    UploadData(GameDataMgr::GetAllUploadData(), std::move(successCb), std::move(failCb), isShowAlert);
}

void GameDataControl::CheckIsLoginInOtherDevice(std::function<void(bool)> successCb,
                                                std::function<void()> failCb, bool isShowLoadingView) {
    if (GameData::Inst().token.empty()) {
        if (successCb) engine::MainQueue::Post([successCb] { successCb(true); });
        return;
    }
    if (isShowLoadingView) CommonWinMgr::Inst().OpenLoadingWait("waiting", true, -1, 0.7f);
    RaiseVersion();
    engine::LogInfo("检测是否串号------上传的数据为：{}");
    Send(
        "{}",
        [successCb, isShowLoadingView](const ::UploadData& data) {
            if (isShowLoadingView) CommonWinMgr::Inst().CloseLoadingWait();
            bool free = true;
            if (data.code == CODE_OTHER_DEVICE) {
                if (isShowLoadingView) ShowOtherDeviceAlert();
                free = false;
            }
            if (successCb) successCb(free);
        },
        [failCb, isShowLoadingView](const std::string& message) {
            if (isShowLoadingView) CommonWinMgr::Inst().CloseLoadingWait();
            engine::LogError("检测是否串号------上传数据取失败：" + message);
            if (failCb) failCb();
        });
}

void GameDataControl::UploadPendingThen(std::function<void()> next) {
    auto pending = GameDataMgr::GetUploadData();
    if (GameData::Inst().token.empty() || !pending) {
        next();
        return;
    }
    engine::LogInfo("切换账号前上传未同步的数据");
    UploadData(
        *pending, [next](const ::UploadData&) { next(); }, [next](const std::string&) { next(); }, false);
}
