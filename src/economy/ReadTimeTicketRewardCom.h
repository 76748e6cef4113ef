#pragma once
// My page's free-ticket widget ("ui://Home/ReadTimeTicketRewardCom"): the
// countdown to the next free ticket ("ticketCom" with its "timeTxt" and the
// controller "state": "unGet", "canGet", "finish"), a red point while one is
// claimable and the tip button. The manager is the truth: every refresh
// re-reads it; the widget's own second timer only draws the countdown.
#include <cstdint>

#include "gui/GComponent.h"
#include "gui/TimerCallback.h"

namespace gui {
class Controller;
}

class ReadTimeTicketRewardCom : public gui::GComponent {
public:
    static constexpr const char* URL = "ui://Home/ReadTimeTicketRewardCom";
    static constexpr const char* TIP_TITLE = "Free Ticket Reward";
    static constexpr const char* TIP_TEXT =
        "The free ticket generator will make a free ticket every 2 hours while you read the story, the free "
        "key cap is 2 tickets per day, keep reading and win the free ticket";

    ReadTimeTicketRewardCom();
    ~ReadTimeTicketRewardCom() override;
    const char* TypeName() const override { return "ReadTimeTicketRewardCom"; }

    gui::GComponent* ticketCom = nullptr;
    gui::GObject* timeTxt = nullptr;
    gui::Controller* state = nullptr;
    gui::GObject* redPoint = nullptr;
    gui::GObject* tipBtn = nullptr;
    int64_t secondsLeft = 0;

    void OnConstruct() override;
    void UpdateInfo();
    void OnClickCom();
    void OnClickTipBtn();

protected:
    void HandleDispose() override;

private:
    void AddEvent();
    void RemoveEvent();
    void OnSecond();
    void StopCountDown();
    gui::TimerCallback countDown;
};
