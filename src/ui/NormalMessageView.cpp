#include "ui/NormalMessageView.h"

#include "gui/GButton.h"
#include "ui/UIMgr.h"

void NormalMessageView::Init() {
    BaseView::Init();
    btn = Child<gui::GButton>("btn");
    btnTxt = Child<gui::GObject>("btnTxt");
    contentTxt = Child<gui::GObject>("contentTxt");
}

void NormalMessageView::AddEvent() {
    if (btn) btn->onClick.Add([this] { OnClick(); }, this);
}

void NormalMessageView::SetUp(const std::string& content, const std::string& btnName,
                              std::function<void()> cb) {
    if (btnTxt) btnTxt->SetText(btnName);
    if (contentTxt) contentTxt->SetText(content);
    callback = std::move(cb);
}

void NormalMessageView::OnClick() {
    auto cb = callback;
    if (cb) cb();
    UIMgr::Inst().CloseView(this);
}
