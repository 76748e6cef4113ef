// Loading and walking a generated 5,000-chat chapter with the chapter manager
// (read and parse both files, the id list, the stored chapter index; then
// every chat in turn, its range test and its resume point stored, taking the
// first option at each choice) against nlohmann::json::parse of the same two
// files read from disk, in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "story/ChapterMgr.h"
#include "story/NovelMgr.h"

namespace fs = std::filesystem;

namespace {

constexpr int CHATS = 5000;
constexpr int FIRST_ID = 100000;

// A chapter shaped like the sample stories': mostly speech and narration,
// a choice every 50 chats whose options rejoin the list, now and then a
// score or a score range, and chats of every field form.
void WriteChapter(const std::string& dir) {
    std::mt19937 rng(11);
    nlohmann::json chats = nlohmann::json::object(), selects = nlohmann::json::object();
    const char* roles[] = {"1110001", "1110002", "1110003", ""};
    int select = 1;
    for (int i = 0; i < CHATS; ++i) {
        const std::string id = std::to_string(FIRST_ID + i);
        nlohmann::json chat = {
            {"chat_type", i % 7 == 0 ? 1 : 2},
            {"select_id", 0},
            {"scene_bg_around", "0"},
            {"scene_bg_motion", 0},
            {"role_id", roles[rng() % 4]},
            {"face_id", rng() % 3 ? "neutral" : "smile"},
            {"content", "Line " + id + ": the lamp room is at the top of a hundred and twelve steps."},
            {"scene_bg_id", "harbor_dusk"},
            {"bgm_id", "bgm_harbor"},
            {"sound_id", ""},
            {"next_id", ""},
            {"toast", ""},
            {"cloth_id", ""},
            {"mind", "0"},
            {"scene_chat_distance", ""},
            {"scene_effect", "0"},
            {"shock_duration", ""}};
        if (i % 50 == 49 && i + 3 < CHATS) {
            chat["select_id"] = select;
            nlohmann::json options = nlohmann::json::object();
            for (int k = 1; k <= 3; ++k)
                options["00" + std::to_string(k)] = {{"content", "Option " + std::to_string(k)},
                                                     {"next_id", std::to_string(FIRST_ID + i + 1)},
                                                     {"price", k == 3 ? "12" : ""},
                                                     {"sound_id", "snd_click"}};
            selects[std::to_string(select++)] = options;
        }
        if (i % 40 == 5) chat["score"] = i % 80 == 5 ? nlohmann::json("2") : nlohmann::json(1);
        if (i % 40 == 20) chat["score_range"] = "0-";
        chats[id] = chat;
    }
    fs::create_directories(dir + "/data");
    std::ofstream(dir + "/data/cp_chat_00.json") << chats.dump(1);
    std::ofstream(dir + "/data/cp_select_00.json") << selects.dump(1);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Fixture {
    std::string root, dir;
    Fixture() {
        char pattern[] = "/tmp/qm_chapter_bench_XXXXXX";
        root = mkdtemp(pattern);
        engine::SetLogToStderr(false);
        engine::SetDataDir(root + "/data");
        engine::Preferences::Inst().Open();
        dir = root + "/data/books/novel_77";
        WriteChapter(dir);
        auto novel = std::make_shared<Novel>();
        novel->id = 77;
        novel->latestChapter = 0;
        NovelMgr::Inst().SwitchNovel(novel, dir);
    }
    ~Fixture() { fs::remove_all(root); }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

int Walk(ChapterMgr& mgr) {
    int shown = 0;
    for (auto chat = mgr.GetNextChat(""); chat;) {
        ++shown;
        std::string next;
        if (ChapterMgr::IsHadOption(chat)) {
            auto options = mgr.GetOptionsBySelectId(std::to_string(chat->selectId));
            if (options && !options->empty()) next = options->front().nextId;
        }
        chat = mgr.GetNextChat(next);
    }
    return shown;
}

void BM_ChapterMgrLoad(benchmark::State& state) {
    Shared();
    ChapterMgr& mgr = ChapterMgr::Inst();
    for (auto _ : state) {
        mgr.ResetCurrentChat();
        if (!mgr.InitNextChapterConfig()) state.SkipWithError("the chapter did not load");
    }
}

void BM_ChapterMgrLoadAndWalk(benchmark::State& state) {
    Shared();
    ChapterMgr& mgr = ChapterMgr::Inst();
    for (auto _ : state) {
        mgr.ResetCurrentChat();
        if (!mgr.InitNextChapterConfig()) state.SkipWithError("the chapter did not load");
        if (Walk(mgr) != CHATS) state.SkipWithError("the walk missed chats");
    }
    state.SetItemsProcessed(state.iterations() * CHATS);
}

void BM_NlohmannParseOfTheFiles(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        auto chats = nlohmann::json::parse(ReadAll(f.dir + "/data/cp_chat_00.json"));
        auto selects = nlohmann::json::parse(ReadAll(f.dir + "/data/cp_select_00.json"));
        benchmark::DoNotOptimize(chats);
        benchmark::DoNotOptimize(selects);
    }
}

}  // namespace

BENCHMARK(BM_ChapterMgrLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ChapterMgrLoadAndWalk)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_NlohmannParseOfTheFiles)->Unit(benchmark::kMillisecond)->MinTime(1.0);
