// The membership screen: who reaches the store, who is told or sent to sign
// in, and which pages its links open.
#include <gtest/gtest.h>

#include "MyPageFixture.h"
#include "account/LoginView.h"
#include "economy/PurchaseProductData.h"
#include "economy/PurchaseView.h"
#include "engine/Settings.h"
#include "gui/GRichTextField.h"

namespace {

using mypagetest::MyPageTest;

class SubscribeViewTest : public MyPageTest {
protected:
    SubscribeView* Open() {
        if (!UIMgr::Inst().OpenView("SubscribeView")) return nullptr;
        env.RunSeconds(0.5);
        return View<SubscribeView>("SubscribeView");
    }
};

// Membership is decided before the account: a member gets the toast even when signed out, as the
// "restore, member" case shows. Someone who is not a member goes to the store when signed in and
// gets the alert as a guest.
TEST_F(SubscribeViewTest, SubscribeAndRestoreByMembershipAndAccount) {
    struct Case {
        const char* name;
        bool restore, member, signedIn;
        int storeCalls;
        bool toast, alert;
    } cases[] = {
        {"subscribe, member", false, true, true, 0, true, false},
        {"subscribe, signed in", false, false, true, 1, false, false},
        {"subscribe, guest", false, false, false, 0, false, true},
        {"restore, member", true, true, false, 0, true, false},
        {"restore, signed in", true, false, true, 1, false, false},
        {"restore, guest", true, false, false, 0, false, true},
    };
    for (const Case& c : cases) {
        SubscribeView* view = Open();
        ASSERT_TRUE(view && view->subscribeBtn && view->restoreBtn) << c.name;
        // Membership and account are set after the view has opened, so the expected results depend
        // on the handlers reading them at the time of the press.
        VipMgr::Inst().isVip = c.member;
        // Having account data at all is what counts as signed in. An empty AccountData is enough,
        // and resetting it makes the player a guest.
        if (c.signedIn)
            GameData::Inst().accountData = AccountData{};
        else
            GameData::Inst().accountData.reset();
        sdk->toasts.clear();
        sdk->subscribes = sdk->restores = 0;
        const std::string event =
            c.restore ? "subscribe_view_click_restore_btn" : "subscribe_view_click_buy_btn";
        // The toasts and store counters are cleared for each case, but tracked events add up over
        // the cases, so the press is measured as a difference of one.
        const size_t tracked = Tracked(event);
        ASSERT_TRUE(
            gui::TestDriver::Tap(c.restore ? "SubscribeView/restoreBtn" : "SubscribeView/subscribeBtn"))
            << c.name;
        env.RunFrames(2);
        EXPECT_EQ(Tracked(event), tracked + 1) << c.name;
        EXPECT_EQ(c.restore ? sdk->restores : sdk->subscribes, c.storeCalls) << c.name;
        // The line above checks the counter of the pressed button. The sum shows that the other
        // counter stayed at 0, so a restore that also started a purchase would fail here.
        EXPECT_EQ(sdk->subscribes + sdk->restores, c.storeCalls) << c.name;
        EXPECT_EQ(!sdk->toasts.empty() && sdk->toasts[0] == SubscribeView::MEMBER_TOAST, c.toast) << c.name;
        EXPECT_EQ(Shown("AlertMessageView"), c.alert) << c.name;
        if (c.alert) {
            EXPECT_EQ(TextOf("AlertMessageView/titleTxt"), SubscribeView::GUEST_TITLE);
            EXPECT_EQ(TextOf("AlertMessageView/contentTxt"), SubscribeView::GUEST_CONTENT);
            UIMgr::Inst().CloseView("AlertMessageView");
        }
        if (c.storeCalls) {
            // The store's wait is up (its mask takes the taps); a second press still asks nothing.
            if (c.restore)
                view->OnClickRestoreBtn();
            else
                view->OnClickSubscribeBtn();
            // One call in total means that the second press, made through the handler while the
            // wait was up, was ignored.
            EXPECT_EQ(sdk->subscribes + sdk->restores, 1) << c.name;
            // No store answer comes in this test, so the wait is ended by hand. Otherwise the flag
            // and the mask would carry over into the next case.
            VipMgr::Inst().isShowLoading = false;
            CommonWinMgr::Inst().CloseLoadingWait();
        }
        UIMgr::Inst().CloseView("SubscribeView");
        UIMgr::Inst().CloseView("AlertMessageView");
        env.RunFrames(2);
    }
}

TEST_F(SubscribeViewTest, TheGuestAlertLeadsToTheSignInScreen) {
    // The sign-in screen is not part of what SubscribeView itself needs. Its class and its layout
    // files must both be in place before the alert is confirmed, since that is when it opens.
    ViewFactory::Register<LoginView>("LoginView");
    std::filesystem::copy(engine::AssetsDir() + "/ui/Login", assets.Path() + "/ui/Login",
                          std::filesystem::copy_options::recursive);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(gui::TestDriver::Tap("SubscribeView/subscribeBtn"));
    env.RunFrames(2);
    ASSERT_TRUE(ConfirmAlert());
    EXPECT_TRUE(Shown("LoginView"));
    // Confirming the alert leads to the sign-in screen and does not go on to a purchase by itself.
    EXPECT_EQ(sdk->subscribes, 0);
}

TEST_F(SubscribeViewTest, LinksOpenTheLegalPagesOfThePlatform) {
    // The host comes from the settings, so the expected addresses follow the configured one and
    // the table fixes just the paths.
    const std::string host = engine::Settings::Inst().GetString("legal.url");
    struct Case {
        const char* link;
        const char* platform;
        std::string url;
    } cases[] = {
        {"link_license", "IOS", host + "/infos/quillmoor/terms.html"},
        {"link_privacy", "IOS", host + "/infos/quillmoor/privacy.html"},
        {"link_license", "ANDROID", host + "/infos/quillmoor/terms_android.html"},
        {"link_privacy", "ANDROID", host + "/infos/quillmoor/privacy_android.html"},
        {"link_privacy", "UNKNOWN", host + "/infos/quillmoor/privacy_android.html"},
        {"link_other", "ANDROID", ""},
        {"", "IOS", ""},
    };
    // The link name picks the page and the platform picks its variant: IOS gets the plain page,
    // while ANDROID and an unknown platform get the _android one. A link that is not recognised
    // gives an empty string.
    for (const Case& c : cases)
        EXPECT_EQ(LoginView::LegalPageUrl(c.link, c.platform), c.url) << c.link << c.platform;

    SubscribeView* view = Open();
    ASSERT_TRUE(view && view->desc);
    view->OnClickDesc("link_other");
    EXPECT_TRUE(sdk->urls.empty()) << "other link data opens nothing";
    view->OnClickDesc("link_privacy");
    // Comparing the whole list shows that exactly one page was opened. The fixture's platform
    // takes the _android variant.
    EXPECT_EQ(sdk->urls, std::vector<std::string>{host + "/infos/quillmoor/privacy_android.html"});
}

// A store listing says what the subscription costs and how it renews; the
// price is the store catalogue's, whatever the layout's text was written with.
TEST_F(SubscribeViewTest, TheOfferSaysWhatItCostsAndHowItRenews) {
    // PricedDesc replaces the first dollar amount and leaves later ones alone: with "$6", "Only $5
    // now, $7 later" becomes "Only $6 now, $7 later". A full stop that ends the sentence is not
    // taken as part of the amount, so "$9.99." becomes "$4.5.". A $ with no digits after it is not
    // an amount, and an empty price leaves the text as it was.
    struct Case {
        const char* text;
        const char* price;
        const char* want;
    } cases[] = {
        {"VIP costs $9.99 a month.", "$12.49", "VIP costs $12.49 a month."},
        {"Only $5 now, $7 later", "$6", "Only $6 now, $7 later"},
        {"Costs $9.99.", "$4.5", "Costs $4.5."},
        {"No price here", "$1", "No price here"},
        {"A lone $ sign", "$1", "A lone $ sign"},
        {"VIP costs $9.99", "", "VIP costs $9.99"},
    };
    for (const Case& c : cases) EXPECT_EQ(SubscribeView::PricedDesc(c.text, c.price), c.want) << c.text;

    SubscribeView* view = Open();
    ASSERT_TRUE(view && view->desc);
    // The plain text is searched so that the markup around links cannot split the phrases looked
    // for.
    const std::string text = view->desc->PlainText();
    // The expected price is built from the monthly product's own data, so a change of price in the
    // catalogue does not break this test, while a price left over from the layout does.
    const std::string price = PurchaseView::PriceText(PurchaseProductData::MonthSubscribe()->money);
    EXPECT_NE(text.find("costs " + price + " a month"), std::string::npos) << text;
    EXPECT_NE(text.find("renews every month"), std::string::npos) << text;
    EXPECT_NE(text.find("cancel"), std::string::npos) << text;
    EXPECT_NE(text.find("Terms of Service"), std::string::npos) << "the links stay";
    EXPECT_NE(text.find("Privacy Policy"), std::string::npos);
}

}  // namespace
