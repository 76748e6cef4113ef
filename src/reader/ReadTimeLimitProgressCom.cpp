/*
 * Empties a bar in equal timer steps: Start resets and arms the timer, Step counts nowVal up and
 * SetBar draws the rest.
 */
#include "reader/ReadTimeLimitProgressCom.h"

#include "gui/GProgressBar.h"
#include "gui/Timers.h"

ReadTimeLimitProgressCom::~ReadTimeLimitProgressCom() {
    gui::Timers::Inst().RemoveOwner(this);
}

void ReadTimeLimitProgressCom::OnConstruct() {
    progress = GetChild<gui::GProgressBar>("progress");
    if (progress) {
        progress->SetMin(0);
        progress->SetMax(1);
    }
    SetBar(1);
}

void ReadTimeLimitProgressCom::Start(float seconds) {
    Clear();
    time = seconds;
    stepTimer = gui::TimerCallback(this, "Step", [this] { Step(); });
    // For 3 s and a maxVal of 100 this is a step each 0.03 s; step 25 shows 0.75.
    gui::Timers::Inst().Add(time / maxVal, 0, stepTimer);
}

void ReadTimeLimitProgressCom::Step() {
    nowVal += 1;
    if (nowVal <= maxVal) {
        SetBar((maxVal - nowVal) / maxVal);
        return;
    }
    // Reached one step after the bar hit 0, at step 101, so IsRunning stays true until then.
    gui::Timers::Inst().Remove(stepTimer);
    SetBar(0);
}

// Leaves the bar full, not empty.
void ReadTimeLimitProgressCom::Clear() {
    gui::Timers::Inst().RemoveOwner(this);
    nowVal = 0;
    SetBar(1);
}

bool ReadTimeLimitProgressCom::IsRunning() const {
    return stepTimer && gui::Timers::Inst().Exists(stepTimer);
}

void ReadTimeLimitProgressCom::SetBar(double value) {
    if (progress) progress->SetValue(value);
}

void ReadTimeLimitProgressCom::HandleDispose() {
    // Before the base disposal, because Clear still writes to the child bar.
    Clear();
    gui::GComponent::HandleDispose();
}
