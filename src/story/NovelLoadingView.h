#pragma once
// The full-screen loading view between a tap on Play and the reader: the
// story's picture, the loading bar, a status line, and a back button.
//
// Model: SetInfo starts one loading run (a routine of the view): an
// interactive story's record is refreshed from the service first, then the
// manager of the story's kind installs its packages, then, 0.3 s after the
// bar is full, that manager enters its reader (which closes every view, this
// one included). A failure offers "Retry", which runs the whole routine again.
// Back aborts the download, fades out and closes the view.
//
// Invariants:
// - Once the user left or the view is destroyed (isDestroy), no late callback
//   of the service, the installer or the retry message does anything; the
//   callbacks hold the view's life token rather than the view.
// - The install progress may arrive on the unzip worker: it is only stored
//   in the run's progress slot, and the routine puts it on the bar from the
//   main thread once per frame.
// - Every kind is opened through NovelMgr::Inst; the view picks the manager
//   by the story's kind. A kind that is none of the three gets the failure
//   message, so Back and Retry stay the ways out.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Routine.h"
#include "gui/TimerCallback.h"
#include "model/Novel.h"
#include "ui/BaseView.h"

namespace gui {
class GButton;
class GLoader;
class GObject;
}  // namespace gui
class LoadingProgressCom;
class NovelMgr;

class NovelLoadingView : public BaseView {
public:
    static constexpr float FADE_SECONDS = 0.3f;
    static constexpr float DESC_SECONDS = 1.5f;
    static constexpr float ENTER_DELAY_SECONDS = 0.3f;

    static inline const std::string TEXT_CONFIG = "Downloading the config";
    static inline const std::string TEXT_FINISHED = "Now enjoy your love story";
    static inline const std::string TEXT_FAILED = "Failed to load, please try again.";
    static inline const std::string TEXT_RETRY = "Retry";

    NovelLoadingView();

    gui::GObject* bg = nullptr;
    gui::GLoader* icon = nullptr;
    gui::GButton* backBtn = nullptr;
    LoadingProgressCom* progress = nullptr;
    gui::GObject* descTxt = nullptr;
    int novelId = -1;
    NovelPtr novel;
    std::string novelDir;
    bool isDestroy = false;
    std::vector<std::string> descList;

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void OnViewDestroyed() override;

    void SetInfo(const NovelPtr& novel);
    void SetView();
    void LoadNovelBg(const NovelPtr& novel);
    void AdapativeIcon();
    engine::Routine LoadNovel();
    void LoadZip(std::function<void(float)> progressHandler, std::function<void()> failHandler,
                 std::function<void(const std::string& dir)> finishHandler);
    void EnterRead(const std::string& dir);
    void ShowRetry();
    void SetDescTxt(int index);
    void TraceLog(const std::string& key);
    void OpenAnim();
    void CloseAnim();
    void OnClickBackBtn();

    // The manager of a story kind, or null for a kind that is none of the three.
    static NovelMgr* ManagerOf(NovelType type);

private:
    struct Life {
        bool left = false;
    };
    void Leave();
    void SetProgress(double value);
    void SetDesc(const std::string& text);

    std::shared_ptr<Life> life = std::make_shared<Life>();
    // The manager asked to open its reader, until it does (and this view closes).
    NovelMgr* entering = nullptr;
    // The status rotations started so far; finishing stops them.
    std::vector<gui::TimerCallback> descTimers;
};
