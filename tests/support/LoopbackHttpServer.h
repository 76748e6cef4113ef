#pragma once
// A cpp-httplib server on a free loopback port, served on its own thread from Start until Stop (or
// destruction). Routes and connection options go on `server` before Start. Header-only, so only the test
// binaries that serve HTTP link cpp-httplib.
#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/Loop.h"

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
        thread_ = std::thread([this] { server.listen_after_bind(); });
        // A stop before the server thread is listening would be lost, and Stop would wait forever.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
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

// Frames on the virtual clock until the condition holds or a real-time bound passes: loopback answers take
// real time, so each frame also lets a millisecond pass.
inline bool PumpUntil(const std::function<bool()>& condition, double realSeconds = 20) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine::RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace qmtest
