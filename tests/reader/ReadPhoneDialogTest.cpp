// The phone call on the reading screen: the waits of a call's lines, the
// self line's options (taken once, from 1 s on, mapped to what each item
// shows), and a paid option charged once.
#include "ReaderTestSupport.h"
#include "account/Player.h"
#include "engine/Clock.h"
#include "gui/GList.h"
#include "gui/Transition.h"
#include "reader/ReadPhoneDialog.h"
#include "story/StorySlots.h"
#include "support/LogCapture.h"

namespace {

using readertest::Chat;
using readertest::Json;

constexpr const char* LEAD = "1110001";
constexpr const char* MARA = "1110003";

const Json ROLES = {{LEAD, {{"name", "Wren"}, {"body", "b_01_2"}, {"cloth", "coat"}, {"hair", "bob"}}},
                    {MARA, {{"name", "Mara"}, {"body", "b_03_1"}}}};

// The caller's fields come in through extra, which is a copy, so role_id and content set here win
// over the same keys in it. An option line passes its select_id this way.
Json Say(const char* role, const std::string& content, Json extra = Json::object()) {
    extra["role_id"] = role;
    extra["content"] = content;
    return Chat(6, extra);
}

class ReadPhoneDialogTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        auto& bus = engine::EventBus::Inst();
        bus.Register<ReadOptionSelectedEvent>(this, [this](const ReadOptionSelectedEvent& e) {
            chosen.push_back(e.option.key + (e.isFree ? " free" : " paid"));
        });
        // Staging is the gap between a line's start event and its done event, on the monotonic
        // clock. A line that starts again overwrites its earlier start time.
        bus.Register<ReadNextChatStartEvent>(this, [this](const ReadNextChatStartEvent& e) {
            if (e.chat) started[e.chat->id] = engine::Clock::Get().MonotonicSeconds();
        });
        bus.Register<ReadNextChatDoneEvent>(this, [this](const ReadNextChatDoneEvent& e) {
            staging[e.chat->id] = engine::Clock::Get().MonotonicSeconds() - started[e.chat->id];
        });
    }
    ReadPhoneDialog* Open() {
        Json chats = {{"1", Say(MARA, "Mara calling...")},
                      {"2", Say(MARA, "[1110001]! Did you make it to the island before the storm came in?")},
                      {"3", Say(MARA, "Hello?")},
                      {"4", Say(LEAD, "Just landed.", {{"select_id", 8}})},
                      {"5", Say(LEAD, "Tell her how it is.", {{"select_id", 9}})},
                      {"6", Say(MARA, "Good.", {{"next_id", "7"}})},
                      {"7", Chat(1, {{"content", "The line goes quiet."}})}};
        Json selects = {{"8",
                         {{"a_wave", {{"content", "Wave."}, {"next_id", "5"}}},
                          {"b_shout", {{"content", "Shout."}, {"next_id", "5"}}}}},
                        {"9",
                         {{"c_safe", {{"content", "Safe and sound."}, {"next_id", "6"}}},
                          {"d_photo",
                           {{"content", "Send a photo."},
                            {"next_id", "6"},
                            {"price", "20"},
                            {"sound_id", "snd_click"}}}}}};
        auto files = Merge(Chapter(0, chats, selects), {{"config/story_cfg_role.json", ROLES.dump()}});
        ReadMainControl* engine = Enter(storytest::MakeNovel(76), StoryDir("novel_76", files));
        return engine ? engine->dialogControl->phoneDialog.get() : nullptr;
    }
    bool TapCall() { return gui::TestDriver::Tap("ReadView/PhoneDialog/globalTouch"); }
    // Taps the call until the line is done: the first tap completes the typing.
    bool WalkTo(const std::string& id) {
        // The loop stops once the wanted line's done event is the latest one, so no extra tap
        // pushes the call past it. Four rounds bound the walk, and WaitDone gives the verdict if
        // they were not enough.
        for (int i = 0; i < 4 && (events.empty() || events.back() != "done " + id); ++i) {
            env.RunSeconds(0.1);
            TapCall();
            env.RunSeconds(0.6);
        }
        return WaitDone(id);
    }
    std::map<std::string, double> started, staging;
    std::vector<std::string> chosen;
};

