#pragma once
// The membership screen: the offer with its terms and privacy links, and the
// subscribe and restore actions. A member is told so, a guest is sent to sign
// in first; only a signed-in non-member reaches the store.
#include <string>

#include "ui/BaseView.h"

namespace gui {
class GObject;
class GRichTextField;
}  // namespace gui

class SubscribeView : public BaseView {
public:
    static constexpr const char* MEMBER_TOAST = "You have been the VIP Member";
    static constexpr const char* GUEST_TITLE = "Tip";
    static constexpr const char* GUEST_CONTENT = "Please login account";

    // What a subscribe or restore tap leads to.
    enum class Outcome { Busy, MemberToast, Store, LoginAlert };
    static Outcome Decide(bool storeWaitShown, bool isVip, bool signedIn);
    // The offer's text with its price (the first "$" amount the layout's text
    // names) replaced by the store catalogue's; text without one is kept.
    static std::string PricedDesc(const std::string& text, const std::string& price);

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;

    void OnClickReturnBtn();
    void OnClickSubscribeBtn();
    void OnClickRestoreBtn();
    void OnClickDesc(const std::string& linkData);

    gui::GObject* returnBtn = nullptr;
    gui::GObject* restoreBtn = nullptr;
    gui::GObject* subscribeBtn = nullptr;
    gui::GRichTextField* desc = nullptr;

private:
    void Act(const char* analyticsEvent, bool restore);
};
