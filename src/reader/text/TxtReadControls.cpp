/*
 * Runs the text reader's screen: it fills a virtual list with the current chapter's rows, turns
 * chapters, keeps the reading place and slides two bars in and out. A pull past either edge of the
 * list sends an event on the bus; the main controller answers it by checking the unlock, having
 * the manager load the target, and then handing the manager's rows to the list. The main
 * controller's Init must run before InitTxtRead, because it finds the two other controllers and
 * initialises them. Cleanup can be reached from both OnDestroy and the destructor, so each
 * RemoveEvent is written to be run twice.
 */
#include "reader/text/TxtReadControls.h"

#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GButton.h"
#include "gui/GList.h"
#include "gui/GTextField.h"
#include "gui/GTween.h"
#include "gui/GTweener.h"
#include "gui/ScrollPane.h"
#include "gui/Timers.h"
#include "gui/UIPanel.h"
#include "model/ReadEvents.h"
#include "platform/SensorsService.h"
#include "platform/TimeLog.h"
#include "reader/ReadOverView.h"
#include "reader/ReaderEvents.h"
#include "story/TxtNovelChapterMgr.h"
#include "story/TxtNovelMgr.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

gui::GComponent* ReaderRoot(const engine::Component& component) {
    auto* panel = component.Owner().GetComponent<gui::UIPanel>();
    return panel ? panel->ui() : nullptr;
}

namespace {
// A missing root gives null just as a missing child does, and both are logged under the child's
// name. Init carries on regardless, so code that uses these pointers has to test them first.
template <class T>
T* Take(gui::GComponent* root, const std::string& name) {
    T* child = root ? root->GetChild<T>(name) : nullptr;
    if (!child) engine::LogError("TxtReadView: the child " + name + " is missing");
    return child;
}
}  // namespace

// ---- the list ----

TxtListControl::~TxtListControl() {
    RemoveEvent();
}

// The pull handlers capture nothing and only send events, so the list knows nothing of chapters.
// They are still registered under this controller as owner, which is how RemoveEvent finds them
// again.
void TxtListControl::Init() {
    txtList = Take<gui::GList>(ReaderRoot(*this), "txtList");
    if (!txtList) return;
    txtList->SetVirtual();
    txtList->itemRenderer = [this](int index, gui::GObject* row) { RenderItemListItem(index, row); };
    if (gui::ScrollPane* pane = txtList->GetScrollPane()) {
        pane->SetPullSensitivity(true, PULL_SENSITIVITY);
        pane->onPullDownRelease.Add(
            [] { engine::EventBus::Inst().Send(TxtReadRequestTurnToLastChapterEvent{}); }, this);
        pane->onPullUpRelease.Add(
            [] { engine::EventBus::Inst().Send(TxtReadRequestTurnToNextChapterEvent{}); }, this);
    }
}

// Setting txtList to null at the end makes a second call return early, after the timer step, which
// does nothing for an empty timer.
void TxtListControl::RemoveEvent() {
    if (restTimer_) gui::Timers::Inst().Remove(restTimer_);
    restTimer_ = {};
    if (!txtList) return;
    if (gui::ScrollPane* pane = txtList->GetScrollPane()) {
        pane->onPullDownRelease.RemoveOwner(this);
        pane->onPullUpRelease.RemoveOwner(this);
    }
    // The renderer captures this controller, so it must not stay behind on a list that may outlive
    // it.
    txtList->itemRenderer = nullptr;
    txtList = nullptr;
}

void TxtListControl::RenderItemListItem(int index, gui::GObject* row) {
    auto* com = dynamic_cast<gui::GComponent*>(row);
    // The range test matters because the data is replaced before the list's item count: for that
    // moment the list may still count more rows than txtDataList holds.
    if (!com || index < 0 || index >= static_cast<int>(txtDataList.size())) return;
    auto* text = com->GetChild("contentTxt");
    if (!text) return;
    // The toolkit draws no tab: the paragraph indent is four blanks wide.
    std::string shown = txtDataList[static_cast<size_t>(index)].content;
    // The search resumes four characters on, just past the blanks it put in. For a tab at position
    // 0, the next search starts at 4.
    for (size_t at = shown.find('\t'); at != std::string::npos; at = shown.find('\t', at + 4))
        shown.replace(at, 1, "    ");
    // The text must be set before the height is read below. With a top gap of 10 and a text 100
    // high, the row becomes 120 high.
    text->SetText(shown);
    // The row grows with its paragraph, keeping the text's top gap below it too.
    com->SetHeight(text->Y() * 2 + text->Height());
}

