/*
 * Carries one HTTP request from its start to its single end. Create stores the callbacks and Start
 * hands an HttpRequest to the shared HttpClient, whose events come back through
 * OnDownloadProgress, DeliverFragments and OnRequestFinished. Each of these checks `ended` first,
 * so events after the end are dropped. The answer is read through `request`, which the end
 * handling, Abort and Dispose release. They also clear its callbacks, because those own the task
 * while the task owns the request, a cycle that would otherwise keep both alive.
 */
#include "net/RequestTask.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <iterator>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/Settings.h"

namespace {

// A whole number with thousands separators: 1234567 -> "1,234,567".
std::string GroupedNumber(int64_t value) {
    // Digits are taken from the right, with a comma put in front after each full group of three:
    // 1234567 grows as "567", "4,567", "1,234,567". The comma is added only when another digit
    // follows, so 999 stays "999".
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (count > 0 && count % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++count;
    }
    return value < 0 ? "-" + out : out;
}

// An empty setting gives the fallback silently; text that is no number, zero, a negative or an
// infinite value gives it with a warning. A time-out can't be turned off this way.
double SecondsSetting(const std::string& key, double fallback) {
    std::string text = engine::Settings::Inst().GetString(key);
    if (text.empty()) return fallback;
    try {
        double value = std::stod(text);
        if (value > 0 && std::isfinite(value)) return value;
    } catch (const std::exception&) {
    }
    engine::LogWarning("Setting " + key + " is not a positive number of seconds: " + text);
    return fallback;
}

// Headers that only shape the transfer; any other one (an account proof, a
// token) or a body keeps the request on its own origin.
bool CarriesCredentials(const HttpRequest::Headers& headers, bool hasBody) {
    // A list of harmless names, not of secret ones: a header unknown here counts as a credential,
    // so a newly added one gets the stricter redirect rule by default. Entries must be lower case,
    // since names are lowered before the search.
    static const char* const plain[] = {"accept", "accept-encoding", "content-type", "host", "range"};
    if (hasBody) return true;
    for (const auto& [name, value] : headers) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (std::find(std::begin(plain), std::end(plain), lower) == std::end(plain)) return true;
    }
    return false;
}

}  // namespace

// Zero or a negative setting falls back to the default, so the bound can't be removed by
// configuration.
int64_t RequestTask::MaxAnswerBytes() {
    int64_t limit = engine::Settings::Inst().GetInt(MAX_ANSWER_SETTING, DEFAULT_MAX_ANSWER_BYTES);
    return limit > 0 ? limit : DEFAULT_MAX_ANSWER_BYTES;
}

int64_t RequestTask::MaxDownloadBytes() {
    int64_t limit = engine::Settings::Inst().GetInt(MAX_DOWNLOAD_SETTING, DEFAULT_MAX_DOWNLOAD_BYTES);
    return limit > 0 ? limit : DEFAULT_MAX_DOWNLOAD_BYTES;
}

double RequestTask::RequestTimeoutSeconds() {
    return SecondsSetting("net.timeout.request", 60);
}

double RequestTask::StallTimeoutSeconds() {
    return SecondsSetting("net.timeout.stall", 60);
}

std::shared_ptr<RequestTask> RequestTask::Create(const std::string& url, float connectTimeoutSeconds,
                                                 Headers headers, std::optional<Bytes> body,
                                                 ProgressCallback progressCallback,
                                                 StreamCallback streamCallback,
                                                 FinishedCallback finishedCallback, int64_t resumeOffset,
                                                 int64_t maxDownloadBytes, Sink sink) {
    // The constructor is private, which rules out std::make_shared. The shared_ptr must exist
    // before Start runs, because Start calls shared_from_this.
    std::shared_ptr<RequestTask> task(new RequestTask());
    task->_progressCallback = std::move(progressCallback);
    task->_streamCallback = std::move(streamCallback);
    task->_finishedCallback = std::move(finishedCallback);
    task->uri = url;
    // Must be set before Start, which picks time-outs, size bounds and the Range header by it, and
    // before `sink` is moved away.
    task->streamed_ = task->_streamCallback || sink;
    task->Start(std::move(headers), std::move(body), resumeOffset, connectTimeoutSeconds, maxDownloadBytes,
                std::move(sink));
    return task;
}

