/*
 * Shows one story's details and runs its like, share, replay and play actions. InitView stores the
 * story, raises showing and repaints everything; the force-update event takes the same path with
 * the same story. The showing number tells the current display from an earlier one, which keeps
 * repeated taps and late confirmations from acting twice. The story is held by pointer, so votes,
 * shares and countdown seconds are written to the object itself, not to a copy of the dialog's.
 * Callbacks that can outlive the dialog find it through Opened instead of capturing it.
 */
#include "home/NovelDetailsView.h"

#include <algorithm>

#include "account/Player.h"
#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "gui/Controller.h"
#include "gui/GLoader.h"
#include "gui/GTween.h"
#include "gui/Transition.h"
#include "gui/UIPanel.h"
#include "home/EconomyLink.h"
#include "home/HomeData.h"
#include "home/NovelItem.h"
#include "model/AppEvents.h"
#include "model/HomeEvents.h"
#include "model/ReadEvents.h"
#include "net/NetMgr.h"
#include "platform/DataPointMgr.h"
#include "platform/SDKMgr.h"
#include "platform/SensorsAttrs.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "story/NovelMgr.h"
#include "story/NovelUtils.h"
#include "ui/CommonLoadUtil.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

namespace {

// This and SetText accept null, so a widget that the layout lacks is skipped without a check at
// each call.
void Show(gui::GObject* obj, bool visible) {
    if (obj) obj->SetVisible(visible);
}
void SetText(gui::GObject* obj, const std::string& text) {
    if (obj) obj->SetText(text);
}

}  // namespace

// HasInst is asked first, so a late answer that arrives when there is no UIMgr gets null. Callers
// must expect null whenever the dialog is not open.
NovelDetailsView* NovelDetailsView::Opened() {
    gui::UIPanel* panel = UIMgr::HasInst() ? UIMgr::Inst().GetView("NovelDetailsView") : nullptr;
    return panel ? panel->Owner().GetComponent<NovelDetailsView>() : nullptr;
}

void NovelDetailsView::Init() {
    BaseDialog::Init();
    if (!ui) return;
    c1 = ui->GetController("c1");
    closeBtn = Child<gui::GObject>("closeBtn");
    replayBtn = Child<gui::GObject>("replayBtn");
    likeBtn = Child<gui::GComponent>("likeBtn");
    shareBtn = Child<gui::GObject>("shareBtn");
    wishBtn = Child<gui::GComponent>("wishBtn");
    playArea = Child<gui::GComponent>("playBtn");
    // The name "playBtn" occurs twice: the outer component is the area that is dimmed and locked
    // for a wish story, the inner one is the button with the text, the timer and the tap.
    if (playArea) playBtn = playArea->GetChild<gui::GComponent>("playBtn");
    if (playBtn) {
        playText = playBtn->GetChild("text");
        playTimeTxt = playBtn->GetChild("timeTxt");
        playState = playBtn->GetController("state");
    }
    dayPassBtn = Child<gui::GObject>("dayPassBtn");
    actions = Child<gui::GObject>("actions");
    wishs = Child<gui::GObject>("wishs");
    for (int i = 0; i < 3; ++i) {
        tags[i] = Child<gui::GComponent>("tag" + std::to_string(i + 1));
        tagTxts[i] = tags[i] ? tags[i]->GetChild("tagTxt") : nullptr;
        tagBgs[i] = tags[i] ? tags[i]->GetChild("tagBg") : nullptr;
    }
    // The picture sits in a clipping frame, so a cover-scaled picture stays inside it.
    if (auto* mask = Child<gui::GComponent>("pictureMask"))
        novelIcon = mask->GetChild<gui::GLoader>("novelIcon");
    // Kept from the layout before a picture is set, so each later load is fitted to the same
    // frame.
    if (novelIcon) novelIconSize = {novelIcon->Width(), novelIcon->Height()};
    title = Child<gui::GObject>("title");
    introduce = Child<gui::GObject>("introduce");
    chapterTxt = Child<gui::GObject>("chapterTxt");
    update = Child<gui::GObject>("update");
    likeCnt = Child<gui::GObject>("likeCnt");
    wishCnt = Child<gui::GObject>("wishCnt");
    shareCnt = Child<gui::GObject>("shareCnt");
    ticketOffTimeTagCom = Child<gui::GComponent>("ticketOffTimeTagCom");

    ui->SetAlpha(0);
    ui->TweenFade(1, FADE_SECONDS)->SetEase(gui::EaseType::SineOut);

    if (closeBtn) closeBtn->onClick.Add([this] { OnCloseBtnClick(); }, this);
    if (replayBtn) replayBtn->onClick.Add([this] { OnReplayBtnClick(); }, this);
    if (likeBtn) likeBtn->onClick.Add([this] { OnLikeBtnClick(); }, this);
    // Like and wish are one vote: both buttons run the same handler and share one stored key and
    // one count.
    if (wishBtn) wishBtn->onClick.Add([this] { OnLikeBtnClick(); }, this);
    if (shareBtn) shareBtn->onClick.Add([this] { OnShareBtnClick(); }, this);
    if (playBtn) playBtn->onClick.Add([this] { OnPlayBtnClick(); }, this);
    if (dayPassBtn) dayPassBtn->onClick.Add([this] { DayPassIconClick(); }, this);
    // Kept in a field so that StartTimer and RemoveTimer are given the same callback.
    countdown = gui::TimerCallback(this, "UpdateLimitFreeReadTime", [this] { UpdateLimitFreeReadTime(); });
}

