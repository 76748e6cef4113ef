#pragma once
// The full-screen sign-in offer: a looping carousel of three pictures with
// page dots, the Facebook, Google and Apple buttons (enabled exactly while the
// policy box is ticked), links to the terms and the privacy policy, and a
// return button. It closes itself once a sign-in succeeds and tells an open
// reader through LoginViewAutoCloseEvent.
#include <string>

#include "gui/TimerCallback.h"
#include "ui/BaseView.h"

namespace gui {
class GButton;
class GList;
class GObject;
class GRichTextField;
}  // namespace gui
struct LoginStateEvent;

class LoginView : public BaseView {
public:
    static constexpr int TIP_COUNT = 3;
    static constexpr float AUTO_SCROLL_SECONDS = 5;
    static constexpr const char* LOGOUT_TITLE = "Notice";
    static constexpr const char* LOGOUT_CONTENT =
        "Please mind if you log out, all your information won't be synchronized. Are you sure you want to "
        "logout？";

    gui::GButton* fbBtn = nullptr;
    gui::GButton* googleBtn = nullptr;
    gui::GButton* appleBtn = nullptr;
    gui::GButton* policyBtn = nullptr;
    gui::GButton* logoutBtn = nullptr;  // no control of this screen is bound to it
    gui::GRichTextField* desc = nullptr;
    gui::GButton* returnBtn = nullptr;
    gui::GList* list = nullptr;
    gui::GList* dotList = nullptr;
    int listIndex = 0;

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;

    void OnClickFbBtn();
    void OnClickGoogleBtn();
    void OnClickAppleIdBtn();
    void OnClickPolicyBtn();
    void OnClickDesc(const std::string& linkId);
    void OnClickReturnBtn();
    void OnLoginState(const LoginStateEvent& info);
    // Closes the screen, then asks before signing out.
    void OnClickLogout();
    // The sign-out: upload everything, then clear the local user data and
    // announce it; a failed upload keeps the user signed in.
    static void Logout();
    void AutoScroll();

    // Android never shows the Apple button; an iPhone from system version 13.0.
    static bool ShowsAppleButton(const std::string& platform, const std::string& systemVersion);
    // The legal page a link of the text opens; empty for another link.
    static std::string LegalPageUrl(const std::string& linkId, const std::string& platform);

private:
    void SignIn(int accountType);
    void RenderListItem(int index, gui::GObject* item);
    void RenderDotItem(int index, gui::GObject* item);
    void OnScrollEnd();

    gui::TimerCallback autoScrollTimer;
};
