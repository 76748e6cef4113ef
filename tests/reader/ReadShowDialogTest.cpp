// The show box's choices on the real reading screen: prices for members and
// others, the tap gate, timed choices, too few diamonds, double taps,
// membership changes and the screen closing in the middle of a choice.
#include "ReaderTestSupport.h"
#include "account/Player.h"
#include "gui/GList.h"
#include "gui/GProgressBar.h"
#include "gui/GTextField.h"
#include "gui/Timers.h"
#include "model/EconomyEvents.h"
#include "reader/ReadRoleSelectDialog.h"
#include "reader/ReadShowDialog.h"
#include "story/StorySlots.h"

namespace {

using readertest::Chat;
using readertest::Json;

class ReadShowDialogTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        Player::Inst().DiamondCnt(200);
        auto& bus = engine::EventBus::Inst();
        bus.Register<ReadOptionSelectedEvent>(this, [this](const ReadOptionSelectedEvent& e) {
            // The suffix comes from the event's own flag, so a test sees what the box announced
            // and not what the price suggests.
            selected.push_back(e.option.key + (e.isFree ? " free" : " paid"));
        });
        bus.Register<ReadSetDiamondInfoTokenStateEvent>(
            this, [this](const ReadSetDiamondInfoTokenStateEvent& e) { tokens.push_back(e.isShow); });
    }
    void TearDown() override {
        // Some tests here install a hook that refers to a local variable of the test body. That
        // variable is gone by now, so the hook is dropped before the rest of the teardown runs.
        StorySlots::isVip = nullptr;
        ReaderTest::TearDown();
    }
    // A narration line with one choice (options key -> price; options come in key order), then "2" and "3".
    ReadShowDialog* OpenChoice(int novelId, const std::vector<std::pair<std::string, std::string>>& options,
                               bool timed = false, int chatType = 1) {
        Json choice = Json::object();
        for (const auto& [key, price] : options) {
            Json option = {{"content", "Option " + key}, {"next_id", "2"}};
            // An empty price leaves the field out, which makes the option free.
            if (!price.empty()) option["price"] = price;
            choice[key] = option;
        }
        Json first = Chat(chatType, {{"content", "Choose."}, {"select_id", 7}});
        // The flag is the text "True", not a JSON boolean.
        if (timed) first["limit_time_chat"] = "True";
        Json chats = {{"1", first}, {"2", Chat(1, {{"content", "After."}})}};
        const std::string dir =
            StoryDir("novel_" + std::to_string(novelId), Chapter(0, chats, {{"7", choice}}));
        engine = Enter(storytest::MakeNovel(novelId), dir);
        if (!engine || !WaitDone("1")) return nullptr;
        // Chat type 0 is shown by the intro box and the other type used here by the centre box.
        // Both are handled as a ReadShowDialog, so the tests can treat them alike.
        return chatType == 0 ? static_cast<ReadShowDialog*>(engine->dialogControl->introDialog.get())
                             : engine->dialogControl->centerDialog.get();
    }
    static gui::GComponent* Item(ReadShowDialog* box, int index) {
        return dynamic_cast<gui::GComponent*>(box->optionList->GetChildAt(index));
    }
    static std::string ItemText(ReadShowDialog* box, int index, const char* child) {
        // The index must name an item that exists; only the child may be missing, which gives
        // "(none)" here and false in Shown.
        gui::GObject* object = Item(box, index)->GetChild(child);
        return object ? object->Text() : "(none)";
    }
    static bool Shown(ReadShowDialog* box, int index, const char* child) {
        gui::GObject* object = Item(box, index)->GetChild(child);
        return object && object->Visible();
    }
    static ReadTimeLimitProgressCom* Bar(ReadShowDialog* box, int index) {
        return dynamic_cast<ReadTimeLimitProgressCom*>(Item(box, index)->GetChild("progress"));
    }
    // A tap on the item as the user makes it (refused while the modal wait blocks input).
    static bool TapItem(ReadShowDialog* box, int index) { return gui::TestDriver::Tap(Item(box, index)); }
    // Counts offers by their log lines with the source "reading", so offers from other places are
    // left out.
    size_t OffersShown() {
        size_t n = 0;
        for (const auto& line : env.Log().Lines())
            if (line.text.find("[Sensors Log] coin_not_enough_tip_show") == 0 &&
                line.text.find("\"source\":\"reading\"") != std::string::npos)
                ++n;
        return n;
    }

    ReadMainControl* engine = nullptr;
    std::vector<std::string> selected;
    std::vector<bool> tokens;
};