void NovelDetailsView::AddEvent() {
    BaseDialog::AddEvent();
    auto& bus = engine::EventBus::Inst();
    bus.Register<OnAppPauseEvent>(this, [this](const OnAppPauseEvent& e) { OnAppPause(e); });
    bus.Register<OnAppResumeEvent>(this, [this](const OnAppResumeEvent& e) { OnAppResume(e); });
    bus.Register<ForceUpdateNovelDetailViewEvent>(
        this, [this](const ForceUpdateNovelDetailViewEvent&) { OnForceUpdateNovelDetailViewEvent(); });
    // Back on the loading screen returns here with the story still shown: Play acts again.
    bus.Register<OnViewClosedEvent>(this, [this](const OnViewClosedEvent& e) {
        // With -1 stored here, playedShowing no longer equals the current showing, which lifts the
        // block in OnPlayBtnClick.
        if (e.viewName == "NovelLoadingView") playedShowing = -1;
    });
}

void NovelDetailsView::RemoveEvent() {
    BaseDialog::RemoveEvent();
    auto& bus = engine::EventBus::Inst();
    bus.Unregister<OnAppPauseEvent>(this);
    bus.Unregister<OnAppResumeEvent>(this);
    bus.Unregister<ForceUpdateNovelDetailViewEvent>(this);
    bus.Unregister<OnViewClosedEvent>(this);
}

nlohmann::ordered_json NovelDetailsView::StoryProps() const {
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    // Without a story the result is an empty object, not null, so callers can still add to it or
    // send it.
    if (!novel) return p;
    p[SensorsAttrs::NOVEL_ID] = novel->id;
    p[SensorsAttrs::NOVEL_NAME] = novel->title;
    p[SensorsAttrs::NOVEL_VERSION] = novel->novelVersion;
    return p;
}

nlohmann::ordered_json NovelDetailsView::ProgressProps() const {
    nlohmann::ordered_json p = StoryProps();
    if (!novel) return p;
    // A negative chapter is reported as 0.
    p[SensorsAttrs::NOVEL_CHAPTER] = std::max(0, Player::Inst().GetChapterByNovelId(novel->id));
    p[SensorsAttrs::NOVEL_CHAT_ID] = Player::Inst().GetChatIdByNovelId(novel->id);
    return p;
}

void NovelDetailsView::InitView(const NovelPtr& n) {
    if (!n) return;
    novel = n;
    // Counts every call, also one for the same story. After a refresh Play can act again, and a
    // replay question opened before it no longer matches.
    ++showing;
    const NovelPtr recommended = HomeData::Inst().GetRecommendNovel();
    isRecommend = recommended && recommended->id == novel->id;
    UpdateBaseView();
    UpdateLikeColor();
    UpdateLikeText();
}

std::string NovelDetailsView::ChapterText(const Novel& n, int storedIndex) {
    // Text stories count from 0 in storage, so one is added: stored 3 of 10 reads "Chapter 4 of
    // 10", while the other types read "Chapter 3 of 10". The minimum keeps a Text story stored at
    // 10 from reading 11 of 10.
    const int shown = std::min(n.latestChapter, storedIndex + (n.novelType == NovelType::Text ? 1 : 0));
    return "Chapter " + std::to_string(shown) + " of " + std::to_string(n.latestChapter);
}

