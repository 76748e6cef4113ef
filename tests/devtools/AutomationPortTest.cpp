// The automation port in-process: a real loopback client on its own thread,
// the loop on the stepped clock on this one, and a backend that hands the
// pushed pointer events straight to the UI root. Only a build with the debug
// tools has the port.
#if QM_DEBUG_TOOLS
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "GmTestSupport.h"
#include "devtools/AutomationPort.h"
#include "engine/MainQueue.h"
#include "gui/GRoot.h"

namespace devtoolstest {
namespace {

using nlohmann::json;

// A line client with a time limit on every read.
class LineClient {
public:
    explicit LineClient(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~LineClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Connected() const { return fd_ >= 0; }
    void Send(const std::string& line) {
        const std::string text = line + "\n";
        (void)::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
    }
    // The next answer; null when the connection closed or nothing came in time.
    json Read(int ms = 10000) {
        while (true) {
            if (auto eol = buffer_.find('\n'); eol != std::string::npos) {
                const std::string line = buffer_.substr(0, eol);
                buffer_.erase(0, eol + 1);
                return json::parse(line, nullptr, false);
            }
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0) return nullptr;
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return nullptr;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    json Ask(const json& request) {
        Send(request.dump());
        return Read();
    }

private:
    int fd_ = -1;
    std::string buffer_;
};

class AutomationPortTest : public GmTest {
protected:
    void SetUp() override {
        GmTest::SetUp();
        engine::Settings::Inst().Set("app.version", "1.0.0.1");
        AutomationBackend backend;
        backend.pointer = [this](AutomationBackend::Phase phase, gui::Vec2 p) {
            pushed.push_back({phase, p});
            if (phase == AutomationBackend::Phase::Down) gui::GRoot::Inst().OnPointerDown(p);
            if (phase == AutomationBackend::Phase::Move) gui::GRoot::Inst().OnPointerMove(p);
            if (phase == AutomationBackend::Phase::Up) gui::GRoot::Inst().OnPointerUp(p);
        };
        backend.designToPixels = [](gui::Vec2 p) { return p; };
        AutomationPort::Configure({0, true}, std::move(backend));
        ASSERT_TRUE(AutomationPort::Start());
        engine::Loop::Inst().SetStepped(true);
    }
    void TearDown() override {
        AutomationPort::Stop();
        engine::Loop::Inst().SetStepped(false);
        AutomationPort::Configure({}, {});
        GmTest::TearDown();
    }
    // Runs the loop on this thread while `client` talks to the port on another.
    void Drive(const std::function<void()>& client) {
        std::thread talker([&] {
            client();
            engine::MainQueue::Post([] { engine::Loop::Inst().Quit(0); });
            engine::Loop::Wake();
        });
        engine::Loop::Inst().Run();
        talker.join();
    }
    static std::string TokenLine() { return json{{"token", AutomationPort::Token()}}.dump(); }

    std::vector<std::pair<AutomationBackend::Phase, gui::Vec2>> pushed;
};

TEST_F(AutomationPortTest, TheTokenIsTheOwnersOnlyAndComesFirst) {
    const std::string path = env.DataDir() + "/automation.token";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(path);
    std::string written;
    std::getline(in, written);
    EXPECT_EQ(written, AutomationPort::Token());
    EXPECT_EQ(written.size(), 64u);

    Drive([&] {
        for (const std::string& first : {std::string(R"({"cmd":"state"})"), json{{"token", "0"}}.dump(),
                                         json{{"token", written + "0"}}.dump(), std::string("garbage")}) {
            LineClient c(AutomationPort::BoundPort());
            ASSERT_TRUE(c.Connected());
            c.Send(first);
            const json answer = c.Read();
            EXPECT_EQ(answer.value("ok", true), false) << first;
            EXPECT_TRUE(c.Read(2000).is_null()) << "closed after a wrong first line: " << first;
        }
        LineClient good(AutomationPort::BoundPort());
        good.Send(TokenLine());
        EXPECT_EQ(good.Read().value("ok", false), true);
        EXPECT_EQ(good.Ask({{"cmd", "state"}}).value("ok", false), true);
    });
}

TEST_F(AutomationPortTest, ABadRequestIsAnsweredWithAnErrorAndTheNextOneWorks) {
    const std::vector<std::string> bad = {
        "{not json",
        "[1, 2]",
        R"({"cmd":"fly"})",
        R"({"x":1})",
        R"({"cmd":7})",
        R"({"cmd":"tap"})",
        R"({"cmd":"tap","at":[1]})",
        R"({"cmd":"tap","path":"NoSuchView/none"})",
        R"({"cmd":"drag","from":[1,2]})",
        R"({"cmd":"key","key":"nosuchkey"})",
        R"({"cmd":"text"})",
        R"({"cmd":"wait","for":"view"})",
        R"({"cmd":"wait","for":"rain"})",
        R"({"cmd":"advance"})",
        R"({"cmd":"advance","seconds":-1})",
    };
    Drive([&] {
        LineClient c(AutomationPort::BoundPort());
        c.Send(TokenLine());
        ASSERT_EQ(c.Read().value("ok", false), true);
        for (const auto& line : bad) {
            c.Send(line);
            const json answer = c.Read();
            ASSERT_TRUE(answer.is_object()) << line;
            EXPECT_EQ(answer.value("ok", true), false) << line;
            EXPECT_FALSE(answer.value("error", "").empty()) << line;
            EXPECT_EQ(c.Ask({{"cmd", "views"}}).value("ok", false), true) << "after " << line;
        }
    });
}

TEST_F(AutomationPortTest, ASecondClientIsToldAndClosedWhileTheFirstStays) {
    Drive([&] {
        LineClient first(AutomationPort::BoundPort());
        first.Send(TokenLine());
        ASSERT_EQ(first.Read().value("ok", false), true);
        LineClient second(AutomationPort::BoundPort());
        const json refused = second.Read();
        EXPECT_EQ(refused.value("ok", true), false);
        EXPECT_NE(refused.value("error", "").find("another client"), std::string::npos);
        EXPECT_TRUE(second.Read(2000).is_null());
        EXPECT_EQ(first.Ask({{"cmd", "state"}}).value("ok", false), true);
    });
}

TEST_F(AutomationPortTest, TheSteppedClockStandsStillAndMovesOnlyByAdvance) {
    Drive([&] {
        LineClient c(AutomationPort::BoundPort());
        c.Send(TokenLine());
        ASSERT_EQ(c.Read().value("ok", false), true);
        const double t0 = c.Ask({{"cmd", "state"}}).value("time", -1.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_DOUBLE_EQ(c.Ask({{"cmd", "state"}}).value("time", -1.0), t0);
        const json advanced = c.Ask({{"cmd", "advance"}, {"seconds", 0.5}});
        EXPECT_NEAR(advanced.value("time", -1.0), t0 + 0.5, 1e-6);
        EXPECT_NEAR(c.Ask({{"cmd", "state"}}).value("time", -1.0), t0 + 0.5, 1e-6);
        // A wait that never holds ends at its time-out on the app's clock.
        const json waited =
            c.Ask({{"cmd", "wait"}, {"for", "text"}, {"text", "never shown"}, {"timeout", 1}});
        EXPECT_EQ(waited.value("ok", true), false);
        EXPECT_NE(waited.value("error", "").find("timed out"), std::string::npos);
    });
}

TEST_F(AutomationPortTest, ATapByPathPressesInsideTheNodeThroughTheBackend) {
    UIMgr::Inst().OpenView("GmView");
    env.RunSeconds(0.5);
    auto* button = gui::TestDriver::Find("GmView/addDiamond");
    ASSERT_NE(button, nullptr);
    const gui::Rect rect = button->LocalToGlobal(gui::Rect{0, 0, button->Width(), button->Height()});
    const int before = Player::Inst().DiamondCnt();
    Drive([&] {
        LineClient c(AutomationPort::BoundPort());
        c.Send(TokenLine());
        ASSERT_EQ(c.Read().value("ok", false), true);
        const json tree = c.Ask({{"cmd", "tree"}});
        bool listed = false;
        for (const auto& node : tree["nodes"])
            listed = listed || node.value("path", "") == "GmView/addDiamond";
        EXPECT_TRUE(listed);
        EXPECT_EQ(c.Ask({{"cmd", "tap"}, {"path", "GmView/addDiamond"}}).value("ok", false), true);
        EXPECT_EQ(c.Ask({{"cmd", "state"}}).value("diamonds", -1), before + 100);
    });
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_EQ(pushed[0].first, AutomationBackend::Phase::Down);
    EXPECT_EQ(pushed[1].first, AutomationBackend::Phase::Up);
    EXPECT_TRUE(rect.Contains(pushed[0].second));
}

}  // namespace
}  // namespace devtoolstest

#endif  // QM_DEBUG_TOOLS
