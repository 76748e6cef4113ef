#pragma once
// The interactive reader's chapter-end ticket check, a component of the
// reading screen that the reader's main controller finds with its other
// stage controllers and awaits at each chapter's end.
//
// Each check opens at most one chapter-complete dialog (for a next chapter
// of index 2 or more whose script is present) and waits on a flag of its own
// until that dialog's unlock goes on: one flag and one unlock per opening, so
// a check left waiting by a closed dialog never resumes when a later opening
// unlocks, and the next chapter starts once. The dialog's unlock spends the
// ticket when one is needed and offers tickets when the balance is short.
#include <functional>

#include "engine/GameObject.h"
#include "engine/Routine.h"

class ReadTicketControl : public engine::Component {
public:
    using Callback = std::function<void()>;

    virtual ~ReadTicketControl() = default;
    virtual void Init() {}
    // Runs at a chapter's end; the reader goes on when it ends.
    virtual engine::Routine CheckIfNeedConsumeTicket();
    void OpenTicketConsume(int ticketsCount, int bookId, int nextChapter, Callback cb);
    static void RestartChapter();
    // The per-story free-ticket gift; cb runs once it is taken (or at once when it was before).
    void OpenFreeTicketReward(bool hasGainedFreeTicket, int rewardTicket, int novelId, Callback cb);

private:
    // One opening of the chapter-complete dialog.
    struct Opening {
        int ticketsCount = 0;
        int bookId = 0;
        int nextChapter = 0;
        Callback cb;
        bool unlocked = false;
    };
    static void OnUnlock(Opening& opening);
};
