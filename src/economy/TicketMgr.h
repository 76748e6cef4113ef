#pragma once
// Opens the two ticket dialogs: the chapter-complete dialog that unlocks the
// next chapter, and the free-ticket gift. Stateless.
#include <functional>

#include "engine/Singleton.h"

class TicketMgr : public engine::Singleton<TicketMgr> {
public:
    using Handler = std::function<void()>;

    void OpenTicketChapterConsumeView(int ticketConsume, Handler nextChapterHandler, Handler restartHandler,
                                      Handler closeHandler);
    void OpenTicketRewardGetView(int num, Handler callback);

private:
    friend class engine::Singleton<TicketMgr>;
    TicketMgr() = default;
};
