// The text-message thread on the reading screen: which rows a run of lines
// makes, the opening that steps on by itself, and the one take of a line's
// options (paid ones charged once, at the price shown).
#include "ReaderTestSupport.h"
#include "account/Player.h"
#include "gui/GList.h"
#include "reader/ReadMessageDialog.h"
#include "story/ChapterMgr.h"
#include "story/StorySlots.h"
#include "support/LogCapture.h"

namespace {

using readertest::Chat;
using readertest::Json;

// In the expected rows below, lines by this role get the right-hand bubble and lines by the other
// two get the left-hand one.
constexpr const char* LEAD = "1110001";
constexpr const char* STRANGER = "1110004";
constexpr const char* MARA = "1110003";

const Json ROLES = {{LEAD, {{"name", "Wren"}, {"body", "b_01_2"}, {"cloth", "coat"}, {"hair", "bob"}}},
                    {MARA, {{"name", "Mara"}, {"body", "b_03_1"}}},
                    {STRANGER, {{"name", "Unknown"}, {"body", "b_04_1"}}}};

// Builds one text-message line. `extra` is taken by value, so its other fields, such as a
// `select_id`, go into the line and the caller's object stays as it was; a `role_id` or `content`
// already in it would be overwritten.
Json Text(const char* role, const std::string& content, Json extra = Json::object()) {
    extra["role_id"] = role;
    extra["content"] = content;
    return Chat(7, extra);
}

class ReadMessageDialogTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // The slot reads the fixture's flag at the moment it is called, so a test can change
        // membership while a thread is already on screen.
        StorySlots::isVip = [this] { return vip; };
        engine::EventBus::Inst().Register<ReadOptionSelectedEvent>(
            this, [this](const ReadOptionSelectedEvent& e) {
                // Key and payment go into one string, so a single comparison with `chosen` settles
                // which option was taken, whether it was paid and how many times the event came.
                chosen.push_back(e.option.key + (e.isFree ? " free" : " paid"));
            });
    }
    // Enters a story whose chapter 0 holds `chats` and hands back the thread's box, or null when
    // the screen did not open. The default id 75 is also the story id under which the paid-option
    // tests look up or record purchases, so the two must stay equal.
    ReadMessageDialog* Open(const Json& chats, const Json& selects = nullptr, int id = 75) {
        auto files = Merge(Chapter(0, chats, selects), {{"config/story_cfg_role.json", ROLES.dump()}});
        ReadMainControl* engine =
            Enter(storytest::MakeNovel(id), StoryDir("novel_" + std::to_string(id), files));
        return engine ? engine->dialogControl->messageDialog.get() : nullptr;
    }
    // The item URLs of the thread's rows, in order.
    static std::vector<std::string> Rows(ReadMessageDialog* box) {
        // Goes through the data list and not the rendered children, so rows the list has not
        // rendered are part of the result too.
        std::vector<std::string> urls;
        for (int i = 0; i < static_cast<int>(box->chatList.size()); ++i)
            urls.push_back(box->GetListItemResource(i));
        return urls;
    }
    // The rendered option items of the thread, in order.
    static std::vector<gui::GObject*> OptionItems(ReadMessageDialog* box) {
        std::vector<gui::GObject*> items;
        for (int i = 0; i < box->dialogList->NumChildren(); ++i) {
            // A child's position in the list need not be its row in `chatList`, so it is mapped to
            // the row before the row's type is read.
            const int row = box->dialogList->ChildIndexToItemIndex(i);
            if (box->chatList[row].type == ChatReadItemType::OptionItem)
                items.push_back(box->dialogList->GetChildAt(i));
        }
        return items;
    }
    // A tap on the thread (the box covers the screen's own tap layer).
    bool TapThread() {
        auto* box = UIMgr::Inst()
                        .GetView("ReadView")
                        ->Owner()
                        .GetComponent<ReadMainControl>()
                        ->dialogControl->messageDialog.get();
        // The first bubble: the tap bubbles up to the thread's own handler.
        gui::GObject* first = box->dialogList->NumChildren() ? box->dialogList->GetChildAt(0) : nullptr;
        // A thread that has been named but has no bubble yet offers no child to tap, so the tap
        // then goes to the list itself.
        return gui::TestDriver::Tap(first ? first : box->dialogList);
    }
    Json PaidThread() {
        return {{"1", Text(STRANGER, "Unknown number")},
                {"2", Text(STRANGER, "Don't light the lamp.")},
                {"3", Text(LEAD, "...", {{"select_id", 5}})},
                {"4", Text(STRANGER, "A friend.")},
                {"5", Chat(1, {{"content", "The screen goes dark."}})}};
    }
    Json PaidChoice() {
        return {{"5",
                 {{"o_free", {{"content", "Who are you?"}, {"next_id", "4"}}},
                  {"o_paid", {{"content", "Trace the number."}, {"next_id", "4"}, {"price", "20"}}}}}};
    }

    bool vip = false;
    std::vector<std::string> chosen;
};

