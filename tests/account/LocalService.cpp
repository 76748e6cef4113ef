#include "LocalService.h"

namespace accounttest {

LocalService::LocalService(const std::string& state) : stateDir(state.empty() ? dir.File("state") : state) {
    dir.Write("content/catalogue.json", R"({"stories": []})");
    devservice::ServiceOptions options;
    options.port = 0;
    options.contentDir = dir.File("content");
    options.stateDir = stateDir;
    options.generateIfEmpty = false;
    options.quiet = true;
    service = std::make_unique<devservice::DevService>(options);
}

LocalService::~LocalService() {
    if (service) service->Stop();
}

bool LocalService::Start(std::string* error) {
    return service->Start(error);
}

}  // namespace accounttest
