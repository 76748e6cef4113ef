#pragma once
// One HTTP request of the app: GET, POST with a body, or a streamed download.
//
// Model: construction (Create) sends at once. Progress and fragments may come
// any number of times, then one end handling turns the client's end state
// into `_error` and calls the finish callback exactly once, on the main
// thread and never inside the call that started the task. Inside the finish
// callback every property answers from the finished request; right after it
// returns the task drops the request. Abort drops the request at once and the
// finish callback still runs (later) with "请求终止".
//
// The client keeps a started task alive until its end handling, so callers
// may let go of the returned pointer.
//
// Answers held in memory are bounded (MaxAnswerBytes). A request with a body
// or with a header beyond the transfer's own (an account proof, a token)
// follows redirects only within its origin.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/HttpClient.h"

class RequestTask : public std::enable_shared_from_this<RequestTask> {
public:
    using Headers = HttpRequest::Headers;
    using Bytes = std::vector<uint8_t>;
    using Fragments = std::vector<Bytes>;
    using ProgressCallback = std::function<void(float progress, int64_t done, int64_t total)>;
    // Fragments of a streamed answer and the expected length of this answer
    // (without any resume offset; -1 when the server gave none).
    using StreamCallback = std::function<void(const Fragments& fragments, int64_t length)>;
    using FinishedCallback = std::function<void(RequestTask& task)>;
    // A download's fragments on the network thread (HttpRequest::sink): the
    // fragment, the answer's status, the fragment's hold (empty for the last).
    using Sink = std::function<void(Bytes&& fragment, long status, std::shared_ptr<void> hold)>;

    // Small enough that a download holds a few MiB in flight (HttpClient::MAX_FRAGMENTS_IN_FLIGHT):
    // at 1 MiB the fragments in flight were most of a download's memory.
    static constexpr size_t FRAGMENT_SIZE = 256 * 1024;
    // Error texts of the end states.
    static constexpr const char* ABORTED_TEXT = "请求终止";
    static constexpr const char* CONNECT_TIMEOUT_TEXT = "链接超时";
    static constexpr const char* TIMEOUT_TEXT = "请求超时";
    static constexpr const char* STATUS_PREFIX = "状态码：";
    static constexpr const char* ERROR_PREFIX = "请求异常:";

    // Starts a request. A body makes it a POST, none a GET. A stream callback
    // makes it a streamed download (resumed from `resumeOffset` when above 0).
    static std::shared_ptr<RequestTask> Create(const std::string& url, float connectTimeoutSeconds,
                                               Headers headers, std::optional<Bytes> body,
                                               ProgressCallback progressCallback,
                                               StreamCallback streamCallback,
                                               FinishedCallback finishedCallback, int64_t resumeOffset,
                                               int64_t maxDownloadBytes = 0, Sink sink = nullptr);

    ~RequestTask();
    RequestTask(const RequestTask&) = delete;
    RequestTask& operator=(const RequestTask&) = delete;

    void Abort();
    // Releases the request without any further callback.
    void Dispose();

    // Inside the stream callback only: takes the fragments being delivered
    // (the callback's own argument is left empty) with their hold. The
    // transfer counts them as in flight until every copy of the hold is let go
    // of, on any thread, so a caller that writes them elsewhere paces the
    // download by its writer and keeps its memory bounded. The fragments of
    // the end come with an empty hold.
    struct TakenFragments {
        Fragments fragments;
        std::shared_ptr<void> hold;
    };
    TakenFragments TakeFragments();

    // The answer body as UTF-8 text / bytes while the finished request is held; else none.
    std::optional<std::string> text() const;
    const Bytes* bytes() const;
    // `_error` when not empty; else none without an answer or with a success
    // status; else the answer's status message.
    std::optional<std::string> error() const;
    bool isFinished() const;
    bool isDone() const { return !_error || _error->empty(); }
    // The answer's status: while a streamed answer arrives, from its headers; 0 without an answer.
    int statusCode() const;
    const std::string& url() const { return uri; }
    float progress() const { return _progress; }
    int64_t downloaded() const { return _downloaded; }
    int64_t downloadLength() const { return _downloadLength; }
    int64_t uploaded() const { return _uploaded; }
    int64_t uploadLength() const { return _uploadLength; }

    // Request time-out of non-streamed requests: setting "net.timeout.request" (seconds, default 60).
    static double RequestTimeoutSeconds();
    // The most bytes a non-streamed answer may have, before and after decoding:
    // setting "net.answer.max" (default 4 MiB, far above any service answer).
    static constexpr const char* MAX_ANSWER_SETTING = "net.answer.max";
    static constexpr int64_t DEFAULT_MAX_ANSWER_BYTES = 4 << 20;
    static int64_t MaxAnswerBytes();
    // The most bytes of a downloaded file when its caller knows no size of it:
    // setting "net.download.max" (default 2 GiB). Past it the download ends in
    // error, and answerRefused() tells the caller its partial file is of no use.
    static constexpr const char* MAX_DOWNLOAD_SETTING = "net.download.max";
    static constexpr int64_t DEFAULT_MAX_DOWNLOAD_BYTES = int64_t(2) << 30;
    static int64_t MaxDownloadBytes();
    // Inside the finish callback: the answer was refused for what it was (past
    // its bound, or encoded when the download asked for its bytes as they are).
    bool answerRefused() const { return request && request->refused; }
    // A streamed download that receives no byte for this long ends with TIMEOUT_TEXT:
    // setting "net.timeout.stall" (seconds, default 60).
    static double StallTimeoutSeconds();

private:
    RequestTask() = default;
    void Start(Headers headers, std::optional<Bytes> body, int64_t resumeOffset, float connectTimeoutSeconds,
               int64_t maxDownloadBytes, Sink sink);
    void OnDownloadProgress(int64_t received, int64_t expected);
    void DeliverFragments(Fragments& fragments, int64_t length, std::shared_ptr<void> hold);
    void OnRequestFinished(HttpRequest::State state, Fragments remaining, int64_t length);

    std::string uri;
    std::shared_ptr<HttpRequest> request;
    int64_t _downloaded = 0;
    int64_t _downloadLength = 0;
    int64_t _uploaded = 0;
    int64_t _uploadLength = 0;
    float _progress = 0;
    std::optional<std::string> _error;
    ProgressCallback _progressCallback;
    StreamCallback _streamCallback;
    FinishedCallback _finishedCallback;
    int64_t resumeOffset = -1;
    bool streamed_ = false;  // a stream callback or a sink
    double startTime = 0;
    bool ended = false;
    // While the stream callback runs: what it may take.
    Fragments* delivering_ = nullptr;
    std::shared_ptr<void> deliveringHold_;
};
