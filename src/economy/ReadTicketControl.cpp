/*
 * Holds the reader at a chapter's end until the next chapter is unlocked, and hands out a story's
 * free tickets. CheckIfNeedConsumeTicket is a routine that waits for a flag, which the callback
 * given to OpenTicketConsume sets. That method either calls back at once or opens a page offering
 * unlock, restart and leave; of these only a successful unlock runs the callback. When tickets are
 * short, the unlock leads to the store instead.
 */
#include "economy/ReadTicketControl.h"

#include <memory>

#include "account/Player.h"
#include "economy/PurchaseMgr.h"
#include "economy/TicketChapterConsumeView.h"
#include "economy/TicketMgr.h"
#include "economy/TicketStorySlots.h"
#include "platform/SensorsEnums.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

using Json = nlohmann::ordered_json;

namespace {

// The story properties of the ticket events: where the user reads now.
Json StoryProperties() {
    Player& player = Player::Inst();
    return {{"novelId", player.GetNovelId()},
            {"novel_name", player.GetNovelTitle()},
            {"chapter", player.GetChapterIndex()},
            {"novel_version", player.GetNovelVersion()}};
}

}  // namespace

engine::Routine ReadTicketControl::CheckIfNeedConsumeTicket() {
    const int bookId = TicketStorySlots::storyId();
    const int nextChapter = TicketStorySlots::chapterIndex() + 1;
    // Zero does not skip the page: it still opens, and its unlock then costs nothing.
    const int ticketsCount = TicketStorySlots::needTickets(bookId, nextChapter) ? 1 : 0;
    // On the heap and shared with the callback, which the page may hold longer than this routine's
    // frame lives.
    auto result = std::make_shared<bool>(false);
    OpenTicketConsume(ticketsCount, bookId, nextChapter, [result] { *result = true; });
    // No page shown: the chapter may be read at once, without waiting a frame.
    if (*result) co_return;
    engine::WaitUntil wait{[result] { return *result; }};
    co_await std::move(wait);
}

void ReadTicketControl::OpenTicketConsume(int ticketsCount, int bookId, int nextChapter, Callback cb) {
    // With chapterIndex 0 the next chapter is 1 and no page opens; from chapterIndex 1 on it does,
    // provided the story has a next chapter.
    if (nextChapter < 2 || !TicketStorySlots::haveNextChapter()) {
        if (cb) cb();
        return;
    }
    // Shared so that copies of the unlock handler see the same unlocked flag.
    auto opening =
        std::make_shared<Opening>(Opening{ticketsCount, bookId, nextChapter, std::move(cb), false});
    TicketMgr::Inst().OpenTicketChapterConsumeView(
        ticketsCount, [opening] { OnUnlock(*opening); },
        [] {
            RestartChapter();
            // Counts the tap on restart, not a confirmed restart, since RestartChapter only opens
            // the question.
            SensorsService::Track(SensorsEnums::NEXTCHAPTER_UNLOCK_PAGE_RESET, StoryProperties());
        },
        [] {
            UIMgr::Inst().CloseView(TicketChapterConsumeView::VIEW_NAME);
            SensorsService::Track(SensorsEnums::NEXTCHAPTER_UNLOCK_PAGE_LOGOUT, StoryProperties());
        });
    SensorsService::Track(SensorsEnums::NEXTCHAPTER_UNLOCK_PAGE, StoryProperties());
}

void ReadTicketControl::OnUnlock(Opening& opening) {
    // One unlock per opening: a second tap before the dialog is gone spends nothing more.
    if (opening.unlocked) return;
    if (opening.ticketsCount == 0) {
        // Set before the callback and the close, so a tap arriving during either is already
        // refused.
        opening.unlocked = true;
        if (opening.cb) opening.cb();
        UIMgr::Inst().CloseView(TicketChapterConsumeView::VIEW_NAME);
    } else if (Player::Inst().ConsumeTicket(opening.bookId, opening.nextChapter, opening.ticketsCount)) {
        opening.unlocked = true;
        // A running total kept in local storage: with 12 stored, spending 1 stores and reports 13.
        const int32_t total =
            LocalStorage::GetInt(LocalStorageKeys::TICKETS_TOTAL_SPEND, 0) + opening.ticketsCount;
        LocalStorage::SetInt(LocalStorageKeys::TICKETS_TOTAL_SPEND, total);
        SensorsService::TrackWithNovelInfo(SensorsEnums::TICKETS_TOTAL_SPEND, Json{{"count", total}});
        if (opening.cb) opening.cb();
        UIMgr::Inst().CloseView(TicketChapterConsumeView::VIEW_NAME);
    } else {
        // The flag stays false and the page stays open, so the user can tap unlock again after
        // buying tickets.
        PurchaseMgr::Inst().TryGoToPurchase("reading", false);
    }
    // Sent for a free unlock, a paid one and a shortage alike, but not for a tap after the unlock.
    SensorsService::Track(SensorsEnums::NEXTCHAPTER_UNLOCK_PAGE_NEXT, StoryProperties());
}

void ReadTicketControl::RestartChapter() {
    CommonWinMgr::Inst().OpenAlertMessageView(
        "Notice",
        "Do you want to reset this chapter? Plots you have played will be deleted. Purchased items will be "
        "saved.",
        [] {
            // Runs only on confirmation; the page closes first so it does not stay over the
            // restarted chapter.
            UIMgr::Inst().CloseView(TicketChapterConsumeView::VIEW_NAME);
            TicketStorySlots::restartChapter();
        },
        nullptr, true, "YES");
}

// The caller says whether the reward was already taken; this method does not look it up. The
// callback runs at once if it was, else after the tickets are credited.
void ReadTicketControl::OpenFreeTicketReward(bool hasGainedFreeTicket, int rewardTicket, int novelId,
                                             Callback cb) {
    if (hasGainedFreeTicket) {
        if (cb) cb();
        return;
    }
    TicketMgr::Inst().OpenTicketRewardGetView(rewardTicket, [rewardTicket, novelId, cb] {
        SensorsService::Track(SensorsEnums::FREETICKETS_GET_OK, StoryProperties());
        // The key is per story, so claiming for one novelId leaves the others open.
        LocalStorage::SetBool(LocalStorageKeys::GetHasGainFreeTicketKey(novelId), true);
        Player::Inst().AddTicket(rewardTicket, false);
        if (cb) cb();
    });
    SensorsService::Track(SensorsEnums::FREETICKETS_GET_PAGE, StoryProperties());
}
