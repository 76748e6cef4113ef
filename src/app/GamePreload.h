#pragma once
// The last stage of start-up: sign in again with the last account, start the
// managers, fetch the home catalogue and the story banners, pick the
// recommended story, fetch its details and install its first packages,
// reporting progress as it goes (0.1, 0.2, 0.3, 0.4, 0.4 + 0.6 x the package
// progress, 1).
//
// Model: each step waits, tested once per frame without a time-out, for its
// result. A step that succeeded sets its flag; a failure ends the run through
// the fail callback and keeps the flags, so the retry skips what succeeded.
// The flags and results are cleared after a full success and on a restart
// (ClearTag), so a later start-up runs every step again.
//
// Each run keeps its own step result: an answer for a run that a restart
// replaced reaches only that old run, and a flag is set only by a step of the
// current generation of flags. The package progress can come from the unzip
// worker: it is only stored in the run's latest-value slot, and the routine
// passes it on from the main thread once per frame.
#include <functional>
#include <memory>
#include <string>

#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "model/Novel.h"
#include "model/records/NovelLists.h"

class GamePreload : public engine::Singleton<GamePreload> {
public:
    using Action = std::function<void()>;
    using ProgressAction = std::function<void(float)>;
    using FinishAction = std::function<void(const std::string& dir)>;

    // Trace keys of the step timing.
    static constexpr const char* TRACE_LOGIN = "gameLogin";
    static constexpr const char* TRACE_NOVEL_LIST = "loadNovelList";
    static constexpr const char* TRACE_BANNER_LIST = "loadBannerList";
    static constexpr const char* TRACE_NOVEL_DETAIL = "loadRecommendNovelDetail";
    static constexpr const char* TRACE_NOVEL_ZIP = "loadRecommendNovelZip";
    // The banners the home window shows first.
    static constexpr int BANNER_TYPE_STORY = 1;

    bool isLogin = false;
    bool moduleIsInit = false;
    bool isGetNovelList = false;
    bool moduleIsLaterInit = false;
    bool isGetBannerList = false;
    bool isGetRecommendNovelDetail = false;
    NovelLists novelList;
    Novel recommendNovel;

    // The routine for the caller to run on its scene object. Exactly one of
    // fail or finish ends each run; finish gets the installed directory of
    // the recommended story, empty when nothing was installed.
    engine::Routine PreLoad(Action startHandler, ProgressAction progressHandler, Action failHandler,
                            FinishAction finishHandler);

    // Steps: each calls success or fail exactly once (success at once when its flag is set).
    void GameLogin(Action success, Action fail);
    void GetNovelList(Action success, Action fail);
    void GetBannerList(Action success, Action fail);
    void GetNovelDetail(int novelId, Action success, Action fail);
    void ExecuteModuleInit();
    void ExecuteModuleLaterInit();
    // The stored attribution id when it is a non-zero number, else the
    // catalogue's first recommendation, else -1.
    int GetRecommendNovelId() const;
    // Installs the story's packages up to its first chapter unless the home
    // window showed the recommendation before. Every handler runs on the main thread.
    void LoadRecommendNovelZip(const Novel& novel, ProgressAction progressHandler, Action failHandler,
                               FinishAction finishHandler);

    void TraceStart();
    void TraceEnd(const std::string& key, const std::string& novelId, const std::string& novelName);
    void ClearTag();

private:
    friend class engine::Singleton<GamePreload>;
    GamePreload() = default;

    // Bumped by ClearTag: a step's answer sets its flag only within the generation it started in.
    int generation = 0;
};
