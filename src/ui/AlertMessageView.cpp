#include "ui/AlertMessageView.h"

#include "gui/GButton.h"
#include "ui/UIMgr.h"

void AlertMessageView::Init() {
    BaseView::Init();
    confirmBtn = Child<gui::GButton>("confirmBtn");
    closeBtn = Child<gui::GButton>("closeBtn");
    titleTxt = Child<gui::GObject>("titleTxt");
    contentTxt = Child<gui::GObject>("contentTxt");
}

void AlertMessageView::AddEvent() {
    if (confirmBtn) confirmBtn->onClick.Add([this] { OnConfirm(); }, this);
    if (closeBtn) closeBtn->onClick.Add([this] { OnClose(); }, this);
}

void AlertMessageView::SetUp(const std::string& title, const std::string& content,
                             std::function<void()> confirm, std::function<void()> close, bool showCloseBtn,
                             const std::string& btnTitle) {
    if (titleTxt) titleTxt->SetText(title);
    if (contentTxt) contentTxt->SetText(content);
    if (confirmBtn) confirmBtn->SetTitle(btnTitle);
    if (closeBtn) closeBtn->SetVisible(showCloseBtn);
    confirmCallback = std::move(confirm);
    closeCallback = std::move(close);
}

void AlertMessageView::OnConfirm() {
    auto callback = confirmCallback;
    UIMgr::Inst().CloseView(this);
    if (callback) callback();
}

void AlertMessageView::OnClose() {
    auto callback = closeCallback;
    UIMgr::Inst().CloseView(this);
    if (callback) callback();
}