void NovelDetailsView::UpdateBaseView() {
    if (!novel) return;
    // The enum value is used as the page index, so the controller's pages must stay in the order
    // of NovelType.
    if (c1) c1->SetSelectedIndex(static_cast<int>(novel->novelType));
    // Both calls fill the same loader. The icon goes first so that the background picture,
    // requested second, is the one that remains.
    CommonLoadUtil::SetTextureIfExist(novel->iconUrl, novelIcon, novelIconSize, mResLoader);
    CommonLoadUtil::LoadAndCacheTexture(novel->bgUrl, novelIcon, novelIconSize, mResLoader, nullptr, true);
    SetText(title, novel->title);
    SetText(introduce, Util::TruncateString(novel->introduction, 140,
                                            TruncateOptions::FinishWord | TruncateOptions::IncludeEllipsis));
    SetText(shareCnt, std::to_string(novel->shareNum));
    SetText(chapterTxt, ChapterText(*novel, NovelUtils::GetNovelNowChapterIndex(novel)));

    const bool interactive = novel->novelType == NovelType::Interactive;
    // The day pass and the free window exclude each other. An interactive story with limitFreeTime
    // 0 and dayPass 1 shows the pass button; with limitFreeTime 90 it shows the tag and the
    // countdown and hides the pass. Other types show neither.
    if (!interactive || novel->limitFreeTime <= 0) {
        Show(ticketOffTimeTagCom, false);
        if (playState) playState->SetSelectedIndex(0);
        Show(dayPassBtn, interactive && novel->dayPass > 0);
    } else {
        Show(ticketOffTimeTagCom, true);
        if (playState) playState->SetSelectedIndex(1);
        SetText(playTimeTxt, Util::FormatCountDownTime(novel->limitFreeTime, true));
        if (ticketOffTimeTagCom)
            SetText(ticketOffTimeTagCom->GetChild("timeTxt"),
                    std::to_string(Util::GetRemainHour(novel->limitFreeTotalTime)));
        Show(dayPassBtn, false);
        // InitView can run again while the countdown is going. Removing it first keeps two timers
        // from each taking a second off the same story.
        RemoveTimer(countdown);
        StartTimer(1.0f, 0, countdown);
    }

    if (novel->updateTime.empty()) {
        Show(update, false);
    } else {
        Show(update, true);
        // Keeps the part before the first comma: "A, B" gives "A". Without a comma, find returns
        // npos and substr keeps the whole text.
        SetText(update, novel->updateTime.substr(0, novel->updateTime.find(',')));
    }

    if (novel->latestChapter == 0) {
        uiType = NovelUiType::WISH;
    } else {
        // The default of -1 separates a story with no stored chapter from one stored at chapter 0:
        // the first gives PLAY, the second RESUME.
        const int stored = LocalStorage::GetInt(LocalStorageKeys::GetChapterIndexKey(novel->id), -1);
        uiType = stored < 0 ? NovelUiType::PLAY : NovelUiType::RESUME;
    }
    if (uiType == NovelUiType::WISH) {
        SensorsService::Track("home_bookdetail_shown_wish", ProgressProps());
        Show(actions, false);
        Show(wishs, true);
        SetText(playText, "Stay Tuned");
        if (playArea) {
            // With touch off for the whole area, the tap handler on the inner button is not
            // reached, so a story without chapters cannot be started from here.
            playArea->SetTouchable(false);
            playArea->SetAlpha(WISH_ALPHA);
            if (gui::Transition* t0 = playArea->GetTransition("t0")) t0->Stop();
        }
        if (playBtn)
            if (gui::Transition* anim = playBtn->GetTransition("playAnim")) anim->Stop();
    } else {
        Show(actions, true);
        Show(wishs, false);
        SetText(playText, uiType == NovelUiType::PLAY ? "Play" : "Resume");
        if (playArea) {
            // Undoes the wish state, because the same dialog can be filled again with a story that
            // has chapters.
            playArea->SetTouchable(true);
            playArea->SetAlpha(1);
        }
    }

    const auto words = SplitCategoryTags(novel->category);
    for (size_t i = 0; i < 3; ++i) {
        // Each tag belongs to its position: if only the second entry is empty, tag2 is hidden
        // while tag1 and tag3 show. Entries after the third are ignored.
        if (i >= words.size() || !words[i]) {
            Show(tags[i], false);
            continue;
        }
        Show(tags[i], true);
        SetText(tagTxts[i], words[i]->word);
        if (tagBgs[i]) tagBgs[i]->SetColor(words[i]->color);
    }
}

