// The built-in avatar: the ids, the manager's saved and pending choice, and
// the picker's cells on the real "Avatar" package.
#include <gtest/gtest.h>

#include "MyPageFixture.h"
#include "account/GameDataMgr.h"
#include "engine/EventBus.h"
#include "engine/Preferences.h"
#include "gui/Controller.h"
#include "gui/GList.h"
#include "home/AvatarItem.h"
#include "model/AccountEvents.h"
#include "model/AppEvents.h"
#include "model/AvatarEvents.h"

namespace {

using mypagetest::MyPageTest;

// Valid ids are female1 to female12 and male1 to male12. The match is exact: female01 fails for
// its leading zero, Female1 for its capital letter, male4x for the extra character, and male0 and
// female13 for being out of range.
TEST(AvatarIds, OnlyTheTwentyFourBuiltInNames) {
    struct Case {
        const char* id;
        bool valid;
    } cases[] = {
        {"female1", true},   {"female12", true}, {"male1", true},     {"male12", true},   {"male4", true},
        {"female13", false}, {"male0", false},   {"female01", false}, {"Female1", false}, {"male4x", false},
        {"female", false},   {"", false},        {"male-1", false},   {"male100", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AvatarMgr::IsAvatarId(c.id), c.valid) << c.id;
}

// The page numbers do not follow binary order: 0 is neither, 1 is chosen but not yet saved, 2 is
// both, and 3 is the saved avatar while another one is chosen. The picker's controller pages must
// keep this order.
TEST(AvatarCellState, SavedAndChosenGiveTheFourPages) {
    struct Case {
        bool saved, chosen;
        int page;
    } cases[] = {{false, false, 0}, {false, true, 1}, {true, true, 2}, {true, false, 3}};
    for (const Case& c : cases) EXPECT_EQ(AvatarItem::StatePage(c.saved, c.chosen), c.page);
}

// Counts the two events that a saved avatar sends and offers helpers to load a stored value, open
// the picker, tap cells and close it again.
class AvatarTest : public MyPageTest {
protected:
    void SetUp() override {
        MyPageTest::SetUp();
        engine::EventBus::Inst().Register<UserAvatarUpdateEvent>(
            this, [this](const UserAvatarUpdateEvent&) { ++updates; });
        engine::EventBus::Inst().Register<UploadGameDataEvent>(
            this, [this](const UploadGameDataEvent&) { ++uploads; });
    }
    // The handlers capture this and the bus is a singleton, so they have to be removed before the
    // fixture goes away.
    void TearDown() override {
        engine::EventBus::Inst().Unregister<UserAvatarUpdateEvent>(this);
        engine::EventBus::Inst().Unregister<UploadGameDataEvent>(this);
        MyPageTest::TearDown();
    }
    // The manager as module initialisation leaves it, from what is stored.
    static void Load(const std::string& stored) {
        // An empty argument removes the key instead of storing an empty text, so the manager
        // starts as if no choice had ever been made.
        if (stored.empty())
            LocalStorage::Remove(LocalStorageKeys::USER_AVATAR);
        else
            LocalStorage::SetString(LocalStorageKeys::USER_AVATAR, stored);
        // The manager is a singleton that keeps its fields between tests; running Init again makes
        // it read the store anew.
        static_cast<BaseMgr&>(AvatarMgr::Inst()).Init();
    }
    AvatarView* OpenPicker() {
        // The picker opens over the home window, whose package holds the pictures.
        if (!OpenHome(MyView::MY_TAB)) return nullptr;
        // Null is returned when either window fails to open. The half second afterwards gives the
        // picker time to open before it is looked up.
        if (!UIMgr::Inst().OpenView("AvatarView")) return nullptr;
        env.RunSeconds(0.5);
        return View<AvatarView>("AvatarView");
    }
    // Finds the cell by its id, or returns null. The list is chosen by a test for the prefix
    // "female"; searching for "male" anywhere in the id would match both kinds.
    AvatarItem* Cell(AvatarView* view, const std::string& id) {
        gui::GList* list = id.rfind("female", 0) == 0 ? view->femaleList : view->maleList;
        for (int i = 0; list && i < list->NumChildren(); ++i)
            if (auto* cell = dynamic_cast<AvatarItem*>(list->GetChildAt(i)); cell && cell->avatarUrl == id)
                return cell;
        return nullptr;
    }
    // Returns -1 when the cell or its controller is missing, a value no real page has, so a
    // missing cell fails the comparison instead of crashing.
    int Page(AvatarView* view, const std::string& id) {
        AvatarItem* cell = Cell(view, id);
        return cell && cell->c1 ? cell->c1->SelectedIndex() : -1;
    }
    void Tap(AvatarView* view, const std::string& id) {
        AvatarItem* cell = Cell(view, id);
        ASSERT_TRUE(cell) << id;
        // The click handler is called directly, so the cell does not have to be scrolled into
        // view.
        cell->onClick.Call(cell);
    }
    // The choice is saved on closing, so the tests wait until the window is really gone and run
    // two more frames before they read the store and the counters.
    void ClosePicker() {
        ASSERT_TRUE(gui::TestDriver::Tap("AvatarView/returnBtn"));
        ASSERT_TRUE(env.RunUntil([] { return !UIMgr::Inst().CheckViewOpen("AvatarView"); }));
        env.RunFrames(2);
    }
    int updates = 0;
    int uploads = 0;
};

// An unknown stored id is treated as no avatar and logged once. The second Load shows that a valid
// one then fills both the saved and the pending field.
TEST_F(AvatarTest, AStoredAvatarOutsideTheTwentyFourCountsAsNone) {
    Load("dragon7");
    EXPECT_EQ(AvatarMgr::Inst().userAvatar, "");
    EXPECT_EQ(AvatarMgr::Inst().curAvatar, "");
    EXPECT_EQ(Lines("AvatarMgr: the stored avatar \"dragon7\""), 1u);
    Load("male4");
    EXPECT_EQ(AvatarMgr::Inst().userAvatar, "male4");
    EXPECT_EQ(AvatarMgr::Inst().curAvatar, "male4");
}

// Follows one choice from tap to save. With nothing stored, all 24 cells begin on page 0; the tap
// moves male4 to page 1 and leaves the store alone. Closing then writes the key, tracks one change
// and sends each event once.
TEST_F(AvatarTest, AChoiceIsSavedWhenThePickerCloses) {
    Load("");
    AvatarView* view = OpenPicker();
    ASSERT_TRUE(view && view->femaleList && view->maleList);
    EXPECT_EQ(view->femaleList->NumChildren(), AvatarView::ROWS);
    EXPECT_EQ(view->maleList->NumChildren(), AvatarView::ROWS);
    for (const char* prefix : {"female", "male"})
        for (int n = 1; n <= 12; ++n) EXPECT_EQ(Page(view, prefix + std::to_string(n)), 0) << prefix << n;
    Tap(view, "male4");
    EXPECT_EQ(Page(view, "male4"), 1);
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::USER_AVATAR, ""), "")
        << "pending until the picker closes";
    ClosePicker();
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::USER_AVATAR, ""), "male4");
    EXPECT_EQ(AvatarMgr::Inst().userAvatar, "male4");
    const auto changes = TrackedLines("change_avatar");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NE(changes[0].find(R"("avatar":"male4")"), std::string::npos) << changes[0];
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(View<MyView>("HomeView")->headIconLoader->Url(), "ui://Home/male4") << "My page shows it";
}

