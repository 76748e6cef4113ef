// Installing a 50 MiB story package from a loopback service (download with
// the app's HTTP layer, md5 on a worker, extraction on a worker, the main
// loop paced at 60 frames per second as in the app) against the command-line
// pipeline on the same package in the same run: curl -o, md5sum, unzip -o.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/Hash.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "story/NovelZipLoader.h"
#include "support/LoopbackHttpServer.h"

namespace fs = std::filesystem;

namespace {

constexpr int NOVEL_ID = 4242;

// A story-shaped package: pictures and sounds that do not compress, stored,
// and chapter scripts that do, deflated; about 50 MiB in all.
std::string MakePackage(const std::string& path) {
    std::mt19937_64 rng(7);
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    auto add = [&](const std::string& name, std::string data, bool compress) {
        void* copy = std::malloc(data.size());
        std::memcpy(copy, data.data(), data.size());
        zip_source_t* src = zip_source_buffer(za, copy, data.size(), 1);
        zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_OVERWRITE);
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 6);
    };
    for (int i = 0; i < 160; ++i) {  // 160 x 256 KiB = 40 MiB of pictures and sounds
        std::string data(256 * 1024, '\0');
        for (size_t k = 0; k + 8 <= data.size(); k += 8) {
            uint64_t v = rng();
            std::memcpy(&data[k], &v, 8);
        }
        add((i % 2 ? "image/bg_" : "audio/snd_") + std::to_string(i) + (i % 2 ? ".png" : ".mp3"), data, false);
    }
    const char* words[] = {"\"chatType\":2", "\"roleId\":\"1110001\"", "\"content\":\"She looked up.\"", "\"nextId\":"};
    for (int c = 0; c < 40; ++c) {  // chapter scripts, about 10 MiB before compression
        std::string script = "[";
        while (script.size() < 260 * 1024) {
            script += "{" + std::string(words[rng() % 4]) + ",\"id\":" + std::to_string(rng() % 100000) + "},";
        }
        script.back() = ']';
        add("chapter/" + std::to_string(c) + "/chat.json", script, true);
    }
    zip_close(za);
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One file, honouring an open-ended "Range" as the service does.
void SendPackage(const std::string& body, int client, const std::string& request) {
    size_t from = 0;
    auto range = request.find("Range: bytes=");
    if (range != std::string::npos) from = std::stoull(request.substr(range + 13));
    std::string head = std::string(from ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n") +
                       "Content-Type: application/zip\r\nConnection: close\r\nContent-Length: " +
                       std::to_string(body.size() - from) + "\r\n\r\n";
    send(client, head.data(), head.size(), MSG_NOSIGNAL);
    for (size_t sent = from; sent < body.size();) {
        ssize_t n = send(client, body.data() + sent, std::min<size_t>(1 << 20, body.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
}

struct Fixture {
    std::string root, packagePath, package, md5, url;
    std::unique_ptr<LoopbackHttpServer> server;

    Fixture() {
        char pattern[] = "/tmp/qm_install_bench_XXXXXX";
        root = mkdtemp(pattern);
        packagePath = root + "/story.zip";
        package = MakePackage(packagePath);
        md5 = engine::Md5Hex(package);
        server = std::make_unique<LoopbackHttpServer>(
            [this](int client, const std::string& request) { SendPackage(package, client, request); });
        url = server->Url("/story.zip");
        engine::SetLogToStderr(false);
        engine::SetDataDir(root + "/data");
        engine::Preferences::Inst().Open();
    }
    ~Fixture() {
        server.reset();
        fs::remove_all(root);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_InstallerDownloadMd5Unzip(benchmark::State& state) {
    Fixture& f = Shared();
    const std::string dir = f.root + "/data/books";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        state.ResumeTiming();
        bool ok = false;
        NovelZipLoader::LoadZip(
            NOVEL_ID, f.url, f.md5, nullptr, nullptr,
            [&](int, const std::string&) {
                ok = true;
                engine::Loop::Inst().Quit();
            },
            [&](int) { engine::Loop::Inst().Quit(); });
        engine::Loop::Inst().Run(60 * 120);  // paced at 60 frames per second, as the app runs
        if (!ok) state.SkipWithError("install failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.package.size()));
}

void BM_CommandLineCurlMd5sumUnzip(benchmark::State& state) {
    Fixture& f = Shared();
    const std::string zip = f.root + "/cli.zip", out = f.root + "/cli";
    const std::string command = "curl -s -o " + zip + " " + f.url + " && md5sum " + zip + " > /dev/null && unzip -o -q " +
                                zip + " -d " + out;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::remove(zip);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("command-line pipeline failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.package.size()));
}

}  // namespace

BENCHMARK(BM_InstallerDownloadMd5Unzip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CommandLineCurlMd5sumUnzip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