void NovelDetailsView::UpdateLikeColor() {
    if (!novel) return;
    const bool liked = LocalStorage::GetBool(LocalStorageKeys::GetNovelLikeKey(novel->id), false);
    const gui::Color color = liked ? likeBtnPressedColor : likeBtnNormalColor;
    for (gui::GComponent* btn : {likeBtn, wishBtn})
        if (btn)
            if (gui::GObject* icon = btn->GetChild("icon")) icon->SetColor(color);
}

void NovelDetailsView::UpdateLikeText() {
    if (!novel) return;
    SetText(likeCnt, std::to_string(novel->voteNum));
    SetText(wishCnt, std::to_string(novel->voteNum));
}

void NovelDetailsView::OnLikeBtnClick() {
    if (!novel) return;
    const std::string key = LocalStorageKeys::GetNovelLikeKey(novel->id);
    // This is the new state, the opposite of the stored one; the count, the request and the
    // tracking below all follow it.
    const bool liked = !LocalStorage::GetBool(key, false);
    if (liked) {
        LocalStorage::SetBool(key, true);
        ++novel->voteNum;
    } else {
        // Removing the key reads the same as a stored false, since the lookups default to false.
        LocalStorage::Remove(key);
        --novel->voteNum;
    }
    UpdateLikeColor();
    UpdateLikeText();
    // The count on screen has already changed and does not wait for an answer. Only these two
    // types send a request; for a Text story the vote stays local.
    if (novel->novelType == NovelType::Chat)
        NetMgr::LikeChatNovel(novel->id, liked);
    else if (novel->novelType == NovelType::Interactive)
        NetMgr::LikeNovel(novel->id, liked);
    nlohmann::ordered_json p = ProgressProps();
    p["count"] = liked ? 1 : -1;
    SensorsService::Track("home_bookdetail_tap_like", p);
    DataPointMgr::Inst().Track("click_novel_like_btn", p);
    if (uiType == NovelUiType::WISH) SensorsService::Track("home_bookdetail_tap_like_wish", p);
}

void NovelDetailsView::OnShareBtnClick() {
    if (!novel) return;
    SDKMgr::Inst().Share(SDKMgr::Inst().GetShareText(), "");
    isSharing = true;
    // Each tap gets its own number and timer name. If a second tap comes before the first window
    // ends, the first timer finds 1 against 2 and leaves isSharing set for the second window.
    const int tap = ++shareTap;
    CallLater(SHARE_WINDOW_SECONDS,
              gui::TimerCallback(this, "ShareWindow" + std::to_string(tap), [this, tap] {
                  if (tap == shareTap) isSharing = false;
              }));
    SensorsService::Track("home_bookdetail_tap_share", ProgressProps());
}

void NovelDetailsView::OnAppPause(const OnAppPauseEvent&) {
    // Noted before the early return, because OnAppResume needs the time even when no share is
    // under way.
    appPauseStartTime = engine::Clock::Get().BootSeconds();
    // A share is counted when the app goes to the background while the window is open. The tap
    // number lets one tap count only once, even if the app is paused twice within it.
    if (!isSharing || !novel || reportedShareTap == shareTap) return;
    reportedShareTap = shareTap;
    // The answer may come after the dialog has closed or moved to another story. The count goes to
    // the story that was shared, and the label is repainted only if the dialog open at that time
    // still shows it.
    const NovelPtr shared = novel;
    auto counted = [shared](const nlohmann::json&) {
        ++shared->shareNum;
        if (NovelDetailsView* view = Opened(); view && view->novel == shared)
            SetText(view->shareCnt, std::to_string(shared->shareNum));
    };
    if (novel->novelType == NovelType::Chat)
        NetMgr::ShareChatNovel(novel->id, counted);
    else if (novel->novelType == NovelType::Interactive)
        NetMgr::ShareNovel(novel->id, counted);
}

void NovelDetailsView::OnAppResume(const OnAppResumeEvent&) {
    if (!novel || novel->limitFreeTime <= 0) return;
    const double elapsed = engine::Clock::Get().BootSeconds() - appPauseStartTime;
    // The time spent in the background is taken off in one step; an elapsed time of 0 or less
    // takes nothing off.
    appPauseTime = elapsed > 0 ? HomeData::BackgroundSeconds(static_cast<int64_t>(elapsed * 10000000.0)) : 0;
    novel->limitFreeTime -= appPauseTime;
    SetText(playTimeTxt, Util::FormatCountDownTime(std::max(0, novel->limitFreeTime), true));
    if (novel->limitFreeTime < 0) EndFreeWindow();
}

