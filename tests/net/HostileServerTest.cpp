// A misbehaving service: answers that never end or inflate without bound, and
// redirects that would carry an account proof or a token to another origin.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "model/GameData.h"
#include "net/LoopbackServer.h"
#include "net/NetConfig.h"
#include "net/NetMgr.h"
#include "net/RequestMgr.h"
#include "support/TestEnv.h"

namespace {

using nettest::LoopbackServer;
using nettest::PumpUntil;

// gzip of `size` zero bytes, made block by block.
std::string GzipZeros(uint64_t size) {
    // The same 1 MiB block of zeros is fed again and again, so the uncompressed data never has to
    // exist in memory as a whole.
    const std::string block(1 << 20, '\0');
    std::string out, chunk(1 << 16, '\0');
    z_stream z{};
    // Window bits of 31 are 15, the largest window, plus 16, which makes zlib write a gzip header
    // and trailer instead of its own format.
    deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    for (uint64_t left = size; left > 0;) {
        // The last block may be shorter: for a size of 1.5 MiB the loop takes 1 MiB and then 512
        // KiB. A size of 0 never enters the loop and gives an empty string.
        const uInt take = static_cast<uInt>(std::min<uint64_t>(left, block.size()));
        left -= take;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
        z.avail_in = take;
        // A full output chunk means deflate may hold more output, so it is called again until it
        // leaves room in the chunk. Moving on earlier would reset next_in while input may still be
        // waiting.
        do {
            z.next_out = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_out = static_cast<uInt>(chunk.size());
            // left has already been reduced by this block, so 0 marks the last one. Only then may
            // the stream be finished, which also writes the gzip trailer.
            deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            // Only the part of the chunk that deflate filled is kept.
            out.append(chunk.data(), chunk.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

struct Outcome {
    int successes = 0;
    int failures = 0;
    std::string message;
    bool Ended() const { return successes + failures > 0; }
};

class HostileServerTest : public qmtest::EngineTest {
protected:
    // The NetConfig state is static and shared by the tests of this process, so it is reset on
    // both sides. Otherwise the base URL set by one test would still be there for the next.
    void SetUp() override { NetConfig::ResetForTests(); }
    void TearDown() override { NetConfig::ResetForTests(); }

    // Runs frames until the call ended; exactly one callback must have run.
    void Finish(const Outcome& out) {
        // The Outcome is read by reference while frames run, since the callbacks change it in the
        // meantime.
        ASSERT_TRUE(PumpUntil([&] { return out.Ended(); }, 60));
        // A few more frames give a wrongly repeated callback the chance to run before the count is
        // checked.
        env.RunFrames(3);
        EXPECT_EQ(out.successes + out.failures, 1);
    }

    LoopbackServer service;
    LoopbackServer elsewhere;  // another origin: another port on the same host
};

TEST_F(HostileServerTest, AnAnswerOverTheBoundFailsTheRequestInsteadOfFillingMemory) {
    const std::string bomb = GzipZeros(uint64_t(1) << 30);  // about 1 MB on the wire, 1 GiB decoded
    // The compressed body has to be well below the 4 MiB bound, so that only its decoded size can
    // trip it.
    ASSERT_LT(bomb.size(), 2u << 20);
    // The server's handlers copy these pointers, so the counters live as long as the handlers do,
    // even after the test body has returned. They are atomic because the server writes them on its
    // own thread while the test reads them.
    auto endlessSent = std::make_shared<std::atomic<int64_t>>(0);
    auto endlessStopped = std::make_shared<std::atomic<bool>>(false);
    const std::string ok = R"({"errno":0,"errmsg":"","data":{"forceUpdate":0}})";
    struct Case {
        const char* name;
        std::string path;
        bool success;
    };
    service.server.Get("/bomb/brindle/forceupdate", [&bomb](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(bomb, "application/json");
    });
    service.server.Get("/endless/brindle/forceupdate", [=](const httplib::Request&, httplib::Response& res) {
        // The server calls the provider again as long as it returns true, so this body has no end
        // of its own and announces no length.
        res.set_chunked_content_provider("application/json", [=](size_t, httplib::DataSink& sink) {
            static const std::string block = "[" + std::string(64 << 10, ' ');
            // A failed write means that the client has closed the connection. This is how the test
            // learns that the transfer was really cut off and not only reported as failed.
            if (!sink.write(block.data(), block.size())) {
                endlessStopped->store(true);
                return false;
            }
            endlessSent->fetch_add(static_cast<int64_t>(block.size()));
            return true;
        });
    });
    service.server.Get("/announced/brindle/forceupdate", [](const httplib::Request&, httplib::Response& res) {
        // 5 MiB, sent with its length announced, against a bound of 4 MiB.
        res.set_content(std::string(5 << 20, ' '), "application/json");
    });
    service.server.Get("/under/brindle/forceupdate", [ok](const httplib::Request&, httplib::Response& res) {
        // Valid JSON padded with spaces to 4194304 - 10 = 4194294 bytes. It must still be read,
        // which shows that the bound is not applied too early.
        res.set_content(ok + std::string((4 << 20) - ok.size() - 10, ' '), "application/json");
    });
    service.server.Get("/gzipped/brindle/forceupdate", [ok](const httplib::Request&, httplib::Response& res) {
        res.set_content(ok, "application/json");  // gzipped by the server for a client that asks
    });
    service.Start();
    const std::vector<Case> cases = {
        {"gzip bomb", "/bomb", false},
        {"endless body", "/endless", false},
        {"announced length over the bound", "/announced", false},
        {"just under the bound", "/under", true},
        {"small answer", "/gzipped", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's path becomes a prefix of the request path: "/bomb" leads to
        // "/bomb/brindle/forceupdate". One and the same call thus reaches a different handler in
        // each case.
        NetConfig::baseUrl = service.Url(c.path);
        Outcome out;
        NetMgr::FetchAppForceUpdate([&](const nlohmann::json&) { ++out.successes; },
                                    [&](const std::string& message) {
                                        ++out.failures;
                                        out.message = message;
                                    });
        Finish(out);
        EXPECT_EQ(out.successes == 1, c.success) << out.message;
        if (!c.success) {
            // rfind with a start of 0 finds the text only at the very beginning, so this is a
            // check for the prefix.
            EXPECT_EQ(out.message.rfind(RequestTask::ERROR_PREFIX, 0), 0u) << out.message;
            EXPECT_NE(out.message.find("larger than 4194304 bytes"), std::string::npos) << out.message;
        }
    }
    // The endless answer was cut off near the bound, not read on.
    ASSERT_TRUE(PumpUntil([&] { return endlessStopped->load(); }));
    // The limit is far above 4 MiB because bytes count as sent once the server has handed them
    // over, and buffers on the way can hold some that the client never reads.
    EXPECT_LT(endlessSent->load(), int64_t(64) << 20);
}

TEST_F(HostileServerTest, TheAnswerBoundIsASetting) {
    engine::Settings::Inst().Set(RequestTask::MAX_ANSWER_SETTING, "1000");
    service.server.Get("/brindle/forceupdate", [](const httplib::Request&, httplib::Response& res) {
        // The 2000 spaces alone are over the bound of 1000 bytes, while the body is far below the
        // usual 4 MiB. Only the setting can make this request fail.
        res.set_content(R"({"errno":0,"errmsg":"","data":{"forceUpdate":0}})" + std::string(2000, ' '),
                        "application/json");
    });
    service.Start();
    NetConfig::baseUrl = service.Url();
    Outcome out;
    NetMgr::FetchAppForceUpdate([&](const nlohmann::json&) { ++out.successes; },
                                [&](const std::string& message) {
                                    ++out.failures;
                                    out.message = message;
                                });
    Finish(out);
    EXPECT_EQ(out.failures, 1);
    EXPECT_NE(out.message.find("larger than 1000 bytes"), std::string::npos) << out.message;
}

TEST_F(HostileServerTest, AProofOrTokenNeverFollowsARedirectToAnotherOrigin) {
    // Guards the three lists, which the server threads fill and the test thread reads.
    std::mutex mutex;
    std::vector<httplib::Headers> stolen;  // requests that reached the other origin
    std::vector<std::string> stolenBodies;
    // Matches any path, so a request that reaches this origin is recorded wherever it was sent.
    elsewhere.server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        stolen.push_back(req.headers);
        res.set_content(R"({"errno":0,"errmsg":"","data":{}})", "application/json");
    });
    elsewhere.server.Post(".*", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        stolen.push_back(req.headers);
        stolenBodies.push_back(req.body);
        res.set_content(R"({"errno":0,"errmsg":"","data":{}})", "application/json");
    });
    elsewhere.Start();
    std::vector<std::string> proofsAtHome;
    const std::string away = elsewhere.Url("/steal");
    // Makes a handler that holds its own copy of the status and the target, since it runs long
    // after this call has returned.
    auto redirect = [](int status, std::string to) {
        return [status, to](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_redirect(to, status);
        };
    };
    service.server.Get("/away/brindle/passport/login", redirect(302, away));
    // A 307 tells the client to repeat the request with the same method and body. Following it
    // would send the token inside the upload's JSON to the other origin.
    service.server.Post("/away/brindle/passport/userst", redirect(307, away));
    // The first hop stays within the origin and only the second leaves it, so the target has to be
    // checked at each hop and not just at the first.
    service.server.Get("/hop/brindle/passport/login", redirect(302, "/hop2"));
    service.server.Get("/hop2", redirect(302, away));
    service.server.Get("/home/brindle/passport/login", redirect(302, "/signed-in"));
    service.server.Get("/signed-in", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        proofsAtHome.push_back(req.get_header_value("X-Account-Proof"));
        res.set_content(R"({"errno":0,"errmsg":"","data":{"token":"t"}})", "application/json");
    });
    service.server.Get("/away/brindle/forceupdate", redirect(302, away));
    service.Start();

    auto& gameData = GameData::Inst();
    gameData.channel = "google";
    gameData.token = "service-token";
    gameData.accountData = AccountData{2, "id-1", "", "Ann", "a@b.c", ""};
    struct Case {
        const char* name;
        std::string base;
        // Starts one request that reports into the given Outcome.
        std::function<void(Outcome&)> send;
        bool success;
        // How many requests the other origin may see in this case.
        size_t reachedElsewhere;
    };
    auto record = [](Outcome& out) {
        return [&out](const std::string& message) {
            ++out.failures;
            out.message = message;
        };
    };
    const std::vector<Case> cases = {
        {"sign-in redirected to another origin", "/away",
         [&](Outcome& out) {
             // The last argument is the account proof, which the service receives in the
             // X-Account-Proof header.
             NetMgr::Login(
                 gameData, [&out](auto) { ++out.successes; }, record(out), "guest secret-of-guest-001");
         },
         false, 0},
        {"upload with its token redirected to another origin", "/away",
         [&](Outcome& out) {
             NetMgr::UploadData(
                 gameData, "e30=", [&out](auto) { ++out.successes; }, record(out));
         },
         false, 0},
        {"sign-in redirected within its origin, then away", "/hop",
         [&](Outcome& out) {
             NetMgr::Login(
                 gameData, [&out](auto) { ++out.successes; }, record(out), "guest secret-of-guest-001");
         },
         false, 0},
        {"sign-in redirected within its origin", "/home",
         [&](Outcome& out) {
             NetMgr::Login(
                 gameData, [&out](auto) { ++out.successes; }, record(out), "guest secret-of-guest-001");
         },
         true, 0},
        {"a request without proof or token still follows", "/away",
         [&](Outcome& out) {
             // This request carries neither proof nor token. It shows that redirects to another
             // origin are refused for the secrets' sake and not in general.
             NetMgr::FetchAppForceUpdate([&out](const nlohmann::json&) { ++out.successes; }, record(out));
         },
         true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetConfig::baseUrl = service.Url(c.base);
        Outcome out;
        c.send(out);
        Finish(out);
        EXPECT_EQ(out.successes == 1, c.success) << out.message;
        if (!c.success) {
            // The message names the refused target with its port, the only part in which the two
            // servers differ.
            EXPECT_NE(out.message.find("redirect to another origin refused: http://127.0.0.1:" +
                                       std::to_string(elsewhere.Port())),
                      std::string::npos)
                << out.message;
        }
        // The lock is released at the end of each round, before the next request needs the
        // handlers again.
        std::lock_guard lock(mutex);
        EXPECT_EQ(stolen.size(), c.reachedElsewhere);
        for (const auto& headers : stolen) EXPECT_EQ(headers.count("X-Account-Proof"), 0u);
        // This list is not cleared between the cases because it has to stay empty through the
        // whole test.
        EXPECT_TRUE(stolenBodies.empty());
        // Cleared so that the next case counts only its own requests.
        stolen.clear();
    }
    std::lock_guard lock(mutex);
    // Only the redirect that stays within the origin gets as far as "/signed-in", so exactly one
    // proof is recorded. It also shows that the header survives such a redirect.
    EXPECT_EQ(proofsAtHome, std::vector<std::string>{"guest secret-of-guest-001"});
}

// What one download brought and how it ended.
struct Download {
    int64_t received = 0;
    bool done = false;
    bool ok = false;
    bool refused = false;
    std::string error;
};

// The callbacks keep a reference to d, so the caller must keep it alive until done is set. A
// maxBytes of 0 leaves the bound to the setting.
void StartDownload(const std::string& url, Download& d, int64_t maxBytes = 0, int64_t resume = 0) {
    RequestMgr::Download(
        url, nullptr,
        [&d](const RequestTask::Fragments& fragments, int64_t) {
            // A call may bring several fragments, so their sizes are added up. The total is what
            // was handed to the caller, not what the server sent.
            for (const auto& f : fragments) d.received += static_cast<int64_t>(f.size());
        },
        [&d](RequestTask& task) {
            d.done = true;
            d.ok = task.isDone();
            d.refused = task.answerRefused();
            // The task's error is optional, and an empty text stands for none.
            d.error = task.error().value_or("");
        },
        resume, "", maxBytes);
}

struct BoundCase {
    const char* name;
    std::string path;
    int64_t maxBytes;  // the size the caller knows; 0: the setting's bound
    int64_t resume;
    bool ok;
    std::string error;  // part of the failure's text
};

// An endless body without Content-Length wrote 1.4 GB in 10 s and went on.
// A download is bounded by the size its caller knows, else by the setting
// (2 MiB here): the transfer stops there and fails as refused.
TEST_F(HostileServerTest, ADownloadStopsAtItsBoundWhateverTheServerSends) {
    // 2 shifted left by 20 is 2097152, the number that the expected messages repeat.
    engine::Settings::Inst().Set(RequestTask::MAX_DOWNLOAD_SETTING, std::to_string(2 << 20));
    auto endlessSent = std::make_shared<std::atomic<int64_t>>(0);
    service.server.Get("/endless.zip", [=](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/zip", [=](size_t, httplib::DataSink& sink) {
            static const std::string block(64 << 10, 'z');
            // Returning false ends the body once the client has closed the connection.
            if (!sink.write(block.data(), block.size())) return false;
            endlessSent->fetch_add(static_cast<int64_t>(block.size()));
            return true;
        });
    });
    service.server.Get("/announced.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(3 << 20, 'a'), "application/zip");
    });
    service.server.Get("/exact.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(1 << 20, 'e'), "application/zip");
    });
    service.Start();
    // The exact file has 1048576 bytes: a bound of the same size must let it through, and a bound
    // of 1048575 must not. Resuming at 1000 leaves 1048576 - 1000 = 1047576 bytes of the bound.
    // The case with 300000 shows that the caller's size is used instead of the larger setting.
    const std::vector<BoundCase> cases = {
        {"endless, the setting's bound", "/endless.zip", 0, 0, false, "larger than 2097152 bytes"},
        {"endless, the announced size", "/endless.zip", 300000, 0, false, "larger than 300000 bytes"},
        {"an announced length past the bound", "/announced.zip", 0, 0, false, "larger than 2097152 bytes"},
        {"a file of its announced size", "/exact.zip", 1 << 20, 0, true, ""},
        {"a file one byte over its announced size", "/exact.zip", (1 << 20) - 1, 0, false, "larger than"},
        {"a resumed file: the rest of its bound", "/exact.zip", 1 << 20, 1000, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Download d;
        StartDownload(service.Url(c.path), d, c.maxBytes, c.resume);
        ASSERT_TRUE(PumpUntil([&] { return d.done; }, 60));
        EXPECT_EQ(d.ok, c.ok) << d.error;
        // The failures in this table all come from the bound, so refused has to be the exact
        // opposite of ok.
        EXPECT_EQ(d.refused, !c.ok);
        if (!c.ok) {
            EXPECT_EQ(d.error.rfind(RequestTask::ERROR_PREFIX, 0), 0u) << d.error;
            EXPECT_NE(d.error.find(c.error), std::string::npos) << d.error;
            // The callback must not get a single byte beyond the bound, even if the block that
            // crossed it had already arrived.
            EXPECT_LE(d.received, c.maxBytes > 0 ? c.maxBytes : 2 << 20);
        }
    }
    // The counter covers both endless cases, which may take about 2.3 MiB together. The rest of
    // the 16 MiB leaves room for data held in buffers.
    EXPECT_LT(endlessSent->load(), int64_t(16) << 20) << "the endless bodies were cut off near the bound";
    // Settings is one object shared by the tests, so the small bound is not left in it.
    engine::Settings::Inst().Set(RequestTask::MAX_DOWNLOAD_SETTING, "");
}

