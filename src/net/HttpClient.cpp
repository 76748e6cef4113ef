#include "net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>

#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/Singleton.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// An error answer of a streamed download is kept for the log, not streamed;
// past this size the rest of it is dropped.
constexpr size_t ERROR_BODY_LIMIT = 1024 * 1024;
// Longest sleep of the network thread while transfers wait (it wakes at once
// on any command or socket activity).
constexpr long MAX_POLL_MS = 1000;

bool IsSuccess(long code) {
    return (code >= 200 && code < 300) || code == 304;
}

int64_t ContentLength(CURL* easy) {
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
    return length;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// "scheme://host:port" of `url` resolved against `base` (either may be empty
// for an absolute url); empty when it cannot be read.
std::string OriginOf(const std::string& base, const std::string& url) {
    CURLU* u = curl_url();
    std::string origin;
    bool set = base.empty() || curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK;
    if (set && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *port = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
            origin = Lower(scheme) + "://" + Lower(host) + ":" + port;
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(u);
    return origin;
}

}  // namespace

struct HttpRequest::Transfer {
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Whether the body of the current answer goes to the caller in fragments;
    // decided at its first byte, once its status is known.
    bool decided = false;
    bool streamToCaller = false;
    std::vector<uint8_t> fragment;
    bool paused = false;
    bool connected = false;
    SteadyClock::time_point connectedAt;
    // The last byte of the answer (or the ready connection, before any), for the stall time-out.
    SteadyClock::time_point lastByteAt;
    int64_t lastReceived = -1;
    int64_t lastExpected = -1;
    // Status of the answer whose headers are coming in.
    long headerStatus = 0;
    std::string origin;         // of the request's URL, when its redirects are checked
    bool tooLarge = false;      // the answer passed maxAnswerBytes (maxStreamBytes when streamed)
    std::string refusedOrigin;  // a redirect pointed there
    // A download asked for its bytes as they are; an answer encoded otherwise is refused.
    bool identityOnly = false;
    std::string refusedEncoding;
    int64_t streamedBytes = 0;  // of the current answer, on the wire
    int64_t streamBound = 0;    // what the current answer may bring (0: no limit)

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

HttpRequest::HttpRequest() = default;
HttpRequest::~HttpRequest() = default;

bool HttpRequest::Cancelled() const {
    return cancelled_.load() || generation_ != HttpClient::Inst().Generation();
}

void HttpRequest::FragmentsConsumed(int count) {
    fragmentsInFlight_->fetch_sub(count);
    HttpClient::Inst().Wake();
}

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    std::mutex mutex;
    enum class Kind { Add, Cancel, CancelAll };
    struct Command {
        Kind kind;
        std::shared_ptr<HttpRequest> request;
    };
    std::vector<Command> commands;
    bool quit = false;
    int appliedMaxPerHost = 0;
    // Network thread only.
    std::map<CURL*, std::shared_ptr<HttpRequest>> running;
};

// A fragment's place in flight, let go of when the last copy of its hold goes, on whatever thread.
struct InFlightRelease {
    explicit InFlightRelease(std::shared_ptr<std::atomic<int>> inFlight) : count(std::move(inFlight)) {}
    ~InFlightRelease() {
        count->fetch_sub(1);
        HttpClient::Inst().Wake();
    }
    InFlightRelease(const InFlightRelease&) = delete;
    InFlightRelease& operator=(const InFlightRelease&) = delete;
    std::shared_ptr<std::atomic<int>> count;
};

// libcurl callbacks, run on the network thread with the request as user data.
struct HttpClientCallbacks {
    static HttpRequest& RequestOf(void* user) { return *static_cast<HttpRequest*>(user); }

    static size_t Header(char* data, size_t size, size_t count, void* user) {
        auto& request = RequestOf(user);
        size_t length = size * count;
        std::string_view line(data, length);
        auto& t = *request.transfer_;
        if (line.rfind("HTTP/", 0) == 0) {
            // A new answer begins (after a redirect or an interim answer) with its own status.
            t.decided = false;
            request.statusMessage.clear();
            auto first = line.find(' ');
            auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
            t.headerStatus = first == std::string_view::npos
                                 ? 0
                                 : std::atol(std::string(line.substr(first + 1, 3)).c_str());
            if (second != std::string_view::npos) {
                auto message = line.substr(second + 1);
                while (!message.empty() && (message.back() == '\r' || message.back() == '\n'))
                    message.remove_suffix(1);
                request.statusMessage = std::string(message);
            }
        } else if (t.identityOnly && IsSuccess(t.headerStatus) && line.size() > 17 &&
                   Lower(std::string(line.substr(0, 17))) == "content-encoding:") {
            // Decoding it would hand over other bytes than the ones the md5 and the
            // range speak of, and unbounded ones: the answer ends here.
            std::string coding = Lower(std::string(line.substr(17)));
            coding.erase(0, coding.find_first_not_of(" \t"));
            while (!coding.empty() && std::isspace(static_cast<unsigned char>(coding.back())))
                coding.pop_back();
            if (!coding.empty() && coding != "identity") {
                t.refusedEncoding = coding;
                return 0;
            }
        } else if (request.sameOriginRedirectsOnly && t.headerStatus >= 300 && t.headerStatus < 400 &&
                   line.size() > 9 && Lower(std::string(line.substr(0, 9))) == "location:") {
            // Decided before the redirect is followed: a refused one ends the transfer here.
            std::string target(line.substr(9));
            target.erase(0, target.find_first_not_of(" \t"));
            while (!target.empty() && std::isspace(static_cast<unsigned char>(target.back())))
                target.pop_back();
            char* current = nullptr;
            curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &current);
            std::string origin = OriginOf(current ? current : request.url, target);
            if (origin != t.origin) {
                t.refusedOrigin = origin.empty() ? "an unreadable address" : origin;
                return 0;
            }
        }
        return length;
    }

    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto& request = RequestOf(user);
        auto& t = *request.transfer_;
        size_t length = size * count;
        t.lastByteAt = SteadyClock::now();
        if (!t.decided) {
            long code = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
            // Only a successful answer is streamed: an error page must never
            // be appended to the caller's file.
            t.streamToCaller = request.streamed && IsSuccess(code);
            t.decided = true;
            t.streamBound = request.maxStreamBytes;
            if (t.streamBound > 0 && code == 206 && request.rangeOffset > 0)
                t.streamBound = std::max<int64_t>(1, t.streamBound - request.rangeOffset);
            request.headerStatus_.store(code);
        }
        if (!t.streamToCaller) {
            size_t keep = length;
            if (request.streamed)
                keep = std::min(length, ERROR_BODY_LIMIT - std::min(ERROR_BODY_LIMIT, request.answer.size()));
            if (!request.streamed && request.maxAnswerBytes > 0 &&
                static_cast<int64_t>(request.answer.size() + length) > request.maxAnswerBytes) {
                // Decoded bytes: a small gzip bomb stops here.
                t.tooLarge = true;
                return 0;
            }
            request.answer.insert(request.answer.end(), data, data + keep);
            return length;
        }
        if (t.streamBound > 0 && t.streamedBytes + static_cast<int64_t>(length) > t.streamBound) {
            // An endless body (or one longer than announced) stops at the bound.
            t.tooLarge = true;
            return 0;
        }
        if (request.fragmentsInFlight_->load() >= HttpClient::MAX_FRAGMENTS_IN_FLIGHT) {
            // The main thread or the caller's writer is behind: wait for it instead of piling up memory.
            t.paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        t.streamedBytes += static_cast<int64_t>(length);
        size_t offset = 0;
        while (offset < length) {
            if (t.fragment.capacity() < request.fragmentSize) t.fragment.reserve(request.fragmentSize);
            size_t take = std::min(length - offset, request.fragmentSize - t.fragment.size());
            t.fragment.insert(t.fragment.end(), data + offset, data + offset + take);
            offset += take;
            if (t.fragment.size() == request.fragmentSize) PostFragment(request);
        }
        return length;
    }

    static int Prereq(void* user, char*, char*, int, int) {
        auto& t = *RequestOf(user).transfer_;
        t.connected = true;
        t.connectedAt = SteadyClock::now();
        t.lastByteAt = t.connectedAt;
        return CURL_PREREQFUNC_OK;
    }

    static int Progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
        auto& request = RequestOf(user);
        if (!request.streamed && request.maxAnswerBytes > 0 && dlnow > request.maxAnswerBytes) {
            // Bytes on the wire, before any decoding.
            request.transfer_->tooLarge = true;
            return 1;
        }
        if (request.reportProgress) UpdateProgress(request, dlnow, dltotal);
        return 0;
    }

    static void UpdateProgress(HttpRequest& request, int64_t received, int64_t expected) {
        auto& t = *request.transfer_;
        if (received == t.lastReceived && expected == t.lastExpected) return;
        t.lastReceived = received;
        t.lastExpected = expected;
        request.received_.store(received);
        request.expected_.store(expected);
        // One notification waits at a time; it reads the latest counters when it runs.
        if (request.progressPosted_.exchange(true)) return;
        auto self = request.shared_from_this();
        engine::MainQueue::Post([self] {
            self->progressPosted_.store(false);
            if (self->Cancelled() || !self->onProgress) return;
            auto callback = self->onProgress;
            callback(self->received_.load(), self->expected_.load());
        });
    }

    static void PostFragment(HttpRequest& request) {
        auto& t = *request.transfer_;
        if (request.sink) {
            // Straight to the caller's writer: the bytes never wait for a frame.
            auto bytes = std::move(t.fragment);
            t.fragment = {};
            if (request.Cancelled()) return;
            request.fragmentsInFlight_->fetch_add(1);
            std::shared_ptr<void> hold = std::make_shared<InFlightRelease>(request.fragmentsInFlight_);
            request.sink(std::move(bytes), request.headerStatus_.load(), std::move(hold));
            return;
        }
        auto fragment = std::make_shared<std::vector<uint8_t>>(std::move(t.fragment));
        t.fragment = {};
        int64_t expected = ContentLength(t.easy);
        request.fragmentsInFlight_->fetch_add(1);
        auto self = request.shared_from_this();
        engine::MainQueue::Post([self, fragment, expected] {
            std::shared_ptr<void> hold = std::make_shared<InFlightRelease>(self->fragmentsInFlight_);
            if (!self->Cancelled() && self->onFragments) {
                HttpRequest::Fragments fragments;
                fragments.push_back(std::move(*fragment));
                auto callback = self->onFragments;
                self->deliveryHold_ = hold;
                callback(std::move(fragments), expected);
                self->deliveryHold_.reset();
            }
        });
    }
};