void TxtListControl::AddTxtReadChapter(std::vector<TxtReadListItemInfo> rows) {
    // A pending rest of the chapter shown before must not land in this one.
    if (restTimer_) gui::Timers::Inst().Remove(restTimer_);
    // The rows go in before the count is set, so that whatever the list renders because of the new
    // count comes from the new chapter.
    txtDataList = std::move(rows);
    if (txtList) txtList->SetNumItems(static_cast<int>(txtDataList.size()));
}

void TxtListControl::AddTxtReadChapterToTop(std::vector<TxtReadListItemInfo> rows) {
    AddTxtReadChapter(std::move(rows));
    if (txtList && txtList->GetScrollPane()) txtList->GetScrollPane()->ScrollTop(false);
}

void TxtListControl::AddTxtReadChapterToBottom(std::vector<TxtReadListItemInfo> rows) {
    AddTxtReadChapter(std::move(rows));
    if (txtList && txtList->GetScrollPane()) txtList->GetScrollPane()->ScrollBottom(false);
}

// Reopens a chapter at its saved place by showing only the rows up to the record, scrolling to
// their end, and adding the others on the next frame. With orders 1 to 10 and record 4, rows 1 to
// 4 come first, row 4 sits at the bottom edge, and rows 5 to 10 then follow below it. A record
// below every order leaves the first part empty, and the whole chapter arrives with the timer.
void TxtListControl::AddTxtReadChapterWithRecord(std::vector<TxtReadListItemInfo> rows, int record) {
    std::vector<TxtReadListItemInfo> first;
    // Held through a shared pointer, because the timer callback needs these rows after this method
    // has returned.
    auto rest = std::make_shared<std::vector<TxtReadListItemInfo>>();
    for (auto& row : rows) (row.order <= record ? first : *rest).push_back(std::move(row));
    AddTxtReadChapter(std::move(first));
    if (!txtList) return;
    if (auto* pane = txtList->GetScrollPane()) pane->ScrollBottom(false);
    restTimer_ = gui::TimerCallback(this, "AddRest", [this, rest] {
        restTimer_ = {};
        if (!txtList) return;
        // The count and the scroll are repeated before the remaining rows join, so the place is
        // settled on the record while it is still the last row.
        txtList->SetNumItems(static_cast<int>(txtDataList.size()));
        if (auto* pane = txtList->GetScrollPane()) pane->ScrollBottom(false);
        for (auto& row : *rest) txtDataList.push_back(std::move(row));
        txtList->SetNumItems(static_cast<int>(txtDataList.size()));
    });
    gui::Timers::Inst().CallLater(restTimer_);
}

// Walks down from the first visible row until the next one is out of view. If items 7, 8 and 9 are
// in view, it starts at 7, stops before 10 and returns the order stored in item 9. It also returns
// 0 when no visible child maps to a valid item.
int TxtListControl::GetTxtListLastCanViewOrder() const {
    if (!txtList || txtDataList.empty()) return 0;
    const int firstChild = txtList->GetFirstChildInView();
    int a = firstChild < 0 ? -1 : txtList->ChildIndexToItemIndex(firstChild);
    if (a < 0 || a >= static_cast<int>(txtDataList.size())) return 0;
    while (a + 1 < static_cast<int>(txtDataList.size())) {
        const int child = txtList->ItemIndexToChildIndex(a + 1);
        // A negative index means the virtual list has no child for that item now, so it must be
        // tested before GetChildAt.
        if (child < 0 || !txtList->IsChildInView(txtList->GetChildAt(child))) break;
        ++a;
    }
    return txtDataList[static_cast<size_t>(a)].order;
}

// ---- the bars ----

TxtInfoControl::~TxtInfoControl() {
    RemoveEvent();
}

