#pragma once
// The app's key-value store: every value is text in the engine's preferences.
//
// Model: a missing key and a key holding empty text read the same (missing),
// so Remove stores empty text rather than deleting. Every write made here is
// also noted in the upload journal m_uploadDic (key -> last written text) that
// the cloud save sends once the user is signed in. The journal is kept beside
// the values in the preferences, written in the same transaction as each
// value, so changes not yet uploaded survive the process being killed; only
// ClearUploadData takes entries out of it. Writes
// that must not be uploaded (legacy import, cloud restore, sign-out clearing,
// the server tag's removal) go to engine::Preferences directly.
//
// Main thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

class LocalStorage {
public:
    using UploadMap = std::map<std::string, std::string>;

    LocalStorage() = delete;

    static void SetString(const std::string& key, const std::optional<std::string>& value);
    static std::string GetString(const std::string& key, const std::string& dfValue = "");

    // Stored as "1"/"0"; reads true only for exactly "1" or "true".
    static void SetBool(const std::string& key, bool value);
    static bool GetBool(const std::string& key, bool defaultValue);

    // Decimal text. Stored text that is not a decimal integer in range reads
    // as the default (with a warning) and stays as it is.
    static void SetInt(const std::string& key, int32_t value);
    static int32_t GetInt(const std::string& key, int32_t dfValue = -1);
    // Every key starting with `prefix` that holds a 32-bit integer, read in one
    // query; a key holding other text is left out with GetInt's warning, as
    // GetInt would read it as its default.
    static std::map<std::string, int32_t> GetIntsWithPrefix(const std::string& prefix);
    static void SetLongInt(const std::string& key, int64_t value);
    static int64_t GetLongInt(const std::string& key, int64_t dfValue = 0);

    // Only a key holding non-empty text is touched: it then holds (and journals) empty text.
    static void Remove(const std::string& key);

    // The live journal, not a copy: later writes show in the returned map.
    // Each call refreshes it from the stored journal.
    static UploadMap& GetUploadData();
    // With nothing: the whole journal is emptied. With a copy taken earlier:
    // drops only the entries whose text is still the one in the copy.
    static void ClearUploadData(const std::optional<UploadMap>& clearDic = std::nullopt);

private:
    // The one path of every journalled write: journal entry first, then the preference.
    static void WriteJournaled(const std::string& key, const std::string& value);
    static std::optional<int64_t> ParseInteger(const std::string& text, int64_t min, int64_t max);

    static UploadMap m_uploadDic;
};
