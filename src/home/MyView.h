#pragma once
// The My tab (page 3 of the home window): the account with its avatar and
// member frame, sign-in and sign-out, the check-in entry, the rewarded-ad
// diamond item, the achievement strip, the free-ticket widget and the recent
// books. It sits on the home window's UI root and builds its heavier content
// the first time the tab is selected. It also keeps the red points of the
// check-in button and of the My tab's button.
//
// Enabling and disabling are the view's AddEvent / RemoveEvent: the home
// window's object is active from its creation to its destruction.
#include <memory>
#include <optional>
#include <string>

#include "gui/GuiTypes.h"
#include "model/AccountData.h"
#include "ui/BaseView.h"

namespace gui {
class Controller;
class GComponent;
class GList;
class GLoader;
class GObject;
class GRichTextField;
}  // namespace gui
class MyNovelsItem;
class WatchAdGetDiamondItem;

class MyView : public BaseView {
public:
    static constexpr int MY_TAB = 3;
    static constexpr float ATT_DELAY = 0.5f;
    static constexpr int MY_NOVELS_ORDER = 100;
    static constexpr float CHECK_IN_MASK_ALPHA = 0.7f;
    static constexpr float IOS_UNSAFE_HEIGHT = 80;
    static constexpr const char* GUEST = "Guest";
    static constexpr const char* DEFAULT_HEAD = "ui://Home/headIcon";
    static constexpr const char* AVATAR_PREFIX = "ui://Home/";
    static constexpr const char* RESET_TITLE = "Info";
    static constexpr const char* RESET_CONTENT = "Do you want to reset your avatar?";
    static constexpr const char* THIRD_PARTY_AVATAR = "You are already using a third party avatar";

    MyView();
    ~MyView() override;

    void Init() override;
    void Adapative() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void OnViewDestroyed() override;

    void InitView();
    void OnTabChanged();
    void UpdateLoginUI();
    void UpdateHeadIcon();
    void UpdateVipView();
    void SetCheckInRedPoint();
    void SetMyViewRedPoint();
    void UpdateRedPoint();

    void OnLoginClick();
    void OnLoginOutClick();
    void OnHeadIconClick();
    void OnResetAvatarClick();
    void OnSignClick();
    void Logout();

    // The name line: the account's name, or "Guest" without an account.
    static std::string LoginText(const std::optional<AccountData>& account);
    // The spacer's height for the screen's unsafe height on a platform.
    static float FitHeight(float unsafeHeight, const std::string& platform);

    int selectedIndex = -1;
    bool isInit = false;
    gui::Vec2 iconSize;
    std::unique_ptr<MyNovelsItem> myNovelsItem;
    std::unique_ptr<WatchAdGetDiamondItem> missionFreeAdItem;
    gui::GComponent* achievementMyViewItem = nullptr;
    gui::GComponent* readTimeTicketRewardCom = nullptr;

    gui::GComponent* myView = nullptr;
    gui::GList* list = nullptr;
    gui::GComponent* content = nullptr;
    gui::GObject* myRedPoint = nullptr;
    gui::GObject* fitComponent = nullptr;
    gui::GLoader* headIconLoader = nullptr;
    gui::GObject* vipHeadFrame = nullptr;
    gui::GRichTextField* loginTxt = nullptr;
    gui::GObject* loginBtn = nullptr;
    gui::GObject* loginOutBtn = nullptr;
    gui::GObject* resetAvatarBtn = nullptr;
    gui::GObject* loginRewardTip = nullptr;
    gui::GObject* checkInBtn = nullptr;
    gui::GObject* checkInRedPoint = nullptr;
    gui::Controller* tabControl = nullptr;

private:
    // A wait of this page's (sign-out, check-in) still shows: a second tap does nothing.
    static bool WaitShown();
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