constexpr const char* L = "ui://Read/MessageLeftItem";
constexpr const char* R = "ui://Read/MessageRightItem";
constexpr const char* B = "ui://Read/MessageBlockItem";

// One run of text lines and what it should leave on screen. The lines need the ids "1", "2" and so
// on without gaps, because Run builds the ids it waits for by counting.
struct ThreadCase {
    Json chats;
    // With 3 here, the narration that closes the thread has id "4".
    int lines;  // type-7 lines before the closing narration
    std::string title;
    std::vector<std::string> rows;
};

class ReadMessageRunTest : public ReadMessageDialogTest {
protected:
    // Walks the whole run, checks title and rows while the last text line is still up, and only
    // then moves to the narration. Once the thread has closed its rows are no longer compared, so
    // the order of these steps matters.
    void Run(const ThreadCase& c) {
        ReadMessageDialog* box = Open(c.chats);
        ASSERT_TRUE(box);
        // The opening steps on by itself; every later line waits for a tap.
        ASSERT_TRUE(WaitDone(c.lines > 1 ? "2" : "1"));
        for (int line = 3; line <= c.lines; ++line) {
            env.RunSeconds(0.1);
            ASSERT_TRUE(TapThread());
            ASSERT_TRUE(WaitDone(std::to_string(line)));
        }
        EXPECT_EQ(box->nameTxt->Text(), c.title);
        EXPECT_EQ(Rows(box), c.rows);
        EXPECT_TRUE(box->dialogUI->Visible());
        // A lone line is the opening itself, so a tap here would hide whether it goes on unaided;
        // longer runs end on a line that needs the tap.
        if (c.lines == 1) {
            ASSERT_TRUE(WaitDone("2")) << "the opening goes on without a tap";
        } else {
            ASSERT_TRUE(TapThread());
            ASSERT_TRUE(WaitDone(std::to_string(c.lines + 1)));
        }
        // Long enough for the 0.3 s fade to finish, since the box is still visible while it fades.
        env.RunSeconds(0.5);
        EXPECT_FALSE(box->dialogUI->Visible()) << "another type closes the thread";
        // The flag is set again after closing, so the next text line opens a new thread with its
        // own title.
        EXPECT_TRUE(box->isFirst);
    }
};

TEST_F(ReadMessageRunTest, ThreeLinesNameTheThreadThenAddABubbleThenASpacerAndABubble) {
    Run({{{"1", Text(STRANGER, "Unknown number")},
          {"2", Text(STRANGER, "Hello?")},
          {"3", Text(LEAD, "Who is this?")},
          {"4", Chat(1, {{"content", "Quiet."}})}},
         3,
         "Unknown",
         {L, B, R}});
}

TEST_F(ReadMessageRunTest, ALoneLineOnlyNamesTheThreadAndGoesOnByItself) {
    Run({{{"1", Text(MARA, "Mara")}, {"2", Chat(1, {{"content", "Quiet."}})}}, 1, "Mara", {}});
}

TEST_F(ReadMessageRunTest, TwoConversationsBackToBackFormOneThread) {
    Run({{{"1", Text(STRANGER, "Unknown number")},
          {"2", Text(STRANGER, "Hello?")},
          {"3", Text(MARA, "Mara")},
          {"4", Text(MARA, "It's me.")},
          {"5", Chat(1, {{"content", "Quiet."}})}},
         4,
         "Unknown",
         {L, B, L, B, L}});
}

