#pragma once
// The shared reward dialog: the diamonds and tickets of one reward, credited
// by its callback when the user takes it. Rewards asked for while it shows
// wait in its queue and show one after another, first in first out; the
// dialog closes after the last is taken. The take button acts once per shown
// reward, and the dim mask never closes the dialog: a reward leaves only
// through its button.
#include <deque>
#include <functional>
#include <string>

#include "ui/BaseDialog.h"

namespace gui {
class GButton;
class GObject;
class Controller;
}  // namespace gui

struct RewardGetBaseViewData {
    int32_t diamondCount = 0;
    int32_t ticketCount = 0;
    std::function<void()> cb;
    std::string infoStr;
};

class RewardGetBaseView : public BaseDialog {
public:
    static constexpr const char* VIEW_NAME = "RewardGetBaseView";

    gui::GButton* getRewardBtn = nullptr;
    gui::GObject* diamondCount = nullptr;
    gui::GObject* ticketCount = nullptr;
    gui::GObject* infoTxt = nullptr;
    gui::GObject* starBg = nullptr;
    gui::GObject* dimaond = nullptr;
    gui::GObject* ticket = nullptr;
    gui::Controller* state = nullptr;
    std::function<void()> cb;
    std::deque<RewardGetBaseViewData> dataList;

    void ApplySettings(const nlohmann::json& settings) override;
    void Init() override;
    void AddEvent() override;
    void OnViewDestroyed() override;

    void SetInfo(int32_t diamondCount, int32_t ticketCount, std::function<void()> callback,
                 const std::string& infoStr);
    void AddDataToList(int32_t diamondCount, int32_t ticketCount, std::function<void()> cb,
                       const std::string& infoStr);
    void CheckClose();
    void OnClickConfirmBtn();
    void SetIconAnim(gui::GObject* image);

private:
    // Set from a take until the next reward shows: further taps do nothing.
    bool taking = false;
    // Each icon's own scale, measured once, so a pulse never starts from a pulsed scale.
    float diamondBase = 0;
    float ticketBase = 0;
};
