// The home balance bar on the real "Home" window: it answers the fly
// animation's question only while its corner is on screen and it is enabled,
// and a change while disabled shows once it is enabled again.
#include <gtest/gtest.h>

#include <filesystem>

#include "account/Player.h"
#include "engine/EventBus.h"
#include "gui/GComponent.h"
#include "gui/UIPanel.h"
#include "home/BaseTokenBar.h"
#include "home/HomeData.h"
#include "home/HomeView.h"
#include "home/StoryView.h"
#include "model/AccountEvents.h"
#include "model/EconomyEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace {

namespace fs = std::filesystem;

// Opens the real home window and counts how often the bar answers each of the two questions. The
// icon from the last ticket answer is kept as a plain pointer, for comparison only.
class BaseTokenBarTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The window's package is copied into the test's own asset directory, and the views are
        // registered, before OpenView needs them. The home data and the stored flag are also set
        // first, so the window opens from a known state.
        fs::copy(engine::AssetsDir() + "/ui/Home", assets.Path() + "/ui/Home", fs::copy_options::recursive);
        ViewFactory::Register<HomeView>("HomeView");
        ViewFactory::Register<StoryView>("StoryView");
        ViewFactory::Register<BaseTokenBar>("BaseTokenBar");
        HomeData::Inst().novelListList.clear();
        HomeData::Inst().recommendNovel.reset();
        LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
        ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
        bar = UIMgr::Inst().GetView("HomeView")->Owner().GetComponent<BaseTokenBar>();
        ASSERT_TRUE(bar && bar->com && bar->enabled);
        engine::EventBus::Inst().Register<ShowTicketFlyAnim_Response_Node_Event>(
            this, [this](const ShowTicketFlyAnim_Response_Node_Event& e) {
                ++ticketAnswers;
                lastIcon = e.ticketIcon.get();
            });
        engine::EventBus::Inst().Register<ShowDiamondFlyAnim_Response_Node_Event>(
            this, [this](const ShowDiamondFlyAnim_Response_Node_Event&) { ++diamondAnswers; });
    }
    void TearDown() override {
        // Both handlers capture this, so they must leave the bus before the fixture is destroyed.
        engine::EventBus::Inst().UnregisterAll(this);
        UiTest::TearDown();
    }
    // Sends both questions. The tests read the counters straight afterwards without running a
    // frame, so the answers have to arrive during Send.
    void Ask() {
        engine::EventBus::Inst().Send(ShowTicketFlyAnim_Get_Node_Event{});
        engine::EventBus::Inst().Send(ShowDiamondFlyAnim_Get_Node_Event{});
    }
    BaseTokenBar* bar = nullptr;
    int ticketAnswers = 0;
    int diamondAnswers = 0;
    gui::GObject* lastIcon = nullptr;
};

// The screen is 750 by 1334 and its edges belong to it: a corner at (750, 1334) still counts,
// while 751, 1335 or -1 does not. Only the bar's top left corner matters, not how much of the bar
// is visible.
TEST_F(BaseTokenBarTest, TheBarAnswersTheFlyQuestionOnlyWithItsCornerOnScreen) {
    const gui::Vec2 home = bar->com->Position();
    struct Case {
        float x, y;
        bool answers;
    } cases[] = {
        {0, 0, true},     {750, 1334, true},  // edges count
        {375, 600, true}, {-1, 0, false},    {0, -1, false}, {751, 0, false}, {0, 1335, false},
    };
    for (const Case& c : cases) {
        bar->com->SetPosition(home);
        const gui::Vec2 corner = bar->com->LocalToGlobal(gui::Vec2{0, 0});
        // Moves the bar by the distance between the wanted corner and the present one. With the
        // corner at (20, 40) and a target of (375, 600), that is 355 and 560. This relies on one
        // unit of position being one unit on screen.
        bar->com->SetPosition({bar->com->X() + (c.x - corner.x), bar->com->Y() + (c.y - corner.y)});
        ticketAnswers = diamondAnswers = 0;
        Ask();
        EXPECT_EQ(ticketAnswers, c.answers ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(diamondAnswers, c.answers ? 1 : 0) << c.x << "," << c.y;
    }
    bar->com->SetPosition(home);
    Ask();
    EXPECT_EQ(lastIcon, bar->ticketIcon);
}

// The balances change and the events are sent while the bar is off, so its texts must stay as they
// were. Enabling it then has to read the current values from Player, because no further event
// arrives.
TEST_F(BaseTokenBarTest, ADisabledBarNeitherAnswersNorUpdatesAndEnablingRewritesTheBalances) {
    bar->SetEnabled(false);
    Player::Inst().TicketCnt(41);
    Player::Inst().DiamondCnt(77);
    engine::EventBus::Inst().Send(PlayerTicketChangedEvent{});
    engine::EventBus::Inst().Send(PlayerDiamondChangedEvent{});
    Ask();
    EXPECT_EQ(ticketAnswers + diamondAnswers, 0);
    EXPECT_NE(bar->tickTxt->Text(), "41");
    EXPECT_NE(bar->diamondTxt->Text(), "77");

    bar->SetEnabled(true);
    EXPECT_EQ(bar->tickTxt->Text(), "41");
    EXPECT_EQ(bar->diamondTxt->Text(), "77");
    Ask();
    EXPECT_EQ(ticketAnswers, 1);
    EXPECT_EQ(diamondAnswers, 1);
    // The counter stood at 1, so a single answer makes it 2. A second registration of the handlers
    // would make it 3.
    bar->SetEnabled(true);
    Ask();
    EXPECT_EQ(ticketAnswers, 2) << "enabling twice still answers once";
}

}  // namespace
