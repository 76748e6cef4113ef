#pragma once
// The loopback server of the network tests: answers close their connection
// unless a test asks for keep-alive.
#include <httplib.h>

#include "support/LoopbackHttpServer.h"
#include "support/PumpUntil.h"

namespace nettest {

class LoopbackServer : public qmtest::LoopbackHttpServer {
public:
    // Off by default: each answer closes its connection, so stopping the
    // server does not wait for idle kept-alive connections of the client.
    bool keepAlive = false;

    // Stopped here, before keepAlive goes, since the server thread reads it.
    ~LoopbackServer() { Stop(); }

    void Start() {
        server.set_keep_alive_timeout(1);
        server.set_post_routing_handler([this](const httplib::Request&, httplib::Response& res) {
            if (!keepAlive) res.set_header("Connection", "close");
        });
        LoopbackHttpServer::Start();
    }
};

using qmtest::PumpUntil;

}  // namespace nettest
