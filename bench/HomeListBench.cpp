// A scrolling frame of a Stories tab of 20 sections of 50 stories: each
// section the real "Home" section layout whose horizontal list holds story
// cells filled by NovelItem::InitView, the sections stacked in one vertically
// scrolled container of the design size. With virtual lists, as the tab
// builds them, a section makes cells only for the stories in view and refills
// them as it scrolls; the other run creates all 1000 cells. One frame: the
// container moves 40 px (back up at the end), the section in mid-screen moves
// 60 px sideways, the loop runs a frame and the software renderer draws it.
// Covers stay on the placeholder picture: no service is involved. Also
// counted: the cells alive, and the time and memory building the tab took.
// The window variant times each frame in a real window (bench/window_bench.sh
// runs this program under its own Xvfb display).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "gui/FontManager.h"
#include "gui/GList.h"
#include "gui/GRoot.h"
#include "gui/ScrollPane.h"
#include "gui/UIPackage.h"
#include "gui/render/SdlDisplay.h"
#include "home/HomeView.h"
#include "home/NovelItem.h"
#include "support/BenchSupport.h"
#include "ui/ResLoader.h"

namespace {

namespace fs = std::filesystem;

constexpr int SECTIONS = 20;
constexpr int STORIES = 50;
constexpr float STEP_Y = 40;
constexpr float STEP_X = 60;

const char* const CATEGORIES[] = {"Romance", "Mystery,Romance", "Fantasy", "Drama", "Adventure,Drama"};

struct Tab {
    std::string root;
    std::shared_ptr<ResLoader> loader = std::make_shared<ResLoader>();
    std::vector<std::vector<NovelPtr>> stories;
    std::vector<gui::GList*> lists;
    std::shared_ptr<gui::GComponent> container;
    double buildMs = 0;
    double buildMiB = 0;  // peak memory of building the tab, above what was held before
    float sectionHeight = 1;

    explicit Tab(bool isVirtual) {
        char pattern[] = "/tmp/qm_home_list_bench_XXXXXX";
        root = mkdtemp(pattern);
        engine::ResetEngineForTests();
        engine::SetLogToStderr(false);
        engine::Clock::Install(std::make_unique<engine::VirtualClock>());
        engine::Loop::Inst().SetVirtual(true);
        engine::SetDataDir(root + "/data");
        engine::Preferences::Inst().Open();
        gui::GRoot::Inst().Reset();
        gui::FontManager::Inst().RegisterDefaultFromSettings();
        gui::UIPackage::AddPackage("UI/Base");
        gui::UIPackage::AddPackage("UI/Home");
        HomeView::RegisterCellClasses();
        for (int s = 0; s < SECTIONS; ++s) {
            std::vector<NovelPtr> section;
            for (int i = 0; i < STORIES; ++i) {
                auto novel = std::make_shared<Novel>();
                novel->id = 1000 + s * STORIES + i;
                novel->title = "Story " + std::to_string(novel->id) + " of the lantern coast";
                novel->category = CATEGORIES[(s + i) % 5];
                novel->latestChapter = 10;
                section.push_back(novel);
            }
            stories.push_back(std::move(section));
        }

        const bench::PeakAboveIdle peak;
        const double start = bench::NowMs();
        container = std::make_shared<gui::GComponent>();
        container->SetSize(750, 1334);
        container->SetupOverflow(gui::OverflowType::Scroll, gui::ScrollType::Vertical);
        float y = 0;
        for (int s = 0; s < SECTIONS; ++s) {
            auto section = std::dynamic_pointer_cast<gui::GComponent>(
                gui::UIPackage::CreateObject("Home", "NovelsItem"));
            auto* list = section ? section->GetChild<gui::GList>("list") : nullptr;
            if (!list) continue;
            section->SetXY(0, y);
            sectionHeight = section->Height();
            y += sectionHeight;
            const std::string name = "Section " + std::to_string(s + 1);
            if (isVirtual) list->SetVirtual();
            list->itemRenderer = [this, s, name](int i, gui::GObject* cell) {
                if (auto* item = dynamic_cast<NovelItem*>(cell))
                    item->InitView(stories[s][static_cast<size_t>(i)], loader, name, std::nullopt);
            };
            list->SetNumItems(STORIES);
            lists.push_back(list);
            container->AddChild(section);
        }
        gui::GRoot::Inst().AddChild(container);
        engine::Loop::Inst().RunFrame();
        buildMs = bench::NowMs() - start;
        buildMiB = peak.MiB();
    }
    ~Tab() {
        gui::GRoot::Inst().Reset();
        gui::UIPackage::RemoveAllPackages();
        engine::ResetEngineForTests();
        fs::remove_all(root);
    }

