// One preferences write as the reader makes them at every line (a plain
// write) and as a purchase's credit makes them (a transaction), in a real
// store file on disk. A plain write waits for no flush; a transaction's
// commit waits for the disk, so the pair shows what a flush costs here.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Log.h"
#include "engine/Preferences.h"

namespace {

class Store {
public:
    Store() {
        engine::SetLogToStderr(false);
        char pattern[] = "/tmp/qm-preferences-bench-XXXXXX";
        root_ = mkdtemp(pattern);
        engine::Preferences::Inst().Open(root_ + "/preferences.db");
    }
    ~Store() {
        engine::Preferences::Inst().Close();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

private:
    std::string root_;
};

void BM_PlainWrite(benchmark::State& state) {
    Store store;
    auto& prefs = engine::Preferences::Inst();
    int line = 10000;
    for (auto _ : state) benchmark::DoNotOptimize(prefs.SetString("novel_101_line", std::to_string(++line)));
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMicrosecond);

void BM_TransactionWrite(benchmark::State& state) {
    Store store;
    auto& prefs = engine::Preferences::Inst();
    int balance = 0;
    for (auto _ : state) {
        prefs.BeginTransaction();
        prefs.SetString("diamonds", std::to_string(++balance));
        prefs.SetString("order_ids", std::to_string(balance));
        benchmark::DoNotOptimize(prefs.CommitTransaction());
    }
}
BENCHMARK(BM_TransactionWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
