#pragma once
// The one loopback HTTP server of the tests: a cpp-httplib server on a free
// loopback port, served on its own thread from Start until Stop (or
// destruction). Routes and connection options go on `server` before Start.
// Header-only, so only the test binaries that serve HTTP link cpp-httplib.
//
// Start returns once the accept loop runs, and Stop waits for that too: a
// server stopped before its thread began listening never leaves listen(), and
// the join would then wait for ever.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/PumpUntil.h"

namespace qmtest {

class LoopbackHttpServer {
public:
    httplib::Server server;

    LoopbackHttpServer() = default;
    ~LoopbackHttpServer() { Stop(); }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void Start() {
        port_ = server.bind_to_any_port("127.0.0.1");
        listenEnded_ = false;
        thread_ = std::thread([this] {
            server.listen_after_bind();
            listenEnded_ = true;
        });
        AwaitListening();
    }
    void Stop() {
        if (!thread_.joinable()) return;
        AwaitListening();
        server.stop();
        thread_.join();
    }
    int Port() const { return port_; }
    std::string Url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    // Until the accept loop runs, or listen() gave up (a failed bind).
    void AwaitListening() const {
        while (!server.is_running() && !listenEnded_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    int port_ = 0;
    std::atomic<bool> listenEnded_{false};
    std::thread thread_;
};

}  // namespace qmtest
