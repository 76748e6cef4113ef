// A background swap on the reader's stage, as the main thread pays for it:
// the 750 x 1334 JPEG asked through the background cache's asynchronous
// load (answered on a later frame) and drawn once, against the same picture
// loaded synchronously and drawn once. Each iteration uses a fresh copy of
// the file, so neither the cache nor the renderer has seen it before.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "gui/GLoader.h"
#include "gui/GRoot.h"
#include "gui/render/SdlDisplay.h"
#include "gui/render/SdlRenderer.h"
#include "storage/NovelResCacheMgr.h"
#include "support/BenchSupport.h"
#include "ui/ResLoader.h"

namespace {

namespace fs = std::filesystem;

constexpr int WIDTH = 750, HEIGHT = 1334;

// A scene-like picture (sky gradient, sea, noise) saved once as JPEG; copies per iteration.
class Pictures {
public:
    Pictures() {
        dir = fs::temp_directory_path() / ("qm_stage_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 24, SDL_PIXELFORMAT_RGB24);
        auto* px = static_cast<Uint8*>(s->pixels);
        unsigned seed = 7;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int noise = static_cast<int>((seed >> 16) % 24);
                Uint8* p = px + y * s->pitch + x * 3;
                const bool sea = y > HEIGHT * 0.62;
                p[0] = static_cast<Uint8>((sea ? 40 : 200 - y / 10) + noise);
                p[1] = static_cast<Uint8>((sea ? 44 : 120 - y / 20) + noise);
                p[2] = static_cast<Uint8>((sea ? 96 : 90 + x / 20) + noise);
            }
        source = (dir / "scene.jpg").string();
        IMG_SaveJPG(s, source.c_str(), 90);
        SDL_FreeSurface(s);
    }
    ~Pictures() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A new copy, without its ".jpg" (the cache adds it).
    std::string Next() {
        const fs::path stem = dir / ("bg_" + std::to_string(count++));
        fs::copy_file(source, stem.string() + ".jpg", fs::copy_options::overwrite_existing);
        return stem.string();
    }

private:
    fs::path dir;
    std::string source;
    int count = 0;
};

struct Stage {
    Stage() {
        engine::ResetEngineForTests();
        engine::Clock::Install(std::make_unique<engine::VirtualClock>());
        engine::Loop::Inst().SetVirtual(true);
        // Every swap logs the release of the picture before it; keep that out of the timings.
        engine::SetLogToStderr(false);
        ResCacheMgrBase::SetLoaderAllocator([] { return ResLoader::Allocate(); });
        auto made = std::make_shared<gui::GLoader>();
        made->SetSize(WIDTH, HEIGHT);
        made->SetFill(gui::FillType::ScaleFree);
        bg = made.get();
        gui::GRoot::Inst().AddChild(made);
        open = display.OpenOffscreen();
    }
    ~Stage() { ResCacheMgrBase::SetLoaderAllocator(nullptr); }
    gui::SdlDisplay display;
    gui::GLoader* bg = nullptr;
    bool open = false;
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_BackgroundSwapAsync(benchmark::State& state) {
    Stage stage;
    if (!stage.open) {
        state.SkipWithError("no software renderer");
        return;
    }
    Pictures pictures;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = pictures.Next();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        bool answered = false;
        NovelResCacheMgr::Ins().LoadNovelBgResAsync(
            path,
            [&](ResCacheMgrBase::Texture texture) {
                stage.bg->SetTexture(texture);
                answered = true;
            },
            [&] { answered = true; });
        // The frames until the answer: the main thread's share of them is all this costs it.
        while (!answered) engine::Loop::Inst().RunFrame(1.0 / 60);
        stage.display.RenderFrame();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_BackgroundSwapAsync)
    ->UseManualTime()
    ->Iterations(60)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

void BM_BackgroundSwapSync(benchmark::State& state) {
    Stage stage;
    if (!stage.open) {
        state.SkipWithError("no software renderer");
        return;
    }
    Pictures pictures;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = pictures.Next();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        stage.bg->SetTexture(NovelResCacheMgr::Ins().LoadNovelBgRes(path));
        stage.display.RenderFrame();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_BackgroundSwapSync)
    ->UseManualTime()
    ->Iterations(60)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// The renderer's share of memory over 20 distinct stories read one after the
// other: each shows 12 backdrops of its own (every one decoded and drawn),
// then closes as the reader closes a story (the backdrop cache's release of
// all its resources, then home's next drawing). Resident memory after the
// 20th story minus after the first; with nothing let go it grows until the
// byte budget of decoded pictures (96 MiB) holds it: the run with release 0
// skips the release, to show what it frees.
void BM_TwentyStoriesOfPictures(benchmark::State& state) {
    const bool release = state.range(0) != 0;
    Stage stage;
    if (!stage.open) {
        state.SkipWithError("no software renderer");
        return;
    }
    Pictures pictures;
    constexpr int STORIES = 20, BACKDROPS = 12;
    double firstMiB = 0, lastMiB = 0, peakMiB = 0;
    for (auto _ : state) {
        for (int story = 0; story < STORIES; ++story) {
            for (int i = 0; i < BACKDROPS; ++i) {
                stage.bg->SetTexture(NovelResCacheMgr::Ins().LoadNovelBgRes(pictures.Next()));
                stage.display.RenderFrame();
            }
            stage.bg->SetTexture(nullptr);
            if (release) NovelResCacheMgr::Ins().ReleaseAllRes();
            stage.display.RenderFrame();
            malloc_trim(0);
            const double mib = static_cast<double>(bench::StatusKiB("VmRSS")) / 1024.0;
            peakMiB = std::max(peakMiB, mib);
            if (story == 0) firstMiB = mib;
            lastMiB = mib;
        }
    }
    state.counters["after_first_MiB"] = firstMiB;
    state.counters["after_20_minus_first_MiB"] = lastMiB - firstMiB;
    state.counters["highest_MiB"] = peakMiB;
    state.counters["pictures_held"] = static_cast<double>(stage.display.Renderer()->PictureCount());
    state.SetLabel(bench::LoadLine());
}
BENCHMARK(BM_TwentyStoriesOfPictures)
    ->ArgName("release")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
