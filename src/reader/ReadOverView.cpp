/*
 * Runs the page shown after a story. Open brings up the view and hands it the reader's kind;
 * InitView then loads the finished and the recommended story, picks the cover and tracks the page.
 * The buttons work from those two stored stories, and MgrOf turns a story kind into the manager
 * that restarts or leaves it. Each button also sends an event carrying the recommended title.
 */
#include "reader/ReadOverView.h"

#include "account/Player.h"
#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/GLoader.h"
#include "gui/UIPanel.h"
#include "platform/SDKMgr.h"
#include "platform/SensorsService.h"
#include "story/ChatNovelMgr.h"
#include "story/NovelMgr.h"
#include "story/TxtNovelMgr.h"
#include "ui/CommonLoadUtil.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

NovelMgr& ReadOverView::MgrOf(NovelType kind) {
    switch (kind) {
        case NovelType::Text:
            return TxtNovelMgr::Inst();
        case NovelType::Chat:
            return ChatNovelMgr::Inst();
        // Interactive stories, and any kind without a case of its own, go to the general manager.
        default:
            return NovelMgr::Inst();
    }
}

void ReadOverView::Open(NovelType kind) {
    gui::UIPanel* panel = UIMgr::Inst().OpenView(VIEW_NAME);
    auto* view = panel ? panel->Owner().GetComponent<ReadOverView>() : nullptr;
    if (view)
        view->InitView(kind);
    else
        engine::LogError("ReadOverView: the end page could not be opened");
}

void ReadOverView::Init() {
    BaseDialog::Init();
    replayBtn = Child<gui::GObject>("replayBtn");
    homeBtn = Child<gui::GObject>("homeBtn");
    shareBtn = Child<gui::GObject>("shareBtn");
    playBtn = Child<gui::GObject>("playBtn");
    iconMask = Child<gui::GComponent>("iconMask");
    bookIcon = iconMask ? iconMask->GetChild<gui::GLoader>("bookIcon") : nullptr;
}

void ReadOverView::AddEvent() {
    BaseDialog::AddEvent();
    if (replayBtn) replayBtn->onClick.Add([this] { OnClickReplayBtn(); }, this);
    if (homeBtn) homeBtn->onClick.Add([this] { OnClickHomeBtn(); }, this);
    if (shareBtn) shareBtn->onClick.Add([this] { OnClickShareBtn(); }, this);
    if (playBtn) playBtn->onClick.Add([this] { OnClickPlayBtn(); }, this);
}

void ReadOverView::RemoveEvent() {
    for (gui::GObject* button : {replayBtn, homeBtn, shareBtn, playBtn})
        if (button) button->onClick.RemoveOwner(this);
    BaseDialog::RemoveEvent();
}

void ReadOverView::InitView(NovelType kind) {
    type = kind;
    InitData();
    if (playBtn) playBtn->SetVisible(recommendNovel != nullptr);
    // The recommended story's cover comes first and the finished story's stands in for it; with
    // neither, or with an empty icon address, the loader is left as it is.
    const NovelPtr& cover = recommendNovel ? recommendNovel : novel;
    if (bookIcon && cover && !cover->iconUrl.empty())
        CommonLoadUtil::LoadAndCacheTexture(cover->iconUrl, bookIcon, bookIcon->Size(), mResLoader);
    Player& player = Player::Inst();
    nlohmann::ordered_json param;
    param["novelId"] = player.GetNovelId();
    param["novel_name"] = player.GetNovelTitle();
    SensorsService::Track("stories_ending_page", param);
}

void ReadOverView::InitData() {
    novel = MgrOf(type).GetCurrentNovel();
    recommendNovel = NovelMgr::Inst().GetRecommendNovel();
}

std::string ReadOverView::RecommendTitle() const {
    if (recommendNovel) return recommendNovel->title;
    // Without a recommendation the tracked recommend_novel is the title of the story just
    // finished, and an empty string when that is missing too.
    return novel ? novel->title : std::string();
}

void ReadOverView::TrackWithRecommend(const std::string& eventName) const {
    nlohmann::ordered_json param;
    param["recommend_novel"] = RecommendTitle();
    SensorsService::TrackWithNovelInfo(eventName, param);
}

void ReadOverView::OnClickReplayBtn() {
    // Tracks the tap alone; the restart waits for the confirmation, which sends an event of its
    // own.
    TrackWithRecommend("novel_endpage_replay");
    CommonWinMgr::Inst().OpenAlertMessageView(
        REPLAY_TITLE, REPLAY_TEXT,
        [this] {
            TrackWithRecommend("novel_endpage_replay_ok");
            RestartNowNovel();
        },
        nullptr, true, "YES");
}

void ReadOverView::RestartNowNovel() {
    // The finished story's own kind goes before the one given to InitView, which serves only when
    // no current story was found.
    const NovelType kind = novel ? novel->novelType : type;
    MgrOf(kind).RestartNowNovelAsync(nullptr);
    UIMgr::Inst().CloseView(VIEW_NAME);
}

void ReadOverView::ReturnToStore() {
    // Picks the manager as RestartNowNovel does, so leaving and replaying go through the same one.
    const NovelType kind = novel ? novel->novelType : type;
    MgrOf(kind).ReturnToStore(true);
}

void ReadOverView::OnClickHomeBtn() {
    TrackWithRecommend("novel_endpage_logout");
    ReturnToStore();
}

void ReadOverView::OnClickShareBtn() {
    SDKMgr::Inst().Share(SDKMgr::Inst().GetStoreShareText(), "");
    TrackWithRecommend("novel_endpage_share");
}

void ReadOverView::OnClickPlayBtn() {
    TrackWithRecommend("novel_endpage_click_novel");
    // Returning closes every view, this one too: keep the story first.
    const NovelPtr next = recommendNovel;
    ReturnToStore();
    if (next) NovelMgr::Inst().OpenNovelLoading(next);
}
