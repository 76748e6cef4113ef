#include "ServiceFixture.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "SampleGenerator.h"

namespace devservice::test {

namespace fs = std::filesystem;

fs::path ServiceTest::contentDir;

std::string BaseQuery(const std::string& uuid) {
    return "product=quillmoor&app_version=2.15.0.0&system_version=&sdk_version=&device=&sys_lang=en&country=&"
           "uuid=" +
           uuid + "&model=&referrer=&brand=&pkg=&zone=&channel=";
}

std::string Md5Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

// The sample content is generated once per build of the test binary and shared by its test
// processes (CTest runs each test in a process of its own): a folder named after the binary's
// build time, written under a temporary name and renamed into place, so parallel runs agree.
class ContentEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        const auto stamp = fs::last_write_time(exe, ec).time_since_epoch().count();
        const fs::path root = fs::temp_directory_path();
        dir = root / ("qm_devservice_content_" + std::to_string(stamp) + "_" +
                      std::to_string(fs::file_size(exe, ec)));
        RemoveStale(root);
        if (fs::exists(dir / samplegen::CATALOGUE_FILE, ec)) return;
        const fs::path temp = dir.string() + ".tmp" + std::to_string(getpid());
        fs::remove_all(temp, ec);
        std::string error;
        ASSERT_TRUE(samplegen::GenerateSampleContent(temp.string(), &error)) << error;
        fs::rename(temp, dir, ec);
        if (ec) fs::remove_all(temp, ec);  // another process was first; its content is the same
        ASSERT_TRUE(fs::exists(dir / samplegen::CATALOGUE_FILE, ec));
    }

    // Content of earlier builds, untouched for a day.
    void RemoveStale(const fs::path& root) {
        std::error_code ec;
        const auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
        for (const auto& entry : fs::directory_iterator(root, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("qm_devservice_content_", 0) == 0 && entry.path() != dir &&
                fs::last_write_time(entry.path(), ec) < dayAgo)
                fs::remove_all(entry.path(), ec);
        }
    }

    fs::path dir;
};

ContentEnvironment* environment =
    static_cast<ContentEnvironment*>(::testing::AddGlobalTestEnvironment(new ContentEnvironment));

}  // namespace

void ServiceTest::SetUpTestSuite() {
    contentDir = environment->dir;
}

void ServiceTest::TearDownTestSuite() {}

void ServiceTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    stateDir = fs::temp_directory_path() / ("qm_devservice_state_" + std::to_string(getpid()) + "_" +
                                            info->test_suite_name() + "_" + info->name());
    fs::remove_all(stateDir);
    StartService();
}

void ServiceTest::TearDown() {
    service.reset();
    fs::remove_all(stateDir);
}

void ServiceTest::StartService(ServiceOptions extra) {
    service.reset();
    ServiceOptions options = std::move(extra);
    options.port = 0;
    options.contentDir = contentDir.string();
    options.stateDir = stateDir.string();
    options.generateIfEmpty = false;
    options.quiet = true;
    service = std::make_unique<DevService>(options);
    std::string error;
    ASSERT_TRUE(service->Start(&error)) << error;
}

httplib::Client ServiceTest::Client() const {
    httplib::Client client("127.0.0.1", service->Port());
    client.set_read_timeout(10, 0);
    client.set_connection_timeout(5, 0);
    return client;
}

nlohmann::json ServiceTest::GetJson(const std::string& pathAndQuery, const httplib::Headers& headers) const {
    auto client = Client();
    auto res = client.Get(pathAndQuery.c_str(), headers);
    if (!res) return nullptr;
    return nlohmann::json::parse(res->body, nullptr, false);
}

nlohmann::json ServiceTest::PostJson(const std::string& path, const std::string& body) const {
    auto client = Client();
    auto res = client.Post(path.c_str(), body, "application/json;charset=utf-8");
    if (!res) return nullptr;
    return nlohmann::json::parse(res->body, nullptr, false);
}

}  // namespace devservice::test