void RequestTask::Start(Headers headers, std::optional<Bytes> body, int64_t offset,
                        float connectTimeoutSeconds, int64_t maxDownloadBytes, Sink sink) {
    resumeOffset = offset;
    auto req = std::make_shared<HttpRequest>();
    req->url = uri;
    req->connectTimeoutSeconds = connectTimeoutSeconds;
    // Only requests that are not streamed have a limit on their whole duration.
    req->requestTimeoutSeconds = streamed_ ? 0 : RequestTimeoutSeconds();
    // ... but one that stops sending ends, so the caller can offer a retry instead of waiting for ever.
    req->stallTimeoutSeconds = streamed_ ? StallTimeoutSeconds() : 0;
    req->headers = std::move(headers);
    // An open range: offset 1000 sends "bytes=1000-", everything from byte 1000 to the end.
    // Offsets 0 and -1 send no Range and fetch the whole file.
    if (streamed_ && resumeOffset > 0)
        req->headers.emplace_back("Range", "bytes=" + std::to_string(resumeOffset) + "-");
    // hasBody is kept apart from the bytes, so that an empty body still counts as one.
    if (body) {
        req->hasBody = true;
        req->body = std::move(*body);
    }
    req->reportProgress = static_cast<bool>(_progressCallback);
    req->streamed = streamed_;
    req->sink = std::move(sink);
    req->fragmentSize = FRAGMENT_SIZE;
    // A download goes to a file in fragments; every other answer is held in memory whole.
    if (!req->streamed) req->maxAnswerBytes = MaxAnswerBytes();
    if (req->streamed) {
        // The whole file's bound, the size its caller knows or else the setting.
        req->maxStreamBytes = maxDownloadBytes > 0 ? maxDownloadBytes : MaxDownloadBytes();
        req->rangeOffset = resumeOffset > 0 ? resumeOffset : 0;
    }
    // Decided after Range was added; that name is on the plain list, so resuming doesn't tighten
    // the redirect rule.
    req->sameOriginRedirectsOnly = CarriesCredentials(req->headers, req->hasBody);

    // The request's callbacks hold the task until its end handling lets go of them.
    auto self = shared_from_this();
    req->onProgress = [self](int64_t received, int64_t expected) {
        self->OnDownloadProgress(received, expected);
    };
    // The request is captured as a plain pointer because it stores this callback itself; a shared
    // one would make it own itself.
    req->onFragments = [self, raw = req.get()](HttpRequest::Fragments&& fragments, int64_t length) {
        self->DeliverFragments(fragments, length, raw->DeliveryHold());
    };
    // The state is read when the callback runs, so it is the end state and not the one at
    // submission.
    req->onDone = [self, raw = req.get()](HttpRequest::Fragments&& remaining, int64_t length) {
        self->OnRequestFinished(raw->state, std::move(remaining), length);
    };
    // Both fields are set before Submit, since the end handling reads them. A monotonic clock
    // keeps the measured time right when the device's clock is changed.
    request = req;
    startTime = engine::Clock::Get().MonotonicSeconds();
    HttpClient::Inst().Submit(req);
}

// While the request's callbacks are set they own this task, so a request is found here only if
// they were dropped without the end handling.
RequestTask::~RequestTask() {
    if (request) {
        HttpClient::Inst().Cancel(request);
        request->ClearCallbacks();
    }
}

void RequestTask::OnDownloadProgress(int64_t received, int64_t expected) {
    // Without a progress callback the counters aren't updated either.
    if (ended || !_progressCallback) return;
    _downloaded = received;
    _downloadLength = expected;
    // Resumed at 600 with 100 of 400 bytes received, the caller sees 700 of 1000 and a progress of
    // 0.7.
    if (streamed_ && resumeOffset > 0) {
        // Progress covers the whole file, not just this answer.
        _downloaded += resumeOffset;
        _downloadLength += resumeOffset;
    }
    _progress =
        _downloadLength > 0 ? static_cast<float>(_downloaded) / static_cast<float>(_downloadLength) : 0.0f;
    _progressCallback(_progress, _downloaded, _downloadLength);
}

// Offers the fragments to TakeFragments for the length of the callback. A hold not taken by then
// is released at the end, so those fragments no longer count as in flight.
void RequestTask::DeliverFragments(Fragments& fragments, int64_t length, std::shared_ptr<void> hold) {
    if (ended || !_streamCallback || fragments.empty()) return;
    delivering_ = &fragments;
    deliveringHold_ = std::move(hold);
    // An exception of the callback is logged and goes no further, so the two members are reset in
    // every case. Otherwise delivering_ would point at a vector that may be gone.
    try {
        _streamCallback(fragments, length);
    } catch (const std::exception& e) {
        engine::LogError(std::string("OnRequestDelegate: error") + e.what());
    } catch (...) {
        engine::LogError("OnRequestDelegate: error");
    }
    delivering_ = nullptr;
    deliveringHold_.reset();
}

// Gives an empty result outside the stream callback, and also on a second call within the same
// delivery, as the first one moved both parts out.
RequestTask::TakenFragments RequestTask::TakeFragments() {
    TakenFragments taken;
    if (!delivering_) return taken;
    taken.fragments = std::move(*delivering_);
    // A moved-from vector has unspecified content; clearing it guarantees the empty argument the
    // callback is promised.
    delivering_->clear();
    taken.hold = std::move(deliveringHold_);
    return taken;
}

