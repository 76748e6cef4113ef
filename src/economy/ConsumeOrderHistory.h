#pragma once
// The shared part of the economy's four local histories: a JSON list of
// records kept as text under one key, read and rewritten whole on each save.
// A stored list that cannot be read counts as empty, so the next save
// replaces it.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class ConsumeOrderHistory {
public:
    ConsumeOrderHistory() = delete;

    // The local date and time in the general text form "M/d/yyyy h:mm:ss AM".
    static std::string LocalTimeText();

    // The stored list as records: empty for no text; nullopt (with the reason
    // in *error) when the text is no JSON array or a record cannot be read.
    template <class Record>
    static std::optional<std::vector<Record>> Read(const std::string& key, std::string* error) {
        std::optional<std::vector<Record>> list;
        ParseList(key, error, [&](nlohmann::ordered_json& array) {
            std::vector<Record> records;
            records.reserve(array.size());
            for (const auto& item : array) records.push_back(Record::FromJson(item));
            list = std::move(records);
        });
        return list;
    }
    // Appends one record to the stored list and stores it whole. False (with
    // the reason in *error) when the stored list could not be read: the list
    // then starts again with this record.
    template <class Record>
    static bool Append(const std::string& key, const Record& record, std::string* error) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        const bool readable = ParseList(key, error, [&](nlohmann::ordered_json& array) {
            // Every stored record must read as one, as GetConsumeHistory reads them.
            for (const auto& item : array) Record::FromJson(item);
            list = std::move(array);
        });
        list.push_back(record.ToJson());
        Store(key, list);
        return readable;
    }

    // From now on every recorded spend of the wallet lands in its history
    // (once per event bus; calling again changes nothing).
    static void Listen();

private:
    // Runs build on the stored array (an empty one for no text); false, with
    // the reason in *error, when the text is no JSON array or build throws a
    // JSON error (a record of the wrong shape).
    static bool ParseList(const std::string& key, std::string* error,
                          const std::function<void(nlohmann::ordered_json&)>& build);
    static void Store(const std::string& key, const nlohmann::ordered_json& array);
};
