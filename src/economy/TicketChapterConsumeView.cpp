#include "economy/TicketChapterConsumeView.h"

#include "economy/PurchaseMgr.h"
#include "economy/TicketStorySlots.h"
#include "gui/GButton.h"
#include "gui/GComponent.h"
#include "gui/GLoader.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/CommonLoadUtil.h"

std::string TicketChapterConsumeView::TipText(int chapterIndex) {
    if (chapterIndex == 0) return "PROLOGUE COMPLETED";
    return "CHAPTER " + std::to_string(chapterIndex) + " COMPLETED";
}

void TicketChapterConsumeView::Init() {
    BaseDialog::Init();
    restartBtn = Child<gui::GButton>("restartBtn");
    closeBtn = Child<gui::GButton>("closeBtn");
    consumeBtn = Child<gui::GButton>("consumeBtn");
    tipTxt = Child<gui::GObject>("tipTxt");
    contentTxt = Child<gui::GObject>("contentTxt");
    if (auto* mask = Child<gui::GComponent>("bookIconMask"))
        bookIcon = mask->GetChild<gui::GLoader>("bookIcon");
    if (consumeBtn) {
        ticketIcon = consumeBtn->GetChild("icon");
        title = consumeBtn->GetChild("title");
    }
    CallLater(0.1f, gui::TimerCallback(this, "CrushIceGift", [this] { CheckCrushIceGift(); }));
}

void TicketChapterConsumeView::AddEvent() {
    BaseDialog::AddEvent();
    if (restartBtn) restartBtn->onClick.Add([this] { OnClickRestartBtn(); }, this);
    if (closeBtn) closeBtn->onClick.Add([this] { OnClickCloseBtn(); }, this);
    if (consumeBtn) consumeBtn->onClick.Add([this] { OnClickConsumeBtn(); }, this);
}

void TicketChapterConsumeView::SetInfo(int ticketConsume, std::function<void()> nextChapter,
                                       std::function<void()> restart, std::function<void()> close) {
    nextChapterHandler = std::move(nextChapter);
    restartHandler = std::move(restart);
    closeHandler = std::move(close);
    if (bookIcon)
        CommonLoadUtil::LoadAndCacheTexture(TicketStorySlots::bgUrl(), bookIcon, bookIcon->Size(),
                                            mResLoader);
    const int chapterIndex = TicketStorySlots::chapterIndex();
    const std::string next = std::to_string(chapterIndex + 1);
    for (const ChapterResItem& item : TicketStorySlots::chapters())
        if (item.chapterNum == next && contentTxt) contentTxt->SetText(item.content);
    if (tipTxt) tipTxt->SetText(TipText(chapterIndex));
    if (title) {
        title->SetText(std::to_string(ticketConsume));
        title->SetVisible(ticketConsume > 0);
    }
    if (ticketIcon) ticketIcon->SetVisible(ticketConsume > 0);
}

void TicketChapterConsumeView::CheckCrushIceGift() {
    if (LocalStorage::GetBool(LocalStorageKeys::PURCHASE_IS_BUY_CRUSH_ICE, false)) return;
    if (TicketStorySlots::chapterIndex() != GIFT_CHAPTER_INDEX) return;
    PurchaseMgr::Inst().OpenCrushIceGiftView("reading");
}

void TicketChapterConsumeView::OnClickRestartBtn() {
    if (restartHandler) restartHandler();
}

void TicketChapterConsumeView::OnClickCloseBtn() {
    if (closeHandler) closeHandler();
}

void TicketChapterConsumeView::OnClickConsumeBtn() {
    if (nextChapterHandler) nextChapterHandler();
}
