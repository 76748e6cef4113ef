#include "account/GameDataControl.h"

#include <deque>
#include <memory>
#include <nlohmann/json.hpp>

#include "account/GameDataMgr.h"
#include "engine/EventBus.h"
#include "engine/Hash.h"
#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/Preferences.h"
#include "model/AppEvents.h"
#include "model/GameData.h"
#include "net/NetMgr.h"
#include "platform/SensorsService.h"
#include "platform/TimeLog.h"
#include "ui/CommonWinMgr.h"

namespace {

constexpr const char* OTHER_DEVICE_TITLE = "Notice";
constexpr const char* OTHER_DEVICE_CONTENT =
    "Your account has been logged in on other mobile phone. Please check your password.";
constexpr const char* STALE_ANSWER = "the answer is for an account that is no longer signed in";

// Who a request went out for. Its answer counts only while the same token and
// account are still the signed-in ones: a sign-out, a switch or a new
// sign-in in between leaves it without effect.
struct Session {
    std::string token;
    int32_t type = 0;
    std::string id;

    static Session Now() {
        const auto& gameData = GameData::Inst();
        Session session;
        session.token = gameData.token;
        if (gameData.accountData) {
            session.type = gameData.accountData->type;
            session.id = gameData.accountData->id;
        }
        return session;
    }
    bool Current() const {
        const auto& gameData = GameData::Inst();
        return !token.empty() && gameData.token == token && gameData.accountData &&
               gameData.accountData->type == type && gameData.accountData->id == id;
    }
};

// One request's turn: it calls done once its answer has been handled.
using Job = std::function<void(std::function<void()> done)>;

struct Queue {
    std::deque<Job> jobs;
    bool running = false;
    // A test reset moves it on, so the turn of a request from before ends nothing.
    uint64_t generation = 0;
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

void RunNext() {
    auto& queue = TheQueue();
    if (queue.jobs.empty()) {
        queue.running = false;
        return;
    }
    queue.running = true;
    Job job = std::move(queue.jobs.front());
    queue.jobs.pop_front();
    auto finished = std::make_shared<bool>(false);
    job([finished, generation = queue.generation] {
        if (*finished || generation != TheQueue().generation) return;
        *finished = true;
        RunNext();
    });
}

void Enqueue(Job job) {
    auto& queue = TheQueue();
    queue.jobs.push_back(std::move(job));
    if (!queue.running) RunNext();
}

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

// The journal's changes that go to the service: sent ones not yet confirmed and those written since.
LocalStorage::UploadMap PendingChanges() {
    LocalStorage::UploadMap pending;
    for (const auto& [key, text] : GameDataMgr::GetUploadDictionary())
        if (!GameDataMgr::IsLocalOnly(key)) pending[key] = text;
    return pending;
}

// One upload request through its sends: its text is read at each send, so a
// resend after a restore carries the changes written back on top of it.
struct UploadRequest {
    std::function<std::string()> text;
    GameDataControl::UploadSuccess successCb;
    GameDataControl::UploadFailure failCb;
    bool isShowAlert = false;
    std::function<void()> done;
    Session session;
    int sends = 0;
};

void Failed(const std::shared_ptr<UploadRequest>& request, const std::string& message) {
    if (request->failCb) request->failCb(message);
    request->done();
}

void SendUpload(const std::shared_ptr<UploadRequest>& request);

void OnUploadAnswer(const std::shared_ptr<UploadRequest>& request, const LocalStorage::UploadMap& sent,
                    const ::UploadData& data) {
    SensorsService::Track("home_mylogin_loadlingtime", {{"duration", TimeLog::EndSection()}});
    if (!request->session.Current()) {
        engine::LogWarning(std::string("上传数据：") + STALE_ANSWER + ", ignored");
        Failed(request, STALE_ANSWER);
        return;
    }
    if (data.code == GameDataControl::CODE_STORED) {
        engine::LogInfo("上传数据成功");
        GameDataMgr::ClearUploadData(sent);
    } else if (data.code == GameDataControl::CODE_OTHER_DEVICE) {
        if (request->isShowAlert) GameDataControl::ShowOtherDeviceAlert();
    } else if (data.code == GameDataControl::CODE_NEWER_ON_SERVICE && !data.userData.empty()) {
        // The service's copy is newer than what this device sent against: take
        // it, keep this device's changes on top of it and send them again.
        const LocalStorage::UploadMap kept = PendingChanges();
        const bool restored = GameDataMgr::UpdateUserData(data.userData, data.dataVersion, kept);
        if (restored && !kept.empty() && request->sends < GameDataControl::MAX_SENDS_PER_REQUEST) {
            engine::LogInfo("本地修改已写回服务器数据之上，重新上传");
            SendUpload(request);
            return;
        }
    }
    if (request->successCb) request->successCb(data);
    request->done();
}

void SendUpload(const std::shared_ptr<UploadRequest>& request) {
    const std::string uploadData = request->text();
    if (GameData::Inst().token.empty() || uploadData.empty()) {
        // Never inside the call that asked for it.
        engine::MainQueue::Post([request] { Failed(request, ""); });
        return;
    }
    if (request->sends == 0) request->session = Session::Now();
    ++request->sends;
    TimeLog::BeginSection();
    auto sent = std::make_shared<LocalStorage::UploadMap>(GameDataMgr::GetUploadDictionary());
    RaiseVersion();
    engine::LogInfo("上传的数据为：" + uploadData);
    Send(
        uploadData, [request, sent](const ::UploadData& data) { OnUploadAnswer(request, *sent, data); },
        [request](const std::string& message) {
            engine::LogError("上传数据取失败：" + message);
            Failed(request, message);
        });
}

void EnqueueUpload(std::function<std::string()> text, GameDataControl::UploadSuccess successCb,
                   GameDataControl::UploadFailure failCb, bool isShowAlert) {
    Enqueue([text = std::move(text), successCb = std::move(successCb), failCb = std::move(failCb),
             isShowAlert](std::function<void()> done) {
        auto request = std::make_shared<UploadRequest>();
        request->text = text;
        request->successCb = successCb;
        request->failCb = failCb;
        request->isShowAlert = isShowAlert;
        request->done = done;
        SendUpload(request);
    });
}

// Whether the queued change upload has started sending (false while it waits its turn).
bool changeUploadStarted = false;

}  // namespace

size_t GameDataControl::QueuedCount() {
    return TheQueue().jobs.size();
}

bool GameDataControl::IsIdle() {
    return !TheQueue().running && TheQueue().jobs.empty();
}

void GameDataControl::ResetForTests() {
    isUploading = false;
    isNeedUpload = false;
    changeUploadStarted = false;
    auto& queue = TheQueue();
    queue.jobs.clear();
    queue.running = false;
    ++queue.generation;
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
    EnqueueUpload([uploadData] { return uploadData; }, std::move(successCb), std::move(failCb), isShowAlert);
}

void GameDataControl::UploadChangeData() {
    if (engine::Preferences::Inst().InTransaction()) {
        // Changes of an open transaction may still roll back: they go up once it has ended.
        engine::MainQueue::Post([] { UploadChangeData(); });
        return;
    }
    if (isUploading) {
        // A queued upload reads the journal when its turn comes, so it covers this request already.
        if (changeUploadStarted) {
            isNeedUpload = true;
            engine::LogInfo("ChangeData is uploading");
        }
        return;
    }
    isUploading = true;
    Enqueue([](std::function<void()> done) {
        changeUploadStarted = true;
        auto request = std::make_shared<UploadRequest>();
        request->text = [] { return GameDataMgr::GetUploadData().value_or(""); };
        request->isShowAlert = true;
        request->done = [done] {
            isUploading = false;
            changeUploadStarted = false;
            // The follow-up goes behind whatever was asked for meanwhile.
            if (isNeedUpload) {
                isNeedUpload = false;
                UploadChangeData();
            }
            done();
        };
        SendUpload(request);
    });
}

void GameDataControl::UploadAllUserData(UploadSuccess successCb, UploadFailure failCb, bool isShowAlert) {
    EnqueueUpload([] { return GameDataMgr::GetAllUploadData(); }, std::move(successCb), std::move(failCb),
                  isShowAlert);
}

void GameDataControl::CheckIsLoginInOtherDevice(std::function<void(bool)> successCb,
                                                std::function<void()> failCb, bool isShowLoadingView) {
    if (GameData::Inst().token.empty()) {
        if (successCb) engine::MainQueue::Post([successCb] { successCb(true); });
        return;
    }
    // The wait shows from the request on, also while it waits its turn.
    if (isShowLoadingView) CommonWinMgr::Inst().OpenLoadingWait("waiting", true, -1, 0.7f);
    Enqueue([successCb, failCb, isShowLoadingView](std::function<void()> done) {
        auto answered = [isShowLoadingView, done](const std::function<void()>& report) {
            if (isShowLoadingView) CommonWinMgr::Inst().CloseLoadingWait();
            report();
            done();
        };
        if (GameData::Inst().token.empty()) {
            // Signed out while it waited: a guest can go on.
            engine::MainQueue::Post([answered, successCb] {
                answered([successCb] {
                    if (successCb) successCb(true);
                });
            });
            return;
        }
        const Session session = Session::Now();
        // The probe asks, it does not write: it keeps the version, and the service stores nothing for it.
        engine::LogInfo("检测是否串号------上传的数据为：{}");
        Send(
            "{}",
            [answered, session, successCb, failCb, isShowLoadingView](const ::UploadData& data) {
                if (!session.Current()) {
                    engine::LogWarning(std::string("检测是否串号------") + STALE_ANSWER + ", ignored");
                    answered([failCb] {
                        if (failCb) failCb();
                    });
                    return;
                }
                answered([data, successCb, isShowLoadingView] {
                    bool free = true;
                    if (data.code == CODE_OTHER_DEVICE) {
                        if (isShowLoadingView) ShowOtherDeviceAlert();
                        free = false;
                    }
                    if (successCb) successCb(free);
                });
            },
            [answered, failCb](const std::string& message) {
                engine::LogError("检测是否串号------上传数据取失败：" + message);
                answered([failCb] {
                    if (failCb) failCb();
                });
            });
    });
}

void GameDataControl::UploadPendingThen(std::function<void()> next) {
    if (GameData::Inst().token.empty()) {
        next();
        return;
    }
    // Behind everything asked for before, so the old account's last changes go up in order.
    Enqueue([next](std::function<void()> done) {
        auto pending = GameDataMgr::GetUploadData();
        if (GameData::Inst().token.empty() || !pending) {
            next();
            done();
            return;
        }
        engine::LogInfo("切换账号前上传未同步的数据");
        auto request = std::make_shared<UploadRequest>();
        request->text = [] { return GameDataMgr::GetUploadData().value_or(""); };
        request->successCb = [next](const ::UploadData&) { next(); };
        request->failCb = [next](const std::string&) { next(); };
        request->isShowAlert = false;
        request->done = done;
        SendUpload(request);
    });
}
