/*
 * Drives two dialogs of a text novel: a chapter chooser and the dialog that sells a locked
 * chapter. Tapping an open chapter posts a turn event and closes the chooser; tapping a locked one
 * asks TxtNovelMgr for the unlock dialog and passes a callback that redraws the list. The unlock
 * dialog gets its novel, chapter and callback through the StorySlots hook, so FillSlots must have
 * run before that hook is used. A successful purchase runs the callback once and closes the
 * dialog.
 */
#include "reader/text/TxtChapterViews.h"

#include <regex>

#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/Controller.h"
#include "gui/GButton.h"
#include "gui/GList.h"
#include "gui/GLoader.h"
#include "gui/GRoot.h"
#include "gui/GTextField.h"
#include "gui/GTweener.h"
#include "gui/UIPanel.h"
#include "platform/SensorsService.h"
#include "reader/ReaderEvents.h"
#include "story/StorySlots.h"
#include "story/TxtNovelChapterMgr.h"
#include "story/TxtNovelMgr.h"
#include "ui/CommonLoadUtil.h"
#include "ui/UIMgr.h"

// ---- the chooser ----

void TxtChapterView::Init() {
    BaseDialog::Init();
    titleTxt = Child<gui::GTextField>("titleTxt");
    chapterCountTxt = Child<gui::GTextField>("chapterCountTxt");
    if (auto* mask = Child<gui::GComponent>("iconMask"))
        iconLoader = mask->GetChild<gui::GLoader>("bookIcon");
    if (!iconLoader) engine::LogError("TxtChapterView: the loader iconMask/bookIcon is missing");
    itemList = Child<gui::GList>("itemList");
    content = Child<gui::GObject>("content");
    // The renderer must be in place before InitView sets the item count, which is what asks for
    // rows.
    if (itemList) {
        itemList->SetVirtual();
        itemList->itemRenderer = [this](int index, gui::GObject* row) { RenderItemListItem(index, row); };
    }
    PlaySlideIn();
    InitView();
}

void TxtChapterView::PlaySlideIn() {
    if (!content) return;
    // Starts one and a half widths to the left and slides to 0; a content 600 wide starts at -900.
    // The modal wait is held until the slide completes.
    content->SetX(-1.5f * content->Width());
    std::function<void()> release = HoldModalWait();
    content->TweenMoveX(0, SLIDE_SECONDS)->SetEase(gui::EaseType::SineIn)->OnComplete([release] {
        release();
    });
}

void TxtChapterView::AddEvent() {
    BaseDialog::AddEvent();
    if (itemList)
        itemList->onClickItem.Add(
            [this](gui::EventContext& context) {
                // std::any_cast needs the exact stored type: a payload stored as a GComponent
                // pointer would throw std::bad_any_cast.
                OnClickChapterItem(std::any_cast<gui::GObject*>(context.data));
            },
            this);
}

void TxtChapterView::RemoveEvent() {
    if (itemList) {
        itemList->onClickItem.RemoveOwner(this);
        // The renderer captures this, so it is taken off together with the click handler.
        itemList->itemRenderer = nullptr;
    }
}

void TxtChapterView::InitView() {
    TxtNovelMgr& mgr = TxtNovelMgr::Inst();
    const NovelPtr& novel = mgr.GetCurrentNovel();
    // Borrows the manager's list without copying it. The pointer is null when there is no list,
    // and holds just as long as the manager keeps that list in place.
    chaptersList = mgr.GetChapterList() ? &*mgr.GetChapterList() : nullptr;
    const int total = chaptersList ? static_cast<int>(chaptersList->size()) : 0;
    if (titleTxt) titleTxt->SetText(mgr.GetTitle() + ": Choose Episodes");
    if (chapterCountTxt) chapterCountTxt->SetText(std::to_string(total) + "  Episodes");
    if (novel && iconLoader)
        CommonLoadUtil::LoadAndCacheTexture(novel->iconUrl, iconLoader,
                                            {iconLoader->Width(), iconLoader->Height()}, mResLoader);
    if (!itemList) return;
    itemList->SetNumItems(total);
    const int current = mgr.CurrentIndex();
    // An index outside the list leaves the scroll position alone.
    if (current >= 0 && current < total) itemList->ScrollToView(current, false);
}

