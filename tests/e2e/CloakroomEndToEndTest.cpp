// The look picker and the cloakroom end to end on the sample story, taps by
// name path as a user's would: the first chapter's ad body is unlocked by the
// desktop's reward and taken, a paid hair with too few diamonds opens the
// offer and stores nothing; resumed in the second chapter on a line of the
// leading role, the cloakroom's hair tab opens on that chapter's offer,
// buying it stores the hair, and closing redraws the figure.
#include <gtest/gtest.h>

#include <string>

#include "AppHarness.h"
#include "account/Player.h"
#include "engine/EventBus.h"
#include "gui/GComboBox.h"
#include "gui/GRoot.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "home/HomeData.h"
#include "model/ReadEvents.h"
#include "reader/ReadClothRoomView.h"
#include "reader/ReadMainControl.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/NovelMgr.h"
#include "ui/UIMgr.h"

namespace {

// A line of the leading role in the sample story's second chapter (index 1).
constexpr const char* LEAD_LINE = "20015";

class CloakroomEndToEndTest : public e2e::AppTest {
protected:
    void TearDown() override {
        engine::EventBus::Inst().UnregisterAll(this);
        AppTest::TearDown();
    }
    static ReadMainControl* Engine() {
        gui::UIPanel* panel = UIMgr::HasInst() ? UIMgr::Inst().GetView("ReadView") : nullptr;
        return panel ? panel->Owner().GetComponent<ReadMainControl>() : nullptr;
    }
    bool Tap(const std::string& path) {
        if (!PumpUntil([] { return !gui::GRoot::Inst().ModalWaiting(); })) return false;
        return gui::TestDriver::Tap(path);
    }
    static bool Shown(const std::string& path) {
        gui::GObject* object = gui::TestDriver::Find(path);
        return object && object->OnStage() && object->InternalVisible();
    }
};

TEST_F(CloakroomEndToEndTest, TheAdBodyIsTakenAfterItsVideoAndAPaidHairWithoutDiamondsStoresNothing) {
    StartService();
    LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
    LaunchApp();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
    Player::Inst().DiamondCnt(3);
    NovelMgr::Inst().OpenNovelLoading(HomeData::Inst().GetNovelById("101"));
    const std::string picker = "ReadView/RoleSelectDialogNode/RoleSelectDialog/";
    // Through the intro and the narration to the body picker.
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (Shown(picker + "contentNode")) return true;
            if (Engine() && Engine()->currentChatFinished) gui::TestDriver::Tap("ReadView/globalTouch");
            return false;
        },
        30))
        << env->Log().Dump();
    ASSERT_TRUE(Tap(picker + "leftBtn"));  // the carousel loops: left of the first is the third
    ASSERT_TRUE(PumpUntil([&] { return Shown(picker + "contentNode/videoBtn"); })) << env->Log().Dump();
    ASSERT_TRUE(Tap(picker + "contentNode/videoBtn"));
    ASSERT_TRUE(PumpUntil([&] { return Shown(picker + "contentNode/confirmBtn"); }))
        << "the desktop rewards at once";
    EXPECT_TRUE(Player::Inst().IsConsumedAd(101, "0013"));
    ASSERT_TRUE(Tap(picker + "contentNode/confirmBtn"));
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetRoleResKey(101, "1110001", "body")), "b_01_3");

    // The hair picker: the paid curls need more diamonds than there are.
    ASSERT_TRUE(PumpUntil([&] {
        return Shown(picker + "contentNode") &&
               gui::TestDriver::Find(picker + "contentNode/contentTxt")->Text().find("A practical bob.") !=
                   std::string::npos;
    })) << env->Log().Dump();
    ASSERT_TRUE(Tap(picker + "leftBtn"));
    ASSERT_TRUE(PumpUntil([&] { return Shown(picker + "contentNode/buyBtn"); })) << env->Log().Dump();
    ASSERT_TRUE(Tap(picker + "contentNode/buyBtn"));
    ASSERT_TRUE(PumpUntil([] { return UIMgr::Inst().CheckViewOpen("CoinNotEnoughTipView"); }))
        << "the not-enough-diamonds offer";
    EXPECT_EQ(Player::Inst().DiamondCnt(), 3);
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetRoleResKey(101, "1110001", "hair")), "");
}

TEST_F(CloakroomEndToEndTest, ChapterTwosHairIsBoughtInTheCloakroomAndStored) {
    StartService();
    LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
    LaunchApp();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
    LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(101), 1);
    LocalStorage::SetString(LocalStorageKeys::GetChatIdKey(101), LEAD_LINE);
    Player::Inst().DiamondCnt(50);
    int redraws = 0;
    engine::EventBus::Inst().Register<ReadForceUpdateRoleEvent>(
        this, [&redraws](const ReadForceUpdateRoleEvent&) { ++redraws; });

    NovelMgr::Inst().OpenNovelLoading(HomeData::Inst().GetNovelById("101"));
    ASSERT_TRUE(PumpUntil([] { return Engine() && Shown("ReadView/clothRoomTouchCom/clothRoomBtn"); }))
        << env->Log().Dump();
    EXPECT_FALSE(Shown("ReadView/clothRoomTouchCom/greyIcon"));
    ASSERT_TRUE(Tap("ReadView/clothRoomTouchCom/clothRoomBtn"));
    ASSERT_TRUE(PumpUntil([] { return Shown("ReadClothRoomView/chooseNode/hairBtn"); })) << env->Log().Dump();
    ASSERT_TRUE(Tap("ReadClothRoomView/chooseNode/hairBtn"));
    ASSERT_TRUE(Shown("ReadClothRoomView/roleSelectCom/confirmBtn"));
    auto* box = gui::TestDriver::Find<gui::GComboBox>("ReadClothRoomView/roleSelectCom/chapterComboBox");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Value(), "1") << "the chapter being read";
    // The offer's 12 as the story's option-price table reads it.
    EXPECT_EQ(gui::TestDriver::Find("ReadClothRoomView/roleSelectCom/confirmBtn/priceTxt")->Text(), "18");

    ASSERT_TRUE(Tap("ReadClothRoomView/roleSelectCom/confirmBtn"));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 32);
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetRoleResKey(101, "1110001", "hair")), "long");
    EXPECT_TRUE(Shown("ReadClothRoomView/chooseNode/hairBtn")) << "back to the choice";
    ASSERT_TRUE(Tap("ReadClothRoomView/returnBtn"));
    ASSERT_TRUE(PumpUntil([] { return !UIMgr::Inst().CheckViewOpen(ReadClothRoomView::VIEW_NAME); }));
    EXPECT_EQ(redraws, 1) << "the figure on the stage is drawn again";
}

}  // namespace
