// The first-purchase gift icon built from its real item, on server time of the
// catalogue's answer: the 24-hour countdown from its first showing, realigned
// after a stay in the background, its end, the purchase and the bobbing.
#include <gtest/gtest.h>

#include <filesystem>

#include "economy/PurchaseProductData.h"
#include "engine/EventBus.h"
#include "gui/GRoot.h"
#include "gui/Transition.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPackage.h"
#include "home/CrushIceGiftIconCom.h"
#include "home/HomeData.h"
#include "model/AppEvents.h"
#include "model/EconomyEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/UiTestSupport.h"

namespace {

using Keys = LocalStorageKeys;

class CrushIceGiftIconTest : public uitest::UiTest {
protected:
    static constexpr int64_t T = 1'800'000'000;  // seconds times 1000 do not fit in 32 bits

    // The extension has to be registered before NewIcon runs, or CreateObject would not build a
    // CrushIceGiftIconCom. The stored answer sets the server time to T, which still fits the
    // 32-bit field (1.8 billion against a limit near 2.147 billion); its value in milliseconds
    // would not.
    void SetUp() override {
        UiTest::SetUp();
        std::filesystem::copy(engine::AssetsDir() + "/ui/Home", assets.Path() + "/ui/Home",
                              std::filesystem::copy_options::recursive);
        gui::UIPackage::AddPackage("Home");
        gui::UIObjectFactory::SetPackageItemExtension<CrushIceGiftIconCom>(CrushIceGiftIconCom::URL);
        HomeData::FillSlots();
        HomeData::Inst().Init();
        NovelLists answer;
        answer.unixTime = static_cast<int32_t>(T);
        HomeData::Inst().SetNovelLists(answer);
    }
    // Icons are disposed while the fixture's GUI and services still stand, so this comes before
    // UiTest::TearDown.
    void TearDown() override {
        for (auto& icon : icons) icon->Dispose();
        gui::UIObjectFactory::RemovePackageItemExtension(CrushIceGiftIconCom::URL);
        UiTest::TearDown();
    }
    // The cast gives null when the item was built without the extension class. The shared pointer
    // kept in `icons` holds the object until TearDown, so the raw pointer stays usable for the
    // whole test.
    CrushIceGiftIconCom* NewIcon() {
        auto object = gui::UIPackage::CreateObject("Home", "CrushIceGiftIconCom");
        gui::GRoot::Inst().AddChild(object);
        icons.push_back(object);
        return dynamic_cast<CrushIceGiftIconCom*>(object.get());
    }
    std::vector<std::shared_ptr<gui::GObject>> icons;
};

TEST_F(CrushIceGiftIconTest, TheCountdownRunsTwentyFourHoursFromItsFirstShowingAndIsRealignedOnResume) {
    CrushIceGiftIconCom* icon = NewIcon();
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(icon->timeNode && icon->timeTxt);
    EXPECT_TRUE(icon->Visible());
    EXPECT_EQ(icon->timeTxt->Text(), "24:00:00");
    // The end is stored in milliseconds: 1,800,000,000,000 + 86,400,000 = 1,800,086,400,000. The
    // default of -1 shows up here if the icon stored nothing.
    EXPECT_EQ(LocalStorage::GetLongInt(Keys::PURCHASE_CRUSH_ICE_GIFT_END_TIME, -1), T * 1000 + 86'400'000);
    // Slightly more than a second, so the one-second step has surely happened when the text is
    // read.
    env.RunSeconds(1.02);
    EXPECT_EQ(icon->timeTxt->Text(), "23:59:59");

    // An hour away: the catalogue clock adds the background period, the icon follows it.
    engine::EventBus::Inst().Send(OnAppPauseEvent{});
    env.Clock().AdvanceWall(3600);
    env.RunSeconds(0);
    engine::EventBus::Inst().Send(OnAppResumeEvent{});
    // One second ran before the pause and 3600 passed during it. 86,400 - 3601 = 82,799 seconds
    // are left, which reads 22:59:59.
    EXPECT_EQ(HomeData::Inst().GetUnixTime(), T + 3601);
    EXPECT_EQ(icon->timeTxt->Text(), "22:59:59");

    // A second icon shown later (another screen, a new start) keeps the same end.
    CrushIceGiftIconCom* later = NewIcon();
    EXPECT_EQ(later->timeTxt->Text(), "22:59:59");
    EXPECT_EQ(LocalStorage::GetLongInt(Keys::PURCHASE_CRUSH_ICE_GIFT_END_TIME, -1), T * 1000 + 86'400'000);
}

TEST_F(CrushIceGiftIconTest, AtTheEndTheCountdownShowsZeroThenHidesWhileTheIconStays) {
    // A null text means the text is not checked, because the countdown is hidden by then. Zero
    // seconds left still shows; the countdown goes from one second past the end.
    struct Case {
        const char* name;
        int64_t endOffset;  // seconds after now
        bool countdown;
        const char* text;
    } cases[] = {{"one second left", 1, true, "00:00:01"},
                 {"just over", 0, true, "00:00:00"},
                 {"over a second ago", -1, false, nullptr},
                 {"long over", -86'400, false, nullptr}};
    for (const auto& c : cases) {
        const int64_t now = HomeData::Inst().GetUnixTime();
        // Written before the icon is created, so the icon takes this end instead of starting its
        // own 24 hours.
        LocalStorage::SetLongInt(Keys::PURCHASE_CRUSH_ICE_GIFT_END_TIME, (now + c.endOffset) * 1000);
        CrushIceGiftIconCom* icon = NewIcon();
        EXPECT_TRUE(icon->Visible()) << c.name;
        EXPECT_EQ(icon->timeNode->Visible(), c.countdown) << c.name;
        if (c.text) {
            EXPECT_EQ(icon->timeTxt->Text(), c.text) << c.name;
        }
    }
    // The one at 00:00:00 hides its countdown one second later.
    CrushIceGiftIconCom* zero = dynamic_cast<CrushIceGiftIconCom*>(icons[1].get());
    env.RunSeconds(1.02);
    EXPECT_FALSE(zero->timeNode->Visible());
    EXPECT_TRUE(zero->Visible());
}

TEST_F(CrushIceGiftIconTest, BuyingTheGiftOrRestoringDataThatBoughtItHidesTheIcon) {
    CrushIceGiftIconCom* icon = NewIcon();
    const auto& catalogue = PurchaseProductData::Get();
    engine::EventBus::Inst().Send(BuyProductFinishEvent{true, catalogue.Package_499, 0});
    EXPECT_TRUE(icon->Visible()) << "a bundle is not the gift";
    // The buy record is set before the event goes out, so the icon finds the gift bought when it
    // handles the event.
    catalogue.Crush_Ice->SetBuyRecord();
    engine::EventBus::Inst().Send(BuyProductFinishEvent{true, catalogue.Crush_Ice, 0});
    EXPECT_FALSE(icon->Visible());
    EXPECT_FALSE(icon->Touchable());

    // The icon is not hidden for good: with the record cleared, a data change brings it back.
    catalogue.Crush_Ice->ClearBuyRecord();
    engine::EventBus::Inst().Send(GameDataChangeEvent{});
    EXPECT_TRUE(icon->Visible());
    // Writes the stored flag directly instead of calling SetBuyRecord, as restored data would
    // arrive, and then announces the change.
    LocalStorage::SetBool(Keys::PURCHASE_IS_BUY_CRUSH_ICE, true);
    engine::EventBus::Inst().Send(GameDataChangeEvent{});
    EXPECT_FALSE(icon->Visible());
    EXPECT_FALSE(NewIcon()->Visible()) << "a bought gift shows no icon";
}

TEST_F(CrushIceGiftIconTest, TheIconBobsExceptWhileTheGiftDialogIsOpen) {
    CrushIceGiftIconCom* icon = NewIcon();
    ASSERT_NE(icon->upAndDownAnim, nullptr);
    env.RunFrames(2);
    EXPECT_TRUE(icon->upAndDownAnim->Playing());
    engine::EventBus::Inst().Send(OnViewOpenedEvent{"PurchaseCrushIceGiftView", {}});
    EXPECT_FALSE(icon->upAndDownAnim->Playing());
    // Closing some other view must not restart the bobbing while the gift dialog is still open;
    // the view name in the event decides.
    engine::EventBus::Inst().Send(OnViewClosedEvent{"NovelDayPassView", {}});
    EXPECT_FALSE(icon->upAndDownAnim->Playing());
    engine::EventBus::Inst().Send(OnViewClosedEvent{"PurchaseCrushIceGiftView", {}});
    EXPECT_TRUE(icon->upAndDownAnim->Playing());
}

}  // namespace
