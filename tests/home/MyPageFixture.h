/*
 * Prepares the home window for tests of My page and the screens it leads to, and gives them ways
 * to drive it and read back what happened. SetUp hands a recording bridge to SDKMgr and puts the
 * shared singletons into the state of a signed-out guest without membership. A test then opens the
 * window on a tab, taps through the test driver, and reads the result from the views, the recorder
 * or the log. TearDown puts a plain bridge back and resets the account, membership, tab and links,
 * because those singletons outlive a test.
 */
#pragma once
// My page and its screens on the real packages: the home window opened on a
// chosen tab, the bridge's outward calls recorded, analytics read from the log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HomeWindowFixture.h"
#include "economy/VipMgr.h"
#include "gui/Controller.h"
#include "gui/GLoader.h"
#include "gui/GRichTextField.h"
#include "gui/GRoot.h"
#include "gui/TestDriver.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPanel.h"
#include "home/AvatarMgr.h"
#include "home/AvatarView.h"
#include "home/BaseTokenBar.h"
#include "home/HomeData.h"
#include "home/HomeView.h"
#include "home/MyPageLinks.h"
#include "home/MyView.h"
#include "home/MyViewSubscribeItemCom.h"
#include "home/SettingView.h"
#include "home/StoryView.h"
#include "home/SubscribeView.h"
#include "home/VipHomeIconCom.h"
#include "model/GameData.h"
#include "platform/SDKInterface.h"
#include "platform/SDKMgr.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/CommonWinMgr.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace mypagetest {

// The bridge's calls that these screens make.
class RecordingSdk : public SDKInterface {
public:
    // The overrides record a call and do not pass it on to the base class, so nothing leaves the
    // test. The two membership calls are counted without their argument.
    void ShowToast(const std::string& msg) override { toasts.push_back(msg); }
    void OpenUrl(const std::string& url) override { urls.push_back(url); }
    void Subscribe(const std::string&) override { ++subscribes; }
    void RestoreSubscribe(const std::string&) override { ++restores; }
    void RequestAttPermission() override { ++attRequests; }
    std::vector<std::string> toasts;
    std::vector<std::string> urls;
    int subscribes = 0;
    int restores = 0;
    int attRequests = 0;
};

class MyPageTest : public hometest::HomeWindowFixture {
protected:
    void SetUp() override {
        HomeWindowFixture::SetUp();
        UsePackages({"Avatar", "Setting", "Subscribe"});
        CommonWinMgr::RegisterViewClasses();
        ViewFactory::Register<MyView>("MyView");
        ViewFactory::Register<AvatarView>("AvatarView");
        ViewFactory::Register<SettingView>("SettingView");
        ViewFactory::Register<SubscribeView>("SubscribeView");
        // Items of these two package URLs are created as the given classes, which has to be
        // settled before the window builds them. Tests cast the created objects to these classes.
        gui::UIObjectFactory::SetPackageItemExtension<VipHomeIconCom>(VipHomeIconCom::ITEM_URL);
        gui::UIObjectFactory::SetPackageItemExtension<MyViewSubscribeItemCom>(
            MyViewSubscribeItemCom::ITEM_URL);
        auto owned = std::make_unique<RecordingSdk>();
        // The raw pointer is taken before the move, since owned is empty afterwards.
        sdk = owned.get();
        SDKMgr::Inst().UseInterface(std::move(owned));
        LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
        GameData::Inst().accountData.reset();
        AvatarMgr::Inst().curAvatar.clear();
        AvatarMgr::Inst().userAvatar.clear();
        VipMgr::Inst().isVip = false;
        VipMgr::Inst().isShowLoading = false;
        MyPageLinks::Reset();
    }
    void TearDown() override {
        // SDKMgr owned the recorder, so sdk must not be used once another bridge is in place.
        SDKMgr::Inst().UseInterface(std::make_unique<SDKInterface>());
        HomeData::Inst().TabIndex = 0;
        GameData::Inst().accountData.reset();
        VipMgr::Inst().isVip = false;
        MyPageLinks::Reset();
        HomeWindowFixture::TearDown();
    }

    template <class T>
    static T* View(const std::string& name) {
        // The name is that of the window and T a component on its owner, so My page is
        // View<MyView>("HomeView"). A window that is not open gives null.
        gui::UIPanel* panel = UIMgr::Inst().GetView(name);
        return panel ? panel->Owner().GetComponent<T>() : nullptr;
    }
    // The tab index is stored before the window opens, as the window takes its first tab from it.
    // The result is null when the window fails to open.
    MyView* OpenHome(int tab) {
        HomeData::Inst().TabIndex = tab;
        if (!UIMgr::Inst().OpenView("HomeView")) return nullptr;
        env.RunSeconds(0.3);
        return View<MyView>("HomeView");
    }
    void SelectTab(int tab) {
        // The window must be open here: the component is used without a null check.
        View<HomeView>("HomeView")->tabControl->SetSelectedIndex(tab);
        env.RunFrames(2);
    }
    size_t Lines(const std::string& start) {
        size_t n = 0;
        // Calling rfind with position 0 can match only at the start of the line, which makes it a
        // prefix test. Each match adds 1.
        for (const auto& line : env.Log().Lines()) n += line.text.rfind(start, 0) == 0;
        return n;
    }
    // The space after the event's name ends it, so counting "vip_home" would not take in lines of
    // "vip_home_btn_click".
    size_t Tracked(const std::string& event) { return Lines("[Sensors Log] " + event + " "); }
    // The tracked events' lines of one name, in order.
    std::vector<std::string> TrackedLines(const std::string& event) {
        std::vector<std::string> found;
        for (const auto& line : env.Log().Lines())
            if (line.text.rfind("[Sensors Log] " + event + " ", 0) == 0) found.push_back(line.text);
        return found;
    }
    static bool Shown(const std::string& view) { return UIMgr::Inst().CheckViewOpen(view); }
    static std::string TextOf(const std::string& path) {
        gui::GObject* obj = gui::TestDriver::Find(path);
        // The marker tells an object that was not found from one whose text is empty.
        return obj ? obj->Text() : "<missing>";
    }
    // Taps the alert's confirm button.
    bool ConfirmAlert() {
        const bool tapped = gui::TestDriver::Tap("AlertMessageView/confirmBtn");
        env.RunFrames(2);
        return tapped;
    }

    RecordingSdk* sdk = nullptr;
};

}  // namespace mypagetest
