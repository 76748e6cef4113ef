/*
 * Serves stored byte blobs and generated JSON over local HTTP, with a separate route for each kind
 * of transfer behaviour a test wants to provoke. The constructor registers the routes and then
 * starts the server, so a test can use an instance at once: it stores bytes with Put, hands out an
 * address from Url, and later reads Hits to see what was requested. Handlers run on the server's
 * threads while the test changes settings from its own, so the two sides meet in state guarded by
 * one mutex.
 */
#pragma once
// A loopback HTTP server for installer tests: story packages with range
// support, a route that ignores ranges, one that cuts the connection half-way,
// one that holds the transfer until released, one that never ends, one that
// encodes the package, error statuses, and the text-story endpoints.
#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/Deflate.h"
#include "support/LoopbackHttpServer.h"

class PackageServer {
public:
    struct Hit {
        std::string path;
        // Raw value of the request's Range header, empty when the client sent none.
        std::string range;
    };

    PackageServer() {
        http_.server.Get(R"(/pkg/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            auto body = Found(req, res);
            if (!body) {
                res.set_content("no such package", "text/plain");
                return;
            }
            // Full content with status 200; the library answers a "Range" request with 206.
            res.set_content(*body, "application/zip");
        });
        // A server that ignores "Range": always the whole file with status 200.
        http_.server.Get(R"(/whole/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            auto body = Found(req, res);
            if (!body) return;
            res.status = 200;
            // The chunked form sends no Content-Length, so the client learns the size only when
            // the body ends.
            res.set_chunked_content_provider(
                "application/zip", [body](size_t offset, httplib::DataSink& sink) {
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    // Sends at most 1 MiB per call, and the library calls again with the advanced
                    // offset. A body of 2.5 MiB takes three writes, then a fourth call finds the
                    // offset at the end and finishes.
                    sink.write(body->data() + offset, std::min<size_t>(body->size() - offset, 1 << 20));
                    return true;
                });
        });
        http_.server.Get(R"(/cut/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            auto body = Found(req, res);
            if (!body) return;
            const size_t half = body->size() / 2;
            // The full size is announced although only half is sent, which lets the client see
            // that the body is short. With 1001 bytes, half is 500: the first call writes bytes 0
            // to 499, and the next, at offset 500, fails.
            res.set_content_provider(body->size(), "application/zip",
                                     [body, half](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset >= half) return false;  // drop the connection
                                         sink.write(body->data() + offset, half - offset);
                                         return true;
                                     });
        });
        http_.server.Get(R"(/hold/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            auto body = Found(req, res);
            if (!body) return;
            const size_t half = body->size() / 2;
            res.set_content_provider(body->size(), "application/zip",
                                     [this, body, half](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset < half) {
                                             sink.write(body->data(), half);
                                             return true;
                                         }
                                         // Set only after the first half has gone to the sink, so
                                         // a test that sees Holding() knows the transfer is under
                                         // way.
                                         holding_ = true;
                                         std::unique_lock lock(mutex_);
                                         // The predicate is checked under the lock before
                                         // sleeping, so a Release() that came earlier is not
                                         // missed. The ten-second limit keeps a forgotten release
                                         // from blocking the thread forever.
                                         released_.wait_for(lock, std::chrono::seconds(10),
                                                            [this] { return release_; });
                                         // Released or timed out, the transfer ends here as a
                                         // failure; the second half is never sent.
                                         return false;
                                     });
        });
        // A body that never ends, without a length.
        http_.server.Get(R"(/endless/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            // No package is looked up, so any name works without a Put.
            Record(req);
            res.set_chunked_content_provider("application/zip", [](size_t, httplib::DataSink& sink) {
                static const std::string block(256 << 10, 'e');
                // Passing on the result of write ends the loop once the client has gone away.
                return sink.write(block.data(), block.size());
            });
        });
        // The package gzip-encoded, whatever the client asked for.
        http_.server.Get(R"(/gzip/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            auto body = Found(req, res);
            if (!body) return;
            res.set_header("Content-Encoding", "gzip");
            res.set_content(Gzip(*body), "application/zip");
        });
        http_.server.Get(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            // The route pattern admits digits only, so a path such as /status/503 gives status
            // 503.
            res.status = std::stoi(req.matches[1]);
            res.set_content("error page", "text/plain");
        });
        http_.server.Get("/brindle/textnovel/chapter", [this](const httplib::Request& req,
                                                              httplib::Response& res) {
            // Must come before the lock below, because Record takes the same non-recursive mutex.
            Record(req);
            // Both parameters must be present and numeric, since std::stoi throws on an empty or
            // non-numeric string.
            const int page = std::stoi(req.get_param_value("page"));
            const int perPage = std::stoi(req.get_param_value("perPage"));
            nlohmann::json list = nlohmann::json::array();
            int count = 0;
            {
                std::lock_guard lock(mutex_);
                count = textChapters_;
                if (failPage_ == page) {
                    // The failure is reported inside the JSON; the HTTP status is not set to an
                    // error.
                    res.set_content(R"({"errno":500,"errmsg":"page failed","data":null})",
                                    "application/json");
                    return;
                }
            }
            // Pages count from 1. With 150 chapters, page 2 and perPage 100, i runs from 101 to
            // 150, giving ids 1101 to 1150. A page past the end yields an empty list, still with
            // the full count.
            for (int i = (page - 1) * perPage + 1; i <= std::min(count, page * perPage); ++i)
                list.push_back({{"id", 9},
                                {"chapterId", 1000 + i},
                                {"chapterName", "Chapter " + std::to_string(i) + " "},
                                {"contentUrl", "content/" + std::to_string(i)},
                                {"index", i},
                                {"vip", 0}});
            nlohmann::json answer{{"errno", 0}, {"errmsg", ""}, {"data", {{"list", list}, {"count", count}}}};
            res.set_content(answer.dump(), "application/json");
        });
        http_.server.Get("/brindle/textnovel/content",
                         [this](const httplib::Request& req, httplib::Response& res) {
                             Record(req);
                             std::string text;
                             {
                                 std::lock_guard lock(mutex_);
                                 // The text echoes the requested id, as in "Text of 1003", so a
                                 // test can tell which chapter it came from. An empty text is
                                 // still answered with errno 0.
                                 text = emptyTexts_ ? "" : "Text of " + req.get_param_value("chapterId");
                             }
                             nlohmann::json answer{{"errno", 0}, {"errmsg", ""}, {"data", text}};
                             res.set_content(answer.dump(), "application/json");
                         });
        // One request per connection, so stopping never waits for an idle keep-alive.
        http_.server.set_keep_alive_max_count(1);
        http_.Start();
    }

    ~PackageServer() {
        // Releasing first lets a held transfer end at once instead of sitting out its wait while
        // the server stops. Stop then runs before the members that the handlers use are destroyed.
        Release();
        http_.Stop();
    }

    // The route is given without slashes: "pkg" and "a.zip" become the path /pkg/a.zip. The name
    // is not escaped.
    std::string Url(const std::string& route, const std::string& name) const {
        return http_.Url("/" + route + "/" + name);
    }
    std::string Base() const { return http_.Url(); }

    // Replacing a name swaps the pointer only; a response already being sent keeps the old bytes
    // alive through its own shared pointer.
    void Put(const std::string& name, std::string bytes) {
        std::lock_guard lock(mutex_);
        blobs_[name] = std::make_shared<const std::string>(std::move(bytes));
    }
    void SetTextChapters(int count) {
        std::lock_guard lock(mutex_);
        textChapters_ = count;
    }
    void FailTextPage(int page) {
        std::lock_guard lock(mutex_);
        failPage_ = page;
    }
    void SendEmptyTexts(bool on) {
        std::lock_guard lock(mutex_);
        emptyTexts_ = on;
    }
    // Stays true after the first held transfer; nothing resets it.
    bool Holding() const { return holding_; }
    // Permanent for this instance: later requests to the hold route no longer wait, but still
    // break off after the first half.
    void Release() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
    }

    // Returns a copy, so the caller can walk it while new requests are being recorded.
    std::vector<Hit> Hits() const {
        std::lock_guard lock(mutex_);
        return hits_;
    }
    // Requests whose path contains `part`.
    std::vector<Hit> HitsOf(const std::string& part) const {
        std::vector<Hit> out;
        // Plain substring match: "a.zip" also finds /pkg/data.zip.
        for (auto& hit : Hits())
            if (hit.path.find(part) != std::string::npos) out.push_back(hit);
        return out;
    }

