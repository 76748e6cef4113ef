#pragma once
// The reward dialog of a watched rewarded video on My page: 2 diamonds,
// credited once by its button, which also starts the ad's cool-down
// (OnGetAdRewardEvent). The dim mask never closes it.
#include "ui/BaseDialog.h"

namespace gui {
class GButton;
class GObject;
}  // namespace gui

class DiamondRewardGetView : public BaseDialog {
public:
    static constexpr const char* VIEW_NAME = "DiamondRewardGetView";
    static constexpr int32_t diamondCnt = 2;

    gui::GButton* getRewardBtn = nullptr;
    gui::GObject* starBg = nullptr;
    gui::GObject* stars = nullptr;

    void ApplySettings(const nlohmann::json& settings) override;
    void Init() override;
    void AddEvent() override;
    void OnViewDestroyed() override;
    void OnGetRewardBtnClick();

private:
    bool taken = false;
};
