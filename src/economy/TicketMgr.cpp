#include "economy/TicketMgr.h"

#include "economy/TicketChapterConsumeView.h"
#include "economy/TicketRewardGetView.h"
#include "engine/Log.h"
#include "gui/UIPanel.h"
#include "ui/UIMgr.h"

namespace {

template <class T>
T* OpenAs(const char* name) {
    gui::UIPanel* panel = UIMgr::Inst().OpenView(name);
    T* view = panel ? panel->Owner().GetComponent<T>() : nullptr;
    if (!view) engine::LogError(std::string("TicketMgr: ") + name + " could not be opened");
    return view;
}

}  // namespace

void TicketMgr::OpenTicketChapterConsumeView(int ticketConsume, Handler nextChapterHandler,
                                             Handler restartHandler, Handler closeHandler) {
    if (auto* view = OpenAs<TicketChapterConsumeView>(TicketChapterConsumeView::VIEW_NAME))
        view->SetInfo(ticketConsume, std::move(nextChapterHandler), std::move(restartHandler),
                      std::move(closeHandler));
}

void TicketMgr::OpenTicketRewardGetView(int num, Handler callback) {
    if (auto* view = OpenAs<TicketRewardGetView>(TicketRewardGetView::VIEW_NAME))
        view->SetInfo(num, std::move(callback));
}
