// Installs story packages from the development service (a process of its own
// on loopback) with the app's installer, the main loop paced at 60 frames per
// second as in the app, and in the same run, round by round, with two
// command-line peers on the same package from the same service:
//   checking:  curl | tee archive | md5sum (the sum compared), then bsdtar -xf archive
//   streamed:  curl | bsdtar -xf -   (extracts while bytes arrive and checks nothing)
// Each round runs the three sides in a rotating order after a sync, so disk
// write-back and the machine's other load fall on all of them alike; the
// one-minute load average is read at each round and a round above
// bench::LoadLimit() is counted as flagged. Reported per case: min/median/max
// of the per-round ratios app / peer, each side's median time, the app's peak
// memory above what the process held before the install, its longest
// main-thread frame, and the load. bench/install_bench.sh prints them.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "engine/Hash.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "story/NovelZipLoader.h"
#include "support/BenchSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int NOVEL_ID = 4242;

struct Shape {
    const char* name;
    int binaries;  // pictures and sounds, stored (they do not compress)
    size_t binarySize;
    int scripts;  // chapter scripts, deflated
    size_t scriptSize;
    int folders;  // entries spread over this many folders per kind
    int rounds;
};

// Archives of about 41 MiB in 200 files, 44 MiB in 20,000 files and 457 MiB in 2,000 files.
constexpr Shape FEW_FILES{"41MiB_200files", 160, 256 * 1024, 40, 260 * 1024, 4, 7};
constexpr Shape MANY_FILES{"44MiB_20000files", 16000, 2600, 4000, 2600, 100, 7};
constexpr Shape LARGE{"457MiB_2000files", 1800, 256 * 1024, 200, 256 * 1024, 20, 7};

void WritePackage(const Shape& shape, const std::string& path) {
    std::mt19937_64 rng(7);
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    auto add = [&](const std::string& name, const std::string& data, bool compress) {
        void* copy = std::malloc(std::max<size_t>(1, data.size()));
        std::memcpy(copy, data.data(), data.size());
        zip_source_t* src = zip_source_buffer(za, copy, data.size(), 1);
        zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_OVERWRITE);
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index),
                                 compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 6);
    };
    for (int i = 0; i < shape.binaries; ++i) {
        std::string data(shape.binarySize, '\0');
        for (size_t k = 0; k + 8 <= data.size(); k += 8) {
            uint64_t v = rng();
            std::memcpy(&data[k], &v, 8);
        }
        const std::string folder = std::to_string(i % shape.folders);
        add((i % 2 ? "image/" + folder + "/bg_" : "audio/" + folder + "/snd_") + std::to_string(i) +
                (i % 2 ? ".png" : ".mp3"),
            data, false);
    }
    const char* words[] = {"\"chatType\":2", "\"roleId\":\"1110001\"", "\"content\":\"She looked up.\"",
                           "\"nextId\":"};
    for (int c = 0; c < shape.scripts; ++c) {
        std::string script = "[";
        while (script.size() < shape.scriptSize) {
            script += '{';
            script += words[rng() % 4];
            script += ",\"id\":";
            script += std::to_string(rng() % 100000);
            script += "},";
        }
        script.back() = ']';
        add("chapter/" + std::to_string(c % shape.folders) + "/" + std::to_string(c) + "/chat.json", script,
            true);
    }
    zip_close(za);
}

struct Fixture {
    std::string root;
    std::unique_ptr<bench::DevServiceProcess> service;

    Fixture() {
        char pattern[] = "/tmp/qm_install_bench_XXXXXX";
        root = mkdtemp(pattern);
        service = std::make_unique<bench::DevServiceProcess>(root);
        engine::SetLogToStderr(getenv("QM_BENCH_LOG") != nullptr);
        engine::SetDataDir(root + "/data");
        engine::Preferences::Inst().Open();
    }
    ~Fixture() {
        service.reset();
        fs::remove_all(root);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

struct AppRun {
    bool ok = false;
    double ms = 0, peakMiB = 0, longestFrameMs = 0;
};

AppRun InstallWithApp(const std::string& url, const std::string& md5) {
    AppRun run;
    bench::PeakAboveIdle peak;
    bench::FrameWatch frames;
    const double start = bench::NowMs();
    NovelZipLoader::LoadZip(
        NOVEL_ID, url, md5, nullptr, nullptr,
        [&](int, const std::string&) {
            run.ok = true;
            engine::Loop::Inst().Quit();
        },
        [&](int) { engine::Loop::Inst().Quit(); });
    engine::Loop::Inst().Run(60 * 600);  // paced at 60 frames per second, as the app runs
    run.ms = bench::NowMs() - start;
    run.peakMiB = peak.MiB();
    run.longestFrameMs = frames.LongestMs();
    return run;
}

// curl into tee and md5sum (the sum compared), then bsdtar on the archive.
bench::ChildRun Checking(const std::string& url, const std::string& zip, const std::string& md5,
                         const std::string& out) {
    return bench::RunPipeline("sum=$(curl -s -f '" + url + "' | tee '" + zip +
                              "' | md5sum) && [ \"${sum%% *}\" = " + md5 + " ] && bsdtar -xf '" + zip +
                              "' -C '" + out + "'");
}

// curl straight into bsdtar, which extracts while the bytes arrive.
bench::ChildRun Streamed(const std::string& url, const std::string& out) {
    return bench::RunPipeline("curl -s -f '" + url + "' | bsdtar -xf - -C '" + out + "'");
}

void BM_Install(benchmark::State& state, Shape shape) {
    Fixture& f = Shared();
    const std::string name = std::string("bench_") + shape.name + ".zip";
    const std::string served = f.service->FilesDir() + "/" + name;
    if (!fs::exists(served)) WritePackage(shape, served);
    const std::string md5 = engine::Md5FileHex(served).value_or("");
    const std::string url = f.service->Origin() + "/files/" + name;
    const std::string books = f.root + "/data/books", zip = f.root + "/cli.zip", out = f.root + "/cli";
    std::vector<double> vsChecking, vsStreamed, appMs, checkingMs, streamedMs, appPeak, frames, load;
    int flagged = 0;
    auto clean = [&] {
        fs::remove_all(books);
        fs::remove_all(out);
        fs::remove(zip);
        fs::create_directories(out);
        sync();
    };
    for (auto _ : state) {
        for (int round = -1; round < shape.rounds; ++round) {  // round -1 warms the caches and is not counted
            AppRun app;
            bench::ChildRun checking, streamed;
            const double loadNow = bench::LoadNow();
            for (int k = 0; k < 3; ++k) {
                clean();
                switch ((k + round + 3) % 3) {
                    case 0:
                        app = InstallWithApp(url, md5);
                        break;
                    case 1:
                        checking = Checking(url, zip, md5, out);
                        break;
                    default:
                        streamed = Streamed(url, out);
                        break;
                }
            }
            if (!app.ok || !checking.ok || !streamed.ok) {
                state.SkipWithError(!app.ok ? "the app's install failed" : "a command-line pipeline failed");
                return;
            }
            if (round < 0) continue;
            vsChecking.push_back(app.ms / checking.ms);
            vsStreamed.push_back(app.ms / streamed.ms);
            appMs.push_back(app.ms);
            checkingMs.push_back(checking.ms);
            streamedMs.push_back(streamed.ms);
            appPeak.push_back(app.peakMiB);
            frames.push_back(app.longestFrameMs);
            load.push_back(loadNow);
            if (loadNow > bench::LoadLimit()) ++flagged;
        }
    }
    clean();
    auto put = [&](const std::string& key, const std::vector<double>& values) {
        auto s = bench::SpreadOf(values);
        state.counters[key + "_min"] = s.min;
        state.counters[key + "_median"] = s.median;
        state.counters[key + "_max"] = s.max;
    };
    put("ratio_checking", vsChecking);
    put("ratio_streamed", vsStreamed);
    put("app_ms", appMs);
    put("checking_ms", checkingMs);
    put("streamed_ms", streamedMs);
    put("app_peak_MiB", appPeak);
    put("frame_ms", frames);
    put("load", load);
    state.counters["load_limit"] = bench::LoadLimit();
    state.counters["flagged_rounds"] = flagged;
    state.counters["rounds"] = shape.rounds;
    state.counters["archive_MiB"] = static_cast<double>(fs::file_size(served)) / (1 << 20);
    state.SetLabel(bench::LoadLine());
}

}  // namespace

BENCHMARK_CAPTURE(BM_Install, few_files, FEW_FILES)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Install, many_files, MANY_FILES)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Install, large, LARGE)->Unit(benchmark::kMillisecond)->Iterations(1);
