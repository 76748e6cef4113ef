#pragma once
// The HTTP client under RequestTask: libcurl's multi interface driven by one
// network thread. Every transfer runs on that thread; everything a caller
// sees (progress, fragments, the end) is posted to the main thread through
// engine::MainQueue, in the order it happened, except the fragments of a
// request with a sink, which it gets on the network thread before the end.
//
// Invariants:
// - An HttpRequest is configured on the main thread, then handed to the
//   network thread by Submit; from then on only the network thread touches
//   its curl handle and transfer state until the end is posted.
// - The main-thread callbacks of an HttpRequest are read and cleared only on
//   the main thread.
// - A streamed answer is cut into fragments of a fixed size; at most
//   MAX_FRAGMENTS_IN_FLIGHT of them are in flight at any moment (the transfer
//   pauses until they are let go of), so a download is never held in memory
//   whole. A fragment is in flight from its cutting until the main-thread
//   callback that received it returns, or, when that callback took the
//   delivery's hold (DeliveryHold), until the last copy of the hold is gone:
//   a caller that writes the bytes on another thread keeps the transfer
//   paced by that writer.
// - The commands queue (submit, cancel, wake) is the only state shared with
//   the main thread besides the progress counters, and it sits behind one mutex.
// - An answer kept in memory never grows past its request's maxAnswerBytes,
//   however it is encoded or however long the server goes on sending.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class HttpRequest;

class HttpClient {
public:
    static constexpr int MAX_FRAGMENTS_IN_FLIGHT = 14;
    static constexpr int DEFAULT_MAX_CONNECTIONS_PER_SERVER = 64;

    static HttpClient& Inst();

    // Connections kept per server (keep-alive); requests past it wait for one.
    void SetMaxConnectionsPerServer(int count);
    int MaxConnectionsPerServer() const { return maxPerHost_.load(); }

    // Starts the transfer (main thread).
    void Submit(const std::shared_ptr<HttpRequest>& request);
    // Stops a transfer without any further notification (main thread).
    void Cancel(const std::shared_ptr<HttpRequest>& request);
    // Tells the network thread the main thread consumed fragments.
    void Wake();

    // Transfers not ended yet (tests).
    int ActiveCount() const { return active_.load(); }
    // Requests of an earlier generation are stopped and nothing of theirs is
    // delivered any more; a test reset (engine singleton registry) moves it on.
    uint64_t Generation() const { return generation_.load(); }

    ~HttpClient();

private:
    HttpClient();
    void EnsureThread();
    void Run();
    void Finish(const std::shared_ptr<HttpRequest>& request, int curlCode, bool timedOut);
    void Remove(const std::shared_ptr<HttpRequest>& request);
    friend struct HttpClientCallbacks;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::atomic<int> maxPerHost_{DEFAULT_MAX_CONNECTIONS_PER_SERVER};
    std::atomic<int> active_{0};
    std::atomic<uint64_t> generation_{0};
    bool resetRegistered_ = false;  // main thread
    // Requests submitted since the last reset (main thread), so a reset can
    // let go of their callbacks and the tasks those hold.
    std::vector<std::weak_ptr<HttpRequest>> submitted_;
    std::thread thread_;
    std::mutex startMutex_;
};

