// Streams a 200 MiB file from the development service (its own process on
// loopback) to disk through RequestMgr::DownloadTo, the fragments going from
// the network thread to the file (written and hashed on the pool) as the
// installer sends them, the md5
// known at the end; the main loop paced at 60 frames per
// second; and in the same run, pair by pair in alternating order, with a
// peer that hashes too: `curl | tee file | md5sum`. The one-minute load
// average is read at each pair and a pair above bench::LoadLimit() is counted
// as flagged. bench/download_bench.sh prints time ratio, memory and load.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Loop.h"
#include "net/RequestMgr.h"
#include "storage/DownloadFile.h"
#include "support/BenchSupport.h"

namespace {

constexpr int64_t FILE_SIZE = 200LL * 1024 * 1024;
constexpr int ROUNDS = 7;

struct Fixture {
    std::string root, target, url;
    std::unique_ptr<bench::DevServiceProcess> service;

    Fixture() {
        engine::SetLogToStderr(false);
        char pattern[] = "/tmp/qm_download_bench_XXXXXX";
        root = mkdtemp(pattern);
        service = std::make_unique<bench::DevServiceProcess>(root);
        target = root + "/out.bin";
        const std::string source = service->FilesDir() + "/bench_200MiB.bin";
        std::FILE* out = std::fopen(source.c_str(), "wb");
        std::vector<char> block(1024 * 1024);
        for (int64_t written = 0; written < FILE_SIZE; written += static_cast<int64_t>(block.size())) {
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = static_cast<char>((written / 4096 + i * 31) & 0xFF);
            std::fwrite(block.data(), 1, block.size(), out);
        }
        std::fclose(out);
        url = service->Origin() + "/files/bench_200MiB.bin";
    }
    ~Fixture() {
        service.reset();
        std::filesystem::remove_all(root);
    }
};

struct AppRun {
    bool ok = false;
    double ms = 0, peakMiB = 0;
};

AppRun DownloadWithApp(const Fixture& f) {
    AppRun run;
    bench::PeakAboveIdle peak;
    const double start = bench::NowMs();
    auto received = std::make_shared<int64_t>(0);  // the network thread's
    auto file = std::make_shared<DownloadFile>(f.target);
    std::shared_ptr<RequestTask> task;
    task = RequestMgr::DownloadTo(
        f.url, nullptr,
        [file, received](RequestTask::Bytes&& fragment, long, std::shared_ptr<void> hold) {
            *received += static_cast<int64_t>(fragment.size());
            std::vector<RequestTask::Bytes> fragments;
            fragments.push_back(std::move(fragment));
            file->Append(std::move(fragments), *received, std::move(hold));
        },
        [&](RequestTask& finished) {
            run.ok = finished.isDone();
            // The download ends when its last byte is on disk and its md5 known.
            file->Finish([&](engine::Result<DownloadFile::Digest> digest) {
                run.ok = run.ok && digest.Ok();
                engine::Loop::Inst().Quit();
            });
        },
        0);
    engine::Loop::Inst().Run(60 * 600);
    task.reset();
    run.ms = bench::NowMs() - start;
    run.peakMiB = peak.MiB();
    run.ok = run.ok && static_cast<int64_t>(std::filesystem::file_size(f.target)) == FILE_SIZE;
    return run;
}

void BM_Download(benchmark::State& state) {
    Fixture f;
    std::vector<double> ratio, appMs, curlMs, appPeak, load;
    int flagged = 0;
    for (auto _ : state) {
        for (int round = -1; round < ROUNDS; ++round) {  // round -1 warms up and is not counted
            AppRun app;
            bench::ChildRun curl;
            const double loadNow = bench::LoadNow();
            for (int k = 0; k < 2; ++k) {
                std::filesystem::remove(f.target);
                sync();
                if ((k + round) % 2 == 0)
                    app = DownloadWithApp(f);
                else
                    curl = bench::RunPipeline("curl -s -f '" + f.url + "' | tee '" + f.target +
                                              "' | md5sum >/dev/null");
            }
            if (!app.ok || !curl.ok) {
                state.SkipWithError(!app.ok ? "the app's download failed" : "curl failed");
                return;
            }
            if (round < 0) continue;
            ratio.push_back(app.ms / curl.ms);
            appMs.push_back(app.ms);
            curlMs.push_back(curl.ms);
            appPeak.push_back(app.peakMiB);
            load.push_back(loadNow);
            if (loadNow > bench::LoadLimit()) ++flagged;
        }
    }
    std::filesystem::remove(f.target);
    auto put = [&](const std::string& key, const std::vector<double>& values) {
        auto s = bench::SpreadOf(values);
        state.counters[key + "_min"] = s.min;
        state.counters[key + "_median"] = s.median;
        state.counters[key + "_max"] = s.max;
    };
    put("ratio", ratio);
    put("app_ms", appMs);
    put("curl_ms", curlMs);
    put("app_peak_MiB", appPeak);
    put("load", load);
    state.counters["load_limit"] = bench::LoadLimit();
    state.counters["flagged_rounds"] = flagged;
    state.counters["rounds"] = ROUNDS;
    state.SetLabel(bench::LoadLine());
}

}  // namespace

BENCHMARK(BM_Download)->Unit(benchmark::kMillisecond)->Iterations(1);
