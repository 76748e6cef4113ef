// The catalogue cache at size: a category paged to its end (100, 10,000 and
// 30,000 stories in pages of 21) through HomeData::SetCategoryNovelList
// against the same merge done with a set of ids; a refresh of every cached
// story's show tag with and without day passes; and the local story scan of
// 301 installed stories (against the development service, its own process,
// the main loop paced at 60 frames per second) against `du -s books/`.
// bench/catalogue_bench.sh prints one line per measure.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Preferences.h"
#include "engine/Routine.h"
#include "engine/Settings.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "net/NetConfig.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/BenchSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int ROUNDS = 5;

struct Fixture {
    std::string root;
    Fixture() {
        char pattern[] = "/tmp/qm_catalogue_bench_XXXXXX";
        root = mkdtemp(pattern);
        engine::SetLogToStderr(false);
        engine::SetDataDir(root + "/data");
        engine::Preferences::Inst().Open();
        HomeData::FillSlots();
    }
    ~Fixture() { fs::remove_all(root); }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

std::vector<NovelList> Pages(int stories, bool dayPass) {
    std::vector<NovelList> pages;
    for (int first = 0; first < stories; first += HomeData::PAGE_SIZE) {
        NovelList page;
        page.count = stories;
        page.name = "bench";
        for (int id = first; id < std::min(stories, first + HomeData::PAGE_SIZE); ++id) {
            auto novel = std::make_shared<Novel>();
            novel->id = id + 1;
            novel->dayPass = dayPass ? 1 : 0;
            page.list.push_back(novel);
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

void ResetCatalogue() {
    auto& home = HomeData::Inst();
    home.categoryNovelDic.clear();
    home.categoryNovelPageDic.clear();
    home.allNovelDic.clear();
}

// The cache's own merge, page after page to the end.
double PageWithCache(const std::vector<NovelList>& pages) {
    ResetCatalogue();
    auto& home = HomeData::Inst();
    home.GetCategoryNovelPage("bench");
    const double start = bench::NowMs();
    for (const auto& page : pages) home.SetCategoryNovelList("bench", page);
    return bench::NowMs() - start;
}

// The same work (every story indexed with its show tag, each id kept once
// against the list as it stood before the page) with a set of the ids.
double PageWithIdSet(const std::vector<NovelList>& pages) {
    ResetCatalogue();
    auto& home = HomeData::Inst();
    const double start = bench::NowMs();
    std::vector<NovelPtr> list;
    std::unordered_set<int> ids;
    for (const auto& page : pages) {
        std::vector<NovelPtr> kept;
        for (const auto& novel : page.list) {
            home.AddNovel(novel);
            if (!ids.count(novel->id)) kept.push_back(novel);
        }
        for (const auto& novel : kept) ids.insert(novel->id);
        list.insert(list.end(), kept.begin(), kept.end());
        home.UpdatetCategoryNovelPageIndex("bench", page.count);
    }
    benchmark::DoNotOptimize(list.data());
    return bench::NowMs() - start;
}

void Put(benchmark::State& state, const std::string& key, const std::vector<double>& values) {
    auto s = bench::SpreadOf(values);
    state.counters[key + "_min"] = s.min;
    state.counters[key + "_median"] = s.median;
    state.counters[key + "_max"] = s.max;
}

void BM_CategoryPagedToItsEnd(benchmark::State& state) {
    Shared();
    const int stories = static_cast<int>(state.range(0));
    const auto pages = Pages(stories, false);
    std::vector<double> ratio, cache, set;
    for (auto _ : state) {
        for (int round = 0; round < ROUNDS; ++round) {
            const double a = PageWithCache(pages);
            auto* cached = HomeData::Inst().GetCategoryNovelList("bench");
            if (!cached || cached->size() != static_cast<size_t>(stories)) {
                state.SkipWithError("the category does not hold every story");
                return;
            }
            const double b = PageWithIdSet(pages);
            ratio.push_back(a / b);
            cache.push_back(a);
            set.push_back(b);
        }
    }
    ResetCatalogue();
    Put(state, "ratio", ratio);
    Put(state, "cache_ms", cache);
    Put(state, "idset_ms", set);
    state.counters["stories"] = stories;
    state.SetLabel(bench::LoadLine());
}

// Every cached story's show tag refreshed once (HomeData::UpdateCategoryNovelDic),
// every story holding a day pass, against the same refresh without day passes.
void BM_RefreshWithDayPasses(benchmark::State& state) {
    Shared();
    const int stories = static_cast<int>(state.range(0));
    for (int id = 1; id <= stories; id += 2)
        LocalStorage::SetInt(LocalStorageKeys::GetDayPassBookEndTimeKey(id), 2'000'000'000);
    std::vector<double> ratio, with, without;
    for (auto _ : state) {
        for (int round = 0; round < ROUNDS; ++round) {
            double took[2] = {0, 0};
            for (int passes = 0; passes < 2; ++passes) {
                PageWithCache(Pages(stories, passes == 1));
                const double start = bench::NowMs();
                HomeData::Inst().UpdateCategoryNovelDic();
                took[passes] = bench::NowMs() - start;
            }
            ratio.push_back(took[1] / took[0]);
            with.push_back(took[1]);
            without.push_back(took[0]);
        }
    }
    ResetCatalogue();
    Put(state, "ratio", ratio);
    Put(state, "daypass_ms", with);
    Put(state, "plain_ms", without);
    state.counters["stories"] = stories;
    state.SetLabel(bench::LoadLine());
}

void BM_LocalScan(benchmark::State& state) {
    Fixture& f = Shared();
    constexpr int STORIES = 301, FILES = 20;
    bench::DevServiceProcess service(f.root + "/service");
    NetConfig::ResetForTests();
    engine::Settings::Inst().Set("server.url.production", service.Origin());
    NetConfig::Init();
    const std::string books = f.root + "/data/books";
    for (int id = 1; id <= STORIES; ++id) {
        const std::string dir = books + "/novel_" + std::to_string(id) + "/chapter";
        fs::create_directories(dir);
        for (int k = 0; k < FILES; ++k)
            std::ofstream(dir + "/" + std::to_string(k) + ".json") << std::string(3000, 'x');
    }
    std::vector<double> ratio, app, du;
    int owner = 0;
    for (auto _ : state) {
        for (int round = -1; round < ROUNDS; ++round) {
            double appMs = 0, duMs = 0;
            for (int k = 0; k < 2; ++k) {
                if ((k + round) % 2 == 0) {
                    bool ended = false;
                    const double start = bench::NowMs();
                    HomeControl::GetLocalNovelListAsync(
                        &owner,
                        [&](std::optional<std::vector<NovelPtr>>) {
                            ended = true;
                            engine::Loop::Inst().Quit();
                        },
                        [&] { engine::Loop::Inst().Quit(); });
                    engine::Loop::Inst().Run(60 * 120);
                    appMs = bench::NowMs() - start;
                    if (!ended) {
                        state.SkipWithError("the scan failed");
                        return;
                    }
                } else {
                    auto run = bench::RunChild({"du", "-s", books});
                    if (!run.ok) {
                        state.SkipWithError("du failed");
                        return;
                    }
                    duMs = run.ms;
                }
            }
            if (round < 0) continue;
            ratio.push_back(appMs / duMs);
            app.push_back(appMs);
            du.push_back(duMs);
        }
    }
    NetConfig::ResetForTests();
    Put(state, "ratio", ratio);
    Put(state, "app_ms", app);
    Put(state, "du_ms", du);
    state.counters["stories"] = STORIES;
    state.SetLabel(bench::LoadLine());
}

}  // namespace

BENCHMARK(BM_CategoryPagedToItsEnd)
    ->Arg(100)
    ->Arg(10'000)
    ->Arg(30'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_RefreshWithDayPasses)
    ->Arg(100)
    ->Arg(10'000)
    ->Arg(30'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_LocalScan)->Unit(benchmark::kMillisecond)->Iterations(1);