struct PriceCase {
    std::string price;
    bool member;
    // What is really charged, after the load change and then the member's 70%: "10" becomes 12,
    // then 8.4, so 8; "12" becomes 18, then 12.6, so 13. For 25 the half is exact, 17.5, and goes
    // to the even 18, while 85 falls just under 59.5 and gives 59.
    int cost;
};

class ReadOptionPriceTest : public ReadShowDialogTest, public testing::WithParamInterface<PriceCase> {};

// Loading turns "10" into "12" and "12" into "18"; a member pays 70%, in
// double precision, halves to the even neighbour (45 -> 31.4999... -> 31).
INSTANTIATE_TEST_SUITE_P(
    Prices, ReadOptionPriceTest,
    testing::Values(PriceCase{"", false, 0}, PriceCase{"", true, 0}, PriceCase{"5", false, 5},
                    PriceCase{"5", true, 4}, PriceCase{"10", false, 12}, PriceCase{"10", true, 8},
                    PriceCase{"12", false, 18}, PriceCase{"12", true, 13}, PriceCase{"15", false, 15},
                    PriceCase{"15", true, 10}, PriceCase{"25", false, 25}, PriceCase{"25", true, 18},
                    PriceCase{"45", false, 45}, PriceCase{"45", true, 31}, PriceCase{"85", false, 85},
                    PriceCase{"85", true, 59},
                    // Nothing to charge: the free path, never the diamonds offer.
                    PriceCase{"0", false, 0}, PriceCase{"0", true, 0}, PriceCase{"lots", false, 0}),
    [](const testing::TestParamInfo<PriceCase>& info) {
        const PriceCase& c = info.param;
        // Each price and membership pair needs its own test name: "10" for a member becomes
        // Price10ForAMember, and the empty price becomes Free.
        return (c.price.empty() ? std::string("Free") : "Price" + c.price) + (c.member ? "ForAMember" : "");
    });

TEST_P(ReadOptionPriceTest, TheItemShowsThePriceAndTheTakeChargesIt) {
    const PriceCase& c = GetParam();
    const bool member = c.member;
    StorySlots::isVip = [member] { return member; };
    ReadShowDialog* box = OpenChoice(95, {{"a", c.price}});
    ASSERT_TRUE(box);
    const bool paid = c.cost > 0;
    EXPECT_EQ(ItemText(box, 0, "priceTxt"), std::to_string(c.cost)) << "shown for free options too";
    // Exactly one of the two styles shows, and each has its own text field, which is why the
    // content is read from a different child for paid and free options.
    EXPECT_EQ(Shown(box, 0, "diamondStyle"), paid);
    EXPECT_EQ(Shown(box, 0, "freeStyle"), !paid);
    EXPECT_EQ(ItemText(box, 0, paid ? "contentPriceTxt" : "contentTxt"), "Option a");
    // Options ignore taps during the first second of a narration line.
    env.RunSeconds(1);
    ASSERT_TRUE(TapItem(box, 0));
    // The selection event follows the 0.5 s click animation, so the results are read after it.
    env.RunSeconds(0.6);
    EXPECT_EQ(Player::Inst().DiamondCnt(), 200 - c.cost);
    EXPECT_EQ(selected, std::vector<std::string>{paid ? "a paid" : "a free"});
    // The purchase is recorded under the novel and the option key, and a free take leaves no such
    // record.
    EXPECT_EQ(Player::Inst().IsConsumedDiamond(95, "a"), paid);
}

struct GateCase {
    int chatType;
    double wait;
    bool taken;
};

class ReadOptionGateTest : public ReadShowDialogTest, public testing::WithParamInterface<GateCase> {};

// Taps count from delayShowContent + 1 s after the line was set up: 1 s for
// narration, 1.5 s for the intro box. The clock moves in 60 frames a second,
// so "just before" is the frame before (0.99 s already runs to the 1 s frame).
INSTANTIATE_TEST_SUITE_P(Gate, ReadOptionGateTest,
                         testing::Values(GateCase{1, 0.98, false}, GateCase{1, 1.0, true},
                                         GateCase{0, 1.48, false}, GateCase{0, 1.5, true}),
                         [](const testing::TestParamInfo<GateCase>& info) {
                             // Adding 0.5 before the cast rounds to the nearest millisecond; a
                             // product such as 979.999... would otherwise be cut to 979.
                             const GateCase& c = info.param;
                             // 0.98 s -> "980ms": a name of letters, digits and underscores only.
                             return "ChatType" + std::to_string(c.chatType) + "At" +
                                    std::to_string(static_cast<int>(c.wait * 1000 + 0.5)) + "ms" +
                                    (c.taken ? "Taken" : "Ignored");
                         });

