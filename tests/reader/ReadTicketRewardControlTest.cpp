// The free-ticket box's coming and going on the real reading-screen layout:
// it follows the top bar, comes in at a chat while a ticket is due, leaves
// after a claim, and never hides while a ticket is claimable.
#include <gtest/gtest.h>

#include "ReaderTestSupport.h"
#include "economy/ReadTimeTicketRewardMgr.h"
#include "gui/GComponent.h"
#include "gui/Transition.h"
#include "gui/UIPanel.h"
#include "model/ReadEvents.h"
#include "model/TicketRewardEvents.h"
#include "reader/ReadTicketRewardControl.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace readertest {
namespace {

// Puts the box's control alone on the reading screen's layout, without a story or the main engine.
// Tests drive it through the event bus and set the reward manager's reading time to decide whether
// a ticket is due.
class ReadTicketRewardControlTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // The template has to exist before OpenView asks for "BoxStage" below.
        WriteTemplate("BoxStage", "Read", "ReadView", R"([{"class": "ReadTicketRewardControl"}])");
        // Dates the stored reward data to the present of the virtual clock before the manager's
        // Init runs.
        LocalStorage::SetLongInt(LocalStorageKeys::TICKET_REWARD_DATA_INIT_TIME,
                                 static_cast<int64_t>(env.Clock().UnixSecondsPrecise()));
        static_cast<BaseMgr&>(ReadTimeTicketRewardMgr::Inst()).Init();
        gui::UIPanel* panel = UIMgr::Inst().OpenView("BoxStage");
        control = panel ? panel->Owner().GetComponent<ReadTicketRewardControl>() : nullptr;
        // No main engine runs here to initialise the control, so the fixture does it. If the view
        // did not open, control stays null and the tests stop at their first assertion.
        if (control) control->Init();
    }
    // Writes the reading time directly instead of letting it pass: 7200 makes a ticket due, 10
    // does not.
    static void Due(bool due) { ReadTimeTicketRewardMgr::Inst().readTime = due ? 7200 : 10; }
    static void Send(const auto& event) { engine::EventBus::Inst().Send(event); }

    ReadTicketRewardControl* control = nullptr;
};

TEST_F(ReadTicketRewardControlTest, TheBoxFollowsTheTopBarComesInWhenDueAndLeavesAfterAClaim) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->com && control->enterAnim && control->exitAnim);
    EXPECT_TRUE(control->isShow);
    // The steps share one control, so each starts from the state the step before left. The same
    // hide event gives different results: with nothing due the box leaves, with a ticket due it
    // stays and no animation starts.
    struct Step {
        const char* name;
        bool due;
        std::function<void()> send;
        bool shown;
        const char* playing;  // the animation started by this step, if any
    } steps[] = {
        {"top bar hides", false, [] { Send(ReadTopUIVisibleChangeEvent{false}); }, false, "exit"},
        {"a chat while nothing is due", false, [] { Send(ReadNextChatStartEvent{}); }, false, nullptr},
        {"top bar shows", false, [] { Send(ReadTopUIVisibleChangeEvent{true}); }, true, "enter"},
        {"top bar hides again", false, [] { Send(ReadTopUIVisibleChangeEvent{false}); }, false, "exit"},
        {"a chat while a ticket is due", true, [] { Send(ReadNextChatStartEvent{}); }, true, "enter"},
        {"a claimable box never hides", true, [] { Send(ReadTopUIVisibleChangeEvent{false}); }, true,
         nullptr},
        {"the claim finished", false, [] { Send(ReadTimeTicketRewardGetEvent{}); }, false, "exit"},
    };
    for (const auto& s : steps) {
        // An animation still running from the step before would be taken for one started by this
        // step.
        env.RunSeconds(0.5);  // the previous animation ends
        // Set before the event goes out, since the control decides while handling it.
        Due(s.due);
        s.send();
        EXPECT_EQ(control->isShow, s.shown) << s.name;
        // No frame runs between the event and these checks, so the animation must start inside the
        // handler. A null name short-circuits before a string is built from it, and then both
        // animations must be still.
        EXPECT_EQ(control->enterAnim->Playing(), s.playing && std::string(s.playing) == "enter") << s.name;
        EXPECT_EQ(control->exitAnim->Playing(), s.playing && std::string(s.playing) == "exit") << s.name;
    }
}

TEST_F(ReadTicketRewardControlTest, TheReadingScreenHoldsTheBoxAndItsTicketBalance) {
    ASSERT_NE(control, nullptr);
    EXPECT_NE(control->com->GetChild("boxCom"), nullptr);
    EXPECT_NE(control->com->GetChild("ticketInfoCom"), nullptr);
    UIMgr::Inst().CloseView("BoxStage");
    // The control pointer is not used after this, because its view has been closed. The event that
    // follows shows that sending to the bus still works without that screen.
    env.RunFrames(2);
    Send(ReadTopUIVisibleChangeEvent{false});  // a closed screen hears nothing
}

}  // namespace
}  // namespace readertest