    int Cells() const {
        int n = 0;
        for (gui::GList* list : lists) n += list->NumChildren();
        return n;
    }
    // One scrolled frame; down the tab and back to the top when it reaches the end.
    void Frame() {
        gui::ScrollPane* pane = container->GetScrollPane();
        const float next = pane->PosY() + STEP_Y;
        pane->SetPosY(next > pane->OverlapHeight() ? 0 : next, false);
        const size_t middle = static_cast<size_t>((pane->PosY() + container->Height() / 2) / sectionHeight);
        if (middle < lists.size()) {
            gui::ScrollPane* row = lists[middle]->GetScrollPane();
            const float x = row->PosX() + STEP_X;
            row->SetPosX(x > row->OverlapWidth() ? 0 : x, false);
        }
        engine::Loop::Inst().RunFrame();
    }
};

void BM_HomeScrollFrame(benchmark::State& state) {
    const bool isVirtual = state.range(0) != 0;
    Tab tab(isVirtual);
    gui::SdlDisplay display;
    if (!display.OpenOffscreen()) {
        state.SkipWithError("no software renderer");
        return;
    }
    display.RenderFrame();  // decode pictures and render text once
    int maxCells = tab.Cells();
    for (auto _ : state) {
        tab.Frame();
        display.RenderFrame();
        maxCells = std::max(maxCells, tab.Cells());
    }
    state.SetLabel(isVirtual ? "virtual cells" : "every cell created");
    state.counters["cells"] = maxCells;
    state.counters["build_ms"] = tab.buildMs;
    state.counters["build_MiB"] = tab.buildMiB;
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HomeScrollFrame)->ArgName("virtual")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same frame without drawing: the lists' own work as they scroll.
void BM_HomeScrollFrameWithoutDrawing(benchmark::State& state) {
    const bool isVirtual = state.range(0) != 0;
    Tab tab(isVirtual);
    for (auto _ : state) tab.Frame();
    state.SetLabel(isVirtual ? "virtual cells" : "every cell created");
    state.counters["cells"] = tab.Cells();
}
BENCHMARK(BM_HomeScrollFrameWithoutDrawing)
    ->ArgName("virtual")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The scrolling frame in a real window (DISPLAY, e.g. Xvfb: SDL's choice of
// renderer, each frame presented), timed one by one: the spread of frame
// times is what a reader sees, so p50/p99/max and the frames over 16.7 and
// 33 ms are reported (with the machine's load) rather than a mean.
void BM_HomeScrollFrameInWindow(benchmark::State& state) {
    Tab tab(true);
    gui::SdlDisplay display;
    if (!display.OpenWindow("HomeListBench", 450, 800)) {
        state.SkipWithError("no window (set DISPLAY, e.g. under Xvfb)");
        return;
    }
    display.RenderFrame();
    std::vector<double> ms, cpu;
    for (auto _ : state) {
        const double start = bench::NowMs(), startCpu = ThreadCpuMs();
        tab.Frame();
        display.RenderFrame();
        ms.push_back(bench::NowMs() - start);
        cpu.push_back(ThreadCpuMs() - startCpu);
    }
    auto at = [](std::vector<double> v, double p) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[static_cast<size_t>(p * (v.size() - 1))];
    };
    state.counters["p50_ms"] = at(ms, 0.5);
    state.counters["p99_ms"] = at(ms, 0.99);
    state.counters["max_ms"] = at(ms, 1);
    // The wall time holds the present's wait for the display's refresh; this is the main thread's own.
    state.counters["cpu_p50_ms"] = at(cpu, 0.5);
    state.counters["cpu_p99_ms"] = at(cpu, 0.99);
    state.counters["cpu_max_ms"] = at(cpu, 1);
    state.counters["over_16.7"] =
        static_cast<double>(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 16.7; }));
    state.counters["over_33"] =
        static_cast<double>(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 33; }));
    state.counters["cells"] = tab.Cells();
    state.SetLabel(bench::LoadLine());
}
BENCHMARK(BM_HomeScrollFrameInWindow)->Iterations(600)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace
