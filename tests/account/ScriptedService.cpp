#include "ScriptedService.h"

#include "engine/Hash.h"

namespace accounttest {

nlohmann::json RecordedRequest::Data() const {
    auto body = nlohmann::json::parse(this->body, nullptr, false);
    if (!body.is_object() || !body.contains("data")) return nullptr;
    auto text = engine::Base64Decode(body["data"].get<std::string>());
    return text ? nlohmann::json::parse(*text, nullptr, false) : nullptr;
}

ScriptedService::ScriptedService() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
    http.server.Post("/brindle/passport/userst", handler);
    http.server.Get("/brindle/passport/login", handler);
    // One request per connection, so stopping never waits on a kept-alive one.
    http.server.set_keep_alive_max_count(1);
    http.Start();
}

ScriptedService::~ScriptedService() {
    Release();
    http.Stop();
}

void ScriptedService::Queue(const std::string& envelope) {
    std::lock_guard lock(mutex);
    answers.push_back(envelope);
}

std::string ScriptedService::Upload(int code, const std::string& userData, long long dataVersion) {
    return nlohmann::json{{"errno", 0},
                          {"errmsg", ""},
                          {"data", {{"code", code}, {"userData", userData}, {"dataVersion", dataVersion}}}}
        .dump();
}

std::string ScriptedService::Fail(int errNo, const std::string& errmsg) {
    return nlohmann::json{{"errno", errNo}, {"errmsg", errmsg}, {"data", nullptr}}.dump();
}

void ScriptedService::HoldNext() {
    std::lock_guard lock(mutex);
    holdNext = true;
    release = false;
}

void ScriptedService::Release() {
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
}

bool ScriptedService::Holding() const {
    std::lock_guard lock(mutex);
    return holding;
}

size_t ScriptedService::Count() const {
    std::lock_guard lock(mutex);
    return requests.size();
}

RecordedRequest ScriptedService::Request(size_t i) const {
    std::lock_guard lock(mutex);
    return i < requests.size() ? requests[i] : RecordedRequest{};
}

void ScriptedService::Handle(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(mutex);
    std::string query;
    for (const auto& [key, value] : req.params) query += key + "=" + value + "&";
    requests.push_back({req.path, req.body, req.get_header_value("X-Account-Proof"), query});
    if (holdNext) {
        holdNext = false;
        holding = true;
        released.wait(lock, [this] { return release; });
        holding = false;
    }
    std::string answer = Upload(0);
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    res.set_content(answer, "application/json");
}

}  // namespace accounttest