HttpClient& HttpClient::Inst() {
    // Lives for the process: in-flight transfers outlast any single owner.
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    impl_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->quit = true;
    }
    curl_multi_wakeup(impl_->multi);
    if (thread_.joinable()) thread_.join();
    for (auto& [easy, request] : impl_->running) {
        curl_multi_remove_handle(impl_->multi, easy);
        request->transfer_.reset();
    }
    impl_->running.clear();
    // A request still in flight when the process ends holds its task through
    // its callbacks and the task holds the request: let go of both.
    auto submitted = std::move(submitted_);
    for (auto& weak : submitted) {
        if (auto request = weak.lock()) request->ClearCallbacks();
    }
    {
        std::lock_guard lock(impl_->mutex);
        impl_->commands.clear();
    }
    curl_multi_cleanup(impl_->multi);
}

void HttpClient::SetMaxConnectionsPerServer(int count) {
    maxPerHost_.store(std::max(1, count));
    Wake();
}

void HttpClient::EnsureThread() {
    std::lock_guard lock(startMutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void HttpClient::Submit(const std::shared_ptr<HttpRequest>& request) {
    auto t = std::make_unique<HttpRequest::Transfer>();
    CURL* easy = curl_easy_init();
    t->easy = easy;
    HttpRequest* user = request.get();

    curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, user);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(request->connectTimeoutSeconds * 1000));
    // gzip and deflate answers are decoded before anyone sees them.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");

    bool hasAcceptEncoding = false;
    for (const auto& [name, value] : request->headers) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (lower == "accept-encoding") hasAcceptEncoding = true;
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        t->headerList = curl_slist_append(t->headerList, line.c_str());
    }
    // A download's expected length and resume offset count the bytes on the
    // wire, so ask for them unencoded (an encoded answer is still decoded).
    if (request->streamed && !hasAcceptEncoding) {
        t->headerList = curl_slist_append(t->headerList, "Accept-Encoding: identity");
        t->identityOnly = true;
    }
    // No waiting for "100 Continue" before a body.
    t->headerList = curl_slist_append(t->headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headerList);

    if (request->hasBody) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                         request->body.empty() ? "" : reinterpret_cast<const char*>(request->body.data()));
    }

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpClientCallbacks::Header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, user);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpClientCallbacks::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, user);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &HttpClientCallbacks::Prereq);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, user);
    const bool bounded = !request->streamed && request->maxAnswerBytes > 0;
    if (bounded)
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request->maxAnswerBytes));
    // An announced length past the bound ends a download before its first byte.
    if (request->streamed && request->maxStreamBytes > 0)
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request->maxStreamBytes));
    if (request->reportProgress || bounded) {
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpClientCallbacks::Progress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, user);
    }
    if (request->sameOriginRedirectsOnly) t->origin = OriginOf("", request->url);

    request->transfer_ = std::move(t);
    request->generation_ = generation_.load();
    if (!resetRegistered_) {
        // A test reset stops every transfer so none reaches the next test.
        resetRegistered_ = true;
        engine::SingletonRegistry::Add([this] {
            resetRegistered_ = false;
            generation_.fetch_add(1);
            auto submitted = std::move(submitted_);
            submitted_.clear();
            for (auto& weak : submitted) {
                if (auto old = weak.lock()) old->ClearCallbacks();
            }
            {
                std::lock_guard lock(impl_->mutex);
                impl_->commands.push_back({Impl::Kind::CancelAll, nullptr});
            }
            Wake();
        });
    }
    std::erase_if(submitted_, [](const std::weak_ptr<HttpRequest>& weak) { return weak.expired(); });
    submitted_.push_back(request);
    active_.fetch_add(1);
    EnsureThread();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->commands.push_back({Impl::Kind::Add, request});
    }
    curl_multi_wakeup(impl_->multi);
}

