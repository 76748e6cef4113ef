#include "account/GameDataMgr.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/EventBus.h"
#include "engine/Hash.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/ProtectedStorage.h"
#include "model/AppEvents.h"
#include "model/JsonMap.h"
#include "platform/SDKMgr.h"
#include "storage/FileUtil.h"
#include "storage/LocalStorageKeys.h"
#include "storage/PathUtil.h"
#include "storage/Util.h"

namespace {

// The engine and the in-app log viewer mark the preference keys they write
// for themselves with these words.
constexpr const char* ENGINE_KEY_MARK = "qm_engine_";
constexpr const char* LOG_VIEWER_KEY_MARK = "qm_log_viewer_";

std::string TextOf(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return value.dump();
}

std::optional<AccountData> ParseAccount(const std::string& text, const std::string& path) {
    AccountData account;
    std::string why;
    if (!JsonMap::Parse(text, account, why)) {
        engine::LogError("account file " + path + " cannot be read: " + why);
        return std::nullopt;
    }
    return account;
}

}  // namespace

const std::vector<std::string>& GameDataMgr::notUploadSymbols() {
    static const std::vector<std::string> symbols = {
        ENGINE_KEY_MARK,
        LOG_VIEWER_KEY_MARK,
        "DiamondsConsumeHistory",
        "TicketsConsumeHistory",
        "ActivateTime",
        "UserFirstUnixTime",
        "TicketsPayCheckHistory",
        "DiamondsPayCheckHistory",
        "_new_book",
        "temp_is_new_user",
        "unlogin_open_purchase_view_tip_",
        "meta_novel_",
        "_md5",
        "music",
        "sound",
        "hasNewVersion",
        "hasLegalDlgShowed",
        "gm_",
        "last_login_channel",
        "deviceCode",
        "uploadVersion",
        "cocos_data_migration_completed",
        "push_",
        "has_recommend_showed",
        "af_recommend_novel_id",
        "reward_is_get_velkaads_reward",
        "mission_check_in_received",
        "mission_read_one_chapter",
        "missions_read_one_chapter_received",
        "missions_pay_once_received",
        "missions_pay_three_times_received",
        "first_open_time_in_today",
        "mission_ticket_check_in_received",
        "internal_novel_copy_tag",
        "testReferrer",
        "local_vip_test_tag",
        "already_be_vip_member",
        // A purchase open at the store and the orders credited belong to this device's store.
        "purchase_local_",
    };
    return symbols;
}

const std::vector<std::string>& GameDataMgr::notDeleterSymbols() {
    static const std::vector<std::string> symbols = {
        "deviceCode",
        "music",
        "sound",
        "meta_novel_",
        "_md5",
        "_new_book",
        "ActivateTime",
        "UserFirstUnixTime",
        "hasLegalDlgShowed",
        "push_",
        "has_recommend_showed",
        "af_recommend_novel_id",
        "gm_",
        "temp_is_new_user",
        "internal_novel_copy_tag",
        "testReferrer",
        "already_be_vip_member",
        // Local-only flags that a sign-out must not take away either: the
        // legacy import would run again, and the once-per-install channel
        // reward could be collected again.
        "cocos_data_migration_completed",
        "reward_is_get_velkaads_reward",
        // An answer of the store after a sign-out still credits the purchase it settles.
        "purchase_local_",
    };
    return symbols;
}

bool GameDataMgr::ContainsAny(const std::string& key, const std::vector<std::string>& symbols) {
    for (const auto& symbol : symbols)
        if (key.find(symbol) != std::string::npos) return true;
    return false;
}

bool GameDataMgr::IsLocalOnly(const std::string& key) {
    return ContainsAny(key, notUploadSymbols());
}

bool GameDataMgr::IsProtected(const std::string& key) {
    return ContainsAny(key, notDeleterSymbols());
}

// ---- Accounts ----

std::string GameDataMgr::GetChannel(int accountType) {
    switch (accountType) {
        case 1:
            return "facebook";
        case 2:
            return "google";
        case 3:
            return "apple";
        default:
            return "";
    }
}

std::string GameDataMgr::ChannelAccountPath(int accountType) {
    return PathUtil::DataPath() + "account/account_" + GetChannel(accountType) + ".json";
}

std::string GameDataMgr::DesktopAccountPath() {
    return PathUtil::DataPath() + "account/account_pc.json";
}

std::string GameDataMgr::TokenEntryName(const std::string& channel) {
    return "account_token_" + channel;
}

std::optional<AccountData> GameDataMgr::GetAccountData(int accountType) {
    return Util::IsNative() ? ReadChannelAccount(accountType) : ReadDesktopAccount(accountType);
}

std::optional<AccountData> GameDataMgr::ReadChannelAccount(int accountType) {
    const std::string path = ChannelAccountPath(accountType);
    const std::string text = FileUtil::ReadFile(path);
    if (text.empty()) return std::nullopt;
    auto account = ParseAccount(text, path);
    if (!account) return std::nullopt;
    account->token = engine::ProtectedStorage::Get(TokenEntryName(GetChannel(accountType))).value_or("");
    return account;
}

std::optional<AccountData> GameDataMgr::ReadDesktopAccount(int accountType) {
    const std::string path = DesktopAccountPath();
    FileUtil::CreateDirectory(path);
    const std::string text = FileUtil::ReadFile(path);
    std::optional<AccountData> account = text.empty() ? std::nullopt : ParseAccount(text, path);
    if (!account || account->id.empty()) {
        // The guest is made from the device's id, so a lost file comes back as the same guest.
        const std::string uuid = SDKMgr::Inst().GetCommonParams().value_or(CommonParams{}).uuid;
        account = AccountData{};
        account->type = 0;
        account->name = "guest" + uuid.substr(0, 6);
        account->id = uuid.substr(0, 8);
        if (!FileUtil::WriteFile(path, account->ToFileText()))
            engine::LogError("the guest account file could not be written: " + path);
    }
    account->type = accountType;
    return account;
}