// Splits a chapter name into label and title: "Chapter 12 The Door" gives "Chapter 12" and "The
// Door". A name without such a label, say "Prologue" at index 3, gives "Chapter 3" and the whole
// name. The pattern needs the space after the number, so a bare "Chapter 12" counts as having no
// label.
std::pair<std::string, std::string> TxtChapterView::SplitName(const TextNovelChapter& chapter) {
    static const std::regex label("Chapter [0-9]+ ");
    std::smatch match;
    if (!std::regex_search(chapter.chapterName, match, label))
        return {"Chapter " + std::to_string(chapter.index), chapter.chapterName};
    const std::string found = match.str();
    std::string title;
    size_t from = 0;
    // Cuts out each repeat of the label found, not just the first: "Chapter 2 Chapter 2 Rain"
    // leaves "Rain". from marks the end of the last cut, and the rest is added after the loop.
    for (size_t at = chapter.chapterName.find(found); at != std::string::npos;
         at = chapter.chapterName.find(found, from)) {
        title += chapter.chapterName.substr(from, at - from);
        from = at + found.size();
    }
    title += chapter.chapterName.substr(from);
    // Drops the space that the pattern matched at the end of the label.
    return {found.substr(0, found.size() - 1), title};
}

// The order of the tests ranks the states: a locked chapter shows "lock" even when it is the
// current one, and a current chapter read before shows "reading". The strings must match the page
// names of the row's "state" controller.
std::string TxtChapterView::StateOf(const TextNovelChapter& chapter, int index) {
    TxtNovelMgr& mgr = TxtNovelMgr::Inst();
    if (!mgr.CheckChapterUnlock(chapter)) return "lock";
    if (index == mgr.CurrentIndex()) return "reading";
    if (mgr.CheckChapterHadRead(chapter)) return "hadread";
    return "unread";
}

void TxtChapterView::RenderItemListItem(int index, gui::GObject* row) {
    auto* com = dynamic_cast<gui::GComponent*>(row);
    if (!com || !chaptersList || index < 0 || index >= static_cast<int>(chaptersList->size())) return;
    const TextNovelChapter& chapter = (*chaptersList)[static_cast<size_t>(index)];
    const auto [label, title] = SplitName(chapter);
    if (auto* text = com->GetChild("indexTxt")) text->SetText(label);
    if (auto* text = com->GetChild("titleTxt")) text->SetText(title);
    if (auto* state = com->GetController("state")) state->SetSelectedPage(StateOf(chapter, index));
}

void TxtChapterView::OnClickChapterItem(gui::GObject* item) {
    if (!itemList || !chaptersList || !item) return;
    // The list is virtual, so the row's child index has to be turned into an item index before it
    // can address a chapter.
    const int i = itemList->ChildIndexToItemIndex(itemList->GetChildIndex(item));
    if (i < 0 || i >= static_cast<int>(chaptersList->size())) return;
    TxtNovelMgr& mgr = TxtNovelMgr::Inst();
    if (i == mgr.CurrentIndex()) return;
    // Copied, because chaptersList is borrowed and the chapter is handed on to an event or to
    // another dialog.
    const TextNovelChapter chapter = (*chaptersList)[static_cast<size_t>(i)];
    if (mgr.CheckChapterUnlock(chapter)) {
        TurnToTargetChapter(chapter);
        return;
    }
    // The chooser may be gone when the purchase succeeds. life_ expires with it, so the callback
    // tests that before it touches a member.
    std::weak_ptr<int> alive = life_;
    mgr.OpenChapterUnlockView(chapter, [this, alive] {
        if (alive.expired() || !itemList) return;
        // Setting the count again redraws the rows, so the bought chapter loses its lock. The
        // reader still has to tap it to go there.
        itemList->SetNumItems(chaptersList ? static_cast<int>(chaptersList->size()) : 0);
    });
}

void TxtChapterView::TurnToTargetChapter(const TextNovelChapter& chapter) {
    engine::EventBus::Inst().Send(TxtReadRequestTurnToTargetChapterEvent{chapter});
    UIMgr::Inst().CloseView(this);
}

// ---- the unlock dialog ----

void TxtChapterUnlockView::TryGoToPurchase(const std::string& source, bool useDiamond) {
    // The store step is a settable hook. With none connected, a failed purchase ends in a log line
    // and the dialog stays open.
    if (tryGoToPurchase) {
        tryGoToPurchase(source, useDiamond);
        return;
    }
    engine::LogError("TxtChapterUnlockView: no store offer is connected (" + source + ")");
}

void TxtChapterUnlockView::FillSlots() {
    // The hook captures nothing and finds the dialog through the panel it is given, so a single
    // installation serves each dialog opened later.
    StorySlots::initTxtChapterUnlockView = [](gui::UIPanel* panel, const NovelPtr& novel,
                                              const TextNovelChapter& chapter,
                                              std::function<void()> callback) {
        auto* view = panel ? panel->Owner().GetComponent<TxtChapterUnlockView>() : nullptr;
        if (!view) {
            engine::LogError("TxtChapterUnlockView: the opened view is not the unlock dialog");
            return;
        }
        view->SetInfo(novel, chapter, std::move(callback));
    };
}