void HttpClient::Cancel(const std::shared_ptr<HttpRequest>& request) {
    if (!request || request->cancelled_.exchange(true)) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->commands.push_back({Impl::Kind::Cancel, request});
    }
    curl_multi_wakeup(impl_->multi);
}

void HttpClient::Wake() {
    curl_multi_wakeup(impl_->multi);
}

void HttpClient::Remove(const std::shared_ptr<HttpRequest>& request) {
    auto& t = request->transfer_;
    if (!t) return;
    curl_multi_remove_handle(impl_->multi, t->easy);
    impl_->running.erase(t->easy);
    t.reset();
    active_.fetch_sub(1);
}

void HttpClient::Finish(const std::shared_ptr<HttpRequest>& request, int curlCode, bool timedOut) {
    auto& t = *request->transfer_;
    CURL* easy = t.easy;
    using State = HttpRequest::State;
    if (timedOut) {
        request->state = State::TimedOut;
    } else if (curlCode == CURLE_OK) {
        request->state = State::Finished;
    } else if (curlCode == CURLE_OPERATION_TIMEDOUT) {
        // Only the connect phase has a libcurl time-out; the request's own one is timedOut.
        request->state = State::ConnectionTimedOut;
    } else if (t.tooLarge || curlCode == CURLE_FILESIZE_EXCEEDED) {
        request->state = State::Error;
        request->refused = true;
        request->errorMessage =
            "the answer is larger than " +
            std::to_string(request->streamed ? request->maxStreamBytes : request->maxAnswerBytes) + " bytes";
        request->answer.clear();
        request->answer.shrink_to_fit();
    } else if (!t.refusedEncoding.empty()) {
        request->state = State::Error;
        request->refused = true;
        request->errorMessage = "the answer is encoded (" + t.refusedEncoding +
                                ") although the download asked for its bytes as they are (identity)";
    } else if (!t.refusedOrigin.empty()) {
        request->state = State::Error;
        request->errorMessage = "redirect to another origin refused: " + t.refusedOrigin;
    } else {
        request->state = State::Error;
        std::string detail =
            t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(static_cast<CURLcode>(curlCode));
        request->errorMessage = detail + "\n" + "libcurl error " + std::to_string(curlCode) + ": " +
                                curl_easy_strerror(static_cast<CURLcode>(curlCode));
    }
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    request->statusCode = code;
    request->hasAnswer = request->state == State::Finished && code != 0;
    int64_t expected = ContentLength(easy);

    HttpRequest::Fragments remaining;
    if (request->state == State::Finished && t.streamToCaller && !t.fragment.empty()) {
        if (request->sink) {
            // Handed over before the end is posted, so the caller's writer has it before it hears of the end.
            if (!request->Cancelled())
                request->sink(std::move(t.fragment), request->headerStatus_.load(), nullptr);
        } else {
            remaining.push_back(std::move(t.fragment));
        }
    }

    if (request->reportProgress && request->state == State::Finished) {
        curl_off_t received = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
        HttpClientCallbacks::UpdateProgress(*request, received, std::max<int64_t>(expected, 0));
    }

    Remove(request);
    auto done = std::make_shared<HttpRequest::Fragments>(std::move(remaining));
    engine::MainQueue::Post([request, done, expected] {
        if (request->Cancelled()) return;
        request->ended = true;
        if (!request->onDone) return;
        auto callback = request->onDone;
        callback(std::move(*done), expected);
    });
}

