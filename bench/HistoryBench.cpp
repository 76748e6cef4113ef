// One diamond spend with its record, as a paid choice makes it: the wallet's
// spend, the record appended to "DiamondsConsumeHistory" (read, parsed,
// rewritten whole) and the balance stored, in real preferences on disk. The
// history starts empty or holds 10 000 records; each round restores that
// history (and an empty bought-goods list) first, outside the timing, so
// every spend meets the same length.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "account/Player.h"
#include "economy/ConsumeOrderHistory.h"
#include "economy/DiamondConsumeOrder.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace {

// A history of `count` records like the ones spends leave.
std::string History(int count) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(DiamondConsumeOrder{"3/14/2026 9:26:53 PM", 18, std::to_string(100000 + i), "", 101,
                                           "The Lantern Keeper"}
                           .ToJson());
    return list.dump();
}

void BM_DiamondSpendWithHistory(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    engine::SetLogToStderr(false);
    engine::ResetEngineForTests();
    char pattern[] = "/tmp/qm-history-bench-XXXXXX";
    const std::string root = mkdtemp(pattern);
    engine::SetDataDir(root);
    engine::Preferences::Inst().Open();
    ConsumeOrderHistory::Listen();
    const std::string history = History(records);
    Player& player = Player::Inst();
    int key = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LocalStorage::SetString(LocalStorageKeys::DIAMONDS_CONSUME_HISTORY, history);
        LocalStorage::SetString(LocalStorageKeys::DIAMONDS_CONSUMED, std::string());
        player.Init();  // the bought-goods list is read again, empty
        player.DiamondCnt(1000);
        state.ResumeTiming();
        benchmark::DoNotOptimize(player.ConsumeDiamond(101, std::to_string(key++), 18));
    }
    state.counters["records"] = records;
    state.counters["history bytes"] = static_cast<double>(history.size());
    engine::Preferences::Inst().Close();
    engine::ResetEngineForTests();
    std::filesystem::remove_all(root);
}

// The store's share of it: the same history written once, unchanged.
void BM_HistoryTextStored(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    engine::SetLogToStderr(false);
    engine::ResetEngineForTests();
    char pattern[] = "/tmp/qm-history-bench-XXXXXX";
    const std::string root = mkdtemp(pattern);
    engine::SetDataDir(root);
    engine::Preferences::Inst().Open();
    const std::string history = History(records);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LocalStorage::GetString(LocalStorageKeys::DIAMONDS_CONSUME_HISTORY).size());
        LocalStorage::SetString(LocalStorageKeys::DIAMONDS_CONSUME_HISTORY, history);
    }
    engine::Preferences::Inst().Close();
    engine::ResetEngineForTests();
    std::filesystem::remove_all(root);
}

}  // namespace

BENCHMARK(BM_DiamondSpendWithHistory)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryTextStored)->Arg(10000)->Unit(benchmark::kMillisecond);