// One request of the client: what to send, and what came back.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    enum class State {
        Processing,
        Finished,
        Error,
        Aborted,
        ConnectionTimedOut,
        TimedOut,
    };

    using Headers = std::vector<std::pair<std::string, std::string>>;
    using Fragments = std::vector<std::vector<uint8_t>>;

    // What to send (set before Submit).
    std::string url;
    Headers headers;
    bool hasBody = false;
    std::vector<uint8_t> body;
    double connectTimeoutSeconds = 60;
    // 0: no limit. Counted from the moment the connection is ready.
    double requestTimeoutSeconds = 60;
    // 0: none. Once the connection is ready, a transfer that receives no byte
    // for this long ends TimedOut (a stalled download that has no total limit).
    // Time paused for the main thread to catch up does not count.
    double stallTimeoutSeconds = 0;
    bool streamed = false;
    size_t fragmentSize = 10 * 1024 * 1024;
    bool reportProgress = false;
    // The most bytes of an answer that is not streamed, counted on the wire and
    // again after decoding (0: no limit); past it the request ends in Error.
    int64_t maxAnswerBytes = 0;
    // The most bytes of a streamed answer on the wire (0: no limit): an announced
    // length past it ends the request at once, a body that goes on past it
    // ends it there; either way in Error, with `refused` set.
    int64_t maxStreamBytes = 0;
    // Where a ranged download resumes: a partial answer (206) may bring only the rest of the bound.
    int64_t rangeOffset = 0;
    // A redirect to another origin (scheme, host and port) ends the request in
    // Error instead of carrying its headers and body there.
    bool sameOriginRedirectsOnly = false;

    // Main-thread notifications; the client posts them, never calls them itself.
    // Progress: bytes received and expected length of this answer (0 when unknown).
    std::function<void(int64_t received, int64_t expected)> onProgress;
    // Fragments of a streamed answer and the expected length of this answer (-1 when unknown).
    std::function<void(Fragments&& fragments, int64_t expected)> onFragments;
    // Instead of onFragments: each fragment of a successful streamed answer
    // handed over on the network thread itself, with the answer's status and
    // the fragment's hold (in flight until every copy of it is let go of).
    // It must only pass the bytes on to the worker pool. Set before Submit,
    // never changed after; it goes with the request.
    std::function<void(std::vector<uint8_t>&& fragment, long status, std::shared_ptr<void> hold)> sink;
    // The end: the remaining fragments of a streamed answer come with it.
    std::function<void(Fragments&& remaining, int64_t expected)> onDone;

    // Answer, written by the network thread before it posts the end, readable
    // on the main thread once `ended` is set there (just before onDone).
    bool ended = false;
    State state = State::Processing;
    long statusCode = 0;
    std::string statusMessage;
    std::vector<uint8_t> answer;
    std::string errorMessage;
    bool hasAnswer = false;
    // The answer itself was refused (too large, or encoded when a download
    // asked for its bytes as they are): nothing of it is worth keeping.
    bool refused = false;

    bool IsSuccessStatus() const { return (statusCode >= 200 && statusCode < 300) || statusCode == 304; }
    // The status of the answer whose body is arriving, from its headers (any
    // thread); 0 before the first body byte.
    long HeaderStatus() const { return headerStatus_.load(); }
    // Called on the main thread when a batch of fragments was handed over.
    void FragmentsConsumed(int count);
    // Inside onFragments (main thread): the hold of the fragments being
    // delivered; they count as in flight while a copy of it lives (any
    // thread may let go of it). Empty outside a delivery.
    std::shared_ptr<void> DeliveryHold() const { return deliveryHold_; }
    // Cancelled, or left over from before a test reset.
    bool Cancelled() const;
    // The closures die after the members are empty, so a destructor they
    // trigger may call this again safely.
    void ClearCallbacks() {
        auto progress = std::move(onProgress);
        auto fragments = std::move(onFragments);
        auto done = std::move(onDone);
        onProgress = nullptr;
        onFragments = nullptr;
        onDone = nullptr;
    }

    HttpRequest();
    ~HttpRequest();

private:
    friend class HttpClient;
    friend struct HttpClientCallbacks;
    struct Transfer;
    std::unique_ptr<Transfer> transfer_;
    std::atomic<bool> cancelled_{false};
    uint64_t generation_ = 0;
    // Shared with the holds, which may outlive the request.
    std::shared_ptr<std::atomic<int>> fragmentsInFlight_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<void> deliveryHold_;  // main thread, during onFragments
    std::atomic<int64_t> received_{0};
    std::atomic<int64_t> expected_{0};
    std::atomic<bool> progressPosted_{false};
    std::atomic<long> headerStatus_{0};
};
