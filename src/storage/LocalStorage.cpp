/*
 * Keeps settings as text in engine::Preferences and tracks which of them changed since the last
 * upload. Each setter ends in WriteJournaled, which records the change in both the store and
 * m_uploadDic, while getters read the store and treat empty text as unset. GetUploadData rebuilds
 * the map from the stored journal, and ClearUploadData takes entries out of both. After a restart
 * the map is empty, so GetUploadData has to run before ClearUploadData can match earlier entries.
 */
#include "storage/LocalStorage.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <vector>

#include "engine/Log.h"
#include "engine/Preferences.h"

// Shared by the calls here without a lock, so they have to be kept from overlapping.
LocalStorage::UploadMap LocalStorage::m_uploadDic;

void LocalStorage::WriteJournaled(const std::string& key, const std::string& value) {
    // One entry per key: a later write replaces the pending value, so just the newest is uploaded.
    m_uploadDic[key] = value;
    // The value and its journal entry commit in one transaction, so a change
    // made just before the process dies is still pending at the next start.
    if (!engine::Preferences::Inst().SetStringJournaled(key, value))
        engine::LogError("LocalStorage: could not store key " + key);
}

void LocalStorage::SetString(const std::string& key, const std::optional<std::string>& value) {
    // nullopt is stored as empty text, which GetString then answers with its default.
    WriteJournaled(key, value.value_or(std::string()));
}

std::string LocalStorage::GetString(const std::string& key, const std::string& dfValue) {
    std::string text = engine::Preferences::Inst().GetString(key);
    return text.empty() ? dfValue : text;
}

void LocalStorage::SetBool(const std::string& key, bool value) {
    SetString(key, std::string(value ? "1" : "0"));
}

bool LocalStorage::GetBool(const std::string& key, bool defaultValue) {
    std::string text = engine::Preferences::Inst().GetString(key);
    if (text.empty()) return defaultValue;
    // Other text that is not empty, such as "2" or "True", gives false, not the default.
    return text == "1" || text == "true";
}

std::optional<int64_t> LocalStorage::ParseInteger(const std::string& text, int64_t min, int64_t max) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    // from_chars accepts neither a leading plus nor spaces, so both are stripped beforehand: " +42
    // " parses as 42.
    if (begin < end && text[begin] == '+') {
        ++begin;
        // "+-5" is not a number.
        if (begin < end && text[begin] == '-') return std::nullopt;
    }
    if (begin == end) return std::nullopt;
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
    // Fails on overflow of 64 bits and on leftovers: "12a" stops at "a", before the end.
    if (ec != std::errc() || ptr != text.data() + end) return std::nullopt;
    // "3000000000" fits 64 bits but exceeds the 32-bit maximum 2147483647, so GetInt falls back to
    // its default.
    if (value < min || value > max) return std::nullopt;
    return value;
}

void LocalStorage::SetInt(const std::string& key, int32_t value) {
    WriteJournaled(key, std::to_string(value));
}

int32_t LocalStorage::GetInt(const std::string& key, int32_t dfValue) {
    std::string text = engine::Preferences::Inst().GetString(key);
    if (text.empty()) return dfValue;
    auto value = ParseInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    if (!value) {
        engine::LogWarning("LocalStorage: key " + key + " holds \"" + text +
                           "\", not a 32-bit integer; using the default");
        return dfValue;
    }
    return static_cast<int32_t>(*value);
}

std::map<std::string, int32_t> LocalStorage::GetIntsWithPrefix(const std::string& prefix) {
    std::map<std::string, int32_t> values;
    for (auto& [key, text] : engine::Preferences::Inst().StringsWithPrefix(prefix)) {
        // Unset, removed and malformed keys are left out of the result, so the caller supplies
        // their defaults.
        if (text.empty()) continue;
        auto value =
            ParseInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        if (!value) {
            engine::LogWarning("LocalStorage: key " + key + " holds \"" + text +
                               "\", not a 32-bit integer; using the default");
            continue;
        }
        values.emplace(key, static_cast<int32_t>(*value));
    }
    return values;
}

void LocalStorage::SetLongInt(const std::string& key, int64_t value) {
    WriteJournaled(key, std::to_string(value));
}

int64_t LocalStorage::GetLongInt(const std::string& key, int64_t dfValue) {
    std::string text = engine::Preferences::Inst().GetString(key);
    if (text.empty()) return dfValue;
    // These bounds cover the whole type, so a number too large is caught by from_chars, not by the
    // range test.
    auto value = ParseInteger(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    if (!value) {
        engine::LogWarning("LocalStorage: key " + key + " holds \"" + text +
                           "\", not a 64-bit integer; using the default");
        return dfValue;
    }
    return *value;
}

void LocalStorage::Remove(const std::string& key) {
    // A key already empty makes no journal entry, so there is no needless upload.
    if (engine::Preferences::Inst().GetString(key).empty()) return;
    // Removal is a write of empty text, so that it too gets journaled and uploaded.
    WriteJournaled(key, std::string());
}

LocalStorage::UploadMap& LocalStorage::GetUploadData() {
    // The stored journal is the truth (it outlives the process); the map mirrors
    // it. A store that cannot be opened leaves the map as it was.
    auto& preferences = engine::Preferences::Inst();
    auto entries = preferences.JournalEntries();
    // Tells an empty journal, which empties the map, from a store that could not be read.
    if (preferences.IsOpen()) {
        m_uploadDic.clear();
        for (auto& [key, text] : entries) m_uploadDic[key] = std::move(text);
    }
    return m_uploadDic;
}

void LocalStorage::ClearUploadData(const std::optional<UploadMap>& clearDic) {
    if (!clearDic) {
        m_uploadDic.clear();
        engine::Preferences::Inst().ClearJournal();
        return;
    }
    // Mark first, then remove, so a caller passing the live map itself is safe.
    std::vector<std::pair<std::string, std::string>> marked;
    for (const auto& [key, text] : *clearDic) {
        auto it = m_uploadDic.find(key);
        // The value must match too: if "1" was uploaded but the key has since become "2", the
        // entry stays pending.
        if (it != m_uploadDic.end() && it->second == text) marked.emplace_back(key, text);
    }
    for (const auto& entry : marked) m_uploadDic.erase(entry.first);
    // The store gets the same key and value pairs that left the map, keeping the two in step.
    engine::Preferences::Inst().RemoveJournalEntries(marked);
}
