#pragma once
// A cpp-httplib server on a free loopback port, run on its own thread for
// the life of the object. Tests add routes before Start.
#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/Loop.h"

namespace nettest {

class LoopbackServer {
public:
    httplib::Server server;
    // Off by default: each answer closes its connection, so stopping the
    // server does not wait for idle kept-alive connections of the client.
    bool keepAlive = false;

    LoopbackServer() = default;
    ~LoopbackServer() { Stop(); }

    void Start() {
        server.set_keep_alive_timeout(1);
        server.set_post_routing_handler([this](const httplib::Request&, httplib::Response& res) {
            if (!keepAlive) res.set_header("Connection", "close");
        });
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
    }
    void Stop() {
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    int Port() const { return port_; }
    std::string Url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int port_ = 0;
    std::thread thread_;
};

// Runs main-thread frames until the condition holds or a real-time bound
// passes (network answers take real time, frames on the virtual clock do not).
inline bool PumpUntil(const std::function<bool()>& condition, double seconds = 20) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine::RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace nettest
