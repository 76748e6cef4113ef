#pragma once
// The free-ticket gift dialog: the number of tickets given, confirmed once by
// its button; the dim mask never closes it.
#include <functional>

#include "ui/BaseDialog.h"

namespace gui {
class GButton;
class GObject;
}  // namespace gui

class TicketRewardGetView : public BaseDialog {
public:
    static constexpr const char* VIEW_NAME = "TicketRewardGetView";

    gui::GButton* confirmBtn = nullptr;
    gui::GObject* numTxt = nullptr;
    gui::GObject* lightBg = nullptr;
    std::function<void()> cb;
    int32_t rewardNum = 0;

    void ApplySettings(const nlohmann::json& settings) override;
    void Init() override;
    void AddEvent() override;
    void OnViewDestroyed() override;
    void SetInfo(int32_t num, std::function<void()> callback);
    void OnClickConfirmBtn();

private:
    bool confirmed = false;
};
