#pragma once
// The shared part of the two spend histories: a JSON list of records kept as
// text under one key; an unreadable stored list counts as empty.
#include <nlohmann/json.hpp>
#include <string>

class ConsumeOrderHistory {
public:
    ConsumeOrderHistory() = delete;

    // The local date and time in the general text form "M/d/yyyy h:mm:ss AM".
    static std::string LocalTimeText();
    static void Append(const std::string& key, const nlohmann::ordered_json& record);
    // From now on every recorded spend of the wallet lands in its history
    // (once per event bus; calling again changes nothing).
    static void Listen();
};
