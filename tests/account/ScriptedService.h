#pragma once
// A loopback stand-in for the service's cloud-save and sign-in endpoints that
// answers from a script: each request is recorded, answered with the next
// queued answer (or the default), and may be held until the test releases it.
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/LoopbackHttpServer.h"

namespace accounttest {

struct RecordedRequest {
    std::string path;
    std::string body;
    std::string proof;  // the "X-Account-Proof" header
    std::string query;
    // The upload body's "data", decoded (empty for other requests).
    nlohmann::json Data() const;
    nlohmann::json Body() const { return nlohmann::json::parse(body); }
};

class ScriptedService {
public:
    ScriptedService();
    ~ScriptedService();

    std::string Origin() const { return http.Url(); }

    // Answers of the next requests, in order: the envelope's JSON text.
    void Queue(const std::string& envelope);
    static std::string Upload(int code, const std::string& userData = "", long long dataVersion = 0);
    static std::string Fail(int errNo, const std::string& errmsg);
    // The next request waits in the service until Release().
    void HoldNext();
    void Release();
    bool Holding() const;

    size_t Count() const;
    RecordedRequest Request(size_t i) const;

private:
    void Handle(const httplib::Request& req, httplib::Response& res);

    qmtest::LoopbackHttpServer http;
    mutable std::mutex mutex;
    std::condition_variable released;
    std::deque<std::string> answers;
    std::vector<RecordedRequest> requests;
    bool holdNext = false;
    bool holding = false;
    bool release = false;
};

}  // namespace accounttest