void HttpClient::Run() {
    auto* impl = impl_.get();
    while (true) {
        std::vector<Impl::Command> commands;
        {
            std::lock_guard lock(impl->mutex);
            if (impl->quit) return;
            commands.swap(impl->commands);
        }
        int maxPerHost = maxPerHost_.load();
        if (maxPerHost != impl->appliedMaxPerHost) {
            curl_multi_setopt(impl->multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(maxPerHost));
            impl->appliedMaxPerHost = maxPerHost;
        }
        for (auto& command : commands) {
            auto& request = command.request;
            if (command.kind == Impl::Kind::CancelAll) {
                std::vector<std::shared_ptr<HttpRequest>> all;
                for (auto& [easy, running] : impl->running) all.push_back(running);
                for (auto& r : all) Remove(r);
                continue;
            }
            if (command.kind == Impl::Kind::Add) {
                if (request->Cancelled()) {
                    // Cancelled before the network thread saw it.
                    if (request->transfer_) {
                        request->transfer_.reset();
                        active_.fetch_sub(1);
                    }
                    continue;
                }
                impl->running[request->transfer_->easy] = request;
                curl_multi_add_handle(impl->multi, request->transfer_->easy);
            } else if (request->transfer_ && impl->running.count(request->transfer_->easy)) {
                Remove(request);
            }
        }
        // Downloads paused for the main thread go on once it has caught up.
        for (auto& [easy, request] : impl->running) {
            auto& t = *request->transfer_;
            if (t.paused && request->fragmentsInFlight_->load() < MAX_FRAGMENTS_IN_FLIGHT) {
                t.paused = false;
                // The wait was ours, not the server's: the stall clock starts again.
                t.lastByteAt = SteadyClock::now();
                curl_easy_pause(easy, CURLPAUSE_CONT);
            }
        }

        int stillRunning = 0;
        curl_multi_perform(impl->multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(impl->multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto it = impl->running.find(message->easy_handle);
            if (it == impl->running.end()) continue;
            auto request = it->second;
            Finish(request, message->data.result, false);
        }

        // The request time-out: counted from the ready connection, never for
        // streamed answers. The stall time-out: counted from the last byte.
        auto now = SteadyClock::now();
        long pollMs = MAX_POLL_MS;
        std::vector<std::shared_ptr<HttpRequest>> expired;
        auto seconds = [](double s) {
            return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(s));
        };
        for (auto& [easy, request] : impl->running) {
            auto& t = *request->transfer_;
            if (!t.connected) continue;
            std::optional<SteadyClock::time_point> deadline;
            if (!request->streamed && request->requestTimeoutSeconds > 0)
                deadline = t.connectedAt + seconds(request->requestTimeoutSeconds);
            if (request->stallTimeoutSeconds > 0 && !t.paused) {
                auto stalled = t.lastByteAt + seconds(request->stallTimeoutSeconds);
                if (!deadline || stalled < *deadline) deadline = stalled;
            }
            if (!deadline) continue;
            if (*deadline <= now) {
                expired.push_back(request);
            } else {
                auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - now).count() + 1;
                pollMs = std::min<long>(pollMs, static_cast<long>(left));
            }
        }
        for (auto& request : expired) Finish(request, CURLE_OK, true);
        if (!expired.empty()) continue;

        curl_multi_poll(impl->multi, nullptr, 0, static_cast<int>(pollMs), nullptr);
    }
}