TEST_P(ReadOptionGateTest, ATapBeforeTheGateIsIgnoredAndOneAfterItTakesTheOption) {
    const GateCase& c = GetParam();
    ReadShowDialog* box = OpenChoice(96, {{"a", ""}}, false, c.chatType);
    ASSERT_TRUE(box);
    // Set the line up again now, so the wait counts from a known frame.
    box->InitChat(box->chat);
    env.RunSeconds(c.wait);
    // The handler is called directly, so it is the box's own time check that decides and not the
    // input layer.
    box->OnClickOption(Item(box, 0));
    // The flag is set at the tap itself, while the event comes only after the click animation.
    EXPECT_EQ(box->alreadySelectOption, c.taken);
    env.RunSeconds(0.6);
    EXPECT_EQ(selected.size(), c.taken ? 1u : 0u);
}

struct TimedCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> options;
    // One entry per option, in list order: whether its time bar shows.
    std::vector<bool> bars;
    // What the line must have announced after the time ran out; empty when no automatic pick is
    // due.
    std::vector<std::string> picked;
};

class ReadTimedChoiceTest : public ReadShowDialogTest, public testing::WithParamInterface<TimedCase> {};

// The leading digits fix the order of the options, since they are listed by key. In the mixed case
// there are two free options, so picking 2f and not 3g proves that the first free one is taken.
INSTANTIATE_TEST_SUITE_P(
    Timed, ReadTimedChoiceTest,
    testing::Values(
        TimedCase{"PaidAndFree", {{"1p", "15"}, {"2f", ""}, {"3g", ""}}, {true, false, false}, {"2f free"}},
        TimedCase{"PaidOnly", {{"1p", "15"}, {"2q", "25"}}, {true, true}, {}},
        TimedCase{"FreeOnly", {{"1f", ""}, {"2g", ""}}, {false, false}, {}}),
    [](const testing::TestParamInfo<TimedCase>& info) { return std::string(info.param.name); });

TEST_P(ReadTimedChoiceTest, BarsRunOnPaidOptionsAndTheFirstFreeOneIsTakenAtThreeSecondsOnlyBesideAPaidOne) {
    const TimedCase& c = GetParam();
    ReadShowDialog* box = OpenChoice(97, c.options, true);
    ASSERT_TRUE(box);
    for (size_t i = 0; i < c.bars.size(); ++i)
        EXPECT_EQ(Shown(box, static_cast<int>(i), "progress"), c.bars[i]) << i;
    // Half a second short of the limit: the bars still have something left and nothing may have
    // been picked.
    env.RunSeconds(2.5);
    EXPECT_TRUE(selected.empty()) << "nothing before 3 s";
    if (c.bars[0]) {
        EXPECT_GT(Bar(box, 0)->progress->Value(), 0);
    }
    env.RunSeconds(1.2);  // 3.5 s from the line: the pick's 0.5 s click has ended
    EXPECT_EQ(selected, c.picked);
    // With paid options only, the time runs out without a pick. The bar must then stop at zero,
    // and the line goes on waiting for the user.
    if (c.picked.empty() && c.bars[0]) {
        EXPECT_DOUBLE_EQ(Bar(box, 0)->progress->Value(), 0) << "the bar ran out";
        EXPECT_FALSE(Bar(box, 0)->IsRunning());
    }
    EXPECT_EQ(Player::Inst().DiamondCnt(), 200) << "the automatic pick is free";
}