private:
    static std::string Gzip(const std::string& data) { return testzlib::Deflate(data, 6, 31, 8); }
    void Record(const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        // The path excludes the query string, so requests for different chapter pages look alike
        // here.
        hits_.push_back({req.path, req.get_header_value("Range")});
    }
    // The package the route names, the request recorded; none (and a 404 answer) when it is not there.
    std::shared_ptr<const std::string> Found(const httplib::Request& req, httplib::Response& res) {
        Record(req);
        auto body = Blob(req.matches[1]);
        // Only the status is set; the caller must check for null and return, adding a body if it
        // wants one.
        if (!body) res.status = 404;
        return body;
    }
    std::shared_ptr<const std::string> Blob(const std::string& name) {
        std::lock_guard lock(mutex_);
        auto it = blobs_.find(name);
        return it == blobs_.end() ? nullptr : it->second;
    }

    qmtest::LoopbackHttpServer http_;
    // Guards the members below except holding_, which is atomic so that it can be polled without
    // the lock.
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::atomic<bool> holding_{false};
    std::map<std::string, std::shared_ptr<const std::string>> blobs_;
    std::vector<Hit> hits_;
    int textChapters_ = 0;
    // Pages start at 1, so -1 means that no page fails.
    int failPage_ = -1;
    bool emptyTexts_ = false;
};
