#pragma once
// The story details dialog: picture, title, introduction, progress, update
// note, up to three tags, likes and shares; Play (or Resume), Replay, Like,
// Share, the day pass and Close. A story without chapters shows the wish
// state; an interactive story in a free window counts its time down.
//
// The record shown is the catalogue's shared one: voteNum, shareNum and
// limitFreeTime are written in place so every cell sees them.
// Play and a confirmed replay act once per showing of a story; a share is
// reported once per tap, on the first move to the background within 6 s.
#include <array>
#include <cstdint>
#include <string>

#include "gui/GuiTypes.h"
#include "gui/TimerCallback.h"
#include "model/Novel.h"
#include "ui/BaseDialog.h"

namespace gui {
class Controller;
class GComponent;
class GLoader;
class GObject;
}  // namespace gui
struct OnAppPauseEvent;
struct OnAppResumeEvent;

enum class NovelUiType {
    WISH = 0,
    PLAY = 1,
    RESUME = 2,
};

class NovelDetailsView : public BaseDialog {
public:
    static constexpr float FADE_SECONDS = 0.3f;
    static constexpr float SHARE_WINDOW_SECONDS = 6.0f;
    static constexpr float WISH_ALPHA = 0.3f;
    static inline const gui::Color likeBtnPressedColor{229, 103, 231, 255};
    static inline const gui::Color likeBtnNormalColor{255, 255, 255, 255};
    static inline const std::string REPLAY_TITLE = "Do you want to replay the game?";
    static inline const std::string REPLAY_TEXT =
        "You will be back to the beginning of the story.Plots you have played will be deleted. Purchased "
        "items "
        "will be saved.Let's play again to make new choices!";

    // The open dialog, or null.
    static NovelDetailsView* Opened();

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void OnCloseClick() override;

    void InitView(const NovelPtr& novel);
    void UpdateBaseView();
    void UpdateLikeColor();
    void UpdateLikeText();
    void UpdateLimitFreeReadTime();
    void OnAppPause(const OnAppPauseEvent& e);
    void OnAppResume(const OnAppResumeEvent& e);
    void OnForceUpdateNovelDetailViewEvent();

    void OnCloseBtnClick();
    void OnReplayBtnClick();
    void OnLikeBtnClick();
    void OnShareBtnClick();
    void OnPlayBtnClick();
    void DayPassIconClick();

    // "Chapter {0} of {1}".
    static std::string ChapterText(const Novel& novel, int storedIndex);

    NovelPtr novel;
    NovelUiType uiType = NovelUiType::PLAY;
    bool isRecommend = false;
    bool isSharing = false;
    double appPauseStartTime = 0;  // boot clock seconds at the last move to the background
    int appPauseTime = 0;
    gui::Vec2 novelIconSize;

    gui::Controller* c1 = nullptr;
    gui::GObject* closeBtn = nullptr;
    gui::GObject* replayBtn = nullptr;
    gui::GComponent* likeBtn = nullptr;
    gui::GObject* shareBtn = nullptr;
    gui::GComponent* wishBtn = nullptr;
    gui::GComponent* playArea = nullptr;
    gui::GComponent* playBtn = nullptr;
    gui::GObject* playText = nullptr;
    gui::GObject* playTimeTxt = nullptr;
    gui::Controller* playState = nullptr;
    gui::GObject* dayPassBtn = nullptr;
    gui::GObject* actions = nullptr;
    gui::GObject* wishs = nullptr;
    std::array<gui::GComponent*, 3> tags{};
    std::array<gui::GObject*, 3> tagTxts{};
    std::array<gui::GObject*, 3> tagBgs{};
    gui::GLoader* novelIcon = nullptr;
    gui::GObject* title = nullptr;
    gui::GObject* introduce = nullptr;
    gui::GObject* chapterTxt = nullptr;
    gui::GObject* update = nullptr;
    gui::GObject* likeCnt = nullptr;
    gui::GObject* wishCnt = nullptr;
    gui::GObject* shareCnt = nullptr;
    gui::GComponent* ticketOffTimeTagCom = nullptr;

private:
    void EndFreeWindow();
    nlohmann::ordered_json StoryProps() const;
    nlohmann::ordered_json ProgressProps() const;

    gui::TimerCallback countdown;
    // Each showing of a story: Play and the replay confirmation act once for it.
    int showing = 0;
    int playedShowing = -1;
    int replayedShowing = -1;
    int shareTap = 0;
    int reportedShareTap = 0;
};
