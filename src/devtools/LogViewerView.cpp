/*
 * Fills a text field inside a scrolling pane with the engine's recent log lines. Init looks up the
 * widgets and does the first fill, and the refresh button runs the same fill again. The static
 * methods work without a view object: they ask UIMgr for the view by name.
 */
#include "devtools/LogViewerView.h"

#include "devtools/GmGate.h"
#include "engine/Log.h"
#include "gui/GButton.h"
#include "gui/GComponent.h"
#include "gui/GTextField.h"
#include "gui/ScrollPane.h"
#include "ui/UIMgr.h"

void LogViewerView::Init() {
    BaseView::Init();
    logPane = Child<gui::GComponent>("logPane");
    logTxt = logPane ? logPane->GetChild<gui::GTextField>("logTxt") : nullptr;
    closeBtn = Child<gui::GButton>("closeBtn");
    refreshBtn = Child<gui::GButton>("refreshBtn");
    Refresh();
}

void LogViewerView::AddEvent() {
    BaseView::AddEvent();
    if (closeBtn) closeBtn->onClick.Add([this] { UIMgr::Inst().CloseView(this); }, this);
    if (refreshBtn) refreshBtn->onClick.Add([this] { Refresh(); }, this);
}

void LogViewerView::Refresh() {
    if (!logTxt) return;
    // The raw log (store answers among it) is for testers: only where the debug panel's commands work.
    if (!GmGate::CommandsAllowed()) {
        // Text from an earlier fill is cleared as well, so a refresh after the commands were
        // switched off leaves none behind.
        logTxt->SetText("");
        if (logPane) logPane->SetVisible(false);
        if (refreshBtn) refreshBtn->SetVisible(false);
        return;
    }
    if (logPane) logPane->SetVisible(true);
    if (refreshBtn) refreshBtn->SetVisible(true);
    std::string text;
    for (const std::string& line : engine::RecentLogLines()) {
        text += line;
        text += '\n';
    }
    // Drops the break after the last line; with no lines there is none, and pop_back on an empty
    // string is undefined.
    if (!text.empty()) text.pop_back();
    logTxt->SetText(text);
    // Newest lines at the bottom: scroll there.
    if (logPane && logPane->GetScrollPane()) logPane->GetScrollPane()->ScrollBottom();
}

bool LogViewerView::IsShown() {
    return UIMgr::HasInst() && UIMgr::Inst().CheckViewOpen(VIEW_NAME);
}

void LogViewerView::Toggle() {
    if (IsShown())
        UIMgr::Inst().CloseView(VIEW_NAME);
    else
        UIMgr::Inst().OpenView(VIEW_NAME);
}