TEST_F(ReadPhoneDialogTest, ACallWaitsForEachHalfOnlyWhenTheSpeakerChanges) {
    ReadPhoneDialog* box = Open();
    ASSERT_TRUE(box && WaitDone("2")) << "the opening steps on by itself";
    EXPECT_EQ(box->topOtherNameTxt->Text(), "Mara");
    // Expected waits are read from the animations themselves, so a retimed animation does not
    // break the test.
    const float otherShow = box->otherShowAnim->TotalDuration();
    const float otherHide = box->otherHideAnim->TotalDuration();
    const float selfShow = box->selfShowAnim->TotalDuration();
    ASSERT_GT(otherShow, 0.1f);
    ASSERT_TRUE(WalkTo("3"));
    ASSERT_TRUE(WalkTo("4"));
    struct Case {
        const char* line;
        double seconds;
    } cases[] = {{"1", 0.3}, {"2", otherShow}, {"3", 0}, {"4", otherHide + selfShow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The tolerance covers a few frames, since events can only fall on frame steps.
        EXPECT_NEAR(staging[c.line], c.seconds, 0.06);
    }
    EXPECT_TRUE(box->selfChat->Visible());
    EXPECT_FALSE(box->otherChat->Visible());
    EXPECT_EQ(box->topOtherNameTxt->Text(), "Mara") << "the top area keeps the caller";
}

TEST_F(ReadPhoneDialogTest, TheSecondSelfLineShowsOnlyItsOwnOptionsAndChargesThePaidOneOnce) {
    Player::Inst().DiamondCnt(50);
    ReadPhoneDialog* box = Open();
    ASSERT_TRUE(box && WaitDone("2"));
    ASSERT_TRUE(WalkTo("3"));
    ASSERT_TRUE(WalkTo("4"));
    ASSERT_EQ(box->optionList->NumChildren(), 2);
    // The tap does reach the item, since Tap returns true; it is the dialog that ignores it this
    // early.
    ASSERT_TRUE(gui::TestDriver::Tap(box->optionList->GetChildAt(0)));
    EXPECT_TRUE(chosen.empty()) << "options take taps from 1 s on";
    env.RunSeconds(1);
    ASSERT_TRUE(gui::TestDriver::Tap(box->optionList->GetChildAt(1)));
    EXPECT_EQ(chosen, (std::vector<std::string>{"b_shout free"}));
    ASSERT_TRUE(WaitDone("5"));
    // The same speaker again: the earlier line's items must not stand for this line's options.
    ASSERT_EQ(box->optionList->NumChildren(), 2);
    env.RunSeconds(1.1);
    gui::GObject* photo = box->optionList->GetChildAt(1);
    // The first tap takes the photo for 20 diamonds, 50 to 30. The results of the next two taps
    // are left unchecked, because what counts is that neither adds a choice nor a second charge.
    ASSERT_TRUE(gui::TestDriver::Tap(photo));
    gui::TestDriver::Tap(box->optionList->GetChildAt(0));
    gui::TestDriver::Tap(photo);
    EXPECT_EQ(chosen, (std::vector<std::string>{"b_shout free", "d_photo paid"}));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30);
    EXPECT_TRUE(WaitDone("6"));
}

TEST_F(ReadPhoneDialogTest, TooFewDiamondsOpensTheOfferAndTheOptionsStayLive) {
    Player::Inst().DiamondCnt(3);
    ReadPhoneDialog* box = Open();
    ASSERT_TRUE(box && WaitDone("2"));
    ASSERT_TRUE(WalkTo("3"));
    ASSERT_TRUE(WalkTo("4"));
    env.RunSeconds(1.1);
    ASSERT_TRUE(gui::TestDriver::Tap(box->optionList->GetChildAt(0)));
    ASSERT_TRUE(WaitDone("5"));
    env.RunSeconds(1.1);
    qmtest::LogCapture log;
    ASSERT_TRUE(gui::TestDriver::Tap(box->optionList->GetChildAt(1)));
    EXPECT_TRUE(log.Contains("not-enough-currency offer"));
    EXPECT_FALSE(box->alreadySelectOption);
    EXPECT_EQ(chosen.size(), 1u);
    // No new wait is needed: the 1 s gate of this line has already passed, and the refused charge
    // did not mark the line as answered.
    ASSERT_TRUE(gui::TestDriver::Tap(box->optionList->GetChildAt(0)));
    EXPECT_EQ(chosen.back(), "c_safe free");
    EXPECT_EQ(Player::Inst().DiamondCnt(), 3);
}

}  // namespace
