/*
 * Runs the membership screen, from the offer's text to the store call. Init finds the controls and
 * writes the catalogue's price into the text, and AddEvent and RemoveEvent attach and detach the
 * handlers. Subscribe and restore taps share one path: Act reads the current state, lets Decide
 * pick an outcome and carries it out. Decide and PricedDesc work on their arguments alone.
 */
#include "home/SubscribeView.h"

#include <cctype>

#include "account/LoginView.h"
#include "economy/PurchaseProductData.h"
#include "economy/PurchaseView.h"
#include "economy/VipMgr.h"
#include "gui/GList.h"
#include "gui/GRichTextField.h"
#include "model/GameData.h"
#include "platform/SDKMgr.h"
#include "platform/SensorsService.h"
#include "storage/Util.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

SubscribeView::Outcome SubscribeView::Decide(bool storeWaitShown, bool isVip, bool signedIn) {
    // The order is the rule: a pending request outranks membership, and membership outranks
    // sign-in, so a member without account data gets the toast and not the login alert.
    if (storeWaitShown) return Outcome::Busy;
    if (isVip) return Outcome::MemberToast;
    return signedIn ? Outcome::Store : Outcome::LoginAlert;
}

std::string SubscribeView::PricedDesc(const std::string& text, const std::string& price) {
    const size_t start = text.find('$');
    if (start == std::string::npos || price.empty()) return text;
    size_t end = start + 1;
    // A point belongs to the amount only if a digit follows, so the full stop of a sentence
    // survives: "Only $9.99. Cancel" with the price "$4.99" becomes "Only $4.99. Cancel".
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) ||
                                 (text[end] == '.' && end + 1 < text.size() &&
                                  std::isdigit(static_cast<unsigned char>(text[end + 1])))))
        ++end;
    // A "$" without digits is no amount, and no later one is tried.
    if (end == start + 1) return text;
    return text.substr(0, start) + price + text.substr(end);
}

void SubscribeView::Init() {
    BaseView::Init();
    returnBtn = Child<gui::GObject>("returnBtn");
    restoreBtn = Child<gui::GObject>("restoreBtn");
    auto* list = Child<gui::GList>("list");
    // The offer is the list's first child. Without it subscribeBtn and desc stay null, and the
    // code below and the event methods skip them.
    auto* offer =
        list && list->NumChildren() > 0 ? dynamic_cast<gui::GComponent*>(list->GetChildAt(0)) : nullptr;
    if (offer) {
        subscribeBtn = offer->GetChild<gui::GObject>("subscribeBtn");
        desc = offer->GetChild<gui::GRichTextField>("desc");
    }
    // A store listing must say what the subscription costs: the price is the
    // catalogue's, the rest of the text the layout's.
    const PurchaseProductPtr& product = PurchaseProductData::MonthSubscribe();
    if (desc && product && product->money > 0)
        desc->SetText(PricedDesc(desc->Text(), PurchaseView::PriceText(product->money)));
}

void SubscribeView::AddEvent() {
    BaseView::AddEvent();
    if (returnBtn) returnBtn->onClick.Add([this] { OnClickReturnBtn(); }, this);
    if (subscribeBtn) subscribeBtn->onClick.Add([this] { OnClickSubscribeBtn(); }, this);
    if (restoreBtn) restoreBtn->onClick.Add([this] { OnClickRestoreBtn(); }, this);
    if (desc) desc->onClickLink.Add([this](gui::EventContext& c) { OnClickDesc(c.DataString()); }, this);
}

void SubscribeView::RemoveEvent() {
    BaseView::RemoveEvent();
    if (returnBtn) returnBtn->onClick.RemoveOwner(this);
    if (subscribeBtn) subscribeBtn->onClick.RemoveOwner(this);
    if (restoreBtn) restoreBtn->onClick.RemoveOwner(this);
    if (desc) desc->onClickLink.RemoveOwner(this);
}

void SubscribeView::OnClickReturnBtn() {
    ShowCloseAnim([this] { UIMgr::Inst().CloseView(this); });
}

void SubscribeView::OnClickSubscribeBtn() {
    Act("subscribe_view_click_buy_btn", false);
}

void SubscribeView::OnClickRestoreBtn() {
    Act("subscribe_view_click_restore_btn", true);
}

void SubscribeView::Act(const char* analyticsEvent, bool restore) {
    VipMgr& vip = VipMgr::Inst();
    // One store request at a time: its wait shows until the store answers.
    const Outcome outcome = Decide(vip.isShowLoading, vip.isVip, GameData::Inst().accountData.has_value());
    // Returns before the tracking, so taps during a pending request are not counted.
    if (outcome == Outcome::Busy) return;
    SensorsService::Track(analyticsEvent);
    switch (outcome) {
        case Outcome::MemberToast:
            SDKMgr::Inst().ShowToast(MEMBER_TOAST);
            break;
        case Outcome::Store:
            if (restore)
                vip.RestoreSubscribe();
            else
                vip.Subscribe();
            break;
        case Outcome::LoginAlert:
            // Confirming only opens the login view; the tap is not resumed, so the user has to tap
            // again once signed in.
            CommonWinMgr::Inst().OpenAlertMessageView(
                GUEST_TITLE, GUEST_CONTENT, [] { UIMgr::Inst().OpenView("LoginView"); }, nullptr, true,
                "YES");
            break;
        case Outcome::Busy:
            break;
    }
}

void SubscribeView::OnClickDesc(const std::string& linkData) {
    // Only the two legal pages: other link data opens nothing.
    const std::string url = LoginView::LegalPageUrl(linkData, Util::GetPlatform());
    if (!url.empty()) SDKMgr::Inst().OpenUrl(url);
}
