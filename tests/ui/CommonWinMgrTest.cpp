#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "gui/GButton.h"
#include "gui/GComponent.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "platform/SDKInterface.h"
#include "platform/SDKMgr.h"
#include "ui/AlertMessageView.h"
#include "ui/CommonWinMgr.h"
#include "ui/LoadingWaitView.h"
#include "ui/NormalMessageView.h"
#include "ui/RewardToastView.h"
#include "ui/TextToastView.h"
#include "ui/UserPrivacyView.h"

namespace {

class FreeMemoryBridge : public SDKInterface {
public:
    explicit FreeMemoryBridge(int64_t bytes) : bytes_(bytes) {}
    int64_t GetFreeMemory() override { return bytes_; }

private:
    int64_t bytes_;
};

class CommonWinMgrTest : public uitest::UiTest {
protected:
    template <class T>
    static T* View(const std::string& name) {
        gui::UIPanel* panel = UIMgr::Inst().GetView(name);
        return panel ? panel->Owner().GetComponent<T>() : nullptr;
    }
    static std::string TextOf(const std::string& path) {
        gui::GObject* obj = gui::TestDriver::Find(path);
        return obj ? obj->Text() : "<missing>";
    }
    CommonWinMgr& Windows() { return CommonWinMgr::Inst(); }
};

TEST_F(CommonWinMgrTest, TheLastAlertsTextsAndCallbacksWin) {
    std::vector<std::string> calls;
    Windows().OpenAlertMessageView(
        "First", "one", [&] { calls.push_back("confirm1"); }, [&] { calls.push_back("close1"); }, true, "OK");
    Windows().OpenAlertMessageView(
        "Second", "two", [&] { calls.push_back("confirm2"); }, nullptr, false, "YES");
    EXPECT_EQ(UIMgr::Inst().GetViewCount(), 1);
    EXPECT_EQ(TextOf("AlertMessageView/titleTxt"), "Second");
    EXPECT_EQ(TextOf("AlertMessageView/contentTxt"), "two");
    EXPECT_EQ(View<AlertMessageView>("AlertMessageView")->confirmBtn->Title(), "YES");
    EXPECT_EQ(gui::TestDriver::Find("AlertMessageView/closeBtn"), nullptr) << "hidden without showCloseBtn";
    ASSERT_TRUE(gui::TestDriver::Tap("AlertMessageView/confirmBtn"));
    EXPECT_EQ(calls, std::vector<std::string>{"confirm2"});
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("AlertMessageView"));
}

TEST_F(CommonWinMgrTest, AlertButtonsCloseFirstSoACallbackCanOpenAFreshAlert) {
    struct Case {
        const char* button;
        bool confirm;
    } cases[] = {{"confirmBtn", true}, {"closeBtn", false}};
    for (const auto& c : cases) {
        int reopened = 0;
        auto reopen = [&] {
            ++reopened;
            EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("AlertMessageView")) << "closed before the callback";
            Windows().OpenAlertMessageView("Again", "fresh", nullptr, nullptr, true, "OK");
        };
        Windows().OpenAlertMessageView("T", "C", c.confirm ? reopen : CommonWinMgr::Callback(),
                                       c.confirm ? CommonWinMgr::Callback() : reopen, true, "OK");
        ASSERT_TRUE(gui::TestDriver::Tap(std::string("AlertMessageView/") + c.button)) << c.button;
        EXPECT_EQ(reopened, 1);
        env.RunFrames(1);  // the closed alert leaves at the frame's end
        ASSERT_TRUE(UIMgr::Inst().CheckViewOpen("AlertMessageView"));
        EXPECT_EQ(TextOf("AlertMessageView/titleTxt"), "Again");
        Windows().CloseAlertMessageView();
        env.RunFrames(1);
    }
}

TEST_F(CommonWinMgrTest, MessageRunsItsCallbackThenCloses) {
    bool openDuringCallback = false;
    Windows().OpenNormalMessageView("Something broke", "Retry", [&] {
        openDuringCallback = UIMgr::Inst().CheckViewOpen("NormalMessageView");
    });
    EXPECT_EQ(TextOf("NormalMessageView/btnTxt"), "Retry");
    EXPECT_EQ(TextOf("NormalMessageView/contentTxt"), "Something broke");
    ASSERT_TRUE(gui::TestDriver::Tap("NormalMessageView/btn"));
    EXPECT_TRUE(openDuringCallback);
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("NormalMessageView"));
}

TEST_F(CommonWinMgrTest, LoadingWaitTimeOuts) {
    struct Open {
        double at;
        int timeout;
    };
    struct Case {
        std::vector<Open> opens;
        double closesAt;  // seconds after the first opening; < 0: stays
    } cases[] = {
        {{{0, 60}}, 60}, {{{0, 60}, {10, -1}}, 60}, {{{0, 60}, {20, 30}}, 50},
        {{{0, -1}}, -1}, {{{0, -1}, {5, 10}}, 15},
    };
    for (const auto& c : cases) {
        double now = 0;
        for (const auto& open : c.opens) {
            env.RunSeconds(open.at - now);
            now = open.at;
            Windows().OpenLoadingWait("loading...", true, open.timeout, 0.7f);
        }
        const double end = c.closesAt < 0 ? 120 : c.closesAt;
        env.RunSeconds(end - now - 0.5);
        EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("LoadingWaitView")) << c.closesAt;
        env.RunSeconds(1);
        EXPECT_EQ(UIMgr::Inst().CheckViewOpen("LoadingWaitView"), c.closesAt < 0) << c.closesAt;
        Windows().CloseLoadingWait();
        env.RunFrames(1);
    }
}