// Pays once out of 50 diamonds at a price of 20, leaving 30, although three taps land on the
// options in a row. The balance is checked again after the line has left, so a late second charge
// would show as well.
TEST_F(ReadMessageDialogTest, TwoFastTapsOnTwoOptionsChargeOnceAndTheLineLeavesHalfASecondLater) {
    Player::Inst().DiamondCnt(50);
    ReadMessageDialog* box = Open(PaidThread(), PaidChoice());
    ASSERT_TRUE(box && WaitDone("2"));
    ASSERT_TRUE(TapThread());
    ASSERT_TRUE(WaitDone("3"));
    EXPECT_EQ(Rows(box), (std::vector<std::string>{L, B, R, "ui://Read/MessageOptionItem",
                                                   "ui://Read/MessageOptionItem"}));
    EXPECT_FALSE(box->CanGoOn());
    env.RunSeconds(0.6);
    auto items = OptionItems(box);
    ASSERT_EQ(items.size(), 2u);
    TapThread();
    EXPECT_EQ(events.back(), "done 3") << "taps on the screen do not leave a line with a choice";

    ASSERT_TRUE(gui::TestDriver::Tap(items[1]));
    // Neither the other option nor the same one may count any more, even though both items are
    // still on screen.
    gui::TestDriver::Tap(items[0]);
    gui::TestDriver::Tap(items[1]);
    EXPECT_EQ(chosen, (std::vector<std::string>{"o_paid paid"}));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30);
    env.RunSeconds(0.45);
    EXPECT_EQ(box->chatList.size(), 7u) << "the rows stay for half a second, the next line's joined them";
    ASSERT_TRUE(WaitDone("4"));
    env.RunSeconds(0.3);
    // The chosen line's spacer, bubble and options left; the next line's rows stay.
    EXPECT_EQ(Rows(box), (std::vector<std::string>{L, B, L}));
    EXPECT_EQ(box->chatList.back().chat->id, "4");
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30);
}

// With 5 diamonds against a price of 20 the tap opens the offer and records neither a choice nor a
// purchase. The same option must still react after a top-up to 25, which leaves 5 once it is paid.
TEST_F(ReadMessageDialogTest, TooFewDiamondsOpensTheOfferAndTheOptionStaysLive) {
    Player::Inst().DiamondCnt(5);
    ReadMessageDialog* box = Open(PaidThread(), PaidChoice());
    ASSERT_TRUE(box && WaitDone("2"));
    ASSERT_TRUE(TapThread());
    ASSERT_TRUE(WaitDone("3"));
    env.RunSeconds(0.6);
    qmtest::LogCapture log;
    ASSERT_TRUE(gui::TestDriver::Tap(OptionItems(box)[1]));
    EXPECT_TRUE(log.Contains("not-enough-currency offer")) << log.Dump();
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(Player::Inst().DiamondCnt(), 5);
    EXPECT_FALSE(Player::Inst().IsConsumedDiamond(75, "o_paid"));

    Player::Inst().DiamondCnt(25);
    ASSERT_TRUE(gui::TestDriver::Tap(OptionItems(box)[1]));
    EXPECT_EQ(chosen, (std::vector<std::string>{"o_paid paid"}));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 5);
}

// Membership changes after the price 20 was drawn. The first tap finds that the current price, 14,
// differs from the shown one, so it redraws and charges nothing; the second tap agrees to 14 and
// takes 50 down to 36.
TEST_F(ReadMessageDialogTest, APriceChangedSinceItShowedIsShownAnewNotCharged) {
    Player::Inst().DiamondCnt(50);
    ReadMessageDialog* box = Open(PaidThread(), PaidChoice());
    ASSERT_TRUE(box && WaitDone("2"));
    ASSERT_TRUE(TapThread());
    ASSERT_TRUE(WaitDone("3"));
    env.RunSeconds(0.6);
    auto* paid = dynamic_cast<gui::GComponent*>(OptionItems(box)[1]);
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->GetChild("priceTxt")->Text(), "20");
    vip = true;
    ASSERT_TRUE(gui::TestDriver::Tap(paid));
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(Player::Inst().DiamondCnt(), 50);
    // The item is looked up again so that the check does not depend on the list keeping the same
    // object for this row.
    paid = dynamic_cast<gui::GComponent*>(OptionItems(box)[1]);
    EXPECT_EQ(paid->GetChild("priceTxt")->Text(), "14") << "the member price, 70 % of 20";
    env.RunSeconds(0.6);
    ASSERT_TRUE(gui::TestDriver::Tap(paid));
    EXPECT_EQ(chosen, (std::vector<std::string>{"o_paid paid"}));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 36);
}

