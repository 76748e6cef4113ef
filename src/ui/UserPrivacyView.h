#pragma once
// The terms-and-privacy dialog: its links open the legal pages through the
// bridge on Android and iOS; its button runs the callback and closes it.
#include <functional>
#include <string>

#include "ui/BaseDialog.h"

namespace gui {
class GButton;
class GRichTextField;
}  // namespace gui

class UserPrivacyView : public BaseDialog {
public:
    gui::GButton* confirmBtn = nullptr;
    gui::GRichTextField* desc = nullptr;
    std::function<void()> callback;

    void Init() override;
    void AddEvent() override;

    // The page a link opens on a platform; empty when it opens none.
    static std::string LegalPageUrl(const std::string& linkId, const std::string& platform);
    // The full address of the terms or the privacy page, in its iPhone or its Android form.
    static std::string LegalPage(bool terms, bool iosPages);

private:
    void OnConfirm();
    void OnLink(const std::string& linkId);
};