// Records each bar's resting position, then moves the bar 500 out: a top bar at 0 goes to -500, a
// bottom bar at 1800 to 2300. Run it once per panel, since a second run would take the shifted
// positions for the resting ones.
void TxtInfoControl::Init() {
    gui::GComponent* root = ReaderRoot(*this);
    topNode = Take<gui::GObject>(root, "top");
    bottomNode = Take<gui::GObject>(root, "bottom");
    chapterTxt = Take<gui::GTextField>(root, "chapterTxt");
    titleTxt = Take<gui::GTextField>(root, "titleTxt");
    txtList = Take<gui::GList>(root, "txtList");
    if (topNode) {
        topNodeY = topNode->Y();
        topNode->SetY(topNodeY - OFFSET);
    }
    if (bottomNode) {
        bottomNodeY = bottomNode->Y();
        bottomNode->SetY(bottomNodeY + OFFSET);
    }
    isShowTopBottom = false;
    if (txtList) txtList->onClick.Add([this] { OnClickList(); }, this);
}

void TxtInfoControl::RemoveEvent() {
    if (hideTimer_) gui::Timers::Inst().Remove(hideTimer_);
    hideTimer_ = {};
    // A running tween would go on moving the bar after this controller has let go of it.
    if (topNode) gui::GTween::Kill(topNode);
    if (bottomNode) gui::GTween::Kill(bottomNode);
    if (txtList) txtList->onClick.RemoveOwner(this);
    txtList = nullptr;
    topNode = bottomNode = nullptr;
}

void TxtInfoControl::UpdateInfo() {
    TxtNovelMgr& mgr = TxtNovelMgr::Inst();
    if (titleTxt) titleTxt->SetText(mgr.GetTitle());
    // The manager counts chapters from 0, so index 0 is shown as "chapter 1".
    if (chapterTxt) chapterTxt->SetText("chapter " + std::to_string(mgr.CurrentIndex() + 1));
}

void TxtInfoControl::ShowTopBottom() {
    if (topNode) {
        // Ends a slide still under way, so that two tweens never pull the same bar in opposite
        // directions.
        gui::GTween::Kill(topNode);
        topNode->TweenMoveY(topNodeY, TWEEN_SECONDS)->SetEase(gui::EaseType::SineIn);
    }
    if (bottomNode) {
        gui::GTween::Kill(bottomNode);
        bottomNode->TweenMoveY(bottomNodeY, TWEEN_SECONDS)->SetEase(gui::EaseType::SineIn);
    }
    isShowTopBottom = true;
}

void TxtInfoControl::HideTopBottom() {
    if (topNode) {
        gui::GTween::Kill(topNode);
        // The goal is worked out from the stored resting position and not from where the bar is
        // now, so repeated or interrupted slides don't add up.
        topNode->TweenMoveY(topNodeY - OFFSET, TWEEN_SECONDS)->SetEase(gui::EaseType::SineOut);
    }
    if (bottomNode) {
        gui::GTween::Kill(bottomNode);
        bottomNode->TweenMoveY(bottomNodeY + OFFSET, TWEEN_SECONDS)->SetEase(gui::EaseType::SineOut);
    }
    isShowTopBottom = false;
}

// A tap while the bars are shown doesn't hide them but restarts the wait: taps at 0 s and 1.5 s
// hide them at 3.5 s.
void TxtInfoControl::OnClickList() {
    if (!isShowTopBottom) ShowTopBottom();
    // Made once and then reused, so that Remove finds the same callback that an earlier tap
    // scheduled.
    if (!hideTimer_) hideTimer_ = gui::TimerCallback(this, "HideTopBottom", [this] { HideTopBottom(); });
    gui::Timers::Inst().Remove(hideTimer_);
    gui::Timers::Inst().CallLater(SHOW_SECONDS, hideTimer_);
}

// ---- the reader ----

TxtReadMainControl::~TxtReadMainControl() {
    RemoveEvent();
}

void TxtReadMainControl::Start() {
    Init();
    // No load is started here, so the manager must already hold the chapter's content.
    InitTxtRead(TxtReadAddChapterType::WithRecord);
    TimeLog::OpenReadingPage();
}

void TxtReadMainControl::OnDestroy() {
    RemoveEvent();
}

