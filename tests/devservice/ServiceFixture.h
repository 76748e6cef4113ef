#pragma once
// A development service started in-process on a free loopback port, with
// sample content generated once per test binary and a fresh state folder
// per test.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "AccountApi.h"
#include "DevService.h"

namespace devservice::test {

// Base parameters as the app sends them, for a device id.
std::string BaseQuery(const std::string& uuid);
std::string Md5Hex(const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

class ServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // (Re)starts the service on the test's state folder.
    void StartService(ServiceOptions extra = {});
    void StopService() { service.reset(); }

    httplib::Client Client() const;
    // GET of an API path; the answer parsed (null JSON when it is not JSON).
    nlohmann::json GetJson(const std::string& pathAndQuery, const httplib::Headers& headers = {}) const;
    nlohmann::json PostJson(const std::string& path, const std::string& body) const;

    static std::filesystem::path ContentDir() { return contentDir; }

    std::filesystem::path stateDir;
    std::unique_ptr<DevService> service;

private:
    static std::filesystem::path contentDir;
};

}  // namespace devservice::test
