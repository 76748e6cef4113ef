#include "ui/LoadingWaitView.h"

#include "gui/GObject.h"
#include "ui/UIMgr.h"

void LoadingWaitView::Init() {
    BaseView::Init();
    mask = Child<gui::GObject>("mask");
    icon = Child<gui::GObject>("icon");
    bigBg = Child<gui::GObject>("bigBg");
    smallBg = Child<gui::GObject>("smallBg");
    tipTxt = Child<gui::GObject>("tipTxt");
}

void LoadingWaitView::SetUp(const std::string& tip, bool showIcon, int timeout, float maskAlpha) {
    if (tipTxt) tipTxt->SetText(tip);
    if (mask) mask->SetAlpha(maskAlpha);
    if (icon) icon->SetVisible(showIcon);
    if (bigBg) bigBg->SetVisible(showIcon);
    if (smallBg) smallBg->SetVisible(!showIcon);
    if (timeout != NO_TIMEOUT)
        CallLater(static_cast<float>(timeout),
                  gui::TimerCallback(this, "Timeout", [this] { UIMgr::Inst().CloseView(this); }));
}
