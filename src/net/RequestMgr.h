#pragma once
// Every HTTP request of the app starts here; each operation creates and
// starts one RequestTask and returns it. No state of its own.
#include <cstdint>
#include <memory>
#include <string>

#include "net/RequestTask.h"

class RequestMgr {
public:
    RequestMgr() = delete;
    using Headers = RequestTask::Headers;

    static std::shared_ptr<RequestTask> Get(const std::string& url,
                                            RequestTask::FinishedCallback finishedCallback,
                                            const Headers* headers = nullptr);
    static std::shared_ptr<RequestTask> Get(const std::string& url, const std::string& host,
                                            RequestTask::FinishedCallback finishedCallback,
                                            const Headers* headers);

    // POST of the raw body as JSON ("application/json;charset=utf-8").
    static std::shared_ptr<RequestTask> Post(const std::string& url, RequestTask::Bytes body,
                                             RequestTask::FinishedCallback finishedCallback,
                                             const Headers* headers = nullptr);
    static std::shared_ptr<RequestTask> Post(const std::string& url, RequestTask::Bytes body,
                                             const std::string& host,
                                             RequestTask::FinishedCallback finishedCallback,
                                             const Headers* headers);

    // Streamed download in fragments, resumed from `resumeOffset` when above 0.
    // The file may have `maxBytes` (its announced size) or, when that is 0,
    // RequestTask::MaxDownloadBytes; past it the download fails.
    static std::shared_ptr<RequestTask> Download(const std::string& url,
                                                 RequestTask::ProgressCallback progressCallback,
                                                 RequestTask::StreamCallback streamCallback,
                                                 RequestTask::FinishedCallback finishedCallback,
                                                 int64_t resumeOffset);
    static std::shared_ptr<RequestTask> Download(const std::string& url,
                                                 RequestTask::ProgressCallback progressCallback,
                                                 RequestTask::StreamCallback streamCallback,
                                                 RequestTask::FinishedCallback finishedCallback,
                                                 int64_t resumeOffset, const std::string& host,
                                                 int64_t maxBytes = 0);

    // As Download, the fragments going to `sink` on the network thread instead
    // of a stream callback on the main thread (a writer on the worker pool).
    static std::shared_ptr<RequestTask> DownloadTo(const std::string& url,
                                                   RequestTask::ProgressCallback progressCallback,
                                                   RequestTask::Sink sink,
                                                   RequestTask::FinishedCallback finishedCallback,
                                                   int64_t resumeOffset, int64_t maxBytes = 0);

    // Connections kept open per server (the start-up sequence allows 64).
    static void SetMaxConnectionsPerServer(int count);

    // Connect time-out of every request: setting "net.timeout.connect" (seconds, default 60).
    static float ConnectTimeoutSeconds();
};
