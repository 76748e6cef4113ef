/*
 * Plays the children's transitions for a set time under the global modal wait, then reports back.
 * The playing flag pairs each ShowModalWait with one CloseModalWait: Finish closes it when the
 * timer ends, Cancel when the play is cut short, and neither touches it when no play runs.
 */
#include "reader/ReadOptionClickAnim.h"

#include "gui/GRoot.h"
#include "gui/Timers.h"
#include "gui/Transition.h"

ReadOptionClickAnim::~ReadOptionClickAnim() {
    Cancel();
}

void ReadOptionClickAnim::OnConstruct() {
    transitions.clear();
    for (const auto& child : Children()) {
        auto* com = dynamic_cast<gui::GComponent*>(child.get());
        if (com && !com->Transitions().empty()) transitions.push_back(com->Transitions().front().get());
    }
}

void ReadOptionClickAnim::Play(float animTime, std::function<void()> cb) {
    // A second Play drops the first one's callback and closes its modal wait before opening a new
    // one, so the waits stay balanced.
    Cancel();
    for (gui::Transition* transition : transitions) transition->Play();
    SetVisible(true);
    gui::GRoot::Inst().ShowModalWait();
    playing = true;
    done = std::move(cb);
    endTimer = gui::TimerCallback(this, "End", [this] { Finish(); });
    gui::Timers::Inst().CallLater(animTime, endTimer);
}

void ReadOptionClickAnim::Finish() {
    if (!playing) return;
    playing = false;
    Hide();
    gui::GRoot::Inst().CloseModalWait();
    // The callback may dispose this component: take it out first.
    auto cb = std::move(done);
    done = nullptr;
    if (cb) cb();
}

void ReadOptionClickAnim::Hide() {
    SetVisible(false);
}

void ReadOptionClickAnim::Cancel() {
    gui::Timers::Inst().RemoveOwner(this);
    done = nullptr;
    if (!playing) return;
    playing = false;
    for (gui::Transition* transition : transitions) transition->Stop(true, false);
    Hide();
    gui::GRoot::Inst().CloseModalWait();
}

void ReadOptionClickAnim::HandleDispose() {
    Cancel();
    gui::GComponent::HandleDispose();
}
