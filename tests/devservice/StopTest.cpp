// A loopback server stopped right after it started must still stop: a stop
// that comes before the accept loop runs is otherwise lost and the join hangs.
#include <functional>
#include <string>

#include "ServiceFixture.h"
#include "support/LoopbackHttpServer.h"

namespace devservice::test {
namespace {

class StopTest : public ServiceTest {};

TEST_F(StopTest, AServerStoppedAsSoonAsItStartedStopsAndFreesItsThread) {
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

}  // namespace
}  // namespace devservice::test
