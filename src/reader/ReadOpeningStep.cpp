/*
 * Holds back one step until two separate events have both happened: the wait timer running out
 * (due) and the done report for the remembered line (staged). Whichever comes second gets through
 * TryStep, which forgets the line and queues the step on a second timer.
 */
#include "reader/ReadOpeningStep.h"

#include "gui/Timers.h"

ReadOpeningStep::~ReadOpeningStep() {
    Cancel();
}

void ReadOpeningStep::Start(const ChapterChatPtr& opening, std::function<void()> onDue,
                            std::function<void()> onStep) {
    Cancel();
    openingChat = opening;
    stepFn = std::move(onStep);
    waitTimer = gui::TimerCallback(this, "OpeningWait", [this, onDue = std::move(onDue)] {
        if (onDue) onDue();
        due = true;
        TryStep();
    });
    gui::Timers::Inst().CallLater(WAIT_SECONDS, waitTimer);
}

void ReadOpeningStep::OnLineDone(const ChapterChatPtr& line) {
    // TryStep and Cancel clear openingChat, so a repeated or late done event fails here and cannot
    // queue a second step.
    if (!openingChat || line != openingChat) return;
    staged = true;
    TryStep();
}

void ReadOpeningStep::TryStep() {
    if (!due || !staged) return;
    openingChat.reset();
    stepTimer = gui::TimerCallback(this, "OpeningStep", [this] {
        if (stepFn) stepFn();
    });
    gui::Timers::Inst().CallLater(stepTimer);
}

void ReadOpeningStep::Cancel() {
    if (gui::Timers::HasInst()) {
        gui::Timers::Inst().Remove(waitTimer);
        gui::Timers::Inst().Remove(stepTimer);
    }
    openingChat.reset();
    due = false;
    staged = false;
}
