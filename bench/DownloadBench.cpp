// Streams a 200 MiB file from a loopback server to disk through
// RequestMgr::Download (fragments appended as the installer does) and, in the
// same run, with `curl -o`. bench/download_bench.sh prints the ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/Loop.h"
#include "net/RequestMgr.h"
#include "storage/FileUtil.h"
#include "support/LoopbackHttpServer.h"

extern char** environ;

namespace {

constexpr int64_t FILE_SIZE = 200LL * 1024 * 1024;

// The file sent with sendfile, whole, whatever was asked.
void SendFile(const std::string& path, int client) {
    int file = open(path.c_str(), O_RDONLY);
    struct stat st {};
    fstat(file, &st);
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                       std::to_string(st.st_size) + "\r\nConnection: close\r\n\r\n";
    send(client, head.data(), head.size(), MSG_NOSIGNAL);
    off_t offset = 0;
    while (offset < st.st_size) {
        ssize_t sent = sendfile(client, file, &offset, static_cast<size_t>(st.st_size - offset));
        if (sent <= 0) break;
    }
    close(file);
}

struct Fixture {
    std::filesystem::path dir;
    std::string source;
    std::string target;
    std::unique_ptr<LoopbackHttpServer> server;

    Fixture() {
        engine::SetLogToStderr(false);
        dir = std::filesystem::temp_directory_path() / ("qm-download-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        source = (dir / "file.bin").string();
        target = (dir / "out.bin").string();
        std::FILE* out = std::fopen(source.c_str(), "wb");
        std::vector<char> block(1024 * 1024);
        for (int64_t written = 0; written < FILE_SIZE; written += static_cast<int64_t>(block.size())) {
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = static_cast<char>((written / 4096 + i * 31) & 0xFF);
            std::fwrite(block.data(), 1, block.size(), out);
        }
        std::fclose(out);
        server = std::make_unique<LoopbackHttpServer>(
            [path = source](int client, const std::string&) { SendFile(path, client); });
    }
    ~Fixture() {
        server.reset();
        std::filesystem::remove_all(dir);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_RequestMgrDownload(benchmark::State& state) {
    auto& f = Shared();
    long rssBefore = PeakRssKiB();
    for (auto _ : state) {
        std::filesystem::remove(f.target);
        bool done = false;
        bool ok = false;
        RequestMgr::Download(
            f.server->Url("/file.bin"), nullptr,
            [&](const RequestTask::Fragments& fragments, int64_t length) {
                FileUtil::WriteFileStreams(f.target, fragments, length);
            },
            [&](RequestTask& task) {
                ok = task.isDone();
                done = true;
            },
            0);
        while (!done) {
            engine::RunFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!ok || static_cast<int64_t>(std::filesystem::file_size(f.target)) != FILE_SIZE) {
            state.SkipWithError("download failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * FILE_SIZE);
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(PeakRssKiB() - rssBefore) / 1024.0;
}

void BM_CurlCommandLine(benchmark::State& state) {
    auto& f = Shared();
    std::string url = f.server->Url("/file.bin");
    for (auto _ : state) {
        std::filesystem::remove(f.target);
        std::vector<char*> argv = {const_cast<char*>("curl"),
                                   const_cast<char*>("-s"),
                                   const_cast<char*>("-o"),
                                   f.target.data(),
                                   url.data(),
                                   nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("curl not found");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            static_cast<int64_t>(std::filesystem::file_size(f.target)) != FILE_SIZE) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * FILE_SIZE);
}

}  // namespace

BENCHMARK(BM_RequestMgrDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
