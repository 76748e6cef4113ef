#pragma once
// The local side of the cloud save and of the account files.
//
// Model: the key-value store holds all user state; a key is local-only (never
// uploaded, never restored from the cloud) when it contains one of
// notUploadSymbols, and protected (kept when the user data is cleared) when it
// contains one of notDeleterSymbols, case-sensitively. The account of each
// sign-in channel is a JSON file under "account/" without its provider token,
// which lives in the engine's protected storage. Main thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/AccountData.h"
#include "model/AccountEvents.h"
#include "model/GameData.h"
#include "storage/LocalStorage.h"

class GameDataMgr {
public:
    GameDataMgr() = delete;

    static const std::vector<std::string>& notUploadSymbols();
    static const std::vector<std::string>& notDeleterSymbols();
    static bool IsLocalOnly(const std::string& key);
    static bool IsProtected(const std::string& key);

    // ---- Accounts ----
    // "facebook", "google", "apple"; the empty text for any other type.
    static std::string GetChannel(int accountType);
    // A device reads the channel's file; the desktop the guest file, made on first use.
    static std::optional<AccountData> GetAccountData(int accountType);
    // The account of "last_login_channel"; none when it is absent or 0 or less.
    static std::optional<AccountData> GetLastAccountData();
    // Stores "last_login_channel" and writes GameData's account to its file.
    static void UpdateAccountDataFile(int accountType);
    // The two account stores, also reachable directly (tests; a desktop build only uses the guest one).
    static std::optional<AccountData> ReadChannelAccount(int accountType);
    static std::optional<AccountData> ReadDesktopAccount(int accountType);
    // Writes an account file (without the token) and keeps the token in protected storage.
    static void WriteAccountFile(const std::string& path, int accountType, const AccountData& account);
    static std::string ChannelAccountPath(int accountType);
    static std::string DesktopAccountPath();
    // The protected-storage entry of a channel's provider token.
    static std::string TokenEntryName(const std::string& channel);

    // ---- Local data ----
    // The journal without its local-only keys as a JSON object text; none when nothing remains.
    static std::optional<std::string> GetUploadData();
    // Every stored key but the local-only ones, as the same JSON object text.
    static std::string GetAllUploadData();
    // A copy of the whole journal now (local-only keys included).
    static LocalStorage::UploadMap GetUploadDictionary();
    static void ClearUploadData(const std::optional<LocalStorage::UploadMap>& clearDic = std::nullopt);
    // Without data: sign out and clear the user's keys (nothing at all when
    // nobody is signed in). With data (Base64 of a JSON object): write it over
    // the local data; the journal loses only the entries of the keys it holds,
    // so other local changes still go up. Then GameDataChangeEvent
    // {isReEnter: dataVersion < 0}. False when the data cannot be read (nothing changes).
    static bool UpdateUserData(const std::optional<std::string>& userData, int64_t dataVersion);
    // The same restore, with local changes written again on top of the data
    // (through the journal) before the event, so they are not lost to an older copy.
    static bool UpdateUserData(const std::optional<std::string>& userData, int64_t dataVersion,
                               const LocalStorage::UploadMap& keptChanges);
    // Deletes every unprotected key straight from the preferences (no journal).
    static void DeleteUserData();
    // Empties every unprotected key through LocalStorage (so each enters the journal).
    static void InitUserData();
    // Every stored key with its text, listed from the app's own preferences on
    // every platform (a native listing would have to round-trip every key through Java).
    static std::map<std::string, std::string> StoredEntries();

private:
    static std::string ToJsonText(const std::map<std::string, std::string>& entries);
    static bool ContainsAny(const std::string& key, const std::vector<std::string>& symbols);
};