TEST_F(ReadShowDialogTest, TooFewDiamondsOpenTheOfferChargeNothingAndALaterTapCharges) {
    // Too few for the paid option at 15, with a free one beside it, so a timed pick would be due
    // at 3 s if the tap did not cancel it.
    Player::Inst().DiamondCnt(5);
    ReadShowDialog* box = OpenChoice(98, {{"1p", "15"}, {"2f", ""}}, true);
    ASSERT_TRUE(box);
    env.RunSeconds(1);
    ASSERT_TRUE(TapItem(box, 0));
    env.RunSeconds(0.6);
    EXPECT_EQ(OffersShown(), 1u) << "the diamonds offer, from the reading screen";
    EXPECT_EQ(Player::Inst().DiamondCnt(), 5);
    EXPECT_TRUE(selected.empty());
    EXPECT_FALSE(box->alreadySelectOption) << "the line keeps waiting";
    EXPECT_FALSE(box->CanGoOn());
    EXPECT_FALSE(box->AutoPickPending()) << "the refused tap cancelled the free pick";
    EXPECT_FALSE(Shown(box, 0, "progress"));
    // This passes well beyond the 3 s mark of the line, at 1 + 0.6 + 3 = 4.6 s, so a pick that was
    // still pending would have shown up.
    env.RunSeconds(3);
    EXPECT_TRUE(selected.empty()) << "no automatic pick after the offer";

    // The same line and the same item again: the gate has long passed, so the tap counts at once
    // and 50 - 15 leaves 35.
    Player::Inst().DiamondCnt(50);
    ASSERT_TRUE(TapItem(box, 0));
    env.RunSeconds(0.6);
    EXPECT_EQ(Player::Inst().DiamondCnt(), 35);
    EXPECT_EQ(selected, std::vector<std::string>{"1p paid"});
}

TEST_F(ReadShowDialogTest, ASecondTapWithinTheClickAnimationChargesOnce) {
    ReadShowDialog* box = OpenChoice(99, {{"1p", "15"}, {"2f", ""}});
    ASSERT_TRUE(box);
    env.RunSeconds(1);
    ASSERT_TRUE(TapItem(box, 0));
    // Inside the 0.5 s click animation, when the take is decided but not yet announced.
    env.RunSeconds(0.2);
    EXPECT_TRUE(gui::GRoot::Inst().ModalWaiting()) << "input is blocked for 0.5 s";
    EXPECT_FALSE(TapItem(box, 0)) << "the modal wait takes the tap";
    box->OnClickOption(Item(box, 0));  // past the wait, the box refuses a second take
    // The other option is tried as well: one take closes the whole line, not just the tapped item.
    box->OnClickOption(Item(box, 1));
    env.RunSeconds(0.5);
    EXPECT_FALSE(gui::GRoot::Inst().ModalWaiting());
    EXPECT_EQ(Player::Inst().DiamondCnt(), 185);
    EXPECT_EQ(selected, std::vector<std::string>{"1p paid"});
}

TEST_F(ReadShowDialogTest, AnOptionBoughtBeforeIsFreeAndItsEventSaysSo) {
    // The record must carry the novel id that is opened below, because purchases are kept per
    // novel. It costs 15 of the 200 diamonds, and the take must not change the 185 that remain.
    ASSERT_TRUE(Player::Inst().ConsumeDiamond(100, "p", 15));
    ReadShowDialog* box = OpenChoice(100, {{"p", "15"}});
    ASSERT_TRUE(box);
    EXPECT_TRUE(Shown(box, 0, "freeStyle"));
    env.RunSeconds(1);
    ASSERT_TRUE(TapItem(box, 0));
    env.RunSeconds(0.6);
    EXPECT_EQ(Player::Inst().DiamondCnt(), 185) << "charged once, before";
    EXPECT_EQ(selected, std::vector<std::string>{"p free"});
}

TEST_F(ReadShowDialogTest, TheBalanceWidgetHidesAtSetUpShowsPerPaidOptionAndHidesAtExit) {
    ReadShowDialog* box = OpenChoice(101, {{"1p", "15"}, {"2f", ""}, {"3q", "25"}});
    ASSERT_TRUE(box);
    // The first event is the hide at set-up, then one show for each of 1p and 3q; the free 2f
    // sends none.
    EXPECT_EQ(tokens, (std::vector<bool>{false, true, true}));
    tokens.clear();
    env.RunSeconds(1);
    // A free option is taken, so the single event that follows can only come from the box closing.
    ASSERT_TRUE(TapItem(box, 1));
    ASSERT_TRUE(WaitDone("2"));
    EXPECT_EQ(tokens, std::vector<bool>{false}) << "the box closed";
}