void RequestTask::OnRequestFinished(HttpRequest::State state, Fragments remaining, int64_t length) {
    // Keeps the finish callback to one run, for instance when Dispose comes between Abort and its
    // queued end.
    if (ended) return;
    using State = HttpRequest::State;
    switch (state) {
        // Not an end state: the task stays open and a later call can still finish it.
        case State::Processing:
            return;
        case State::Finished:
            if (request && request->IsSuccessStatus()) {
                _error = "";
                // The last fragments must go out before `ended` is set, which would block them,
                // and before the finish callback, so that the caller has the whole stream by then.
                DeliverFragments(remaining, length, nullptr);
                auto elapsedMs = static_cast<int64_t>(
                    std::llround((engine::Clock::Get().MonotonicSeconds() - startTime) * 1000.0));
                engine::LogInfo("Streaming finished in " + GroupedNumber(elapsedMs) + "ms");
            } else {
                // The transfer worked but the status is no success: a 404 gives the error
                // "状态码：404". The remaining fragments are not delivered in this case.
                long code = request ? request->statusCode : 0;
                engine::LogError(
                    "Request finished Successfully, but the server sent an error. Status Code: " +
                    std::to_string(code) + "-" + (request ? request->statusMessage : "") +
                    " Message: " + text().value_or(""));
                _error = STATUS_PREFIX + std::to_string(code);
            }
            break;
        case State::Error: {
            std::string detail =
                request && !request->errorMessage.empty() ? request->errorMessage : "No Exception";
            std::string message = "Request Finished with Error! " + detail;
            engine::LogError(message);
            _error = ERROR_PREFIX + message;
            break;
        }
        case State::Aborted:
            _error = ABORTED_TEXT;
            break;
        case State::ConnectionTimedOut:
            _error = CONNECT_TIMEOUT_TEXT;
            break;
        case State::TimedOut:
            _error = TIMEOUT_TEXT;
            break;
    }
    // Set before the finish callback, so an Abort made inside it releases the request without
    // queueing a second end.
    ended = true;
    // Keep this task alive through its own callback even if the caller lets go.
    auto self = shared_from_this();
    // Moved to a local first, so a Dispose inside the callback doesn't destroy the function that
    // is running.
    auto finished = std::move(_finishedCallback);
    _finishedCallback = nullptr;
    _progressCallback = nullptr;
    _streamCallback = nullptr;
    if (finished) finished(*this);
    // Released only now because the callback reads text(), bytes() and statusCode() from it.
    // Checked again because the callback may itself have called Abort or Dispose.
    if (request) {
        request->ClearCallbacks();
        request.reset();
    }
}

void RequestTask::Abort() {
    if (!request) return;
    // Taking the request out first makes a second Abort return at once, and text() and bytes()
    // give nothing from here on.
    auto dropped = std::move(request);
    request = nullptr;
    HttpClient::Inst().Cancel(dropped);
    dropped->ClearCallbacks();
    if (ended) return;
    auto self = shared_from_this();
    // Queued, not called directly, so the finish callback never runs inside Abort. The captured
    // pointer keeps the task alive until then.
    engine::MainQueue::Post([self] { self->OnRequestFinished(HttpRequest::State::Aborted, {}, -1); });
}

void RequestTask::Dispose() {
    // Set even without a request, so an end that Abort has already queued is dropped as well.
    ended = true;
    _finishedCallback = nullptr;
    _progressCallback = nullptr;
    _streamCallback = nullptr;
    if (!request) return;
    auto dropped = std::move(request);
    request = nullptr;
    HttpClient::Inst().Cancel(dropped);
    dropped->ClearCallbacks();
}

// True for a completed transfer of whatever status, a 404 included, and only while the request is
// held: it turns false once the finish callback has returned.
bool RequestTask::isFinished() const {
    return request && request->ended && request->state == HttpRequest::State::Finished;
}

std::optional<std::string> RequestTask::text() const {
    if (!isFinished() || !request->hasAnswer) return std::nullopt;
    return std::string(request->answer.begin(), request->answer.end());
}

// Points into the request's own buffer, so it must not be kept beyond the finish callback; copy
// the bytes to keep them.
const RequestTask::Bytes* RequestTask::bytes() const {
    if (!isFinished() || !request->hasAnswer) return nullptr;
    return &request->answer;
}

std::optional<std::string> RequestTask::error() const {
    // `_error` outlives the request, so a failure can still be read after the finish callback,
    // when text() and bytes() are empty.
    if (_error && !_error->empty()) return _error;
    if (!isFinished() || !request->hasAnswer || request->IsSuccessStatus()) return std::nullopt;
    return request->statusMessage;
}

int RequestTask::statusCode() const {
    // After the request is released this gives 0, so the status has to be read inside the finish
    // callback.
    if (isFinished()) return request->hasAnswer ? static_cast<int>(request->statusCode) : 0;
    // A streamed answer's fragments come before its end: its status is known from its headers.
    if (request && !request->ended) return static_cast<int>(request->HeaderStatus());
    return 0;
}
