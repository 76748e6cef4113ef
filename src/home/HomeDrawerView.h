#pragma once
// The side drawer of the home window: sign-in for guests (behind the terms
// box), the store page, the legal pages, the feedback mail and the settings.
// Its panel slides in from the left of the dim mask and slides out on a mask
// tap, after a sign-in and before the settings open; each slide holds the
// global modal wait. Nothing of it is stored; the box is ticked at each opening.
#include <functional>
#include <string>

#include "ui/BaseDialog.h"

namespace gui {
class GButton;
class GComponent;
class GObject;
class GRichTextField;
}  // namespace gui
struct LoginStateEvent;

class HomeDrawerView : public BaseDialog {
public:
    static constexpr float SLIDE_SECONDS = 0.25f;
    static constexpr float SLIDE_WIDTHS = 1.5f;
    static constexpr const char* ANDROID_APP_ID = "quillmoorapp";
    static constexpr const char* MAIL_BODY =
        "THANK YOU! \r\nThank you! Do you have any questions or concerns? Let us know so we can improve your "
        "experience!";

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void OnClickMask() override;

    // Slides out, closes, then runs callback (when given).
    void CloseView(std::function<void()> callback = nullptr);

    void OnLoginState(const LoginStateEvent& e);
    void OnClickVersionBtn();
    void OnClickPolicyBtn();
    void OnClickServiceBtn();
    void OnClickCopyRightBtn();
    void OnClickContactBtn();
    void OnClickSettingBtn();
    void OnClickFbBtn();
    void OnClickGoogleBtn();
    void OnClickAppleBtn();
    void OnClickLoginPolicyBtn();
    void OnClickDesc(const std::string& linkData);
    // Android hides it; an iPhone shows it from system version "13.0".
    void UpdateAppleBtn();

    // The Android page of a legal button ("privacy", "terms", "copyright").
    static std::string AndroidLegalPage(const std::string& page);

    gui::GComponent* content = nullptr;
    gui::GObject* loginGroup = nullptr;
    gui::GButton* versionBtn = nullptr;
    gui::GButton* policyBtn = nullptr;
    gui::GButton* serviceBtn = nullptr;
    gui::GButton* copyRightBtn = nullptr;
    gui::GButton* contactBtn = nullptr;
    gui::GButton* settingBtn = nullptr;
    gui::GButton* fbBtn = nullptr;
    gui::GButton* googleBtn = nullptr;
    gui::GButton* appleBtn = nullptr;
    gui::GButton* loginPolicyBtn = nullptr;
    gui::GRichTextField* loginDescTxt = nullptr;
    // Util::GetPlatform() at creation ("ANDROID", "IOS" or another value).
    std::string platform;

private:
    void SignIn(int accountType);
    void Slide(float to);
    bool closing = false;
};
