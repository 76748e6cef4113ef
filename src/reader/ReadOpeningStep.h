#pragma once
// The thread's and the call's opening line: it only names the box, and the
// box steps on by itself once both the 0.3 s wait ran out and the engine
// reported the line done (then a frame later, as the engine marks the line
// finished right after its done event).
#include <functional>

#include "gui/TimerCallback.h"
#include "model/ChapterChat.h"

class ReadOpeningStep {
public:
    static constexpr float WAIT_SECONDS = 0.3f;

    ~ReadOpeningStep();
    // onDue runs when the wait ran out; onStep is the step itself.
    void Start(const ChapterChatPtr& opening, std::function<void()> onDue, std::function<void()> onStep);
    // The engine's done event of a line.
    void OnLineDone(const ChapterChatPtr& line);
    // A later line came, or the box leaves: nothing more happens.
    void Cancel();

private:
    void TryStep();

    ChapterChatPtr openingChat;
    bool due = false;
    bool staged = false;
    std::function<void()> stepFn;
    gui::TimerCallback waitTimer;
    gui::TimerCallback stepTimer;
};
