/*
 * Puts a row of last-read stories into a parent list and keeps it in step with HomeData. Init
 * creates the row asynchronously, then either fills it from the loaded list or calls Load, which
 * ends in Fill, in removal when there are no stories, or in a retry control. Creation and loading
 * each have a counter, so an answer overtaken by a newer request is ignored. The constructor
 * starts the creation but does not subscribe; AddEvent must be called for list changes to arrive.
 */
#include "home/MyNovelsItem.h"

#include <algorithm>

#include "engine/EventBus.h"
#include "gui/GList.h"
#include "gui/UIPackage.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "home/NovelItem.h"
#include "home/NovelMoreView.h"
#include "model/HomeEvents.h"
#include "ui/UIMgr.h"

MyNovelsItem::MyNovelsItem(gui::GList* parent, int ord, std::shared_ptr<ResLoader> loader)
    : resLoader(std::move(loader)), parentCmp(parent), order(ord) {
    // A position past the end becomes the end: order 5 in a parent with 3 children becomes 3.
    if (parentCmp) order = std::min(order, parentCmp->NumChildren());
    Init();
}

MyNovelsItem::~MyNovelsItem() {
    *alive = false;
    RemoveEvent();
}

// The shared pointer can outlast the object's disposal, so a non-null entity is not enough to use
// it.
bool MyNovelsItem::EntityAlive() const {
    return entity && !entity->IsDisposed();
}

void MyNovelsItem::DropEntity() {
    if (EntityAlive()) entity->Dispose();
    entity.reset();
    if (parentCmp && !parentCmp->IsDisposed()) parentCmp->UpdateLayout();
}

void MyNovelsItem::Init() {
    if (HomeData::Inst().GetLastReadNovelIdList().empty() || !parentCmp) return;
    // A newer call raises the counter and so cancels this one: if two creations are under way,
    // numbered 1 and 2, the object for 1 is dropped when it arrives.
    const int mine = ++createCnt;
    std::weak_ptr<bool> life = alive;
    gui::UIPackage::CreateObjectAsync(
        "Home", "MyNovelsItem", [this, life, mine](std::shared_ptr<gui::GObject> obj) {
            // The life test must stay first, since createCnt belongs to this object and may be
            // read only while it exists.
            if (life.expired() || mine != createCnt || !obj) return;
            auto com = std::dynamic_pointer_cast<gui::GComponent>(obj);
            if (!com) return;
            DropEntity();
            entity = com;
            // Clamped again, because the parent may have lost children during the creation, and
            // DropEntity may just have removed the old row.
            parentCmp->AddChildAt(com, std::min(order, parentCmp->NumChildren()));
            parentCmp->UpdateLayout();
            if (gui::GObject* tag = com->GetChild("tag")) tag->SetText(TITLE);
            if (gui::GObject* more = com->GetChild("more")) {
                // The control stays hidden; the handler stands ready behind it.
                more->onClick.Set([] {
                    if (!UIMgr::Inst().OpenView("NovelMoreView")) return;
                    if (NovelMoreView* view = NovelMoreView::Opened())
                        view->InitView(TITLE, NovelType::Interactive,
                                       &HomeData::Inst().GetLastReadNovelList(), CategoryShowType::My);
                });
                more->SetVisible(false);
            }
            if (gui::GObject* retryBtn = com->GetChild("retryBtn")) retryBtn->onClick.Set([this] { Load(); });
            if (HomeData::Inst().isMyNovelListLoadEnd)
                Fill();
            else
                Load();
        });
}

void MyNovelsItem::AddEvent() {
    engine::EventBus::Inst().Register<MyNovelsListChangeEvent>(
        this, [this](const MyNovelsListChangeEvent&) { OnMyNovelsListChange(); });
}

void MyNovelsItem::RemoveEvent() {
    engine::EventBus::Inst().Unregister<MyNovelsListChangeEvent>(this);
}

void MyNovelsItem::Load() {
    if (!EntityAlive()) return;
    if (gui::GObject* loading = entity->GetChild("loading")) loading->SetVisible(true);
    if (gui::GObject* retry = entity->GetChild("retry")) retry->SetVisible(false);
    const int mine = ++loadCnt;
    std::weak_ptr<bool> life = alive;
    // Shared by both replies. The order matters here too: life before the counter, and the counter
    // before the entity, which may have been removed meanwhile.
    auto current = [this, life, mine] { return !life.expired() && mine == loadCnt && EntityAlive(); };
    HomeControl::GetLastReadNovelList(
        [this, current] {
            if (!current()) return;
            // A successful load without stories removes the row instead of leaving an empty one.
            if (!HomeData::Inst().GetLastReadNovelList().empty())
                Fill();
            else
                DropEntity();
        },
        [this, current] {
            if (!current()) return;
            if (gui::GObject* loading = entity->GetChild("loading")) loading->SetVisible(false);
            if (gui::GObject* retry = entity->GetChild("retry")) retry->SetVisible(true);
        });
}

void MyNovelsItem::Fill() {
    if (!EntityAlive()) return;
    if (gui::GObject* loading = entity->GetChild("loading")) loading->SetVisible(false);
    if (gui::GObject* retry = entity->GetChild("retry")) retry->SetVisible(false);
    auto* list = entity->GetChild<gui::GList>("list");
    if (!list) return;
    list->SetVirtual();
    // The renderer is set before the count, as the list needs it to draw its cells. It reads
    // HomeData at each call and checks the index, because the stories may have become fewer since
    // the count was set.
    list->itemRenderer = [this](int i, gui::GObject* cell) {
        const auto& novels = HomeData::Inst().GetLastReadNovelList();
        if (i >= 0 && i < static_cast<int>(novels.size())) RenderMyNovelListItem(cell, novels[i], TITLE);
    };
    list->SetNumItems(static_cast<int>(HomeData::Inst().GetLastReadNovelList().size()));
}

void MyNovelsItem::RenderMyNovelListItem(gui::GObject* cell, const NovelPtr& novel,
                                         const std::string& category) {
    // A cell that is not a NovelItem is left as it is.
    if (auto* item = dynamic_cast<NovelItem*>(cell)) item->InitView(novel, resLoader, category, std::nullopt);
}

void MyNovelsItem::OnMyNovelsListChange() {
    // Once the list is loaded, the row is kept and only its count and cells are renewed. Before
    // that it is dropped and built anew, which leads to a fresh load.
    if (HomeData::Inst().isMyNovelListLoadEnd) {
        if (!EntityAlive()) return;
        if (auto* list = entity->GetChild<gui::GList>("list")) {
            list->SetNumItems(static_cast<int>(HomeData::Inst().GetLastReadNovelList().size()));
            list->RefreshVirtualList();
        }
        return;
    }
    DropEntity();
    Init();
}
