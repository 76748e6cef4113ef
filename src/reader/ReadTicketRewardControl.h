#pragma once
// Shows and hides the free-ticket box of the interactive reading screen
// ("ticketRewardCom" with its transitions "enterAnim" and "exitAnim"): it
// follows the top bar, comes in at a chat while a ticket is claimable, and
// leaves after a claim. A claimable box is never hidden.
#include "engine/GameObject.h"

namespace gui {
class GComponent;
class Transition;
}  // namespace gui

class ReadTicketRewardControl : public engine::Component {
public:
    gui::GComponent* com = nullptr;
    gui::Transition* enterAnim = nullptr;
    gui::Transition* exitAnim = nullptr;
    bool isShow = true;

    virtual void Init();
    void Show();
    void Hide();
    void OnDestroy() override;
};