// female2 goes from page 2 to 3 and back to 2, while female5 goes from 0 to 1 and back. Because
// the pending choice equals the saved one at the end, closing must not save, track or send
// anything.
TEST_F(AvatarTest, TappingTheSavedAvatarAgainUndoesTheChoice) {
    Load("female2");
    AvatarView* view = OpenPicker();
    ASSERT_TRUE(view);
    EXPECT_EQ(Page(view, "female2"), 2);
    Tap(view, "female5");
    EXPECT_EQ(Page(view, "female2"), 3);
    EXPECT_EQ(Page(view, "female5"), 1);
    Tap(view, "female2");
    EXPECT_EQ(Page(view, "female2"), 2);
    EXPECT_EQ(Page(view, "female5"), 0);
    ClosePicker();
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::USER_AVATAR, ""), "female2");
    EXPECT_EQ(Tracked("change_avatar"), 0u);
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(updates, 0);
}

TEST_F(AvatarTest, ClosingWithoutATapSavesNothing) {
    Load("male1");
    ASSERT_TRUE(OpenPicker());
    ClosePicker();
    EXPECT_EQ(Tracked("change_avatar"), 0u);
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(updates, 0);
}

// The fallback "gone" is returned only if the key is absent, so this tells a removed key from one
// that holds an empty text. A reset sends both events but is not tracked as a change made by the
// user.
TEST_F(AvatarTest, AResetClearsTheKeyAndAsksForAnUpload) {
    Load("female9");
    AvatarMgr::Inst().ClearUserAvatar();
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::USER_AVATAR, "gone"), "gone");
    EXPECT_EQ(AvatarMgr::Inst().userAvatar, "");
    EXPECT_EQ(AvatarMgr::Inst().curAvatar, "");
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(Tracked("change_avatar"), 0u);
}

// When the store changes underneath it, the manager only reads it again. No avatar event may be
// counted, unlike after a choice in the picker.
TEST_F(AvatarTest, ReplacedLocalDataChangesTheAvatarWithoutAnEvent) {
    Load("female3");
    // A cloud-save restore writes the store directly, then tells the managers.
    engine::Preferences::Inst().SetString(LocalStorageKeys::USER_AVATAR, "male7");
    engine::EventBus::Inst().Send(GameDataChangeEvent{});
    EXPECT_EQ(AvatarMgr::Inst().userAvatar, "male7");
    EXPECT_EQ(updates, 0);
    // Signing out deletes the user's data, the avatar with it.
    GameData::Inst().accountData = AccountData{};
    // Passing no user data has to remove the stored avatar and also empty both fields of the
    // manager, so the old choice cannot be saved again later.
    GameDataMgr::UpdateUserData(std::nullopt, 1);
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::USER_AVATAR, "gone"), "gone");
    EXPECT_EQ(AvatarMgr::Inst().userAvatar, "");
    EXPECT_EQ(AvatarMgr::Inst().curAvatar, "");
}

}  // namespace
