#include "account/LoginControl.h"

#include <cctype>
#include <string_view>

#include "account/GameDataControl.h"
#include "account/GameDataMgr.h"
#include "engine/EventBus.h"
#include "engine/Hash.h"
#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/ProtectedStorage.h"
#include "model/AccountEvents.h"
#include "model/GameData.h"
#include "model/JsonMap.h"
#include "net/NetConfig.h"
#include "net/NetMgr.h"
#include "platform/BridgeHooks.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"

namespace {

constexpr int CODE_NO_CLOUD_DATA = 5001;

std::string WithoutDashes(std::string text) {
    std::erase(text, '-');
    return text;
}

}  // namespace

bool LoginControl::SameAccount(const AccountData& a, const AccountData& b) {
    return a.type == b.type && a.id == b.id;
}

void LoginControl::SetAccount(const AccountData& account, std::function<void()> then) {
    auto& current = GameData::Inst().accountData;
    // Another account of the same provider is a switch too: its data is not this one's.
    if (!current || SameAccount(*current, account)) {
        current = account;
        then();
        return;
    }
    GameDataControl::UploadPendingThen([account, then] {
        GameDataMgr::UpdateUserData(std::nullopt, 1);
        GameData::Inst().accountData = account;
        then();
    });
}

void LoginControl::HandlerSDKLoginResult(const std::optional<std::string>& data) {
    auto& bus = engine::EventBus::Inst();
    if (!data || data->empty()) {
        bus.Send(SDKLoginStateEvent{false});
        return;
    }
    AccountData account;
    std::string why;
    if (!JsonMap::Parse(*data, account, why)) {
        engine::LogError("the provider's account cannot be read: " + why);
        bus.Send(SDKLoginStateEvent{false});
        return;
    }
    SetAccount(account, [type = account.type] {
        GameDataMgr::UpdateAccountDataFile(type);
        engine::EventBus::Inst().Send(SDKLoginStateEvent{true});
    });
}

void LoginControl::DesktopGuestLogin(int accountType) {
    auto account = GameDataMgr::GetAccountData(accountType);
    if (!account) {
        engine::EventBus::Inst().Send(SDKLoginStateEvent{false});
        return;
    }
    SetAccount(*account, [accountType] {
        LocalStorage::SetInt(LocalStorageKeys::LAST_LOGIN_CHANNEL, accountType);
        engine::EventBus::Inst().Send(SDKLoginStateEvent{true});
    });
}

std::string LoginControl::GuestSecret() {
    if (auto stored = engine::ProtectedStorage::Get(GUEST_SECRET_ENTRY); stored && !stored->empty())
        return *stored;
    const std::string secret = WithoutDashes(engine::NewGuid() + engine::NewGuid());
    if (secret.size() < 32 || !engine::ProtectedStorage::Put(GUEST_SECRET_ENTRY, secret)) {
        engine::LogError("the guest account's secret could not be made or kept");
        return "";
    }
    return secret;
}

std::string LoginControl::AccountProof(const AccountData& account, const std::string& baseUrl) {
    if (!Util::IsNative()) {
        const std::string secret = GuestSecret();
        return secret.empty() ? "" : "guest " + secret;
    }
    return ProviderProof(account, baseUrl);
}

std::string LoginControl::ProviderProof(const AccountData& account, const std::string& baseUrl) {
    if (account.token.empty()) return "";
    // A provider token is a credential of the user's account elsewhere: it
    // never crosses a plain-http link (the test and development bases).
    if (!IsHttpsUrl(baseUrl)) {
        engine::LogWarning("the provider token is sent only to an https service; signing in without it");
        return "";
    }
    return GameDataMgr::GetChannel(account.type) + " " + account.token;
}

bool LoginControl::IsHttpsUrl(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

void LoginControl::Login(LoginSuccess successCb, LoginFailure failCb, bool atStartUp) {
    auto fail = [failCb](const std::string& message) {
        engine::LogError("登录失败：" + message);
        if (failCb) failCb(message);
    };
    auto& gameData = GameData::Inst();
    if (!gameData.accountData) {
        engine::MainQueue::Post([fail] { fail("no account to sign in with"); });
        return;
    }
    gameData.channel = GameDataMgr::GetChannel(gameData.accountData->type);
    const AccountData asked = *gameData.accountData;
    NetMgr::Login(
        gameData,
        [successCb, fail, asked, atStartUp](std::shared_ptr<LoginData> data) {
            if (!data) {
                fail("Unreadable service answer: no data");
                return;
            }
            auto& state = GameData::Inst();
            // An answer for an account that is no longer the one signing in changes nothing.
            if (!state.accountData || !SameAccount(*state.accountData, asked)) {
                fail("the sign-in answer is for an account that is no longer signed in");
                return;
            }
            state.token = data->token;
            if (state.accountData) {
                if (auto avatar = engine::Base64Decode(data->portrait))
                    state.accountData->avatar = *avatar;
                else
                    engine::LogWarning("the sign-in answer's portrait is not Base64; the avatar stays");
                state.accountData->name = data->name;
            }
            if (data->code == CODE_NO_CLOUD_DATA) {
                GameDataControl::UploadAllUserData(nullptr, nullptr, true);
            } else if (data->code == GameDataControl::CODE_STORED) {
                if (data->userData.empty())
                    GameDataControl::UploadAllUserData(nullptr, nullptr, true);
                else if (atStartUp)
                    RestoreKeepingPendingChanges(data->userData, data->dataVersion);
                else
                    GameDataMgr::UpdateUserData(data->userData, data->dataVersion);
            }
            if (successCb) successCb(data);
        },
        fail, AccountProof(*gameData.accountData, NetConfig::baseUrl));
}

void LoginControl::RestoreKeepingPendingChanges(const std::string& userData, int64_t dataVersion) {
    // The copy may be older than this device's pending changes for the keys it holds: they are written
    // back on top of it and go up, as after a 5005 answer.
    LocalStorage::UploadMap kept;
    for (const auto& [key, text] : GameDataMgr::GetUploadDictionary())
        if (!GameDataMgr::IsLocalOnly(key)) kept[key] = text;
    if (GameDataMgr::UpdateUserData(userData, dataVersion, kept) && !kept.empty()) {
        engine::LogInfo("本地修改已写回服务器数据之上，重新上传");
        GameDataControl::UploadChangeData();
    }
}

void LoginControl::FillSlots() {
    BridgeHooks::loginResult.Fill(
        [](const std::optional<std::string>& data) { HandlerSDKLoginResult(data); });
    // A switch of type first uploads the old account's pending changes, then clears them.
    BridgeHooks::desktopGuestLogin.Fill([](int accountType) { DesktopGuestLogin(accountType); });
}
