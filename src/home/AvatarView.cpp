#include "home/AvatarView.h"

#include "gui/GList.h"
#include "gui/UIObjectFactory.h"
#include "home/AvatarItem.h"
#include "home/AvatarMgr.h"
#include "ui/UIMgr.h"

void AvatarView::Init() {
    BaseView::Init();
    returnBtn = Child<gui::GObject>("returnBtn");
    list = Child<gui::GList>("list");
    auto* lists =
        list && list->NumChildren() > 0 ? dynamic_cast<gui::GComponent*>(list->GetChildAt(0)) : nullptr;
    if (lists) {
        femaleList = lists->GetChild<gui::GList>("femaleList");
        maleList = lists->GetChild<gui::GList>("maleList");
    }
    gui::UIObjectFactory::SetPackageItemExtension<AvatarItem>(AvatarItem::ITEM_URL);
    InitView();
}

void AvatarView::InitView() {
    auto render = [](const char* prefix) {
        return [prefix](int index, gui::GObject* item) {
            if (auto* cell = dynamic_cast<AvatarItem*>(item)) cell->InitView(index, prefix);
        };
    };
    if (femaleList) {
        femaleList->itemRenderer = render(AvatarMgr::FEMALE);
        femaleList->SetNumItems(ROWS);
    }
    if (maleList) {
        maleList->itemRenderer = render(AvatarMgr::MALE);
        maleList->SetNumItems(ROWS);
    }
}

void AvatarView::AddEvent() {
    BaseView::AddEvent();
    if (returnBtn)
        returnBtn->onClick.Add([this] { ShowCloseAnim([this] { UIMgr::Inst().CloseView(this); }); }, this);
}

void AvatarView::RemoveEvent() {
    BaseView::RemoveEvent();
    if (returnBtn) returnBtn->onClick.RemoveOwner(this);
}

void AvatarView::OnViewDestroyed() {
    BaseView::OnViewDestroyed();
    AvatarMgr::Inst().SaveUserAvatar();
}