TEST_F(CommonWinMgrTest, LoadingWaitLook) {
    const std::tuple<bool, float> cases[] = {{true, 0.0f}, {false, 0.7f}};
    for (auto [showIcon, alpha] : cases) {
        Windows().OpenLoadingWait("waiting", showIcon, -1, alpha);
        auto* view = View<LoadingWaitView>("LoadingWaitView");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->icon->Visible(), showIcon);
        EXPECT_EQ(view->bigBg->Visible(), showIcon);
        EXPECT_EQ(view->smallBg->Visible(), !showIcon);
        EXPECT_FLOAT_EQ(view->mask->Alpha(), alpha);
        EXPECT_EQ(view->tipTxt->Text(), "waiting");
    }
}

TEST_F(CommonWinMgrTest, TextToastsShowTogetherAndCloseAfterTheirTime) {
    Windows().OpenTextToast("saved", 1.5f);
    Windows().OpenTextToast("also saved", 2.0f);
    EXPECT_EQ(UIMgr::Inst().ToastOrder(), 102);
    EXPECT_EQ(UIMgr::Inst().GetViewCount(), 0);
    env.RunSeconds(1.6);
    EXPECT_EQ(UIMgr::Inst().ToastOrder(), 102) << "the hide animation still plays";
    env.RunSeconds(0.3);
    EXPECT_EQ(UIMgr::Inst().ToastOrder(), 101);
    env.RunSeconds(0.5);
    EXPECT_EQ(UIMgr::Inst().ToastOrder(), 100);
    env.RunFrames(1);
    EXPECT_EQ(engine::Scene::Find("TextToastView"), nullptr);
}

TEST_F(CommonWinMgrTest, RewardToastShowsOnlyWhatWasGranted) {
    struct Case {
        int tickets, diamonds;
    } cases[] = {{0, 5}, {2, 0}, {3, 30}};
    for (const auto& c : cases) {
        Windows().OpenRewardToast(c.tickets, c.diamonds);
        engine::GameObject* toast = engine::Scene::Find("RewardToastView");
        ASSERT_NE(toast, nullptr);
        auto* view = toast->GetComponent<RewardToastView>();
        EXPECT_EQ(view->ticket->Visible(), c.tickets > 0);
        EXPECT_EQ(view->ticketCountTxt->Visible(), c.tickets > 0);
        EXPECT_EQ(view->diamond->Visible(), c.diamonds > 0);
        EXPECT_EQ(view->diamondCountTxt->Visible(), c.diamonds > 0);
        if (c.diamonds > 0) {
            EXPECT_EQ(view->diamondCountTxt->Text(), "+" + std::to_string(c.diamonds));
        }
        if (c.tickets > 0) {
            EXPECT_EQ(view->ticketCountTxt->Text(), "+" + std::to_string(c.tickets));
        }
        env.RunSeconds(2);  // the show animation ends and takes the toast away
        EXPECT_EQ(UIMgr::Inst().ToastOrder(), 100);
        env.RunFrames(1);
    }
}

TEST_F(CommonWinMgrTest, LowStorageAlertOnlyBelow500MiB) {
    struct Case {
        int64_t freeBytes;
        bool shown;
    } cases[] = {{524287999, true}, {524288000, false}, {1, true}, {0, false}, {-1, false}};
    for (const auto& c : cases) {
        SDKMgr::Inst().UseInterface(std::make_unique<FreeMemoryBridge>(c.freeBytes));
        int trueCalls = 0, falseCalls = 0;
        bool shown = Windows().OpenStorageMemoryNotEnoughTipView([&] { ++trueCalls; }, [&] { ++falseCalls; });
        EXPECT_EQ(shown, c.shown) << c.freeBytes;
        EXPECT_EQ(UIMgr::Inst().CheckViewOpen("AlertMessageView"), c.shown) << c.freeBytes;
        EXPECT_EQ(falseCalls, c.shown ? 0 : 1) << c.freeBytes;
        if (c.shown) {
            EXPECT_EQ(TextOf("AlertMessageView/titleTxt"), "Clear Cache");
            EXPECT_EQ(
                TextOf("AlertMessageView/contentTxt"),
                "The internal memory of your phone is less than 500M. In order to ensure you can use our app "
                "normally, please clear cache.");
            EXPECT_EQ(gui::TestDriver::Find("AlertMessageView/closeBtn"), nullptr);
            ASSERT_TRUE(gui::TestDriver::Tap("AlertMessageView/confirmBtn"));
            EXPECT_EQ(trueCalls, 1);
        }
        env.RunFrames(1);
    }
}

TEST_F(CommonWinMgrTest, PrivacyLinksOpenPagesOnlyOnDevices) {
    engine::Settings::Inst().Set("legal.url", "https://legal.example");
    struct Case {
        const char* link;
        const char* platform;
        const char* url;
    } cases[] = {
        {"goTerms", "ANDROID", "https://legal.example/infos/quillmoor/terms_android.html"},
        {"goPrivacy", "ANDROID", "https://legal.example/infos/quillmoor/privacy_android.html"},
        {"goTerms", "IOS", "https://legal.example/infos/quillmoor/terms.html"},
        {"goPrivacy", "IOS", "https://legal.example/infos/quillmoor/privacy.html"},
        {"goTerms", "UNKNOWN", ""},
        {"other", "ANDROID", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserPrivacyView::LegalPageUrl(c.link, c.platform), c.url) << c.link << c.platform;

    bool agreed = false;
    Windows().OpenUserPrivacyView([&] { agreed = true; });
    env.RunSeconds(0.5);  // its opening animation
    ASSERT_TRUE(gui::TestDriver::Tap("UserPrivacyView/confirmBtn")) << gui::TestDriver::DumpTree();
    EXPECT_TRUE(agreed);
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("UserPrivacyView"));
}

}  // namespace
