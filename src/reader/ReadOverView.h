#pragma once
// The end page of all three readers: the cover of the story recommended next
// (or of the finished one), Replay (after a confirmation, the finished story
// restarts through its own kind's manager and the page closes), Home (back to
// the home window through that manager), Share (the app's share sentence and
// store link) and Play (the recommended story, shown only when there is one;
// it is kept before the return to the home window closes every view, this
// page too). The opening reader calls InitView with its kind. Main thread only.
#include "model/Novel.h"
#include "ui/BaseDialog.h"

namespace gui {
class GComponent;
class GLoader;
class GObject;
}  // namespace gui
class NovelMgr;

class ReadOverView : public BaseDialog {
public:
    static constexpr const char* VIEW_NAME = "ReadOverView";
    static inline const std::string REPLAY_TITLE = "Do you want to replay the game?";
    static inline const std::string REPLAY_TEXT =
        "You will be back to the beginning of the story.Plots you have played will be deleted. Purchased "
        "items will be saved.Let's play again to make new choices!";

    gui::GObject* replayBtn = nullptr;
    gui::GObject* homeBtn = nullptr;
    gui::GObject* shareBtn = nullptr;
    gui::GObject* playBtn = nullptr;
    gui::GComponent* iconMask = nullptr;
    gui::GLoader* bookIcon = nullptr;
    NovelPtr novel;
    NovelPtr recommendNovel;
    NovelType type = NovelType::Interactive;

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    // Opens the page by name and sets it up for a reader of that kind.
    static void Open(NovelType kind);
    void InitView(NovelType kind);
    virtual void InitData();
    virtual void ReturnToStore();
    virtual void RestartNowNovel();

    void OnClickReplayBtn();
    void OnClickHomeBtn();
    void OnClickShareBtn();
    void OnClickPlayBtn();

    // The manager of a story kind.
    static ::NovelMgr& MgrOf(NovelType kind);

private:
    std::string RecommendTitle() const;
    void TrackWithRecommend(const std::string& eventName) const;
};