void NovelDetailsView::UpdateLimitFreeReadTime() {
    if (!novel) return;
    --novel->limitFreeTime;
    // The label is held at 0, though limitFreeTime itself can drop below it after a long pause.
    SetText(playTimeTxt, Util::FormatCountDownTime(std::max(0, novel->limitFreeTime), true));
    if (novel->limitFreeTime <= 0) EndFreeWindow();
}

void NovelDetailsView::EndFreeWindow() {
    // The timer goes first: limitFreeTime would stay at or below 0, so each further tick would end
    // the window and send the event again.
    RemoveTimer(countdown);
    Show(ticketOffTimeTagCom, false);
    if (playState) playState->SetSelectedIndex(0);
    engine::EventBus::Inst().Send(NovelTagUpdateEvent{novel->id});
}

void NovelDetailsView::OnForceUpdateNovelDetailViewEvent() {
    if (novel) InitView(novel);
}

void NovelDetailsView::OnPlayBtnClick() {
    if (!novel || playedShowing == showing) return;
    // When the storage tip opens, the method returns before playedShowing is set, so Play still
    // works for this showing once space has been freed. The tip's button looks the dialog up again
    // because it may have closed in the meantime.
    if (CommonWinMgr::Inst().OpenStorageMemoryNotEnoughTipView(
            [] {
                if (NovelDetailsView* view = Opened()) view->OnCloseClick();
                UIMgr::Inst().OpenView("ClearCacheView");
            },
            nullptr))
        return;
    playedShowing = showing;
    SensorsService::Track("home_bookdetail_tap_play", ProgressProps());
    if (isRecommend) SensorsService::Track("newuser_recommend_novel_open", StoryProps());
    // A local copy keeps the story's pointer for the steps below, whatever opening the loading
    // screen does to this dialog.
    const NovelPtr played = novel;
    NovelMgr::Inst().OpenNovelLoading(played);
    // The list is updated before the event goes out, so listeners that read it find this story in
    // it.
    HomeData::Inst().AddLastReadNovelIdList(played->id);
    engine::EventBus::Inst().Send(MyNovelsListChangeEvent{});
}

void NovelDetailsView::OnReplayBtnClick() {
    if (!novel) return;
    SensorsService::Track("home_bookdetail_tap_replay", ProgressProps());
    const int shown = showing;
    CommonWinMgr::Inst().OpenAlertMessageView(
        REPLAY_TITLE, REPLAY_TEXT,
        [shown] {
            NovelDetailsView* view = Opened();
            // The confirmation counts only if the dialog is still open with the same showing and
            // has not been confirmed for it before; otherwise it could reset a different story or
            // reset twice.
            if (!view || !view->novel || view->showing != shown || view->replayedShowing == shown) return;
            view->replayedShowing = shown;
            const int id = view->novel->id;
            SensorsService::Track("home_bookdetail_tap_replay_pop", view->ProgressProps());
            NovelMgr::Inst().ResetNovelProgressToDB(id);
            SDKMgr::Inst().ShowToast("success");
            // Sent after the reset, so listeners that read the progress get the new state.
            engine::EventBus::Inst().Send(ReadProgressUpdateEvent{id});
        },
        nullptr, true, "YES");
}

void NovelDetailsView::DayPassIconClick() {
    if (novel) EconomyLink::OpenNovelDayPassView(novel);
}

void NovelDetailsView::OnCloseBtnClick() {
    // The close button plays the animation before closing, while the storage tip calls
    // OnCloseClick directly and skips it.
    ShowCloseAnim([this] { OnCloseClick(); });
}

void NovelDetailsView::OnCloseClick() {
    // Everything needed afterwards is copied into locals first, since the base class's close may
    // end this dialog. Without a story the event carries -1.
    const int id = novel ? novel->id : -1;
    const nlohmann::ordered_json props = ProgressProps();
    const bool wish = uiType == NovelUiType::WISH;
    BaseDialog::OnCloseClick();
    SensorsService::Track("home_bookdetail_tap_back", props);
    if (wish) SensorsService::Track("home_bookdetail_tap_close_wish", props);
    engine::EventBus::Inst().Send(OnDetailsViewClosedEvent{id});
}
