#pragma once
// The local development service: a cpp-httplib server on loopback that
// speaks the app's service API under "/brindle/", registers push tokens,
// serves the content files with "Range" support, and lets tests inject
// faults through flags and a loopback-only control route ("/__control/").
//
// Start() binds, loads (or first generates) the content, opens the state
// store and serves on its own thread until Stop() or destruction.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FaultTable.h"

namespace httplib {
class Server;
}

namespace devservice {

struct ServiceOptions {
    std::string host = "127.0.0.1";
    int port = 8068;  // 0: any free port
    std::string contentDir;
    std::string stateDir;   // empty: "<contentDir>-state"
    std::string publicUrl;  // empty: "http://<host>:<port>"
    bool generateIfEmpty = true;
    bool quiet = false;
    bool forceUpdate = false;
    std::vector<FaultRule> faults;
    // Seconds added to every service time the answers carry (a service day later or earlier).
    long long clockOffsetSeconds = 0;
};

class ContentCatalogue;
class ServiceStore;
class CatalogueApi;
class AccountApi;

class DevService {
public:
    explicit DevService(ServiceOptions options);
    ~DevService();
    DevService(const DevService&) = delete;
    DevService& operator=(const DevService&) = delete;

    bool Start(std::string* error);
    void Stop();
    // Blocks until the server stops (used by the executable).
    void Wait();

    int Port() const { return port; }
    const std::string& Origin() const { return origin; }
    FaultTable& Faults() { return faults; }

private:
    void Routes();
    void Log(const std::string& line) const;

    ServiceOptions options;
    FaultTable faults;
    std::unique_ptr<httplib::Server> server;
    std::unique_ptr<ContentCatalogue> catalogue;
    std::unique_ptr<ServiceStore> store;
    std::unique_ptr<CatalogueApi> catalogueApi;
    std::unique_ptr<AccountApi> accountApi;
    std::thread thread;
    std::atomic<bool> listenEnded{false};
    int port = 0;
    std::string origin;
    // Read by the request threads, set by the control route.
    std::atomic<long long> clockOffset{0};
};

}  // namespace devservice