TEST_F(ReadShowDialogTest, MembershipChangesRepriceTheShownOptionsButNotAfterATakeOrAfterExit) {
    bool member = false;
    // The hook holds a reference, so changing the local variable changes the answer at once. The
    // box learns of it only through the event, so the variable is set before each Send.
    StorySlots::isVip = [&member] { return member; };
    ReadShowDialog* box = OpenChoice(102, {{"1p", "15"}, {"2f", ""}}, true);
    ASSERT_TRUE(box);
    EXPECT_EQ(ItemText(box, 0, "priceTxt"), "15");
    // Before a take: the price follows, the bar starts again from full.
    env.RunSeconds(1.5);
    member = true;
    tokens.clear();
    engine::EventBus::Inst().Send(VipDataChangeEvent{});
    // The member's price of 15 is 10.5, which rounds to the even 10.
    EXPECT_EQ(ItemText(box, 0, "priceTxt"), "10");
    EXPECT_EQ(tokens, std::vector<bool>{true});
    EXPECT_DOUBLE_EQ(Bar(box, 0)->progress->Value(), 1);
    ASSERT_TRUE(TapItem(box, 0));
    // Still within the click animation: the option is taken, but the box has not closed yet.
    env.RunSeconds(0.1);
    // After the take: nothing comes back (no bar, no balance widget).
    tokens.clear();
    member = false;
    engine::EventBus::Inst().Send(VipDataChangeEvent{});
    EXPECT_TRUE(tokens.empty());
    EXPECT_FALSE(Shown(box, 0, "progress"));
    // The label keeps the price at which the option was taken, although 15 would apply to a
    // non-member again.
    EXPECT_EQ(ItemText(box, 0, "priceTxt"), "10");
    ASSERT_TRUE(WaitDone("2"));
    // 200 - 10: the member's price at the time of the tap was charged, whatever changed
    // afterwards.
    EXPECT_EQ(Player::Inst().DiamondCnt(), 190);
    // After Exit: nothing either.
    tokens.clear();
    engine::EventBus::Inst().Send(VipDataChangeEvent{});
    EXPECT_TRUE(tokens.empty());
}

TEST_F(ReadShowDialogTest, ClosingTheScreenDuringATimedChoiceEndsItsTimersAndPicksNothing) {
    ReadShowDialog* box = OpenChoice(103, {{"1p", "15"}, {"2f", ""}}, true);
    ASSERT_TRUE(box);
    // Halfway through the time limit, so both the running bar and the pending pick are alive when
    // the screen closes.
    env.RunSeconds(1.5);
    UIMgr::Inst().CloseAllView();
    // Runs past the moment when the free option would have been picked.
    env.RunSeconds(3);
    EXPECT_TRUE(selected.empty());
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("ReadView"));
    EXPECT_EQ(Player::Inst().DiamondCnt(), 200);
}

TEST_F(ReadShowDialogTest, ClosingTheScreenDuringTheClickAnimationStillReleasesTheModalWait) {
    ReadShowDialog* box = OpenChoice(104, {{"1p", "15"}, {"2f", ""}});
    ASSERT_TRUE(box);
    env.RunSeconds(1);
    ASSERT_TRUE(TapItem(box, 1));
    env.RunSeconds(0.2);
    // Makes sure that the screen really closes in the middle of the wait; otherwise the check
    // below would pass without testing anything.
    ASSERT_TRUE(gui::GRoot::Inst().ModalWaiting());
    UIMgr::Inst().CloseAllView();
    env.RunSeconds(1);
    // The wait belongs to the root and not to the screen, so one left behind would go on blocking
    // input after the reading view is gone.
    EXPECT_FALSE(gui::GRoot::Inst().ModalWaiting());
    EXPECT_TRUE(selected.empty()) << "the closed screen announces nothing";
}

TEST_F(ReadShowDialogTest, TheFirstTapCompletesTheTextAndTheSecondAdvances) {
    Json chats = {{"1", Chat(1, {{"content", "A long line that types for a while."}})},
                  {"2", Chat(1, {{"content", "Next."}})}};
    engine = Enter(storytest::MakeNovel(105), StoryDir("novel_105", Chapter(0, chats)));
    ASSERT_TRUE(engine && WaitDone("1"));
    ReadShowDialog* box = engine->dialogControl->centerDialog.get();
    // The done event comes while the text is still being typed, which is what gives the first tap
    // something to complete.
    EXPECT_FALSE(box->contentFinishShow);
    ASSERT_TRUE(Tap());
    EXPECT_TRUE(box->contentFinishShow);
    EXPECT_EQ(box->contentTxt->LaidOutText(), "A long line that types for a while.");
    env.RunFrames(2);
    EXPECT_NE(events.back(), "start 2");
    ASSERT_TRUE(Tap());
    EXPECT_TRUE(WaitDone("2"));
}

}  // namespace
