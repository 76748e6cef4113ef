/*
 * Runs a bar that slides down into view and goes away again by timer. Init looks up the nodes,
 * parks the bar above its resting place, registers the touch and event handlers and then shows it
 * for the first time. Touches and events end in ShowTopUI, whose timer leads to HideTopUI; both
 * work from topGroupY and isShowTopGroup and tell the event bus about each change. OnDestroy takes
 * back the registrations, the timer and the slide.
 */
#include "reader/ReadTopUIControl.h"

#include <algorithm>

#include "account/Player.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/GTween.h"
#include "gui/Timers.h"
#include "gui/UIPanel.h"
#include "model/AccountEvents.h"
#include "model/ReadEvents.h"
#include "story/NovelMgr.h"
#include "story/NovelUtils.h"
#include "ui/UIMgr.h"

// With a saved index of 12 and 10 chapters the text is "Chapter 10 of 10"; with 3 and 10 it is
// "Chapter 3 of 10".
std::string ReadTopUIControl::ChapterText(int savedIndex, int latestChapter) {
    return "Chapter " + std::to_string(std::min(savedIndex, latestChapter)) + " of " +
           std::to_string(latestChapter);
}

void ReadTopUIControl::Init() {
    auto* panel = Owner().GetComponent<gui::UIPanel>();
    gui::GComponent* root = panel ? panel->ui() : nullptr;
    if (!root) return;
    topGroup = root->GetChild("top");
    topTouchNode = root->GetChild("topTouchNode");
    if (auto* info = root->GetChild<gui::GComponent>("readTitleInfoCom")) {
        novelNameTxt = info->GetChild("novelNameTxt");
        chapterInfoTxt = info->GetChild("chapterInfoTxt");
    }
    diamondInfoToken = root->GetChild("diamondInfoToken");
    if (!topGroup) {
        engine::LogError("ReadTopUIControl: the reading screen has no top bar");
        return;
    }
    initialised = true;
    // The resting height has to be read before the bar is moved, since both slides are computed
    // from it. A bar designed at 20 waits at -480, slides down to 20 and later returns to -480.
    topGroupY = topGroup->Y();
    topGroup->SetY(topGroupY - SLIDE);
    if (topTouchNode) topTouchNode->onTouchEnd.Add([this] { OnTouchTop(); }, this);
    // The handlers capture a bare this, so they are registered under this as owner and RemoveEvent
    // can drop them together.
    auto& bus = engine::EventBus::Inst();
    bus.Register<ReadHandTipShowEvent>(this, [this](const ReadHandTipShowEvent&) { OnHandTipShow(); });
    bus.Register<DoBeforeNextChapterStartEvent>(
        this, [this](const DoBeforeNextChapterStartEvent&) { UpdateNovelChapterInfo(); });
    bus.Register<ReadSetDiamondInfoTokenStateEvent>(
        this, [this](const ReadSetDiamondInfoTokenStateEvent& e) { OnSetDiamondInfoTokenState(e.isShow); });
    if (novelNameTxt) novelNameTxt->SetText(NovelMgr::Inst().GetTitle());
    UpdateNovelChapterInfo();
    ShowTopUI();
}

void ReadTopUIControl::UpdateNovelChapterInfo() {
    if (!chapterInfoTxt) return;
    const NovelPtr& novel = NovelMgr::Inst().GetCurrentNovel();
    const int latest = novel ? novel->latestChapter : 0;
    chapterInfoTxt->SetText(ChapterText(NovelUtils::GetNovelNowChapterIndex(novel), latest));
}

void ReadTopUIControl::ShowTopUI(int) {
    if (!topGroup || isShowTopGroup) return;
    // A slide still running is ended first, so that two tweens do not pull the bar to different
    // heights; the new one starts from wherever the bar is.
    gui::GTween::Kill(topGroup);
    topGroup->TweenMoveY(topGroupY, SLIDE_TIME)->SetEase(gui::EaseType::QuadOut);
    // The flag changes when the slide starts, not when it ends, and before the event goes out, so
    // a listener that looks at it sees the new state.
    isShowTopGroup = true;
    engine::EventBus::Inst().Send(ReadTopUIVisibleChangeEvent{true});
    hideTimer = gui::TimerCallback(this, "HideTopUI", [this] { HideTopUI(); });
    gui::Timers::Inst().CallLater(SHOW_TIME, hideTimer);
}

void ReadTopUIControl::HideTopUI(int) {
    if (!topGroup || !isShowTopGroup) return;
    gui::GTween::Kill(topGroup);
    topGroup->TweenMoveY(topGroupY - SLIDE, SLIDE_TIME)->SetEase(gui::EaseType::QuadOut);
    // From here on a touch or the hand can call the bar back, even while it is still sliding out.
    isShowTopGroup = false;
    engine::EventBus::Inst().Send(ReadTopUIVisibleChangeEvent{false});
}

void ReadTopUIControl::OnTouchTop() {
    if (!isShowTopGroup) ShowTopUI();
}

void ReadTopUIControl::OnHandTipShow() {
    if (UIMgr::Inst().CheckViewOpen(CLOTH_ROOM_VIEW)) return;
    ShowTopUI();
}

void ReadTopUIControl::OnSetDiamondInfoTokenState(bool isShow) {
    if (diamondInfoToken && !diamondInfoToken->IsDisposed()) diamondInfoToken->SetVisible(isShow);
}

void ReadTopUIControl::RemoveEvent() {
    engine::EventBus::Inst().UnregisterAll(this);
    if (topTouchNode) topTouchNode->onTouchEnd.RemoveOwner(this);
}

// The handlers, the timer and the tween refer to this object or its bar, so they are released
// here, before the component goes.
void ReadTopUIControl::OnDestroy() {
    RemoveEvent();
    gui::Timers::Inst().RemoveOwner(this);
    if (topGroup) gui::GTween::Kill(topGroup);
}