void TxtReadMainControl::Init() {
    gui::GComponent* root = ReaderRoot(*this);
    categroyBtn = Take<gui::GButton>(root, "categroyBtn");
    returnBtn = Take<gui::GButton>(root, "returnBtn");
    txtList = Take<gui::GList>(root, "txtList");
    infoControl = Owner().GetComponent<TxtInfoControl>();
    listControl = Owner().GetComponent<TxtListControl>();
    if (infoControl) infoControl->Init();
    if (listControl) listControl->Init();
    AddEvent();
    inited_ = true;
}

void TxtReadMainControl::AddEvent() {
    if (categroyBtn) categroyBtn->onClick.Add([this] { OnClickCategroyBtn(); }, this);
    if (returnBtn) returnBtn->onClick.Add([this] { OnClickReturnBtn(); }, this);
    if (txtList && txtList->GetScrollPane())
        txtList->GetScrollPane()->onScrollEnd.Add([this] { SaveRecord(); }, this);
    auto& bus = engine::EventBus::Inst();
    bus.Register<TxtReadRequestTurnToLastChapterEvent>(this, [this](const auto&) { OnTurnToLast(); });
    bus.Register<TxtReadRequestTurnToNextChapterEvent>(this, [this](const auto&) { OnTurnToNext(); });
    // The event's chapter index counts from 1 and OnTurnToTarget from 0: chapter 3 is passed on as
    // 2.
    bus.Register<TxtReadRequestTurnToTargetChapterEvent>(
        this,
        [this](const TxtReadRequestTurnToTargetChapterEvent& e) { OnTurnToTarget(e.chapterInfo.index - 1); });
    bus.Register<ReadReplayGameEvent>(this, [this](const auto&) { ReplayGame(); });
}

void TxtReadMainControl::RemoveEvent() {
    if (!inited_) return;
    inited_ = false;
    if (categroyBtn) categroyBtn->onClick.RemoveOwner(this);
    if (returnBtn) returnBtn->onClick.RemoveOwner(this);
    if (txtList && txtList->GetScrollPane()) txtList->GetScrollPane()->onScrollEnd.RemoveOwner(this);
    // The bus and the timers are asked for only if they still exist, since this can run from the
    // destructor while the program shuts down.
    if (engine::EventBus::HasInst()) engine::EventBus::Inst().UnregisterAll(this);
    if (saveLater_ && gui::Timers::HasInst()) gui::Timers::Inst().Remove(saveLater_);
    categroyBtn = returnBtn = nullptr;
    txtList = nullptr;
}

// Top and Bottom name the end of the chapter where reading begins. Bottom follows a turn back,
// where the next chapter is the one just left, and it skips the preload.
void TxtReadMainControl::InitTxtRead(TxtReadAddChapterType type) {
    if (!listControl) return;
    std::vector<TxtReadListItemInfo> rows = TxtNovelChapterMgr::Inst().GetChapterContentList();
    switch (type) {
        case TxtReadAddChapterType::Bottom:
            listControl->AddTxtReadChapterToBottom(std::move(rows));
            break;
        case TxtReadAddChapterType::Top:
            listControl->AddTxtReadChapterToTop(std::move(rows));
            TxtNovelMgr::Inst().PreloadNextChapterRes();
            break;
        case TxtReadAddChapterType::WithRecord:
            listControl->AddTxtReadChapterWithRecord(std::move(rows),
                                                     TxtNovelMgr::Inst().GetNowChapterIndexRecord());
            TxtNovelMgr::Inst().PreloadNextChapterRes();
            break;
    }
    if (infoControl) infoControl->UpdateInfo();
}

void TxtReadMainControl::ReplayGame() {
    InitTxtRead(TxtReadAddChapterType::WithRecord);
}

void TxtReadMainControl::SaveRecord() {
    if (!listControl) return;
    const int order = listControl->GetTxtListLastCanViewOrder();
    engine::LogInfo("Txt Read Save Record  " + std::to_string(order));
    TxtNovelMgr::Inst().SaveNowChapterIndexRecord(order);
}

void TxtReadMainControl::GameOver() {
    ReadOverView::Open(NovelType::Text);
    engine::LogInfo("game over.");
}

