/*
 * Opens the day-pass offer for a story and, once a pass is paid for, stores the time until which
 * that story is free. The opened story stays in nowNovel so that GrantPass can refresh its tag and
 * report its title, but the grant itself depends on the passed id alone.
 */
#include "economy/NovelDayPassMgr.h"

#include "economy/NovelDayPassView.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/UIPanel.h"
#include "model/EconomyEvents.h"
#include "model/HomeEvents.h"
#include "platform/SensorsEnums.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/NovelUtils.h"
#include "ui/UIMgr.h"

void NovelDayPassMgr::OpenNovelDayPassView(const NovelPtr& novel) {
    nowNovel = novel;
    gui::UIPanel* panel = UIMgr::Inst().OpenView(VIEW_NAME);
    auto* view = panel ? panel->Owner().GetComponent<NovelDayPassView>() : nullptr;
    if (view)
        view->SetInfo(novel);
    else
        engine::LogError("NovelDayPassMgr: the day-pass offer could not be opened");
}

void NovelDayPassMgr::GrantPass(int32_t novelId) {
    // The pass is for the story the purchase was asked for, whichever offer opened since.
    if (novelId <= 0) {
        engine::LogError("NovelDayPassMgr: a day pass was bought for no story; nothing granted");
        return;
    }
    // With the catalogue clock at 1000000, the stored end is 1086400.
    const int64_t end = NovelUtils::catalogueClock().unixTime + NovelUtils::DAY_PASS_SECONDS;
    LocalStorage::SetInt(LocalStorageKeys::GetDayPassBookEndTimeKey(novelId), static_cast<int32_t>(end));
    std::string title;
    // If another offer was opened since, the pass is still stored, but no tag is refreshed and the
    // title is reported empty.
    if (nowNovel && nowNovel->id == novelId) {
        NovelUtils::UpdateNovelShowTag(nowNovel);
        title = nowNovel->title;
    }
    SensorsService::Track(SensorsEnums::DAY_PASS_BUY_SUCCESS, {{"novelId", novelId}, {"novel_name", title}});
    engine::EventBus::Inst().Send(ForceUpdateNovelDetailViewEvent{});
}
