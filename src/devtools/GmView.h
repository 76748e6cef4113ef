#pragma once
// The hidden debug panel for testers, opened by name from the settings once
// the developer switch is on. Its commands change balances, clear local
// data, reset the first-purchase gift, restart, pick the service or install
// channel of the next start (then quit 2 s later: closing the panel first
// cancels the quit), move the check-in day and test the free-ticket timer
// and membership. Outside a build with the debug tools, or for a release
// version, it first asks for its password (GmGate).
#include <string>

#include "ui/BaseView.h"

namespace gui {
class GButton;
class GComponent;
class GObject;
class GTextField;
class GTextInput;
}  // namespace gui

class GmView : public BaseView {
public:
    static constexpr float QUIT_DELAY_SECONDS = 2.0f;

    gui::GObject* passwordContent = nullptr;
    gui::GObject* mainContent = nullptr;
    gui::GTextInput* passwordTxt = nullptr;
    gui::GButton* confirmBtn = nullptr;
    gui::GTextField* urlTipTxt = nullptr;
    gui::GTextField* pushTokenTxt = nullptr;
    gui::GButton *addDiamond = nullptr, *addTicket = nullptr, *clearDiamond = nullptr, *clearTicket = nullptr;
    gui::GButton *clearDataBtn = nullptr, *clearCrushIceBtn = nullptr, *returnBtn = nullptr,
                 *reEnterBtn = nullptr;
    gui::GButton *forceUseOfflineUrlBtn = nullptr, *forceUseOnlineUrlBtn = nullptr,
                 *forceUseDevUrlBtn = nullptr, *clearForceUseUrlBtn = nullptr;
    gui::GButton *addServerTimeDayBtn = nullptr, *decreaseServerTimeDayBtn = nullptr,
                 *clearServerTimeDayBtn = nullptr;
    gui::GButton *addTicketOnlineTimeBtn = nullptr, *resetTicketRewardBtn = nullptr,
                 *clearLocalVipBtn = nullptr;

    void Init() override;
    void AddEvent() override;

    // Quits the app (the engine's orderly stop, so the stores flush).
    void CloseApp();
    bool QuitPending() const { return quitPending; }

    // The six install channels; their button titles are the stored names.
    static const std::vector<std::string>& ChannelButtonNames();

private:
    void ShowCommands(bool shown);
    void OnConfirmClick();
    void RefreshUrlTip();
    void RefreshServerDayTitles();
    void Answer(const std::string& text);
    void SetUrlTag(int tag);
    void ClearUrlTag();
    void QuitLater(const std::string& text);
    void OnChannelClick(gui::GButton* button);
    void ClearLocalData();
    void ResetCrushIceGift();
    void ClearLocalVip();
    void Bind(gui::GButton* button, std::function<void()> fn);

    bool quitPending = false;
};
