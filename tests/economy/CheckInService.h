/*
 * Runs a local HTTP server with answers chosen by the test and points the production address at
 * it, so the managers send their real requests here. Building the object starts the server and
 * sets up the net configuration again; destroying it undoes both. An answer is put together when
 * its request arrives, so a setter must be called before the fetch that should see it. Setters,
 * counters and the request handler share one mutex, because the server answers on a thread other
 * than the test's.
 */
#pragma once
// A stand-in of the service's check-in and achievement lists on a loopback
// port: each answer is set by the test and every request is counted. The
// check-in answer is built from its parts, its time in Unix milliseconds.
#include <array>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/Settings.h"
#include "net/LoopbackServer.h"
#include "net/NetConfig.h"

namespace economytest {

class CheckInService {
public:
    CheckInService() {
        NetConfig::ResetForTests();
        // The pattern matches each GET path. Paths other than the two below get a successful
        // answer with empty data and aren't counted.
        http.server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            std::string body = R"({"errno":0,"errmsg":"","data":{}})";
            if (req.path == "/brindle/mission/list") {
                ++missionRequests;
                // The failure is in the body's errno only; the HTTP status stays 200. A failing
                // request is still counted.
                body = missionFails ? R"({"errno":500,"errmsg":"busy","data":null})" : Envelope(checkIn);
            } else if (req.path == "/brindle/novel/achievement") {
                ++achievementRequests;
                body = achievementFails ? R"({"errno":500,"errmsg":"busy","data":null})"
                                        : Envelope(achievements);
            }
            res.set_content(body, "application/json");
        });
        // The handler is registered before the start, and the address is read after it, when the
        // server is running.
        http.Start();
        engine::Settings::Inst().Set("server.url.production", http.Url());
        NetConfig::Init();
    }
    ~CheckInService() {
        // Stopped before the members go, since the handler uses the mutex and both answers.
        http.Stop();
        NetConfig::ResetForTests();
    }

    // Seven days of (diamonds, tickets) and four milestones of (day, diamonds, tickets).
    static nlohmann::json Days(std::vector<std::pair<int, int>> days) {
        // Starts as an array, so no days at all give [] and not null.
        nlohmann::json list = nlohmann::json::array();
        for (auto [d, t] : days) list.push_back({{"imageUrl", ""}, {"diamondCount", d}, {"ticketCount", t}});
        return list;
    }
    static nlohmann::json Milestones(std::vector<std::array<int, 3>> items) {
        nlohmann::json list = nlohmann::json::array();
        for (auto [day, d, t] : items)
            list.push_back({{"imageUrl", ""}, {"day", day}, {"diamondCount", d}, {"ticketCount", t}});
        return list;
    }
    static nlohmann::json SampleDays() {
        // Covers the cases of a day: both currencies (days 1, 6 and 7), diamonds only (2, 3 and 5)
        // and tickets only (4).
        return Days({{35, 3}, {10, 0}, {15, 0}, {0, 2}, {20, 0}, {25, 1}, {100, 5}});
    }
    static nlohmann::json SampleMilestones() {
        return Milestones({{3, 10, 1}, {7, 30, 0}, {14, 0, 5}, {28, 100, 10}});
    }

    void SetCheckIn(int64_t unixTimeMs, int64_t stamp = 1, nlohmann::json days = SampleDays(),
                    nlohmann::json milestones = SampleMilestones()) {
        std::lock_guard lock(mutex);
        checkIn = {{"missionUpdateTime", stamp},
                   {"unixTime", unixTimeMs},
                   {"mission", std::move(days)},
                   {"continuousMission", std::move(milestones)}};
    }
    void SetAchievements(nlohmann::json list) {
        std::lock_guard lock(mutex);
        // The count is taken from the list itself, so the two can't disagree.
        achievements = {{"list", list}, {"count", list.size()}};
    }
    int MissionRequests() {
        std::lock_guard lock(mutex);
        return missionRequests;
    }
    int AchievementRequests() {
        std::lock_guard lock(mutex);
        return achievementRequests;
    }
    // Stays in force until called with false; the stored answer is kept and served again
    // afterwards.
    void FailMissions(bool fail) {
        std::lock_guard lock(mutex);
        missionFails = fail;
    }
    void FailAchievements(bool fail) {
        std::lock_guard lock(mutex);
        achievementFails = fail;
    }

private:
    static std::string Envelope(const nlohmann::json& data) {
        return nlohmann::json{{"errno", 0}, {"errmsg", ""}, {"data", data}}.dump();
    }

    nettest::LoopbackServer http;
    std::mutex mutex;
    nlohmann::json checkIn = nlohmann::json::object();
    nlohmann::json achievements = {{"list", nlohmann::json::array()}, {"count", 0}};
    int missionRequests = 0;
    int achievementRequests = 0;
    bool missionFails = false;
    bool achievementFails = false;
};

}  // namespace economytest
