#pragma once
// What the benchmarks share: the development service as a child process,
// child commands with their own peak memory, this process's peak memory
// above a reset point, the longest main-thread frame, and min/median/max.
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Loop.h"

extern char** environ;

namespace bench {

namespace fs = std::filesystem;

inline double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread SpreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS").
inline long StatusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return 0;
}

// Peak memory of this process from now on, above what it holds now.
class PeakAboveIdle {
public:
    PeakAboveIdle() {
        malloc_trim(0);  // free memory the allocator still holds does not count as idle
        std::ofstream("/proc/self/clear_refs") << "5";  // resets VmHWM to the current RSS
        idle_ = StatusKiB("VmRSS");
    }
    double MiB() const { return static_cast<double>(StatusKiB("VmHWM") - idle_) / 1024.0; }

private:
    long idle_ = 0;
};

// Runs argv to its end; the wall milliseconds, and the child's peak memory in
// MiB. The peak is read from the child's own VmHWM, sampled every 0.2 ms
// once it runs its program: the kernel's rusage of a child starts
// from the memory of the process it was spawned from.
struct ChildRun {
    bool ok = false;
    double ms = 0;
    double peakMiB = 0;
};

inline ChildRun RunChild(const std::vector<std::string>& args) {
    ChildRun run;
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const double start = NowMs();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    const std::string proc = "/proc/" + std::to_string(pid);
    long peakKiB = 0;
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        std::error_code ec;
        if (fs::read_symlink(proc + "/exe", ec).string() != self && !ec) {
            std::ifstream in(proc + "/status");
            std::string line;
            while (std::getline(in, line))
                if (line.rfind("VmHWM:", 0) == 0) peakKiB = std::max(peakKiB, std::atol(line.c_str() + 6));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    run.ms = NowMs() - start;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakMiB = static_cast<double>(peakKiB) / 1024.0;
    return run;
}

inline std::string BuildDir() {
    // The benchmarks live in <build>/bench.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path().string();
}

inline int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// The development service of this build, started as its own process on a
// free loopback port over a content folder (sample content generated first).
class DevServiceProcess {
public:
    explicit DevServiceProcess(const std::string& root) {
        content_ = root + "/content";
        port_ = FreePort();
        const std::string binary = BuildDir() + "/tools/devservice/qm_devservice";
        const std::string state = root + "/state", port = std::to_string(port_);
        pid_ = fork();
        if (pid_ == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(binary.c_str(), binary.c_str(), "--content", content_.c_str(), "--state", state.c_str(),
                  "--port", port.c_str(), "--quiet", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 600 && !Listening(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~DevServiceProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Listening() const {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(s);
        return ok;
    }
    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Where a file must lie to be served at Origin() + "/files/" + name.
    std::string FilesDir() const { return content_ + "/files"; }

private:
    std::string content_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// The longest main-thread frame (its work, not its sleep) while it is installed.
class FrameWatch {
public:
    FrameWatch() {
        auto& loop = engine::Loop::Inst();
        loop.SetInputHook([this] { start_ = NowMs(); });
        loop.SetRenderHook([this] {
            const double took = NowMs() - start_;
            if (took > longest_) longest_ = took;
        });
    }
    ~FrameWatch() {
        engine::Loop::Inst().SetInputHook(nullptr);
        engine::Loop::Inst().SetRenderHook(nullptr);
    }
    double LongestMs() const { return longest_; }

private:
    double start_ = 0, longest_ = 0;
};

// A shell pipeline (bash, with pipefail: any failing command fails it) run
// as one child. Its peak memory is that of the shell, not of the commands.
inline ChildRun RunPipeline(const std::string& script) {
    return RunChild({"bash", "-c", "set -o pipefail; " + script});
}

// The machine's one-minute load average now.
inline double LoadNow() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

// Above this load a round is flagged: $QM_BENCH_MAX_LOAD, else half the CPUs.
inline double LoadLimit() {
    if (const char* set = std::getenv("QM_BENCH_MAX_LOAD"); set && *set) return std::atof(set);
    return std::thread::hardware_concurrency() / 2.0;
}

// One line describing the machine's load while a benchmark ran.
inline std::string LoadLine() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return "load " + one + " " + five + " " + fifteen + " on " +
           std::to_string(std::thread::hardware_concurrency()) + " CPUs";
}

}  // namespace bench
