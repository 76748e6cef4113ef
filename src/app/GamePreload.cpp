#include "app/GamePreload.h"

#include <atomic>
#include <charconv>
#include <nlohmann/json.hpp>

#include "account/GameDataMgr.h"
#include "account/LoginControl.h"
#include "app/ModuleInit.h"
#include "engine/Worker.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "model/GameData.h"
#include "platform/SensorsService.h"
#include "platform/TimeLog.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/NovelZipLoader.h"

namespace {

enum class StepResult { Pending, Succeeded, Failed };

// What one run of the routine keeps; shared with the step callbacks, which may
// answer after the routine was stopped.
struct RunState {
    StepResult result = StepResult::Pending;
    std::string dir;
    // The package progress, stored by its handler, passed on by the routine.
    engine::ProgressSlot packageProgress;
    std::atomic<bool> packageProgressNew{false};
};

// The value of a whole decimal number text, or none.
std::optional<int> WholeNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

engine::Routine GamePreload::PreLoad(Action startHandler, ProgressAction progressHandler, Action failHandler,
                                     FinishAction finishHandler) {
    auto run = std::make_shared<RunState>();
    auto progress = [&progressHandler](float p) {
        if (progressHandler) progressHandler(p);
    };
    auto fail = [&failHandler] {
        if (failHandler) failHandler();
    };
    auto finish = [&finishHandler](const std::string& dir) {
        if (finishHandler) finishHandler(dir);
    };
    auto succeeded = [run] { run->result = StepResult::Succeeded; };
    auto failed = [run] { run->result = StepResult::Failed; };
    // Awaited conditions hold a plain pointer (the run stays alive in this
    // frame): GCC 12 destroyed an owning capture of a co_await temporary twice.
    RunState* state = run.get();
    auto known = [state] { return state->result != StepResult::Pending; };

    if (startHandler) startHandler();
    run->result = StepResult::Pending;
    GameLogin(succeeded, failed);
    co_await engine::WaitUntil{known};
    if (run->result == StepResult::Failed) {
        fail();
        co_return;
    }

    ExecuteModuleInit();
    progress(0.1f);
    TraceStart();
    run->result = StepResult::Pending;
    GetNovelList(succeeded, failed);
    co_await engine::WaitUntil{known};
    if (run->result == StepResult::Failed) {
        fail();
        co_return;
    }

    TraceEnd(TRACE_NOVEL_LIST, "", "");
    ExecuteModuleLaterInit();
    progress(0.2f);
    TraceStart();
    run->result = StepResult::Pending;
    GetBannerList(succeeded, failed);
    co_await engine::WaitUntil{known};
    if (run->result == StepResult::Failed) {
        fail();
        co_return;
    }

    TraceEnd(TRACE_BANNER_LIST, "", "");
    progress(0.3f);
    const int novelId = GetRecommendNovelId();
    if (novelId == -1) {
        progress(1);
        finish("");
        ClearTag();
        co_return;
    }
    TraceStart();
    run->result = StepResult::Pending;
    GetNovelDetail(novelId, succeeded, failed);
    co_await engine::WaitUntil{known};
    if (run->result == StepResult::Failed) {
        fail();
        co_return;
    }

    TraceEnd(TRACE_NOVEL_DETAIL, "", "");
    progress(0.4f);
    run->result = StepResult::Pending;
    LoadRecommendNovelZip(
        recommendNovel,
        [run](float p) {
            run->packageProgress.Store(p);
            run->packageProgressNew = true;
        },
        failed,
        [run](const std::string& dir) {
            run->dir = dir;
            run->result = StepResult::Succeeded;
        });
    // The package progress reaches the caller from here, on the main thread.
    co_await engine::WaitUntil{[state, &progress] {
        if (state->packageProgressNew.exchange(false)) progress(0.4f + 0.6f * state->packageProgress.Load());
        return state->result != StepResult::Pending;
    }};
    if (run->result == StepResult::Failed) {
        fail();
        co_return;
    }

    progress(1);
    finish(run->dir);
    ClearTag();
}

void GamePreload::GameLogin(Action success, Action fail) {
    if (isLogin) {
        success();
        return;
    }
    std::optional<AccountData> account = GameDataMgr::GetLastAccountData();
    if (!account) {
        isLogin = true;
        success();
        return;
    }
    TraceStart();
    GameData::Inst().accountData = *account;
    const int started = generation;
    LoginControl::Login(
        [this, started, success](std::shared_ptr<LoginData>) {
            TraceEnd(TRACE_LOGIN, "", "");
            if (started == generation) isLogin = true;
            success();
        },
        [fail](const std::string&) { fail(); }, true);
}

void GamePreload::GetNovelList(Action success, Action fail) {
    if (isGetNovelList) {
        success();
        return;
    }
    const int started = generation;
    HomeControl::GetNovelList(
        [this, started, success](std::shared_ptr<NovelLists> lists) {
            if (started == generation) {
                novelList = lists ? *lists : NovelLists{};
                isGetNovelList = true;
            }
            success();
        },
        [fail](const std::string&) { fail(); });
}

void GamePreload::GetBannerList(Action success, Action fail) {
    if (isGetBannerList) {
        success();
        return;
    }
    const int started = generation;
    HomeControl::GetBannerList(
        BANNER_TYPE_STORY,
        [this, started, success](std::shared_ptr<BannerList>) {
            if (started == generation) isGetBannerList = true;
            success();
        },
        [fail](const std::string&) { fail(); });
}

void GamePreload::GetNovelDetail(int novelId, Action success, Action fail) {
    if (isGetRecommendNovelDetail) {
        success();
        return;
    }
    const int started = generation;
    HomeControl::GetNovelDetail(
        novelId,
        [this, started, success](std::shared_ptr<Novel> novel) {
            if (started == generation) {
                if (!novel) novel = std::make_shared<Novel>();
                recommendNovel = *novel;
                isGetRecommendNovelDetail = true;
                // The home window offers it once.
                HomeData::Inst().SetRecommendNovel(novel);
            }
            success();
        },
        [fail](const std::string&) { fail(); });
}

void GamePreload::ExecuteModuleInit() {
    if (moduleIsInit) return;
    ModuleInit::Init();
    moduleIsInit = true;
}

void GamePreload::ExecuteModuleLaterInit() {
    if (moduleIsLaterInit) return;
    ModuleInit::LaterInit();
    moduleIsLaterInit = true;
}

int GamePreload::GetRecommendNovelId() const {
    // Story ids are positive; any other number cannot name a story, and -1 means "none".
    const std::optional<int> attributed =
        WholeNumber(LocalStorage::GetString(LocalStorageKeys::AF_RECOMMEND_NOVEL_ID));
    if (attributed && *attributed > 0) return *attributed;
    const RecommendNovelList& recommend = novelList.recommend;
    if (recommend.count > 0 && !recommend.list.empty() && recommend.list.front())
        return recommend.list.front()->id;
    return -1;
}

void GamePreload::LoadRecommendNovelZip(const Novel& novel, ProgressAction progressHandler,
                                        Action failHandler, FinishAction finishHandler) {
    if (LocalStorage::GetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, false)) {
        if (progressHandler) progressHandler(1);
        if (finishHandler) finishHandler("");
        return;
    }
    TraceStart();
    const int id = novel.id;
    const std::string title = novel.title;
    NovelZipLoader::LoadNovel(
        novel.id, novel.title, novel.novelVersion, novel.chapter, 0, novel.md5, novel.dataUrl, novel.dataMd5,
        nullptr,
        [progressHandler](int, float p) {
            if (progressHandler) progressHandler(p);
        },
        [this, id, title, progressHandler, finishHandler](int, const std::string& dir) {
            if (progressHandler) progressHandler(1);
            if (finishHandler) finishHandler(dir);
            TraceEnd(TRACE_NOVEL_ZIP, std::to_string(id), title);
        },
        [failHandler](int) {
            if (failHandler) failHandler();
        });
}

void GamePreload::TraceStart() {
    TimeLog::BeginSection();
}

void GamePreload::TraceEnd(const std::string& key, const std::string& novelId, const std::string& novelName) {
    const double duration = TimeLog::EndSection();
    nlohmann::ordered_json properties;
    properties["type"] = key;
    properties["duration"] = duration;
    properties["novelId"] = novelId;
    properties["novel_name"] = novelName;
    SensorsService::Track("startup_loading_page_time_detail", properties);
}

void GamePreload::ClearTag() {
    ++generation;
    isLogin = false;
    moduleIsInit = false;
    isGetNovelList = false;
    moduleIsLaterInit = false;
    isGetBannerList = false;
    isGetRecommendNovelDetail = false;
    novelList = NovelLists{};
    recommendNovel = Novel{};
}