void TxtChapterUnlockView::Init() {
    BaseDialog::Init();
    descTxt = Child<gui::GObject>("descTxt");
    unlockBtn = Child<gui::GButton>("unlockBtn");
    closeBtn = Child<gui::GButton>("closeBtn");
    // The icons and the price are children of the button; without it they stay null, which is why
    // SetInfo tests them.
    if (unlockBtn) {
        diamondIcon = unlockBtn->GetChild("diamondIcon");
        ticketIcon = unlockBtn->GetChild("ticketIcon");
        priceTxt = unlockBtn->GetChild("priceTxt");
    }
}

void TxtChapterUnlockView::AddEvent() {
    BaseDialog::AddEvent();
    if (unlockBtn) unlockBtn->onClick.Add([this] { OnClickUnlockBtn(); }, this);
    if (closeBtn) closeBtn->onClick.Add([this] { OnClickCloseBtn(); }, this);
}

void TxtChapterUnlockView::RemoveEvent() {
    if (unlockBtn) unlockBtn->onClick.RemoveOwner(this);
    if (closeBtn) closeBtn->onClick.RemoveOwner(this);
}

namespace {
// Puts args[i] wherever "{i}" stands: "Unlock {0} for {1} {2}" with 12, 5 and "tickets" becomes
// "Unlock 12 for 5 tickets".
std::string FormatDesc(std::string text, const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string slot = "{" + std::to_string(i) + "}";
        // The search goes on behind the inserted text, so an argument that contains its own slot
        // cannot loop forever.
        for (size_t at = text.find(slot); at != std::string::npos; at = text.find(slot, at + args[i].size()))
            text.replace(at, slot.size(), args[i]);
    }
    return text;
}
}  // namespace

void TxtChapterUnlockView::SetInfo(const NovelPtr& novel_, const TextNovelChapter& chapterInfo_,
                                   std::function<void()> callback_) {
    novel = novel_;
    chapterInfo = chapterInfo_;
    callback = std::move(callback_);
    // A nonzero diamond price wins over tickets. Prices of 30 diamonds and 2 tickets give 30
    // diamonds, 0 and 2 give 2 tickets, and no novel gives 0 tickets.
    isUseDiamond = novel && novel->diamondCount != 0;
    if (diamondIcon) diamondIcon->SetVisible(isUseDiamond);
    if (ticketIcon) ticketIcon->SetVisible(!isUseDiamond);
    count = !novel ? 0 : isUseDiamond ? novel->diamondCount : novel->ticketCount;
    if (descTxt)
        descTxt->SetText(FormatDesc(descStr, {std::to_string(chapterInfo.index), std::to_string(count),
                                              isUseDiamond ? "diamonds" : "tickets"}));
    if (priceTxt) priceTxt->SetText(std::to_string(count));
    // Comes last because GetPointInfo reads the chapter, count and currency set above.
    SensorsService::Track("stories_chppaypage_show", GetPointInfo());
}

nlohmann::ordered_json TxtChapterUnlockView::GetPointInfo() const {
    // An ordered_json keeps its keys in the order they are added here.
    nlohmann::ordered_json param = nlohmann::ordered_json::object();
    param["novelId"] = novel ? novel->id : 0;
    param["novel_name"] = novel ? novel->title : std::string();
    param["chapter"] = chapterInfo.index;
    param["chapterid"] = chapterInfo.chapterId;
    param["purchase_price"] = count;
    param["type"] = isUseDiamond ? "diamond" : "ticket";
    return param;
}

void TxtChapterUnlockView::OnClickUnlockBtn() {
    // The dialog stays on screen through its close animation: a second tap must not act again.
    if (unlocked_) return;
    // When the purchase fails, the player is sent to the store with the currency that was asked
    // for. unlocked_ stays false, so the button can be tried again afterwards.
    if (!TxtNovelMgr::Inst().BuyChapter(chapterInfo)) {
        TryGoToPurchase(PURCHASE_SOURCE, isUseDiamond);
        return;
    }
    unlocked_ = true;
    SensorsService::Track("stories_chppaypage_unlock", GetPointInfo());
    // Moved out before the call so that it runs at most once, even if it leads back here. A
    // moved-from std::function has no defined content, hence the explicit null.
    std::function<void()> done = std::move(callback);
    callback = nullptr;
    if (done) done();
    UIMgr::Inst().CloseView(this);
}

void TxtChapterUnlockView::OnClickCloseBtn() {
    // Once the chapter is bought, a tap on close during the closing animation neither tracks a
    // cancel nor closes a second time.
    if (unlocked_) return;
    SensorsService::Track("stories_chppaypage_close", GetPointInfo());
    // Closing without a purchase drops the callback, so the chooser is not told of an unlock.
    callback = nullptr;
    UIMgr::Inst().CloseView(this);
}
