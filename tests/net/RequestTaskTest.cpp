/*
 * Runs requests against an HTTP server on the loopback interface and checks what reaches the
 * finish, progress and stream callbacks, and when. A typical test registers handlers, starts the
 * server, sends a request whose finish callback comes from Record, then pumps the engine until the
 * FinishSeen it fills shows a call. Server handlers run on the server's own threads, so what
 * several requests record there sits behind a mutex. Callback results are plain locals read
 * without a lock, which relies on callbacks arriving while the test itself pumps. Timeouts are set
 * through engine settings before the request they should affect is started.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Settings.h"
#include "net/LoopbackServer.h"
#include "net/RequestMgr.h"
#include "support/Deflate.h"
#include "support/TestEnv.h"

namespace {

using nettest::LoopbackServer;
using nettest::PumpUntil;

// What a finish callback saw, read inside the callback.
struct FinishSeen {
    // Serves both as the signal that ends a pump and as proof that the end was reported once, not
    // twice.
    int calls = 0;
    bool isDone = false;
    bool isFinished = false;
    // Starts at -1 because 0 is what a task reports after it has let go of its answer, so a
    // callback that never ran cannot look like one that saw 0.
    int statusCode = -1;
    // An absent text and an empty one are different results: a 304 hands over "", a request that
    // timed out hands over nothing.
    std::optional<std::string> text;
    std::optional<std::string> error;
};

// The callback keeps a reference to seen, so seen must still exist when the request ends.
// Everything is copied out during the call because the task drops its text and status once the
// callback returns.
RequestTask::FinishedCallback Record(FinishSeen& seen) {
    return [&seen](RequestTask& task) {
        ++seen.calls;
        seen.isDone = task.isDone();
        seen.isFinished = task.isFinished();
        seen.statusCode = task.statusCode();
        seen.text = task.text();
        seen.error = task.error();
    };
}

std::string Pattern(size_t size) {
    std::string out(size, '\0');
    // The letters repeat every 26 bytes, and i / 251 shifts them by one more every 251 bytes, so a
    // block that is lost, doubled or moved is unlikely to match by chance. Index 250 gives 1750 %
    // 26 = 8, an 'i'; index 251 gives (1757 + 1) % 26 = 16, a 'q', where the plain sequence would
    // give 'p'.
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return out;
}

std::string Compress(const std::string& data, int windowBits) {
    return testzlib::Deflate(data, Z_DEFAULT_COMPRESSION, windowBits, 8);
}

// A loopback port on which nothing listens: bound once to learn a free one, then closed.
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still 0 from the brace initialiser, which asks the kernel to choose a free port.
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // getsockname reads len as the buffer size and writes back the size used, so it must be set
    // before the call.
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    // The port was copied into addr before the close, in network byte order, hence the conversion.
    return ntohs(addr.sin_port);
}

// The test framework builds a new fixture object for each test, so the server and the recorded
// headers start fresh every time.
class RequestTaskTest : public qmtest::EngineTest {
protected:
    LoopbackServer http;
    std::mutex seenMutex;
    std::vector<httplib::Headers> seenHeaders;

    // Called from handlers on server threads while the test thread may be reading, so both sides
    // take seenMutex.
    void RecordHeaders(const httplib::Request& req) {
        std::lock_guard lock(seenMutex);
        seenHeaders.push_back(req.headers);
    }
    // Returns a copy, so the caller can inspect it without holding the lock. With no request
    // recorded yet the result is an empty set, not a read past an empty vector.
    httplib::Headers LastHeaders() {
        std::lock_guard lock(seenMutex);
        return seenHeaders.empty() ? httplib::Headers{} : seenHeaders.back();
    }
};

// One row of the status table. The name doubles as the URL path and as the trace label on failure.
struct StatusCase {
    const char* name;
    int status;
    const char* body;
    bool done;
    // nullopt means the task must report no error at all, which is not the same as an empty error
    // text.
    std::optional<std::string> error;
};

TEST_F(RequestTaskTest, EndStateFollowsTheAnswerStatusAndBodyStaysReadableInTheCallback) {
    const std::vector<StatusCase> cases = {
        {"ok", 200, "hello", true, std::nullopt},
        {"created", 201, "made", true, std::nullopt},
        {"not-modified", 304, "", true, std::nullopt},
        {"missing", 404, "no such page", false, std::string("状态码：404")},
        {"broken", 500, "server fell over", false, std::string("状态码：500")},
    };
    for (const auto& c : cases) {
        // The row is captured by value, so the handler, which stays registered with the server,
        // does not depend on the loop's reference.
        http.server.Get("/" + std::string(c.name), [c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            // A 304 answer carries no body by the HTTP rules, so none is set; the client is then
            // expected to hand over an empty text.
            if (c.status != 304) res.set_content(c.body, "text/plain");
        });
    }
    http.Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FinishSeen seen;
        auto task = RequestMgr::Get(http.Url("/" + std::string(c.name)), Record(seen));
        ASSERT_TRUE(PumpUntil([&] { return seen.calls > 0; }));
        // A few more frames give a wrongly repeated finish call the chance to show before the
        // count is checked.
        env.RunFrames(3);
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.isDone, c.done);
        // isFinished is true in every row, even for 404 and 500, because a whole answer arrived;
        // isDone is what separates success from an error status.
        EXPECT_TRUE(seen.isFinished);
        EXPECT_EQ(seen.statusCode, c.status);
        EXPECT_EQ(seen.error, c.error);
        // The placeholder makes an absent text differ from the empty body of the 304 row.
        EXPECT_EQ(seen.text.value_or("<none>"), c.body);
        // Once the callback returned the task let go of the answer.
        EXPECT_FALSE(task->isFinished());
        EXPECT_FALSE(task->text().has_value());
        EXPECT_EQ(task->statusCode(), 0);
    }
    // The expected line joins the numeric status, its reason phrase and the body, so the text the
    // server sent along with an error is kept in the log.
    EXPECT_TRUE(env.Log().Contains(
        engine::LogLevel::Error,
        "Request finished Successfully, but the server sent an error. Status Code: 404-Not "
        "Found Message: no such page"));
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Info, "Streaming finished in "));
}

TEST_F(RequestTaskTest, FinishCallbackNeverRunsInsideTheStartingCallAndTheTaskOutlivesItsCaller) {
    http.server.Get(
        "/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    http.Start();
    FinishSeen seen;
    RequestMgr::Get(http.Url("/ok"), Record(seen));  // the returned task is dropped at once
    // No frame has been pumped since the request was started, so any count here would mean that
    // the callback ran inside Get itself.
    EXPECT_EQ(seen.calls, 0);
    ASSERT_TRUE(PumpUntil([&] { return seen.calls > 0; }));
    EXPECT_TRUE(seen.isDone);
    EXPECT_EQ(seen.text, "x");
}

TEST_F(RequestTaskTest, GetSendsOnlyTheGivenHeadersInOrderAndPostSendsTheRawJsonBody) {
    // The handler writes these before its answer goes out, and the test reads them only after the
    // finish callback for that answer.
    std::string postedBody, postedType;
    http.server.Get("/h", [this](const httplib::Request& req, httplib::Response& res) {
        RecordHeaders(req);
        res.set_content("ok", "text/plain");
    });
    http.server.Post("/p", [&, this](const httplib::Request& req, httplib::Response& res) {
        RecordHeaders(req);
        postedBody = req.body;
        postedType = req.get_header_value("Content-Type");
        res.set_content("{}", "application/json");
    });
    http.Start();

    FinishSeen plain;
    // A null header pointer means no extra headers; the checks below make sure that neither a
    // Range nor a Content-Type is added to a plain Get.
    RequestMgr::Get(http.Url("/h"), Record(plain), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return plain.calls > 0; }));
    auto headers = LastHeaders();
    EXPECT_EQ(headers.count("Range"), 0u);
    EXPECT_EQ(headers.count("X-Extra"), 0u);
    EXPECT_EQ(headers.count("Content-Type"), 0u);

    FinishSeen withHeaders;
    RequestMgr::Headers given = {{"X-Extra", "one"}, {"X-Second", "two"}};
    RequestMgr::Get(http.Url("/h"), Record(withHeaders), &given);
    ASSERT_TRUE(PumpUntil([&] { return withHeaders.calls > 0; }));
    headers = LastHeaders();
    EXPECT_EQ(headers.find("X-Extra")->second, "one");
    EXPECT_EQ(headers.find("X-Second")->second, "two");

    FinishSeen posted;
    std::string json = R"({"k":"v\u00e9"})";
    RequestMgr::Post(http.Url("/p"), RequestTask::Bytes(json.begin(), json.end()), Record(posted));
    ASSERT_TRUE(PumpUntil([&] { return posted.calls > 0; }));
    EXPECT_TRUE(posted.isDone);
    EXPECT_EQ(postedBody, json);
    // The test passes no headers to Post, so this content type has to come from the request code.
    EXPECT_EQ(postedType, "application/json;charset=utf-8");
}

TEST_F(RequestTaskTest, CompressedAnswersAreDecodedBeforeTheyAreHandedOver) {
    const std::string plain = "compressible " + Pattern(5000);
    struct Case {
        const char* encoding;
        int windowBits;
    };
    // zlib picks the wrapper from the window bits: 15 writes a zlib stream, which is what HTTP
    // calls "deflate", and adding 16 to get 31 writes a gzip stream with the same window.
    const std::vector<Case> cases = {{"gzip", 31}, {"deflate", 15}};
    for (const auto& c : cases) {
        std::string encoded = Compress(plain, c.windowBits);
        http.server.Get("/" + std::string(c.encoding),
                        [encoded, c](const httplib::Request&, httplib::Response& res) {
                            // This header tells the client that the body is encoded; the body set
                            // below is already compressed.
                            res.set_header("Content-Encoding", c.encoding);
                            res.set_content(encoded, "text/plain");
                        });
    }
    http.Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        FinishSeen seen;
        RequestMgr::Get(http.Url("/" + std::string(c.encoding)), Record(seen));
        ASSERT_TRUE(PumpUntil([&] { return seen.calls > 0; }));
        EXPECT_TRUE(seen.isDone);
        EXPECT_EQ(seen.text, plain);
    }
}

TEST_F(RequestTaskTest, TransportFailuresEndWithTheirErrorTexts) {
    http.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // Well past the 0.3 limit set further down, so the timeout comes first even on a slow
        // machine.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        res.set_content("late", "text/plain");
    });
    http.server.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
        // Promises 100000 bytes, sends 5000, then drops the connection.
        res.set_content_provider(100000, "application/octet-stream",
                                 [](size_t offset, size_t, httplib::DataSink& sink) {
                                     // The second call arrives with offset 5000 and returns false,
                                     // which makes the server library give up on the answer 95000
                                     // bytes short of its declared length.
                                     if (offset >= 5000) return false;
                                     std::string chunk(5000, 'c');
                                     sink.write(chunk.data(), chunk.size());
                                     return true;
                                 });
    });
    http.Start();
    engine::Settings::Inst().Set("net.timeout.request", "0.3");

    FinishSeen slow;
    RequestMgr::Get(http.Url("/slow"), Record(slow));
    ASSERT_TRUE(PumpUntil([&] { return slow.calls > 0; }));
    EXPECT_FALSE(slow.isDone);
    // No whole answer arrived, so isFinished is false here, unlike for a 404 or 500, where only
    // isDone is.
    EXPECT_FALSE(slow.isFinished);
    EXPECT_EQ(slow.error, "请求超时");
    EXPECT_EQ(slow.text, std::nullopt);

    FinishSeen refused;
    RequestMgr::Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x", Record(refused));
    ASSERT_TRUE(PumpUntil([&] { return refused.calls > 0; }));
    EXPECT_FALSE(refused.isDone);
    ASSERT_TRUE(refused.error.has_value());
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
    // text depends on the transport's own message and is only printed on failure.
    EXPECT_EQ(refused.error->rfind("请求异常:Request Finished with Error! ", 0), 0u) << *refused.error;

    FinishSeen cut;
    int64_t streamed = 0;
    RequestMgr::Download(
        http.Url("/cut"), nullptr,
        [&](const RequestTask::Fragments& fragments, int64_t) {
            for (const auto& f : fragments) streamed += static_cast<int64_t>(f.size());
        },
        Record(cut), 0);
    ASSERT_TRUE(PumpUntil([&] { return cut.calls > 0; }));
    EXPECT_FALSE(cut.isDone);
    ASSERT_TRUE(cut.error.has_value());
    EXPECT_EQ(cut.error->rfind("请求异常:", 0), 0u) << *cut.error;
    // Bytes received before the cut may or may not have been streamed, so only the upper bound is
    // certain.
    EXPECT_LT(streamed, 100000);
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "Request Finished with Error! "));
}

// A listener that never accepts, its queue filled by a few connections, so a
// further connection attempt is left unanswered.
class UnansweredListener {
public:
    UnansweredListener() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // The smallest backlog, so that very few completed connections fill the queue. The four
        // fillers below are more than it is meant to hold.
        listen(listener_, 0);
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        for (int i = 0; i < 4; ++i) {
            // Non-blocking, because some fillers are themselves left unanswered and a blocking
            // connect would hang the constructor.
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            // addr now holds the real port, filled in by getsockname above.
            connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            // The descriptors stay open until the destructor, since closing them early would give
            // up their places in the queue.
            fillers_.push_back(fd);
        }
    }
    ~UnansweredListener() {
        for (int fd : fillers_) close(fd);
        close(listener_);
    }
    int Port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

TEST_F(RequestTaskTest, AConnectionThatCannotBeMadeInTimeEndsWithTheConnectTimeout) {
    // Must outlive the request: closing the listener would turn the silence into a refusal, which
    // is a different error.
    UnansweredListener listener;
    engine::Settings::Inst().Set("net.timeout.connect", "0.3");
    FinishSeen seen;
    RequestMgr::Get("http://127.0.0.1:" + std::to_string(listener.Port()) + "/x", Record(seen));
    ASSERT_TRUE(PumpUntil([&] { return seen.calls > 0; }));
    EXPECT_FALSE(seen.isDone);
    EXPECT_EQ(seen.error, "链接超时");
}

TEST_F(RequestTaskTest, StreamedDownloadHasNoLimitOnItsWholeDuration) {
    http.server.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
        // Four chunks of 1000 bytes with 200 ms before each take at least 800 ms, far beyond the
        // 0.3 request limit set below, yet the download must succeed.
        res.set_content_provider(4000, "application/octet-stream",
                                 [](size_t offset, size_t, httplib::DataSink& sink) {
                                     std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                     // The offset picks the digit, 0 giving '0' and 3000 giving
                                     // '3', so the final comparison also proves the order of the
                                     // chunks.
                                     std::string chunk(1000, static_cast<char>('0' + offset / 1000));
                                     sink.write(chunk.data(), chunk.size());
                                     return true;
                                 });
    });
    http.Start();
    engine::Settings::Inst().Set("net.timeout.request", "0.3");
    FinishSeen seen;
    std::string got;
    RequestMgr::Download(
        http.Url("/trickle"), nullptr,
        [&](const RequestTask::Fragments& fragments, int64_t) {
            for (const auto& f : fragments) got.append(f.begin(), f.end());
        },
        Record(seen), -1);
    ASSERT_TRUE(PumpUntil([&] { return seen.calls > 0; }));
    EXPECT_TRUE(seen.isDone) << seen.error.value_or("");
    EXPECT_EQ(got, std::string(1000, '0') + std::string(1000, '1') + std::string(1000, '2') +
                       std::string(1000, '3'));
}

// A gate the server's handlers wait at until the test opens it; it opens
// itself when the test ends, however it ends, so no handler outlives it.
class Gate {
public:
    ~Gate() { Open(); }
    // Opening twice does no harm, so a test may open the gate itself and still leave the
    // destructor to do it again.
    void Open() {
        {
            std::lock_guard lock(state->mutex);
            state->open = true;
        }
        // Notifying after the lock is released lets a woken handler take the mutex at once instead
        // of blocking on it again.
        state->wake.notify_all();
    }
    // What a handler keeps: the gate's state outlives the gate itself.
    std::function<void()> Waiter() const {
        // Copies the shared pointer rather than this, so a waiter keeps the mutex and the
        // condition alive on its own.
        return [state = state] {
            std::unique_lock lock(state->mutex);
            // The predicate covers a handler that arrives after the gate opened, which returns at
            // once, as well as spurious wakeups.
            state->wake.wait(lock, [&] { return state->open; });
        };
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        bool open = false;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};

TEST_F(RequestTaskTest, AStreamedDownloadThatStopsSendingEndsWithTheTimeOutAfterTheStallTime) {
    // Each answer sends `before` bytes, then stays silent until the gate
    // opens; "steady" sends a byte every 100 ms instead.
    Gate gate;
    http.server.Get(
        R"(/stall/(\d+))", [wait = gate.Waiter()](const httplib::Request& req, httplib::Response& res) {
            const size_t before = std::stoul(req.matches[1]);
            // Declares ten bytes more than will ever be sent, so the client cannot take the answer
            // for complete and has to notice the silence.
            res.set_content_provider(before + 10, "application/octet-stream",
                                     [wait, before](size_t offset, size_t, httplib::DataSink& sink) {
                                         // With before at 0 this is false on the very first call,
                                         // which gives the case that falls silent right after the
                                         // headers.
                                         if (offset < before) {
                                             std::string chunk(before, 'x');
                                             return sink.write(chunk.data(), chunk.size());
                                         }
                                         wait();
                                         return false;
                                     });
        });
    http.server.Get("/steady", [](const httplib::Request&, httplib::Response& res) {
        // Eight bytes at 100 ms each last about as long as the whole stall time of 0.8, while each
        // gap stays far below it. The download passes only if the clock restarts as data arrives.
        res.set_content_provider(8, "application/octet-stream", [](size_t, size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return sink.write("s", 1);
        });
    });
    http.Start();
    engine::Settings::Inst().Set("net.timeout.stall", "0.8");
    struct Case {
        const char* name;
        std::string path;
        bool done;
        std::optional<std::string> error;
    } cases[] = {
        {"silent after the first bytes", "/stall/1000", false, "请求超时"},
        {"silent right after the headers", "/stall/0", false, "请求超时"},
        {"slow but never silent for the stall time", "/steady", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FinishSeen seen;
        RequestMgr::Download(
            http.Url(c.path), nullptr, [](const RequestTask::Fragments&, int64_t) {}, Record(seen), -1);
        ASSERT_TRUE(PumpUntil([&] { return seen.calls > 0; }));
        env.RunFrames(2);
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.isDone, c.done);
        EXPECT_EQ(seen.error, c.error);
    }
    // Lets the waiting handlers return before the fixture's server is torn down.
    gate.Open();
}

// A file server that records the "Range" each request asked for (the server
// library answers a range with 206 and the asked-for tail).
void ServeFile(httplib::Server& server, const std::string& path, const std::string& content,
               std::vector<std::string>* ranges, std::mutex* mutex) {
    // Copies the content but only the pointers to ranges and mutex, so both objects must live for
    // as long as requests can arrive.
    server.Get(path, [=](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(*mutex);
            // The header lookup gives an empty string when the header is absent, so "" in the list
            // means that no range was asked for.
            ranges->push_back(req.get_header_value("Range"));
        }
        res.set_content(content, "application/octet-stream");
    });
}

TEST_F(RequestTaskTest, ResumedDownloadAsksForTheRestAndReportsProgressOverTheWholeFile) {
    const std::string content = Pattern(1000);
    std::vector<std::string> ranges;
    std::mutex mutex;
    ServeFile(http.server, "/file", content, &ranges, &mutex);
    http.Start();

    struct Case {
        int64_t offset;
        const char* range;
        int64_t streamLength;
    };
    // A positive offset asks for the tail: 400 of 1000 leaves 600 to stream. Both 0 and -1 send no
    // Range and stream all 1000 bytes.
    const std::vector<Case> cases = {{400, "bytes=400-", 600}, {0, "", 1000}, {-1, "", 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        FinishSeen seen;
        std::string got;
        std::vector<int64_t> lengths;
        float lastProgress = -1;
        int64_t lastDone = -1, lastTotal = -1;
        RequestMgr::Download(
            http.Url("/file"),
            [&](float progress, int64_t done, int64_t total) {
                lastProgress = progress;
                lastDone = done;
                lastTotal = total;
            },
            [&](const RequestTask::Fragments& fragments, int64_t length) {
                lengths.push_back(length);
                for (const auto& f : fragments) got.append(f.begin(), f.end());
            },
            Record(seen), c.offset);
        ASSERT_TRUE(PumpUntil([&] { return seen.calls > 0; }));
        EXPECT_TRUE(seen.isDone);
        EXPECT_EQ(got, content.substr(c.offset > 0 ? c.offset : 0));
        // One entry exactly: the stream callback is expected once, with the length of the part
        // being sent, not of the whole file.
        EXPECT_EQ(lengths, std::vector<int64_t>{c.streamLength});
        EXPECT_FLOAT_EQ(lastProgress, 1.0f);
        // Progress counts the bytes skipped by the resume, so with offset 400 it ends at 400 + 600
        // = 1000 out of 1000.
        EXPECT_EQ(lastDone, 1000);
        EXPECT_EQ(lastTotal, 1000);
        // Held only to the end of this pass; keeping it longer would block the handler of the next
        // request.
        std::lock_guard lock(mutex);
        EXPECT_EQ(ranges.back(), c.range);
    }

    // A resume offset without a stream callback asks for the whole answer.
    FinishSeen unstreamed;
    RequestMgr::Download(
        http.Url("/file"), [](float, int64_t, int64_t) {}, nullptr, Record(unstreamed), 400);
    ASSERT_TRUE(PumpUntil([&] { return unstreamed.calls > 0; }));
    // The whole content is expected despite the offset of 400, since a tail handed over as text
    // would lack its beginning.
    EXPECT_EQ(unstreamed.text, content);
    std::lock_guard lock(mutex);
    EXPECT_EQ(ranges.back(), "");
}

TEST_F(RequestTaskTest, FragmentsAreCutAtTheFragmentSizeAndNeverAnEmptyOne) {
    constexpr size_t F = RequestTask::FRAGMENT_SIZE;
    static_assert(F <= 10 * 1024 * 1024, "fragments of at most 10 MiB");
    struct Case {
        size_t size;
        std::vector<size_t> fragments;
    };
    // The sizes sit on and around the boundary: an exact F must not add an empty fragment, F + 1
    // leaves one of a single byte, and an empty body yields no fragment at all.
    const std::vector<Case> cases = {
        {F, {F}},
        {F + 1, {F, 1}},
        {2 * F + F / 2, {F, F, F / 2}},
        {0, {}},
    };
    for (const auto& c : cases) {
        std::string content = Pattern(c.size);
        http.server.Get("/size" + std::to_string(c.size),
                        [content](const httplib::Request&, httplib::Response& res) {
                            res.set_content(content, "application/octet-stream");
                        });
    }
    http.Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        FinishSeen seen;
        std::vector<size_t> sizes;
        bool intact = true;
        // Position in the expected content, carried across callback calls because the fragments of
        // one download may be spread over several.
        size_t at = 0;
        const std::string expected = Pattern(c.size);
        RequestMgr::Download(
            http.Url("/size" + std::to_string(c.size)), nullptr,
            [&](const RequestTask::Fragments& fragments, int64_t) {
                for (const auto& f : fragments) {
                    sizes.push_back(f.size());
                    intact =
                        intact && std::equal(f.begin(), f.end(), expected.begin() + static_cast<long>(at));
                    at += f.size();
                }
            },
            Record(seen), 0);
        ASSERT_TRUE(PumpUntil([&] { return seen.calls > 0; }));
        EXPECT_TRUE(seen.isDone);
        EXPECT_EQ(sizes, c.fragments);
        EXPECT_TRUE(intact);
    }
}

// A caller that writes the fragments on another thread takes them with their
// hold: the transfer waits while MAX_FRAGMENTS_IN_FLIGHT of them are held, so
// a slow writer never lets the download pile up in memory, and goes on as
// holds are let go of.
TEST_F(RequestTaskTest, TakenFragmentsStayInFlightUntilTheirHoldIsLetGo) {
    constexpr size_t F = RequestTask::FRAGMENT_SIZE;
    constexpr int MAX = HttpClient::MAX_FRAGMENTS_IN_FLIGHT;
    // Three fragments more than may be in flight, so the transfer must stop at the bound with data
    // still to come.
    const size_t size = F * (MAX + 3);
    const std::string content = Pattern(size);
    http.server.Get("/big", [content](const httplib::Request&, httplib::Response& res) {
        res.set_content(content, "application/octet-stream");
    });
    http.Start();
    FinishSeen seen;
    std::vector<std::shared_ptr<void>> holds;
    std::string got;
    // Declared before the download starts because the stream callback uses it. The callback
    // captures it by reference and runs during pumping, when the assignment is already done.
    std::shared_ptr<RequestTask> task;
    task = RequestMgr::Download(
        http.Url("/big"), nullptr,
        [&](const RequestTask::Fragments& fragments, int64_t) {
            auto taken = task->TakeFragments();
            EXPECT_TRUE(fragments.empty()) << "taken, not copied";
            for (const auto& f : taken.fragments) got.append(f.begin(), f.end());
            // The hold may be null, and a null one must not be counted, since the checks below
            // take the size of holds as the number of fragments in flight.
            if (taken.hold) holds.push_back(std::move(taken.hold));
        },
        Record(seen), 0);
    ASSERT_TRUE(PumpUntil([&] { return holds.size() >= size_t(MAX); }));
    PumpUntil([] { return false; }, 0.3);  // time enough for any fragment past the bound
    EXPECT_EQ(holds.size(), size_t(MAX)) << "the transfer waits for the holder";
    // Nothing may finish while data is still held back.
    EXPECT_EQ(seen.calls, 0);
    // Let go on another thread, as a writer would.
    std::thread([moved = std::move(holds)]() mutable { moved.clear(); }).join();
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly before it is
    // used again.
    holds.clear();
    ASSERT_TRUE(PumpUntil([&] {
        // Dropped on every check, so the holds of the remaining fragments cannot stall the rest of
        // the transfer.
        holds.clear();
        return seen.calls > 0;
    }));
    EXPECT_TRUE(seen.isDone);
    EXPECT_EQ(got, content);
}

TEST_F(RequestTaskTest, ErrorAnswerOfADownloadIsNotStreamedButKeptAsText) {
    http.server.Get("/gone", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("<html>gone</html>", "text/html");
    });
    http.Start();
    FinishSeen seen;
    int fragmentCalls = 0;
    RequestMgr::Download(
        http.Url("/gone"), nullptr, [&](const RequestTask::Fragments&, int64_t) { ++fragmentCalls; },
        Record(seen), 0);
    ASSERT_TRUE(PumpUntil([&] { return seen.calls > 0; }));
    EXPECT_FALSE(seen.isDone);
    EXPECT_EQ(seen.error, "状态码：404");
    EXPECT_EQ(seen.text, "<html>gone</html>");
    // The error page must not reach the stream callback, where a caller writing a file would store
    // it as content.
    EXPECT_EQ(fragmentCalls, 0);
}

TEST_F(RequestTaskTest, AbortMidDownloadReportsTheAbortedEndOnceAndDeliversNothingAfter) {
    // Read on a server thread and written by the test. Shared ownership lets the handler look at
    // it even after the test function has returned.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    http.server.Get("/endless", [stop](const httplib::Request&, httplib::Response& res) {
        // At 64 KiB every 2 ms this would run for about 30 seconds (some 15259 chunks), so an end
        // reached sooner comes from the abort and not from completion.
        res.set_content_provider(1'000'000'000, "application/octet-stream",
                                 [stop](size_t, size_t, httplib::DataSink& sink) {
                                     if (stop->load()) return false;
                                     std::string chunk(64 * 1024, 'e');
                                     sink.write(chunk.data(), chunk.size());
                                     std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                     return true;
                                 });
    });
    http.Start();
    FinishSeen seen;
    int progressCalls = 0;
    int progressAfterAbort = 0;
    bool aborted = false;
    std::shared_ptr<RequestTask> task;
    task = RequestMgr::Download(
        http.Url("/endless"),
        [&](float, int64_t done, int64_t) {
            ++progressCalls;
            if (aborted) ++progressAfterAbort;
            if (!aborted && done > 0) {
                // Set before Abort is called, so a progress call made from within Abort would be
                // counted as late too.
                aborted = true;
                task->Abort();
            }
        },
        [](const RequestTask::Fragments&, int64_t) {}, Record(seen), 0);
    ASSERT_TRUE(PumpUntil([&] { return seen.calls > 0; }));
    // Time for late progress or a second finish call to show up while the server is still sending.
    env.RunFrames(30);
    *stop = true;
    EXPECT_TRUE(aborted);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_FALSE(seen.isDone);
    EXPECT_FALSE(seen.isFinished);
    EXPECT_EQ(seen.error, "请求终止");
    EXPECT_EQ(progressAfterAbort, 0);
    // A second abort after the end does nothing.
    task->Abort();
    env.RunFrames(3);
    EXPECT_EQ(seen.calls, 1);
}

TEST_F(RequestTaskTest, AStreamCallbackThatThrowsIsLoggedAndTheTransferGoesOn) {
    // A size of one and a fifth fragments gives two fragments, and so two stream calls are
    // expected below.
    const std::string content = Pattern(RequestTask::FRAGMENT_SIZE + RequestTask::FRAGMENT_SIZE / 5);
    http.server.Get("/big", [&content](const httplib::Request&, httplib::Response& res) {
        res.set_content(content, "application/octet-stream");
    });
    http.Start();
    FinishSeen seen;
    int calls = 0;
    RequestMgr::Download(
        http.Url("/big"), nullptr,
        [&](const RequestTask::Fragments&, int64_t) {
            ++calls;
            throw std::runtime_error("disk full");
        },
        Record(seen), 0);
    ASSERT_TRUE(PumpUntil([&] { return seen.calls > 0; }));
    // The second call proves that the exception thrown by the first did not end the transfer.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(seen.isDone);
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "OnRequestDelegate: errordisk full"));
}

TEST_F(RequestTaskTest, SequentialRequestsReuseOneKeptAliveConnection) {
    // Set before Start, so that the server is already configured when it begins to serve.
    http.keepAlive = true;
    std::mutex mutex;
    std::vector<int> ports;
    http.server.Get("/k", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        // The client's side of a connection has its own port, so equal ports across requests show
        // that the same connection was used.
        ports.push_back(req.remote_port);
        res.set_content("k", "text/plain");
    });
    http.Start();
    for (int i = 0; i < 3; ++i) {
        FinishSeen seen;
        RequestMgr::Get(http.Url("/k"), Record(seen));
        // Waiting for each request to end leaves its connection idle for the next one; overlapping
        // requests could need several.
        ASSERT_TRUE(PumpUntil([&] { return seen.calls > 0; }));
    }
    std::lock_guard lock(mutex);
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0], ports[1]);
    EXPECT_EQ(ports[1], ports[2]);
}

}  // namespace

namespace {

TEST_F(RequestTaskTest, TransfersStillRunningAtAnEngineResetDeliverNothingAfterIt) {
    http.server.Get("/late", [](const httplib::Request&, httplib::Response& res) {
        // Long enough for the request to be still waiting when the reset below happens, after only
        // two frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.set_content("late", "text/plain");
    });
    http.Start();
    int calls = 0;
    RequestMgr::Get(http.Url("/late"), [&calls](RequestTask&) { ++calls; });
    engine::RunFrames(2);
    engine::ResetEngineForTests();
    engine::Loop::Inst().SetVirtual(true);
    // The answer comes after the reset; neither it nor anything else may reach us.
    ASSERT_TRUE(PumpUntil([] { return HttpClient::Inst().ActiveCount() == 0; }));
    // Further frames would deliver anything that was still queued for the callback.
    engine::RunFrames(5);
    EXPECT_EQ(calls, 0);
}

}  // namespace