// A package sent gzip-encoded although identity was asked was decoded (peaks
// of 71 MB) and then failed its md5 with no reason given. It is refused at its
// headers, saying why; a service answer may still come encoded.
TEST_F(HostileServerTest, AnEncodedBodyForADownloadThatAskedForIdentityIsRefused) {
    // 8 MiB of zeros shrink to a small body, so decoding it would show up as a large received
    // count.
    const std::string gzipped = GzipZeros(8 << 20);
    service.server.Get("/p.zip", [&](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Asked", req.get_header_value("Accept-Encoding"));
        res.set_header("Content-Encoding", "gzip");
        res.set_content(gzipped, "application/zip");
    });
    service.Start();
    Download d;
    StartDownload(service.Url("/p.zip"), d);
    ASSERT_TRUE(PumpUntil([&] { return d.done; }, 60));
    EXPECT_FALSE(d.ok);
    EXPECT_TRUE(d.refused);
    // The refusal comes at the headers, so the data callback must not have seen any bytes, neither
    // encoded nor decoded.
    EXPECT_EQ(d.received, 0);
    const std::string why =
        "the answer is encoded (gzip) although the download asked for its bytes as they are";
    EXPECT_NE(d.error.find(why), std::string::npos) << d.error;
    // The reason has to be in the log too, at error level, and not only in the task.
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, why));
}

// The counterpart to the refused sign-in: a plain download carries no proof and no token, so it
// may be sent on to another host.
TEST_F(HostileServerTest, ADownloadStillFollowsARedirectToAnotherOrigin) {
    const std::string package(3000, 'p');
    elsewhere.server.Get("/cdn/p.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(package, "application/zip");
    });
    elsewhere.Start();
    service.server.Get("/p.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(elsewhere.Url("/cdn/p.zip"), 302);
    });
    service.Start();
    std::string received;
    bool done = false, ok = false;
    RequestMgr::Download(
        service.Url("/p.zip"), nullptr,
        [&](const RequestTask::Fragments& fragments, int64_t) {
            // The bytes themselves are kept here, because the check compares the whole content and
            // not just its length.
            for (const auto& f : fragments) received.append(f.begin(), f.end());
        },
        [&](RequestTask& task) {
            done = true;
            ok = task.isDone();
        },
        0);
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(received, package);
}

}  // namespace
