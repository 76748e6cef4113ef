/*
 * Turns wallet spend events into stored order records and supplies the shared reading, writing and
 * time text for them. Listen passes each event to the ticket or diamond order class; ParseList and
 * Store work on the whole JSON text under one key.
 */
#include "economy/ConsumeOrderHistory.h"

#include <cstdio>

#include "economy/DiamondConsumeOrder.h"
#include "economy/TicketConsumeOrder.h"
#include "engine/EventBus.h"
#include "model/AccountEvents.h"
#include "storage/LocalStorage.h"
#include "storage/Util.h"

std::string ConsumeOrderHistory::LocalTimeText() {
    const DateTime now = Util::Now();
    // Hours 0 and 12 both print as 12, told apart by AM and PM; 13 becomes 1 PM.
    const int hour12 = now.Hour() % 12 == 0 ? 12 : now.Hour() % 12;
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d/%04d %d:%02d:%02d %s", now.Month(), now.Day(), now.Year(), hour12,
                  now.Minute(), now.Second(), now.Hour() < 12 ? "AM" : "PM");
    return text;
}

bool ConsumeOrderHistory::ParseList(const std::string& key, std::string* error,
                                    const std::function<void(nlohmann::ordered_json&)>& build) {
    const std::string stored = LocalStorage::GetString(key);
    try {
        nlohmann::ordered_json array =
            stored.empty() ? nlohmann::ordered_json::array() : nlohmann::ordered_json::parse(stored);
        if (!array.is_array()) {
            if (error) *error = "the stored text is no JSON array";
            return false;
        }
        // Runs inside the try block so that a JSON error thrown while reading a record also
        // becomes false with a reason; other exceptions pass through.
        build(array);
        return true;
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

void ConsumeOrderHistory::Store(const std::string& key, const nlohmann::ordered_json& array) {
    LocalStorage::SetString(key, array.dump());
}

void ConsumeOrderHistory::Listen() {
    // Only the address matters: it gives the bus a lasting owner key without an object, and
    // unregistering it first prevents double records.
    static const char owner = 0;
    auto& bus = engine::EventBus::Inst();
    bus.Unregister<PlayerConsumeEvent>(&owner);
    bus.Register<PlayerConsumeEvent>(&owner, [](const PlayerConsumeEvent& e) {
        if (e.currencyType == CurrencyType::Ticket)
            TicketConsumeOrder::SaveConsumeOrder(e.novelId, e.novelTitle, e.count, e.orderId, e.orderInfo);
        else
            DiamondConsumeOrder::SaveConsumeOrder(e.novelId, e.novelTitle, e.count, e.orderId, e.orderInfo);
    });
}
