// How the service holds its port: stopped right after it started it still
// stops (a stop before the accept loop runs is otherwise lost and the join
// hangs), and a port another program listens on is refused, never shared.
#include <functional>
#include <string>

#include "ServiceFixture.h"
#include "support/LoopbackHttpServer.h"

namespace devservice::test {
namespace {

class ListenTest : public ServiceTest {};

TEST_F(ListenTest, AServerStoppedAsSoonAsItStartedStopsAndFreesItsThread) {
    const struct {
        const char* name;
        std::function<void()> startAndStop;
    } cases[] = {
        {"development service",
         [this] {
             StartService();
             StopService();
         }},
        {"test helper",
         [] {
             qmtest::LoopbackHttpServer http;
             http.server.Get("/", [](const httplib::Request&, httplib::Response& res) {
                 res.set_content("ok", "text/plain");
             });
             http.Start();
             http.Stop();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 40; ++i) c.startAndStop();
    }
    // The service still starts and answers afterwards.
    StartService();
    auto answer = Client().Get("/__control/faults");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

TEST_F(ListenTest, ATakenPortIsRefusedNotShared) {
    ServiceOptions options;
    options.port = service->Port();
    options.contentDir = ContentDir().string();
    options.stateDir = (stateDir / "second").string();
    options.generateIfEmpty = false;
    options.quiet = true;
    DevService second(options);
    std::string error;
    EXPECT_FALSE(second.Start(&error));
    EXPECT_NE(error.find("cannot bind 127.0.0.1:" + std::to_string(options.port)), std::string::npos)
        << error;
}

}  // namespace
}  // namespace devservice::test
