/*
 * Shows the manager's achievement data in a virtual list and maps a tapped cell back to its
 * record. Refresh replaces dataList and then sets the item count; the renderer and the click
 * handler both index into that vector, so it has to be filled first. Init sets the renderer before
 * its first Refresh, and update events run Refresh again.
 */
#include "economy/AchievementView.h"

#include "economy/AchievementItemCom.h"
#include "economy/AchievementMgr.h"
#include "engine/EventBus.h"
#include "gui/GButton.h"
#include "gui/GList.h"
#include "platform/SensorsService.h"
#include "ui/UIMgr.h"

void AchievementView::Init() {
    BaseView::Init();
    returnBtn = Child<gui::GButton>("returnBtn");
    list = Child<gui::GList>("list");
    if (list) {
        list->SetVirtual();
        list->itemRenderer = [this](int index, gui::GObject* cell) {
            auto* item = dynamic_cast<AchievementItemCom*>(cell);
            if (!item || index < 0 || index >= static_cast<int>(dataList.size())) return;
            item->clickOpens = false;
            item->SetItem(dataList[index], mResLoader);
        };
    }
    Refresh();
    SensorsService::Track("achievement_page_show");
}

void AchievementView::AddEvent() {
    BaseView::AddEvent();
    if (returnBtn) returnBtn->onClick.Add([this] { ShowCloseAnim([this] { OnCloseClick(); }); }, this);
    if (list)
        list->onClickItem.Add(
            [this](gui::EventContext& context) {
                // A virtual list holds cells only for the part in view, so the child index has to
                // become an item index before it can pick from dataList; a cell that is not a
                // child ends as -1 and is ignored.
                const int child = list->GetChildIndex(context.DataObject());
                const int index = child < 0 ? -1 : list->ChildIndexToItemIndex(child);
                if (index >= 0 && index < static_cast<int>(dataList.size()))
                    AchievementMgr::Inst().OpenAchievementRewardView(dataList[index]);
            },
            this);
    engine::EventBus::Inst().Register<AchDataListUpdateEvent>(
        this, [this](const AchDataListUpdateEvent&) { Refresh(); });
}

void AchievementView::RemoveEvent() {
    engine::EventBus::Inst().UnregisterAll(this);
    BaseView::RemoveEvent();
}

void AchievementView::Refresh() {
    dataList = AchievementMgr::Inst().GetAchDataList();
    if (list) list->SetNumItems(static_cast<int>(dataList.size()));
}
