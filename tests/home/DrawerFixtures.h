/*
 * A test owns a BridgeLog and passes its address to a RecordingBridge, which appends the app's
 * platform calls to it for the test to read afterwards. GatedService notes every GET in arrival
 * order, and a request on a held path then waits until its own index is released. The usual order
 * is Answer and Hold, then the app's requests, then Release in whatever order the test wants to
 * play. The server's handlers and the test share the request list, answerers and gates under one
 * mutex, with one condition variable to wake the waiters.
 */
#pragma once
// Stand-ins for the catalogue screens' tests: a bridge that records what the
// screens ask of the platform, and a loopback service whose answers can be
// held back until a test lets them go, so races between answers can be
// played in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "net/LoopbackServer.h"
#include "platform/SDKInterface.h"

namespace hometest {

struct BridgeLog {
    std::vector<nlohmann::json> events;
    std::vector<std::string> urls;
    std::vector<std::string> stores;
    std::vector<int> logins;
    struct Mail {
        std::string to, cc, bcc, subject, body;
    };
    std::vector<Mail> mails;
    std::optional<CommonParams> commonParams;

    // An event without a name counts as the empty string, so it never matches a real name.
    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events) n += e.value("eventName", "") == event;
        return n;
    }
    // Searches from the newest event back and gives null when none matches. The pointer goes into
    // `events`, so it is good until the next tracked event, which may move the vector's storage.
    const nlohmann::json* Last(const std::string& event) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->value("eventName", "") == event) return &*it;
        return nullptr;
    }
};

class RecordingBridge : public SDKInterface {
public:
    explicit RecordingBridge(BridgeLog* log) : log_(log) {}
    std::optional<CommonParams> GetCommonParams() override { return log_->commonParams; }
    void Track(const std::string& param) override {
        // With exceptions off, text that is not JSON becomes a discarded value instead of throwing
        // into the code that tracks.
        log_->events.push_back(nlohmann::json::parse(param, nullptr, false));
    }
    void OpenUrl(const std::string& url) override { log_->urls.push_back(url); }
    void OpenWithStore(const std::string& appId) override { log_->stores.push_back(appId); }
    void Login(AccountType type) override { log_->logins.push_back(static_cast<int>(type)); }
    void SendEmail(const std::string& to, const std::string& cc, const std::string& bcc,
                   const std::string& subject, const std::string& body) override {
        log_->mails.push_back({to, cc, bcc, subject, body});
    }

private:
    // Not owned: the log must outlive the bridge.
    BridgeLog* log_;
};

// Answers GET requests by path; paths marked held wait until Release.
class GatedService {
public:
    struct Request {
        std::string path;
        std::map<std::string, std::string> params;
    };
    using Answerer = std::function<std::string(const Request&)>;

    GatedService() {
        http.server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            Request r{req.path, {}};
            // A key that occurs twice in the query keeps its last value.
            for (const auto& [k, v] : req.params) r.params[k] = v;
            std::unique_lock lock(mutex);
            // The index counts requests over all paths, held or not, from 0. If an open path is
            // asked first and a held one second, the held one is freed with Release(1).
            const size_t index = seen.size();
            seen.push_back(r);
            // Released indexes stay in the set, so a Release made before its request arrives also
            // lets it through.
            if (held.count(r.path)) cv.wait(lock, [&] { return released.count(index) > 0 || stopping; });
            // Going away: the test's answerers may capture what is already destroyed.
            if (stopping) {
                res.status = 500;
                return;
            }
            // Looked up after the wait, so an Answer set while the request was held is the one
            // used. The answerer runs with the mutex locked, so it must not call Answer, Count,
            // Seen or the other locking methods: that would deadlock.
            auto it = answerers.find(r.path);
            const std::string text =
                it == answerers.end() ? R"({"errno":0,"errmsg":"","data":{}})" : it->second(r);
            lock.unlock();
            // An answerer returns the word DROP to fail the request with status 500 and no body.
            if (text == "DROP") {
                res.status = 500;
                return;
            }
            res.set_content(text, "application/json");
        });
        http.Start();
    }
    // The flag is set and the waiters are woken before Stop, so that no handler is still waiting
    // at its gate when the server shuts down.
    ~GatedService() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        cv.notify_all();
        http.Stop();
    }
    void Answer(const std::string& path, Answerer answerer) {
        std::lock_guard lock(mutex);
        answerers[path] = std::move(answerer);
    }
    // Affects requests that arrive from now on; one that has already passed the check is not
    // stopped.
    void Hold(const std::string& path) {
        std::lock_guard lock(mutex);
        held.insert(path);
    }
    // Frees a single request; others held on the same path go on waiting. Every waiter is woken
    // because each checks for its own index.
    void Release(size_t index) {
        {
            std::lock_guard lock(mutex);
            released.insert(index);
        }
        cv.notify_all();
    }
    // An empty path counts all requests. A held request is counted too, since it is noted before
    // it waits, so a test can wait for the count to rise and then release it.
    size_t Count(const std::string& path = "") {
        std::lock_guard lock(mutex);
        size_t n = 0;
        for (const auto& r : seen) n += path.empty() || r.path == path;
        return n;
    }
    std::vector<Request> Seen() {
        std::lock_guard lock(mutex);
        return seen;
    }
    static std::string Data(const std::string& data) {
        return R"({"errno":0,"errmsg":"","data":)" + data + "}";
    }
    // A page of a list of `total` stories numbered from first: ids first + (page - 1) * 21 ...
    static std::string Page(const Request& r, int total, int first = 1) {
        const int page = std::stoi(r.params.count("page") ? r.params.at("page") : "1");
        std::string list;
        // With total 30 and first 1, page 2 runs i from 21 to 29 and gives ids 22 to 30. A page
        // past the end has an empty list but still reports the full count.
        for (int i = (page - 1) * 21; i < std::min(total, page * 21); ++i)
            list += std::string(list.empty() ? "" : ",") + R"({"id":)" + std::to_string(first + i) +
                    R"(,"title":"Story )" + std::to_string(first + i) + R"("})";
        return Data(R"({"list":[)" + list + R"(],"count":)" + std::to_string(total) + "}");
    }

    nettest::LoopbackServer http;

private:
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<Request> seen;
    std::map<std::string, Answerer> answerers;
    std::set<std::string> held;
    std::set<size_t> released;
    bool stopping = false;
};

}  // namespace hometest
