/*
 * Shows the manager's achievements as a strip that is loading, filled or offering a retry.
 * InitView starts the fetch: success fills the list and subscribes to later updates, while failure
 * shows the retry button, which calls InitView again. The strip draws from its own copy, dataList,
 * which Refresh replaces, and the shared alive flag keeps late answers away from a strip that is
 * gone.
 */
#include "economy/AchievementMyViewItemCom.h"

#include "economy/AchievementItemCom.h"
#include "economy/AchievementMgr.h"
#include "engine/EventBus.h"
#include "gui/GButton.h"
#include "gui/GList.h"
#include "ui/ResLoader.h"
#include "ui/UIMgr.h"

AchievementMyViewItemCom::AchievementMyViewItemCom() : resLoader(ResLoader::Allocate()) {}

AchievementMyViewItemCom::~AchievementMyViewItemCom() {
    *alive = false;
    // The bus may already be gone when this runs, hence the HasInst test.
    if (engine::EventBus::HasInst()) engine::EventBus::Inst().UnregisterAll(this);
}

void AchievementMyViewItemCom::OnConstruct() {
    loading = GetChild("loading");
    clickNode = GetChild("clickNode");
    content = GetChild("content");
    retry = GetChild("retry");
    list = GetChild<gui::GList>("list");
    retryBtn = GetChild<gui::GButton>("retryBtn");
    redPoint = GetChild("redPoint");
    if (list) {
        // A virtual list reuses its cells for different items, so the renderer has to fill the
        // cell completely on every call.
        list->SetVirtual();
        list->itemRenderer = [this](int index, gui::GObject* cell) {
            auto* holder = dynamic_cast<gui::GComponent*>(cell);
            auto* item = holder ? holder->GetChild<AchievementItemCom>("achievementItem") : nullptr;
            if (!item || index < 0 || index >= static_cast<int>(dataList.size())) return;
            // The list's own click handler opens the dialog; with the cell's handler active too,
            // one tap would open it twice.
            item->clickOpens = false;
            item->SetItem(dataList[index], resLoader);
        };
        list->onClickItem.Add(
            [this](gui::EventContext& context) {
                // The position among the child objects is not the item's number once the list is
                // scrolled, so it is converted before indexing dataList.
                const int child = list->GetChildIndex(context.DataObject());
                const int index = child < 0 ? -1 : list->ChildIndexToItemIndex(child);
                if (index >= 0 && index < static_cast<int>(dataList.size()))
                    AchievementMgr::Inst().OpenAchievementRewardView(dataList[index]);
            },
            this);
    }
    if (retryBtn) retryBtn->onClick.Add([this] { InitView(); }, this);
    if (clickNode) clickNode->onClick.Add([] { UIMgr::Inst().OpenView(AchievementMgr::VIEW_NAME); }, this);
    if (redPoint) redPoint->SetVisible(false);
}

void AchievementMyViewItemCom::HandleDispose() {
    *alive = false;
    engine::EventBus::Inst().UnregisterAll(this);
    if (resLoader) resLoader->Recycle();
    if (list) list->onClickItem.RemoveOwner(this);
    if (retryBtn) retryBtn->onClick.RemoveOwner(this);
    if (clickNode) clickNode->onClick.RemoveOwner(this);
    gui::GComponent::HandleDispose();
}

void AchievementMyViewItemCom::InitView() {
    if (loading) loading->SetVisible(true);
    if (retry) retry->SetVisible(false);
    if (content) content->SetVisible(false);
    // Two cases are covered: after destruction the weak pointer no longer locks, and after
    // disposal the flag reads false although the object may still exist.
    std::weak_ptr<bool> life = alive;
    AchievementMgr::Inst().FetchAchievementList(
        [this, life](const AchievementMgr::DataList&) {
            auto live = life.lock();
            if (live && *live) OnSuccess();
        },
        [this, life](const std::string&) {
            auto live = life.lock();
            if (live && *live) OnFail();
        });
}

void AchievementMyViewItemCom::OnSuccess() {
    if (loading) loading->SetVisible(false);
    if (content) content->SetVisible(true);
    Refresh();
    auto& bus = engine::EventBus::Inst();
    // OnSuccess runs again whenever InitView is repeated; removing the old handler first keeps it
    // to one Refresh per update.
    bus.Unregister<AchDataListUpdateEvent>(this);
    bus.Register<AchDataListUpdateEvent>(this, [this](const AchDataListUpdateEvent&) { Refresh(); });
}

void AchievementMyViewItemCom::OnFail() {
    if (loading) loading->SetVisible(false);
    if (retry) retry->SetVisible(true);
}

void AchievementMyViewItemCom::Refresh() {
    // Data before count: the renderer reads dataList, so the new copy must be in place when the
    // number of items changes.
    dataList = AchievementMgr::Inst().GetAchDataList();
    if (list) list->SetNumItems(static_cast<int>(dataList.size()));
    if (redPoint) redPoint->SetVisible(AchievementMgr::Inst().CheckCanGetReward());
}