TEST_F(ReadMessageDialogTest, AnOptionBoughtBeforeShowsFreeAndIsNotChargedAgain) {
    Player::Inst().DiamondCnt(50);
    // The purchase is recorded before the story opens, under the id and option key the dialog will
    // look up. It already takes 50 down to 30, so 30 at the end means no second charge.
    ASSERT_TRUE(Player::Inst().ConsumeDiamond(75, "o_paid", 20));
    ReadMessageDialog* box = Open(PaidThread(), PaidChoice());
    ASSERT_TRUE(box && WaitDone("2"));
    ASSERT_TRUE(TapThread());
    ASSERT_TRUE(WaitDone("3"));
    env.RunSeconds(0.6);
    auto* paid = dynamic_cast<gui::GComponent*>(OptionItems(box)[1]);
    EXPECT_TRUE(paid->GetChild("freeStyle")->Visible());
    EXPECT_FALSE(paid->GetChild("diamondStyle")->Visible());
    ASSERT_TRUE(gui::TestDriver::Tap(paid));
    EXPECT_EQ(chosen, (std::vector<std::string>{"o_paid free"}));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 30);
}

// A price of "0" has to behave like no price at all: free style on the item, a free choice event,
// the balance still at 50 and no purchase recorded.
TEST_F(ReadMessageDialogTest, AnOptionPricedZeroTakesTheFreePath) {
    Player::Inst().DiamondCnt(50);
    Json choice = PaidChoice();
    choice["5"]["o_paid"]["price"] = "0";
    ReadMessageDialog* box = Open(PaidThread(), choice);
    ASSERT_TRUE(box && WaitDone("2"));
    ASSERT_TRUE(TapThread());
    ASSERT_TRUE(WaitDone("3"));
    env.RunSeconds(0.6);
    auto* zero = dynamic_cast<gui::GComponent*>(OptionItems(box)[1]);
    ASSERT_TRUE(zero);
    EXPECT_TRUE(zero->GetChild("freeStyle")->Visible());
    ASSERT_TRUE(gui::TestDriver::Tap(zero));
    EXPECT_EQ(chosen, (std::vector<std::string>{"o_paid free"}));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 50);
    EXPECT_FALSE(Player::Inst().IsConsumedDiamond(75, "o_paid"));
    EXPECT_FALSE(env.Log().Contains("coin_not_enough_tip_show")) << "no diamonds offer";
}

TEST_F(ReadMessageDialogTest, AThreadEnteredAgainWhileItFadesOutStaysOnScreenAsANewThread) {
    ReadMessageDialog* box = Open({{"1", Text(STRANGER, "Unknown number")},
                                   {"2", Text(STRANGER, "Hello?")},
                                   {"3", Chat(1, {{"content", "Quiet."}})}});
    ASSERT_TRUE(box && WaitDone("2"));
    // The exit's fade and the dialog control's wait both take 0.3 s: the next
    // thread may be set up just before the fade ends.
    box->Exit();
    // At 0.25 s the fade has 0.05 s left, so its end falls inside the new thread's life. The 1 s
    // run after the set-up goes well past that moment.
    env.RunSeconds(0.25);
    box->OnLoad();
    box->InitChat(ChapterMgr::Inst().GetChat("1"));
    env.RunSeconds(1);
    EXPECT_TRUE(box->dialogUI->Visible()) << "the old fade's end did not hide the new thread";
    EXPECT_FLOAT_EQ(box->dialogUI->Alpha(), 1);
    EXPECT_FALSE(box->isFirst) << "the new thread was opened, not added to the old one";
    EXPECT_EQ(box->nameTxt->Text(), "Unknown");
}

TEST_F(ReadMessageDialogTest, AChoiceNamingNoOptionsGoesOnLikeALineWithout) {
    Json chats = {{"1", Text(STRANGER, "Unknown number")},
                  {"2", Text(LEAD, "Hm.", {{"select_id", 77}})},
                  {"3", Chat(1, {{"content", "Quiet."}})}};
    qmtest::LogCapture log;
    ReadMessageDialog* box = Open(chats);
    ASSERT_TRUE(box && WaitDone("2"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "which has no options"));
    EXPECT_TRUE(box->CanGoOn());
    ASSERT_TRUE(gui::TestDriver::Tap(box->dialogList));
    EXPECT_TRUE(WaitDone("3"));
}

}  // namespace
