#include "ui/UserPrivacyView.h"

#include "engine/Log.h"
#include "engine/Settings.h"
#include "gui/GButton.h"
#include "gui/GRichTextField.h"
#include "platform/SDKMgr.h"
#include "storage/Util.h"
#include "ui/UIMgr.h"

void UserPrivacyView::Init() {
    BaseDialog::Init();
    confirmBtn = Child<gui::GButton>("confirmBtn");
    desc = Child<gui::GRichTextField>("desc");
}

void UserPrivacyView::AddEvent() {
    BaseDialog::AddEvent();
    if (confirmBtn) confirmBtn->onClick.Add([this] { OnConfirm(); }, this);
    if (desc)
        desc->onClickLink.Add([this](gui::EventContext& context) { OnLink(context.DataString()); }, this);
}

void UserPrivacyView::OnConfirm() {
    auto cb = callback;
    if (cb) cb();
    UIMgr::Inst().CloseView(this);
}

std::string UserPrivacyView::LegalPageUrl(const std::string& linkId, const std::string& platform) {
    const bool terms = linkId == "goTerms";
    if (!terms && linkId != "goPrivacy") return "";
    if (platform != "ANDROID" && platform != "IOS") return "";
    return LegalPage(terms, platform == "IOS");
}

std::string UserPrivacyView::LegalPage(bool terms, bool iosPages) {
    std::string page = terms ? "/infos/quillmoor/terms" : "/infos/quillmoor/privacy";
    page += iosPages ? ".html" : "_android.html";
    return engine::Settings::Inst().GetString("legal.url") + page;
}

void UserPrivacyView::OnLink(const std::string& linkId) {
    if (linkId == "goTerms" || linkId == "goPrivacy") engine::LogInfo(linkId + "   Click");
    std::string url = LegalPageUrl(linkId, Util::GetPlatform());
    if (!url.empty()) SDKMgr::Inst().OpenUrl(url);
}
