// The cloakroom end to end on the sample story: resumed in its second
// chapter on a line of the leading role, the entry opens the cloakroom, the
// hair tab opens on that chapter's offer, buying it stores the hair, and
// closing redraws the figure. Taps go by name path, as a user's would.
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
