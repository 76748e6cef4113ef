#include "FaultTable.h"

#include <charconv>
#include <set>

namespace devservice {

namespace {

bool ParseInt(const std::string& text, long long& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool Validate(const FaultRule& r, std::string* error) {
    auto fail = [error](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    if (r.path.empty() || r.path[0] != '/') return fail("path must start with /");
    if (r.delayMs < 0 || r.delayMs > 120000) return fail("delayMs must be 0 to 120000");
    if (r.status != 0 && (r.status < 100 || r.status > 599)) return fail("status must be 100 to 599");
    static const std::set<std::string> bodies = {"", "garbage", "wrongType", "empty"};
    if (!bodies.count(r.body)) return fail("body must be garbage, wrongType or empty");
    if (r.cutAfterBytes < -1) return fail("cutAfterBytes must be -1 or more");
    if (r.times == 0 || r.times < -1) return fail("times must be -1 or above 0");
    return true;
}

}  // namespace

nlohmann::json FaultRule::ToJson() const {
    return {{"path", path},
            {"delayMs", delayMs},
            {"status", status},
            {"body", body},
            {"cutAfterBytes", cutAfterBytes},
            {"times", times}};
}

std::optional<FaultRule> FaultTable::FromJson(const nlohmann::json& j, std::string* error) {
    if (!j.is_object()) {
        if (error) *error = "a fault is a JSON object";
        return std::nullopt;
    }
    FaultRule r;
    try {
        r.path = j.value("path", std::string());
        r.delayMs = j.value("delayMs", 0);
        r.status = j.value("status", 0);
        r.body = j.value("body", std::string());
        r.cutAfterBytes = j.value("cutAfterBytes", -1LL);
        r.times = j.value("times", -1);
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = std::string("wrong type in fault: ") + e.what();
        return std::nullopt;
    }
    if (!Validate(r, error)) return std::nullopt;
    return r;
}

std::optional<FaultRule> FaultTable::FromFlag(const std::string& text, std::string* error) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        if (error) *error = "expected PATH:key=value,...";
        return std::nullopt;
    }
    FaultRule r;
    r.path = text.substr(0, colon);
    std::string rest = text.substr(colon + 1);
    size_t start = 0;
    while (start <= rest.size()) {
        size_t comma = rest.find(',', start);
        std::string item = rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!item.empty()) {
            size_t eq = item.find('=');
            std::string key = item.substr(0, eq);
            std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
            long long n = 0;
            bool numeric = ParseInt(value, n);
            if (key == "body")
                r.body = value;
            else if (key == "delayMs" && numeric)
                r.delayMs = static_cast<int>(n);
            else if (key == "status" && numeric)
                r.status = static_cast<int>(n);
            else if (key == "cutAfterBytes" && numeric)
                r.cutAfterBytes = n;
            else if (key == "times" && numeric)
                r.times = static_cast<int>(n);
            else {
                if (error) *error = "unknown or malformed fault setting: " + item;
                return std::nullopt;
            }
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (!Validate(r, error)) return std::nullopt;
    return r;
}

bool FaultTable::IsLoopbackPeer(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

void FaultTable::Set(const FaultRule& rule) {
    std::lock_guard<std::mutex> lock(mutex);
    rules[rule.path] = rule;
}

void FaultTable::Clear(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    if (path.empty())
        rules.clear();
    else
        rules.erase(path);
}

std::optional<FaultRule> FaultTable::Take(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    auto chosen = rules.find(path);
    if (chosen == rules.end()) {
        // The longest matching prefix wins.
        size_t best = 0;
        for (auto it = rules.begin(); it != rules.end(); ++it) {
            const std::string& p = it->first;
            if (p.empty() || p.back() != '*') continue;
            std::string prefix = p.substr(0, p.size() - 1);
            if (path.compare(0, prefix.size(), prefix) == 0 && prefix.size() >= best) {
                best = prefix.size();
                chosen = it;
            }
        }
    }
    if (chosen == rules.end()) return std::nullopt;
    FaultRule rule = chosen->second;
    if (chosen->second.times > 0 && --chosen->second.times == 0) rules.erase(chosen);
    return rule;
}

nlohmann::json FaultTable::List() const {
    std::lock_guard<std::mutex> lock(mutex);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [path, rule] : rules) list.push_back(rule.ToJson());
    return {{"faults", list}, {"forceUpdate", forceUpdate.load() ? 1 : 0}};
}

}  // namespace devservice
