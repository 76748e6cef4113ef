#pragma once
// The free-ticket box of the interactive reading screen
// ("ui://Read/ReadTimeTicketRewardBoxCom"): the countdown ("content",
// "timeGroup", "timeTxt") until a ticket is due, then a claimable box that
// plays "getAction" without end. Hidden content once the day's cap is reached.
#include <cstdint>

#include "gui/GButton.h"
#include "gui/TimerCallback.h"

namespace gui {
class Transition;
}

class ReadTimeTicketRewardBoxCom : public gui::GButton {
public:
    static constexpr const char* URL = "ui://Read/ReadTimeTicketRewardBoxCom";

    ReadTimeTicketRewardBoxCom();
    ~ReadTimeTicketRewardBoxCom() override;
    const char* TypeName() const override { return "ReadTimeTicketRewardBoxCom"; }

    gui::GObject* content = nullptr;
    gui::GObject* timeGroup = nullptr;
    gui::GObject* timeTxt = nullptr;
    gui::Transition* getAction = nullptr;
    int64_t secondsLeft = 0;

    void OnConstruct() override;
    void InitView();
    void OnClickCom();

protected:
    void HandleDispose() override;

private:
    void ShowClaimable();
    void OnSecond();
    void StopCountDown();
    gui::TimerCallback countDown;
};