// The turn may run at once or much later from the unlock dialog, so it must check for itself that
// the reader still exists. A target without chapter info is dropped silently.
void TxtReadMainControl::TurnGuarded(int target, std::function<void()> turn) {
    TxtNovelMgr& mgr = TxtNovelMgr::Inst();
    if (mgr.CheckChapterUnlockById(target)) {
        turn();
        return;
    }
    const TextNovelChapter* chapter = mgr.GetChapterInfoByIndex(target);
    if (!chapter) return;
    mgr.OpenChapterUnlockView(*chapter, std::move(turn));
}

void TxtReadMainControl::OnTurnToNext() {
    TxtNovelMgr& mgr = TxtNovelMgr::Inst();
    // Marked before the checks, so a chapter counts as read even if it is the last one or the next
    // one stays locked.
    mgr.SetNowChapterRead();
    if (!mgr.CheckNextChapterExist()) {
        GameOver();
        return;
    }
    const int target = mgr.CurrentIndex() + 1;
    // The weak pointer expires with this controller, which lets a late callback notice that before
    // it touches any member.
    std::weak_ptr<int> alive = alive_;
    TurnGuarded(target, [this, alive, target] {
        if (alive.expired()) return;
        __TurnToChapter(target, [this] { InitTxtRead(TxtReadAddChapterType::Top); });
    });
}

void TxtReadMainControl::OnTurnToLast() {
    TxtNovelMgr& mgr = TxtNovelMgr::Inst();
    if (!mgr.CheckLastChapterExist()) return;
    const int target = mgr.CurrentIndex() - 1;
    std::weak_ptr<int> alive = alive_;
    TurnGuarded(target, [this, alive, target] {
        if (alive.expired()) return;
        __TurnToChapter(target, [this] {
            InitTxtRead(TxtReadAddChapterType::Bottom);
            // The place is saved a frame later, after the scroll to the chapter's end. The timer
            // is kept in a member so that RemoveEvent can cancel it.
            saveLater_ = gui::TimerCallback(this, "SaveRecord", [this] { SaveRecord(); });
            gui::Timers::Inst().CallLater(saveLater_);
        });
    });
}

// Doesn't go through TurnGuarded, so whoever sends the event must have settled the unlock
// beforehand.
void TxtReadMainControl::OnTurnToTarget(int chapterIndex) {
    __TurnToChapter(chapterIndex, [this] { InitTxtRead(TxtReadAddChapterType::Top); });
}

void TxtReadMainControl::__TurnToChapter(int chapterIndex, std::function<void()> callback) {
    CommonWinMgr::Inst().OpenLoadingWait("loading...", true, -1, 0.7f);
    std::weak_ptr<int> alive = alive_;
    TxtNovelMgr::Inst().LoadChapterContent(chapterIndex, [this, alive, chapterIndex, callback](bool ok) {
        // Closed before the check below, so the waiting window goes away even if the reader was
        // destroyed during the load.
        CommonWinMgr::Inst().CloseLoadingWait();
        if (alive.expired()) return;
        if (ok) {
            if (callback) callback();
        } else {
            RetryLoad(chapterIndex, callback);
        }
    });
}

// Retry goes back through __TurnToChapter with the same target and callback, so each further
// failure asks again and the rows change only after a load succeeds.
void TxtReadMainControl::RetryLoad(int chapterIndex, std::function<void()> callback) {
    std::weak_ptr<int> alive = alive_;
    CommonWinMgr::Inst().OpenNormalMessageView(DOWNLOAD_FAILED, RETRY, [this, alive, chapterIndex, callback] {
        if (alive.expired()) return;
        __TurnToChapter(chapterIndex, callback);
    });
}

void TxtReadMainControl::OnClickCategroyBtn() {
    UIMgr::Inst().OpenView("TxtChapterView");
}

void TxtReadMainControl::OnClickReturnBtn() {
    SensorsService::TrackWithNovelInfo("reading_exit", nlohmann::ordered_json::object());
    // The progress event goes out before the manager is told to leave for the store, with the
    // novel's id read at that point.
    ReadProgressUpdateEvent event;
    event.novelId = TxtNovelMgr::Inst().GetId();
    engine::EventBus::Inst().Send(event);
    TxtNovelMgr::Inst().ReturnToStore(true);
}
