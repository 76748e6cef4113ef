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
        ParseList(key, error, [&](const nlohmann::json& array) {
            std::vector<Record> records;
            records.reserve(array.size());
            for (const auto& item : array) records.push_back(Record::FromJson(item));
            list = std::move(records);
        });
        return list;
    }
    template <class Record>
    static void Write(const std::string& key, const std::vector<Record>& records) {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const auto& record : records) array.push_back(record.ToJson());
        Store(key, array);
    }

    // From now on every recorded spend of the wallet lands in its history
    // (once per event bus; calling again changes nothing).
    static void Listen();

private:
    // Runs build on the stored array; a parse or type error leaves it unrun
    // and describes itself in *error.
    static void ParseList(const std::string& key, std::string* error,
                          const std::function<void(const nlohmann::json&)>& build);
    static void Store(const std::string& key, const nlohmann::ordered_json& array);
};
