// The quillmoor process itself, started as a user starts it and pointed at a
// hostile service: SIGTERM and SIGINT end it within a second whatever it is
// busy with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// gzip of a service answer padded with `padding` blanks: about 1 MB on the
// wire for 1 GiB, and valid JSON all the way, so a reader without a bound
// keeps it all and then parses it.
std::string GzipPaddedAnswer(uint64_t padding) {
    std::string out, chunk(1 << 16, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    auto feed = [&](const std::string& data, size_t length, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = static_cast<uInt>(length);
        do {
            z.next_out = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_out = static_cast<uInt>(chunk.size());
            deflate(&z, flush);
            out.append(chunk.data(), chunk.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    const std::string head = R"({"errno":0,"errmsg":"","data":{"forceUpdate":0})", blanks(1 << 20, ' '),
                      tail = "}";
    feed(head, head.size(), Z_NO_FLUSH);
    for (uint64_t left = padding; left > 0;) {
        const size_t take = static_cast<size_t>(std::min<uint64_t>(left, blanks.size()));
        feed(blanks, take, Z_NO_FLUSH);
        left -= take;
    }
    feed(tail, tail.size(), Z_FINISH);
    deflateEnd(&z);
    return out;
}

// The built app on a fresh data directory, every service URL pointed at `url`.
class AppProcess {
public:
    AppProcess(const std::string& url, const std::string& dataDir) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        for (const char* key :
             {"QM_SERVER_URL_PRODUCTION", "QM_SERVER_URL_TEST", "QM_SERVER_URL_DEVELOPMENT", "QM_PUSH_URL"})
            env.push_back(std::string(key) + "=" + url);
        const std::vector<std::string> args = {QM_APP_BINARY, "--headless", "--data-dir", dataDir};
        // Everything the child needs is built before fork: only exec follows it.
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(quiet, STDOUT_FILENO);  // its log goes to the data directory
            dup2(quiet, STDERR_FILENO);
            execve(QM_APP_BINARY, argv.data(), envp.data());
            _exit(127);
        }
        close(quiet);
    }
    ~AppProcess() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Started() const { return pid_ > 0; }
    void Signal(int signo) const { kill(pid_, signo); }
    // The wait status once the process has ended within `seconds`; none if it is still running.
    std::optional<int> WaitExit(double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        do {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) return status_ = status;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (Clock::now() < deadline);
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// What the service saw of one run; its handlers run on the server's threads.
struct Seen {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> requests{0};
    std::atomic<int64_t> sent{0};

    void Release() {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
    }
};

using Behaviour = std::function<void(Seen&, const httplib::Request&, httplib::Response&)>;

TEST(StopSignalTest, TheAppEndsWithinASecondOfSigtermOrSigintWhileTheServiceMisbehaves) {
    const auto bomb = std::make_shared<const std::string>(GzipPaddedAnswer(uint64_t(1) << 30));
    struct Case {
        const char* name;
        Behaviour answer;
        std::function<bool(const Seen&)> busy;  // the app is in the middle of it
    };
    const std::vector<Case> cases = {
        {"the service never answers",
         [](Seen& seen, const httplib::Request&, httplib::Response& res) {
             std::unique_lock lock(seen.mutex);
             seen.released.wait_for(lock, std::chrono::seconds(30), [&] { return seen.release; });
             res.status = 503;
         },
         [](const Seen& seen) { return seen.requests.load() > 0; }},
        {"an endless answer",
         [](Seen& seen, const httplib::Request&, httplib::Response& res) {
             res.set_chunked_content_provider("application/json", [&seen](size_t, httplib::DataSink& sink) {
                 static const std::string block = "[" + std::string(16 << 10, ' ');
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
                 if (!sink.write(block.data(), block.size())) return false;
                 seen.sent.fetch_add(static_cast<int64_t>(block.size()));
                 std::lock_guard lock(seen.mutex);
                 return !seen.release;
             });
         },
         [](const Seen& seen) { return seen.sent.load() > 0; }},
        {"a gzip bomb",
         [bomb](Seen&, const httplib::Request&, httplib::Response& res) {
             res.set_header("Content-Encoding", "gzip");
             res.set_content(*bomb, "application/json");
         },
         [](const Seen& seen) { return seen.requests.load() > 0; }},
    };
    int run = 0;
    for (const auto& c : cases) {
        for (int signo : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(std::string(c.name) + (signo == SIGTERM ? ", SIGTERM" : ", SIGINT"));
            // A service of its own per run, so nothing of an earlier run counts for this one.
            Seen seen;
            qmtest::LoopbackHttpServer service;
            service.server.Get(
                ".*", [&seen, answer = c.answer](const httplib::Request& req, httplib::Response& res) {
                    seen.requests.fetch_add(1);
                    answer(seen, req, res);
                });
            service.Start();
            while (!service.server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            struct StopService {
                Seen& seen;
                qmtest::LoopbackHttpServer& service;
                ~StopService() {
                    seen.Release();
                    service.Stop();
                }
            } stop{seen, service};

            qmtest::TempDir data("qm-stop-" + std::to_string(++run));
            AppProcess app(service.Url(), data.Path());
            ASSERT_TRUE(app.Started());
            const auto deadline = Clock::now() + std::chrono::seconds(60);
            while (!c.busy(seen) && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_TRUE(c.busy(seen)) << "the app never asked the service";

            app.Signal(signo);
            auto status = app.WaitExit(1.0);
            ASSERT_TRUE(status.has_value()) << "still running a second after the signal";
            ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
            // 0 after a clean stop; 128 + the signal when shut-down itself overran the grace period.
            EXPECT_TRUE(WEXITSTATUS(*status) == 0 || WEXITSTATUS(*status) == 128 + signo)
                << WEXITSTATUS(*status);
            std::ifstream logFile(data.Path() + "/quillmoor.log");
            std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
            EXPECT_NE(log.find("start scene running"), std::string::npos);
        }
    }
}

}  // namespace
