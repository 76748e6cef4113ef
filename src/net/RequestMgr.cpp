/*
 * Turns each kind of HTTP call (GET, JSON POST, streamed download) into one RequestTask::Create
 * call and returns the task, already started. The shorter overloads forward to the fuller ones
 * with an empty host, which means no Host header is set here. GET and POST work on a copy of the
 * caller's headers, while downloads start from an empty list. The connect time-out is read from
 * the settings again for each request, so a changed value applies from the next request on.
 */
#include "net/RequestMgr.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include "engine/Log.h"
#include "engine/Settings.h"

namespace {

// Header names are compared without regard to case, so "content-type" equals "Content-Type". The
// size test must come first: this form of std::equal walks b for the length of a and would read
// past a shorter b. Taking unsigned char keeps bytes above 127 within what std::tolower accepts.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Sets a header, replacing one of the same name.
void SetHeader(RequestMgr::Headers& headers, const std::string& name, const std::string& value) {
    // The first match is overwritten in place and keeps the caller's spelling of the name; a name
    // not found is appended.
    for (auto& [key, existing] : headers) {
        if (SameName(key, name)) {
            existing = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

}  // namespace

// An empty setting gives 60 silently. "0", "-5", "inf" and "abc" give 60 with a warning, the last
// because std::stod throws. Zero therefore can't switch the time-out off.
float RequestMgr::ConnectTimeoutSeconds() {
    std::string text = engine::Settings::Inst().GetString("net.timeout.connect");
    if (text.empty()) return 60.0f;
    try {
        double value = std::stod(text);
        if (value > 0 && std::isfinite(value)) return static_cast<float>(value);
    } catch (const std::exception&) {
    }
    engine::LogWarning("Setting net.timeout.connect is not a positive number of seconds: " + text);
    return 60.0f;
}

void RequestMgr::SetMaxConnectionsPerServer(int count) {
    HttpClient::Inst().SetMaxConnectionsPerServer(count);
}

std::shared_ptr<RequestTask> RequestMgr::Get(const std::string& url,
                                             RequestTask::FinishedCallback finishedCallback,
                                             const Headers* headers) {
    return Get(url, "", std::move(finishedCallback), headers);
}

std::shared_ptr<RequestTask> RequestMgr::Get(const std::string& url, const std::string& host,
                                             RequestTask::FinishedCallback finishedCallback,
                                             const Headers* headers) {
    // A null pointer counts as no headers.
    Headers all = headers ? *headers : Headers{};
    if (!host.empty()) SetHeader(all, "Host", host);
    // With neither a stream callback nor a sink the answer is held in memory whole, and the offset
    // -1 asks for no resume.
    return RequestTask::Create(url, ConnectTimeoutSeconds(), std::move(all), std::nullopt, nullptr, nullptr,
                               std::move(finishedCallback), -1);
}

std::shared_ptr<RequestTask> RequestMgr::Post(const std::string& url, RequestTask::Bytes body,
                                              RequestTask::FinishedCallback finishedCallback,
                                              const Headers* headers) {
    return Post(url, std::move(body), "", std::move(finishedCallback), headers);
}

std::shared_ptr<RequestTask> RequestMgr::Post(const std::string& url, RequestTask::Bytes body,
                                              const std::string& host,
                                              RequestTask::FinishedCallback finishedCallback,
                                              const Headers* headers) {
    Headers all = headers ? *headers : Headers{};
    if (!host.empty()) SetHeader(all, "Host", host);
    // Set last so it wins over the caller: a passed "content-type: text/plain" leaves with the
    // JSON value.
    SetHeader(all, "Content-Type", "application/json;charset=utf-8");
    // The optional is filled even when the vector is empty, so an empty body still goes out as a
    // POST.
    return RequestTask::Create(url, ConnectTimeoutSeconds(), std::move(all), std::move(body), nullptr,
                               nullptr, std::move(finishedCallback), -1);
}

std::shared_ptr<RequestTask> RequestMgr::Download(const std::string& url,
                                                  RequestTask::ProgressCallback progressCallback,
                                                  RequestTask::StreamCallback streamCallback,
                                                  RequestTask::FinishedCallback finishedCallback,
                                                  int64_t resumeOffset) {
    return Download(url, std::move(progressCallback), std::move(streamCallback), std::move(finishedCallback),
                    resumeOffset, "");
}

std::shared_ptr<RequestTask> RequestMgr::Download(const std::string& url,
                                                  RequestTask::ProgressCallback progressCallback,
                                                  RequestTask::StreamCallback streamCallback,
                                                  RequestTask::FinishedCallback finishedCallback,
                                                  int64_t resumeOffset, const std::string& host,
                                                  int64_t maxBytes) {
    // No caller headers are taken, and neither Host nor the Range that RequestTask adds counts as
    // a credential, so a download isn't held to redirects within its origin.
    Headers fresh;
    if (!host.empty()) fresh.emplace_back("Host", host);
    return RequestTask::Create(url, ConnectTimeoutSeconds(), std::move(fresh), std::nullopt,
                               std::move(progressCallback), std::move(streamCallback),
                               std::move(finishedCallback), resumeOffset, maxBytes);
}

std::shared_ptr<RequestTask> RequestMgr::DownloadTo(const std::string& url,
                                                    RequestTask::ProgressCallback progressCallback,
                                                    RequestTask::Sink sink,
                                                    RequestTask::FinishedCallback finishedCallback,
                                                    int64_t resumeOffset, int64_t maxBytes) {
    // The sink alone makes this request streamed. With an empty one the task would hold the answer
    // in memory and ignore both the resume offset and maxBytes.
    return RequestTask::Create(url, ConnectTimeoutSeconds(), Headers{}, std::nullopt,
                               std::move(progressCallback), nullptr, std::move(finishedCallback),
                               resumeOffset, maxBytes, std::move(sink));
}
