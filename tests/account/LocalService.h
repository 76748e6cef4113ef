#pragma once
// The real development service, in-process on a free loopback port, with an
// empty catalogue (the account endpoints need no stories) and its own state
// folder, which may be kept across restarts of the service.
#include <memory>
#include <string>

#include "DevService.h"
#include "support/TempDir.h"

namespace accounttest {

class LocalService {
public:
    // stateDir empty: a folder of its own.
    explicit LocalService(const std::string& stateDir = "");
    ~LocalService();

    bool Start(std::string* error);
    const std::string& Origin() const { return service->Origin(); }
    devservice::DevService& Service() { return *service; }

private:
    qmtest::TempDir dir{"qm-account-service"};
    std::string stateDir;
    std::unique_ptr<devservice::DevService> service;
};

}  // namespace accounttest
