#pragma once
// Faults that tests ask the service to inject, per request path: a delay,
// a status code, a garbage or wrong-typed body, or a connection cut after a
// number of body bytes; plus the forced-update flag. Set by command-line
// flags and by the loopback-only control route; shared by the server's
// worker threads.
#include <atomic>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace devservice {

struct FaultRule {
    std::string path;  // an exact path, or a prefix ending in "*"
    int delayMs = 0;
    int status = 0;                // 0: answer normally
    std::string body;              // "": normal, "garbage", "wrongType" or "empty"
    long long cutAfterBytes = -1;  // -1: send the whole body
    int times = -1;                // -1: every request; N > 0: the next N requests only

    nlohmann::json ToJson() const;
};

class FaultTable {
public:
    // Accepts the control route's JSON; nullopt with a message when it is not a valid rule.
    static std::optional<FaultRule> FromJson(const nlohmann::json& j, std::string* error);
    // "PATH:key=value,key=value" as given to --fault; keys as in the JSON form.
    static std::optional<FaultRule> FromFlag(const std::string& text, std::string* error);

    // Whether a peer address may use the control route: loopback only (IPv4, IPv6 and mapped IPv4).
    static bool IsLoopbackPeer(const std::string& address);

    void Set(const FaultRule& rule);
    // Removes the rule of that path (all rules when path is empty).
    void Clear(const std::string& path = "");
    // The rule that applies to a request of this path, counting it as used.
    std::optional<FaultRule> Take(const std::string& path);
    nlohmann::json List() const;

    void SetForceUpdate(bool on) { forceUpdate = on; }
    bool ForceUpdate() const { return forceUpdate; }

private:
    mutable std::mutex mutex;
    std::map<std::string, FaultRule> rules;
    std::atomic<bool> forceUpdate{false};
};

}  // namespace devservice