std::optional<AccountData> GameDataMgr::GetLastAccountData() {
    const int channel = LocalStorage::GetInt(LocalStorageKeys::LAST_LOGIN_CHANNEL, -1);
    if (channel <= 0) return std::nullopt;
    return GetAccountData(channel);
}

void GameDataMgr::UpdateAccountDataFile(int accountType) {
    LocalStorage::SetInt(LocalStorageKeys::LAST_LOGIN_CHANNEL, accountType);
    const auto& account = GameData::Inst().accountData;
    if (!account) return;
    WriteAccountFile(Util::IsNative() ? ChannelAccountPath(accountType) : DesktopAccountPath(), accountType,
                     *account);
}

void GameDataMgr::WriteAccountFile(const std::string& path, int accountType, const AccountData& account) {
    if (!FileUtil::WriteFile(path, account.ToFileText()))
        engine::LogError("the account file could not be written: " + path);
    const std::string entry = TokenEntryName(GetChannel(accountType));
    if (account.token.empty()) {
        engine::ProtectedStorage::Remove(entry);
    } else if (!engine::ProtectedStorage::Put(entry, account.token)) {
        engine::LogError("the provider token could not be kept in protected storage");
    }
}

// ---- Local data ----

std::string GameDataMgr::ToJsonText(const std::map<std::string, std::string>& entries) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, text] : entries) object[key] = text;
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<std::string> GameDataMgr::GetUploadData() {
    std::map<std::string, std::string> entries;
    for (const auto& [key, text] : LocalStorage::GetUploadData())
        if (!IsLocalOnly(key)) entries[key] = text;
    if (entries.empty()) return std::nullopt;
    return ToJsonText(entries);
}

std::string GameDataMgr::GetAllUploadData() {
    std::map<std::string, std::string> entries;
    for (auto& [key, text] : StoredEntries())
        if (!IsLocalOnly(key)) entries[key] = std::move(text);
    return ToJsonText(entries);
}

LocalStorage::UploadMap GameDataMgr::GetUploadDictionary() {
    return LocalStorage::GetUploadData();
}

void GameDataMgr::ClearUploadData(const std::optional<LocalStorage::UploadMap>& clearDic) {
    LocalStorage::ClearUploadData(clearDic);
}

std::map<std::string, std::string> GameDataMgr::StoredEntries() {
    // Our own preferences file lists its keys everywhere; without the listing
    // a sign-out would leave one user's data to the next.
    std::map<std::string, std::string> entries;
    auto& preferences = engine::Preferences::Inst();
    for (const auto& key : preferences.Keys()) entries[key] = preferences.GetString(key);
    return entries;
}

void GameDataMgr::DeleteUserData() {
    auto& preferences = engine::Preferences::Inst();
    for (const auto& [key, text] : StoredEntries())
        if (!IsProtected(key)) preferences.DeleteKey(key);
}

void GameDataMgr::InitUserData() {
    for (const auto& [key, text] : StoredEntries())
        if (!IsProtected(key)) LocalStorage::Remove(key);
}

bool GameDataMgr::UpdateUserData(const std::optional<std::string>& userData, int64_t dataVersion) {
    return UpdateUserData(userData, dataVersion, {});
}

bool GameDataMgr::UpdateUserData(const std::optional<std::string>& userData, int64_t dataVersion,
                                 const LocalStorage::UploadMap& keptChanges) {
    auto& gameData = GameData::Inst();
    if (!userData) {
        if (!gameData.accountData) return true;
        DeleteUserData();
        ClearUploadData();
        gameData.SetUploadVersion(1);
        gameData.token.clear();
        gameData.accountData.reset();
        engine::LogInfo("切换账号，清空数据");
    } else {
        auto decoded = engine::Base64Decode(*userData);
        nlohmann::json object;
        try {
            if (!decoded) throw std::invalid_argument("not Base64");
            object = nlohmann::json::parse(*decoded);
            if (!object.is_object()) throw std::invalid_argument("not a JSON object");
        } catch (const std::exception& e) {
            // Nothing is replaced by data that cannot be read.
            engine::LogError(std::string("the service's copy of the local data cannot be read: ") + e.what());
            return false;
        }
        auto& preferences = engine::Preferences::Inst();
        // The journal entries the copy replaces, with their texts now, so exactly those go.
        LocalStorage::UploadMap replaced;
        const auto& journal = LocalStorage::GetUploadData();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // Device-local keys (server choice, developer switch, ...) are never taken from the cloud.
            if (IsLocalOnly(it.key())) continue;
            preferences.SetString(it.key(), TextOf(it.value()));
            if (auto entry = journal.find(it.key()); entry != journal.end())
                replaced[entry->first] = entry->second;
        }
        ClearUploadData(replaced);
        for (const auto& [key, text] : keptChanges)
            if (!IsLocalOnly(key)) LocalStorage::SetString(key, text);
        gameData.SetUploadVersion(dataVersion);
        engine::LogInfo("服务器数据版本号大于本地数据版本号，服务器数据覆盖本地数据");
    }
    engine::EventBus::Inst().Send(GameDataChangeEvent{dataVersion < 0});
    return true;
}
