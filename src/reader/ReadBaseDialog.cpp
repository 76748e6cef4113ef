/*
 * Creates a dialog box's UI object on demand and runs the fades that its subclasses share.
 * CreateDialog starts one asynchronous creation, waits for the answer and then calls InitDialoge,
 * which sets isInit. InitChat and FadeInBox first settle a running fade-out through FinishFadeOut,
 * so an old exit cannot hide a newly shown chat.
 */
#include "reader/ReadBaseDialog.h"

#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/GList.h"
#include "gui/GTween.h"
#include "gui/UIPackage.h"
#include "gui/UIPanel.h"

engine::Routine ReadBaseDialog::Init() {
    co_return;
}

float ReadBaseDialog::InitChat(const ChapterChatPtr& shown) {
    // Entered again while its fade-out still runs: that exit ends now, before
    // the new chat is set up, and can no longer hide it later.
    FinishFadeOut();
    chat = shown;
    if (dialogUI) dialogUI->SetVisible(true);
    return 0.3f;
}

void ReadBaseDialog::Destory() {
    RemoveEvent();
}

void ReadBaseDialog::InitDialoge() {
    // The nodes are set up before they are adapted, and isInit comes last because CreateDialog
    // takes it to mean that both steps are done.
    InitDialogeNode();
    AdapativeDialogeNode();
    isInit = true;
}

engine::Routine ReadBaseDialog::CreateDialog() {
    if (isInit) co_return;
    // Callers that arrive during a creation skip this block and wait for the same answer, so only
    // one object is requested at a time.
    if (!creating) {
        creating = true;
        gui::GComponent* root = panel ? panel->ui() : nullptr;
        parent = root ? root->GetChild<gui::GComponent>(dialogName + "Node") : nullptr;
        if (!parent)
            engine::LogError("ReadBaseDialog: the reading screen has no node " + dialogName + "Node");
        std::weak_ptr<int> weak = alive;
        gui::UIPackage::CreateObjectAsync(
            "Read", dialogName, [this, weak](std::shared_ptr<gui::GObject> made) {
                // The weak pointer is tested before any member is touched, as this may be gone
                // when the answer arrives.
                if (weak.expired()) return;
                auto* component = dynamic_cast<gui::GComponent*>(made.get());
                if (component && parent) {
                    component->SetName(dialogName);
                    parent->AddChild(made);
                    component->SetVisible(false);
                    dialogUI = component;
                } else {
                    engine::LogError("ReadBaseDialog: the box " + dialogName + " could not be made");
                }
                // Cleared on success and on failure alike; otherwise the routines waiting below
                // would never resume.
                creating = false;
            });
    }
    // A box that could not be made is left uncreated: the next chat tries again.
    engine::WaitUntil made{[this] { return !creating; }};
    co_await std::move(made);
    // With several waiters the first to resume runs InitDialoge, and the others leave here because
    // isInit is set.
    if (!dialogUI || isInit) co_return;
    InitDialoge();
}

void ReadBaseDialog::FadeInBox() {
    if (!dialogUI) return;
    // Finishing a fade-out hides the box, and nothing below shows it again: visibility is up to
    // InitChat, which has to come before this call.
    FinishFadeOut();
    gui::GTween::Kill(dialogUI);
    dialogUI->SetAlpha(0);
    dialogUI->TweenFade(1, 0.3f);
}

void ReadBaseDialog::FadeOutBox(std::function<void()> done) {
    if (!dialogUI) return;
    gui::GTween::Kill(dialogUI);
    fadeOutDone = std::move(done);
    fadingOut = true;
    dialogUI->TweenFade(0, 0.15f)->SetDelay(0.15f)->OnComplete([this] { FinishFadeOut(); });
}

void ReadBaseDialog::FinishFadeOut() {
    if (!fadingOut) return;
    // The flag is cleared and the callback moved out before it runs, so a callback that leads back
    // here finds nothing left to finish.
    fadingOut = false;
    std::function<void()> done = std::move(fadeOutDone);
    fadeOutDone = nullptr;
    if (dialogUI) gui::GTween::Kill(dialogUI);
    if (done) done();
    if (dialogUI) {
        // Alpha returns to 1 only once the box is hidden, so the faded box does not flash up and
        // its next showing is not transparent.
        dialogUI->SetVisible(false);
        dialogUI->SetAlpha(1);
    }
}

void ReadBaseDialog::SetChildText(gui::GComponent* com, const char* name, const std::string& text) {
    if (gui::GObject* child = com ? com->GetChild(name) : nullptr) child->SetText(text);
}

void ReadBaseDialog::TouchableWhileFilled(gui::GList* list) {
    if (list) list->SetTouchable(list->NumChildren() > 0);
}

void ReadBaseDialog::ShowChild(gui::GComponent* com, const char* name, bool visible) {
    if (gui::GObject* child = com ? com->GetChild(name) : nullptr) child->SetVisible(visible);
}
