// Auto play on the reading screen: the wait by text length, a member's
// toggle that turns lines by itself and stops at a choice, the offer for
// anybody else, and auto play off at a new chapter and in the cloakroom.
#include "ReaderTestSupport.h"
#include "economy/VipMgr.h"
#include "engine/Clock.h"
#include "gui/GButton.h"
#include "reader/ReadAutoClickControl.h"

namespace {

using readertest::Chat;
using readertest::Json;

// The cases hold 4, 10 and 30 words, then nine letters with a double blank. Splitting that one at
// each blank gives ten pieces, so it waits 3 s like the ten words above it. Empty text still waits
// 1 s.
TEST(ReadAutoClickDelay, GrowsWithTheTextWithinItsBounds) {
    struct Case {
        const char* text;
        float seconds;
    } cases[] = {
        {"one two three four", 1.5f},
        {"a b c d e f g h i j", 3.0f},
        {"a b c d e f g h i j k l m n o p q r s t u v w x y z a b c d", 5.5f},
        {"a  b c d e f g h i", 3.0f},  // the double blank counts an empty piece
        {"", 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ReadAutoClickControl::DelayForText(c.text), c.seconds) << c.text;
}

class ReadAutoClickControlTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        auto& bus = engine::EventBus::Inst();
        // Times are kept by chat id, so a line staged twice keeps its last time. Tests subtract
        // these from the start times to measure a wait.
        bus.Register<ReadNextChatRoleAnimEndEvent>(this, [this](const ReadNextChatRoleAnimEndEvent& e) {
            stagedAt[e.chat->id] = engine::Clock::Get().MonotonicSeconds();
        });
        // The chat is null when the walk finds no further line, hence the check before its id is
        // read.
        bus.Register<ReadNextChatStartEvent>(this, [this](const ReadNextChatStartEvent& e) {
            if (e.chat) startAt[e.chat->id] = engine::Clock::Get().MonotonicSeconds();
        });
    }
    void TearDown() override {
        // The flag sits in a singleton and would carry membership over into the next test.
        VipMgr::Inst().isVip = false;
        ReaderTest::TearDown();
    }
    ReadAutoClickControl* Open() {
        Json chats = {{"1", Chat(1, {{"content", "One two three four."}})},
                      {"2", Chat(1, {{"content", "a b c d e f g h i j"}})},
                      {"3", Chat(1)},
                      {"4", Chat(1, {{"content", "Which way?"}, {"select_id", 9}})},
                      {"5", Chat(1, {{"content", "Left it is."}})}};
        Json selects = {{"9", {{"a", {{"content", "Left"}, {"next_id", "5"}}}}}};
        ReadMainControl* engine =
            Enter(storytest::MakeNovel(77), StoryDir("novel_77", Chapter(0, chats, selects)));
        if (!engine || !WaitDone("1")) return nullptr;
        return engine->readAutoClickControl;
    }
    static bool ClickAuto() { return gui::TestDriver::Tap("ReadView/autoPlayBtn"); }
    // When a line's stage was in place, and when the walk to a line began.
    std::map<std::string, double> stagedAt, startAt;
};

TEST_F(ReadAutoClickControlTest, AMembersAutoPlayTurnsLinesByTextAndStopsAtAChoice) {
    VipMgr::Inst().isVip = true;
    ReadAutoClickControl* autoPlay = Open();
    ASSERT_TRUE(autoPlay && autoPlay->autoPlayBtn);
    ASSERT_TRUE(ClickAuto());
    ASSERT_TRUE(ClickAuto());
    ASSERT_TRUE(ClickAuto()) << "three quick clicks: one response, with the last state";
    EXPECT_FALSE(autoPlay->isOpen);
    // The toggle takes effect only after a short delay: isOpen is still false right after the taps
    // and true 0.35 s later. Three flips from off end at on.
    env.RunSeconds(0.35);
    EXPECT_TRUE(autoPlay->isOpen);
    EXPECT_TRUE(autoPlay->autoPlayBtn->Selected());
    // Auto play arms with the next staged line; tap once to get there.
    ASSERT_TRUE(Tap());
    ASSERT_TRUE(WaitDone("2"));
    ASSERT_TRUE(WaitDone("4"));
    EXPECT_NEAR(startAt["3"] - stagedAt["2"], 3.0, 0.05) << "ten words wait 3 s";
    EXPECT_NEAR(startAt["4"] - stagedAt["3"], 1.0, 0.05) << "no text waits 1 s";
    EXPECT_TRUE(autoPlay->autoPlayBtn->Selected()) << "a line without text leaves the button on";
    // 7 s is longer than the 5.5 s that thirty words wait, so a turn by itself would have shown by
    // now.
    env.RunSeconds(7);
    EXPECT_EQ(events.back(), "done 4") << "a choice waits for the user";
    EXPECT_TRUE(autoPlay->isOpen);

    // The event is sent by hand, with no real chapter change. State and button must both be off as
    // soon as Send returns.
    engine::EventBus::Inst().Send(DoBeforeNextChapterStartEvent{});
    EXPECT_FALSE(autoPlay->isOpen);
    EXPECT_FALSE(autoPlay->autoPlayBtn->Selected());
}

TEST_F(ReadAutoClickControlTest, ANonMemberGetsTheOfferAndTheButtonStaysOff) {
    ReadAutoClickControl* autoPlay = Open();
    ASSERT_TRUE(autoPlay);
    ASSERT_TRUE(ClickAuto());
    EXPECT_FALSE(autoPlay->autoPlayBtn->Selected());
    EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("AlertMessageView"));
    // Well past the 0.35 s in which a member's tap takes effect, so a late toggle would be seen
    // here.
    env.RunSeconds(1);
    EXPECT_FALSE(autoPlay->isOpen);
    EXPECT_EQ(events.back(), "done 1");
}

TEST_F(ReadAutoClickControlTest, TheCloakroomTurnsAutoPlayOff) {
    VipMgr::Inst().isVip = true;
    ReadAutoClickControl* autoPlay = Open();
    ASSERT_TRUE(autoPlay);
    ASSERT_TRUE(ClickAuto());
    env.RunSeconds(0.35);
    ASSERT_TRUE(autoPlay->isOpen);
    engine::EventBus::Inst().Send(ReadClothRoomViewOpenEvent{});
    EXPECT_FALSE(autoPlay->isOpen);
    EXPECT_FALSE(autoPlay->autoPlayBtn->Selected());
    ASSERT_TRUE(Tap());
    ASSERT_TRUE(WaitDone("2"));
    env.RunSeconds(4);
    EXPECT_EQ(events.back(), "done 2");
}

}  // namespace
