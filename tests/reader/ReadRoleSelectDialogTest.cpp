// The look picker on the real reading screen: its button by price and
// records, the looping carousel and its text, the previews, the rewarded
// video, buying, double taps and an ad reward that arrives after the line.
#include "ReaderTestSupport.h"
#include "account/Player.h"
#include "engine/MainQueue.h"
#include "gui/GList.h"
#include "reader/ReadRoleSelectDialog.h"
#include "reader/RoleStarEffectCom.h"
#include "reader/RoleSubComponent.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/StorySlots.h"

namespace {

using readertest::Chat;
using readertest::Json;

constexpr int STORY = 120;

struct Look {
    // The key names the option in the choice, in the user's records and in the picked event; it
    // also fixes the order of the looks, because the JSON object sorts its keys.
    const char* key;
    // Null leaves the price field out of the option, while an empty string writes an empty price.
    const char* price;  // nullptr: no price
    const char* type;
    const char* id;
};

class ReadRoleSelectDialogTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // Enough for any priced look in these tests; those about a short balance lower it before
        // they open the picker.
        Player::Inst().DiamondCnt(200);
        engine::EventBus::Inst().Register<ReadRoleSelectEvent>(
            this, [this](const ReadRoleSelectEvent& e) { picked.push_back(e.option.key); });
        engine::EventBus::Inst().Register<ReadSetDiamondInfoTokenStateEvent>(
            this, [this](const ReadSetDiamondInfoTokenStateEvent& e) { tokens.push_back(e.isShow); });
    }
    void TearDown() override {
        // The membership hook is static and would outlive the test, so it is cleared here or the
        // next test would start with this one's answer.
        StorySlots::isVip = nullptr;
        ReaderTest::TearDown();
    }
    // A look line for Wren (body b_01_1, outfit c1, hair h1), then narration "2" and a second look line "3".
    ReadRoleSelectDialog* Open(const std::vector<Look>& looks, int story = STORY) {
        Json choice = Json::object();
        for (const Look& look : looks) {
            Json option = {{"content", std::string("Look ") + look.key},
                           {"next_id", "2"},
                           {"goodstype", look.type},
                           {"goodsid", look.id}};
            if (look.price) option["price"] = look.price;
            choice[look.key] = option;
        }
        Json chats = {{"1", Chat(3, {{"role_id", "1110001"}, {"select_id", 7}, {"next_id", "2"}})},
                      {"2", Chat(1, {{"content", "After."}, {"next_id", "3"}})},
                      {"3", Chat(3, {{"role_id", "1110001"}, {"select_id", 7}})}};
        const Json roles = {
            {"1110001", {{"name", "Wren"}, {"body", "b_01_1"}, {"cloth", "c1"}, {"hair", "h1"}}}};
        auto files = Chapter(0, chats, {{"7", choice}});
        files["config/story_cfg_role.json"] = roles.dump();
        engine = Enter(storytest::MakeNovel(story), StoryDir("novel_" + std::to_string(story), files));
        if (!engine || !WaitDone("1")) return nullptr;
        return engine->dialogControl->selectDialog.get();
    }
    static bool Shown(gui::GObject* button) { return button && button->Visible(); }
    // Which of the three action buttons shows.
    static std::string Button(ReadRoleSelectDialog* box) {
        // Names are joined, so two buttons showing at once give "confirmbuy" and fail the
        // comparison, and no button at all gives an empty string.
        std::string shown;
        if (Shown(box->confirmBtn)) shown += "confirm";
        if (Shown(box->buyBtn)) shown += "buy";
        if (Shown(box->videoBtn)) shown += "video";
        return shown;
    }
    static std::string Price(ReadRoleSelectDialog* box) {
        auto* buy = dynamic_cast<gui::GComponent*>(box->buyBtn);
        return buy && buy->GetChild("priceTxt") ? buy->GetChild("priceTxt")->Text() : "(none)";
    }
    // Reads the stored part of Wren in STORY only; kind is "body", "cloth" or "hair". An empty
    // result means that nothing was stored.
    static std::string Stored(const std::string& kind) {
        return LocalStorage::GetString(LocalStorageKeys::GetRoleResKey(STORY, "1110001", kind));
    }
    size_t OffersShown() {
        // An offer is counted by its log line: the event name must open the line and the source
        // must be "role", so offers raised from elsewhere do not count.
        size_t n = 0;
        for (const auto& line : env.Log().Lines())
            if (line.text.find("[Sensors Log] coin_not_enough_tip_show") == 0 &&
                line.text.find("\"source\":\"role\"") != std::string::npos)
                ++n;
        return n;
    }
    ReadMainControl* engine = nullptr;
    std::vector<std::string> picked;
    std::vector<bool> tokens;
};

struct ButtonCase {
    const char* name;
    const char* price;
    // The inputs of a case are price, member, adWatched and bought; the fields after them are what
    // the picker must show.
    bool member;
    bool adWatched;
    bool bought;
    std::string button;
    // Empty means that no price is expected, and the test then skips the price label.
    std::string price_shown;
    // The last balance-widget event sent while the picker was set up: true when diamonds are still
    // to be paid.
    bool balance;
    // The star follows the look's price and not what is left to pay: a look for 15 that was bought
    // before still has it, while a look for an ad has none.
    bool star;
};

class ReadRoleSelectButtonTest : public ReadRoleSelectDialogTest,
                                 public testing::WithParamInterface<ButtonCase> {};

INSTANTIATE_TEST_SUITE_P(
    Prices, ReadRoleSelectButtonTest,
    testing::Values(ButtonCase{"free", "", false, false, false, "confirm", "", false, false},
                    ButtonCase{"adNotWatched", "0", false, false, false, "video", "", false, false},
                    ButtonCase{"adWatched", "0", false, true, false, "confirm", "", false, false},
                    ButtonCase{"paid", "15", false, false, false, "buy", "15", true, true},
                    // 15 x 0.7 = 10.5, halves to even.
                    ButtonCase{"paidForAMember", "15", true, false, false, "buy", "10", true, true},
                    ButtonCase{"boughtBefore", "15", false, false, true, "confirm", "", false, true},
                    // A price that is no number costs nothing: no buy button, no wallet.
                    ButtonCase{"noNumber", "lots", false, false, false, "confirm", "", false, false}),
    [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

TEST_P(ReadRoleSelectButtonTest, TheButtonFollowsThePriceAndTheUsersRecords) {
    const ButtonCase& c = GetParam();
    StorySlots::isVip = [member = c.member] { return member; };
    // Both records are written before the picker opens, since its button is chosen at set-up from
    // what the user already has. They are keyed by story and look, so they must match the STORY
    // and "a" used below.
    if (c.adWatched) Player::Inst().ConsumeByWatchAD(STORY, "a");
    if (c.bought) Player::Inst().ConsumeDiamond(STORY, "a", 15);
    ReadRoleSelectDialog* box = Open({{"a", c.price, "hair", "h2"}});
    ASSERT_TRUE(box);
    EXPECT_EQ(Button(box), c.button);
    if (!c.price_shown.empty()) {
        EXPECT_EQ(Price(box), c.price_shown);
    }
    // Calling back() on an empty vector is undefined, so the test stops here if no balance event
    // came.
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back(), c.balance);
    ASSERT_TRUE(box->roleStarEffectCom);
    EXPECT_EQ(box->roleStarEffectCom->Visible(), c.star);
    // The ad's show record belongs to the video button appearing, not to a tap on it: nothing has
    // been tapped yet.
    EXPECT_EQ(env.Log().Contains("reward_ad_show"), c.button == "video");
}

TEST_F(ReadRoleSelectDialogTest, ThreeLooksLoopWithTheirNumberedTextAndTheSelectedDot) {
    ReadRoleSelectDialog* box =
        Open({{"a", "", "hair", "h2"}, {"b", "", "hair", "h3"}, {"c", "", "hair", "h4"}});
    ASSERT_TRUE(box);
    EXPECT_EQ(box->contentTxt->Text(), "Choice 1/3\nLook a");
    const std::vector<std::string> texts = {"Choice 2/3\nLook b", "Choice 3/3\nLook c", "Choice 1/3\nLook a"};
    for (size_t turn = 0; turn < texts.size(); ++turn) {
        SCOPED_TRACE(turn);
        box->OnClickRightBtn();
        // The turn is animated, so text and dots are read once it has had time to end.
        env.RunSeconds(1);
        EXPECT_EQ(box->contentTxt->Text(), texts[turn]);
        // Pages count from 0 and wrap: turns 0, 1 and 2 land on pages 1, 2 and (2 + 1) % 3 = 0.
        const int page = (static_cast<int>(turn) + 1) % 3;
        EXPECT_EQ(box->pageNowIndex, page);
        ASSERT_EQ(box->dotList->NumChildren(), 3);
        for (int dot = 0; dot < 3; ++dot) {
            auto* com = dynamic_cast<gui::GComponent*>(box->dotList->GetChildAt(dot));
            // Each dot holds both pictures and exactly one of them shows, so a dot left over from
            // the previous page fails here.
            EXPECT_EQ(com->GetChild("select")->Visible(), dot == page);
            EXPECT_EQ(com->GetChild("unSelect")->Visible(), dot != page);
        }
    }
    box->OnClickLeftBtn();
    env.RunSeconds(1);
    EXPECT_EQ(box->contentTxt->Text(), "Choice 3/3\nLook c") << "left of the first look is the last";
}

TEST_F(ReadRoleSelectDialogTest, PreviewsDressEachLookWithTheOtherStoredOrConfiguredParts) {
    // Stored before the picker opens, and different from the configured h1, so the previews reveal
    // which of the two sources they used.
    LocalStorage::SetString(LocalStorageKeys::GetRoleResKey(STORY, "1110001", "hair"), "h9");
    ReadRoleSelectDialog* box =
        Open({{"a", "", "body", "x_y_2"}, {"b", "", "cloth", "c5"}, {"c", "", "hair", "h2"}});
    ASSERT_TRUE(box);
    using Names = std::vector<std::string>;
    // Names come as body, outfit, hair and expression. The last number of the body is the suffix
    // of the other three: x_y_2 gives c1_2, h1_2 and neutral_2. The stored h9 is left out here
    // because the look changes the body.
    EXPECT_EQ(box->PreviewNames(0), (Names{"x_y_2", "c1_2", "h1_2", "neutral_2"}))
        << "a body look is shown in the configured outfit and hair";
    EXPECT_EQ(box->PreviewNames(1), (Names{"b_01_1", "c5_1", "h9_1", "neutral_1"})) << "the stored hair";
    // The look's own hair h2 replaces the stored h9, while body and outfit come from the role's
    // config.
    EXPECT_EQ(box->PreviewNames(2), (Names{"b_01_1", "c1_1", "h2_1", "neutral_1"}));
    // The picker is still on the first look, so this stores x_y_2 under "body".
    box->OnClickConfirmBtn();
    EXPECT_EQ(Stored("body"), "x_y_2");
    EXPECT_EQ(picked, std::vector<std::string>{"a"});
}

TEST_F(ReadRoleSelectDialogTest, AVideoUnlocksTheLookAndAFurtherTapTakesIt) {
    ReadRoleSelectDialog* box = Open({{"a", "0", "hair", "h2"}});
    ASSERT_TRUE(box);
    EXPECT_TRUE(env.Log().Contains("reward_ad_show"));
    // One handler serves all three buttons. With the video button showing it starts the ad, and
    // the reward arrives some frames later, hence the frames run next.
    box->OnClickConfirmBtn();
    env.RunFrames(3);
    EXPECT_TRUE(Player::Inst().IsConsumedAd(STORY, "a"));
    EXPECT_EQ(Button(box), "confirm");
    EXPECT_TRUE(picked.empty()) << "the video unlocks, it does not choose";
    EXPECT_EQ(Stored("hair"), "");
    // The look is unlocked now, so the same call takes it: it stores the hair and sends the event.
    box->OnClickConfirmBtn();
    EXPECT_EQ(Stored("hair"), "h2");
    EXPECT_EQ(picked, std::vector<std::string>{"a"});
}

TEST_F(ReadRoleSelectDialogTest, BuyingChargesOnceAddsToTheTotalSpendAndStoresTheLook) {
    StorySlots::isVip = [] { return true; };
    // A total that starts at 5 tells adding from overwriting: the member's price is 15 x 0.7 =
    // 10.5, rounded to 10, and 5 + 10 = 15.
    LocalStorage::SetInt(LocalStorageKeys::DIAMONDS_TOTAL_SPEND, 5);
    ReadRoleSelectDialog* box = Open({{"a", "15", "cloth", "c5"}});
    ASSERT_TRUE(box);
    box->OnClickConfirmBtn();
    box->OnClickConfirmBtn();  // a second tap while the picker slides away
    env.RunSeconds(0.1);
    box->OnClickConfirmBtn();
    // One charge of 10 from 200. Three taps that each charged would have left 170.
    EXPECT_EQ(Player::Inst().DiamondCnt(), 190);
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::DIAMONDS_TOTAL_SPEND, 0), 15);
    EXPECT_EQ(Stored("cloth"), "c5");
    EXPECT_EQ(picked, std::vector<std::string>{"a"}) << "one look, one event";
}

TEST_F(ReadRoleSelectDialogTest, TooFewDiamondsOpenTheOfferAndStoreNothing) {
    // Below the price of 15, and no membership is set that could lower it.
    Player::Inst().DiamondCnt(5);
    ReadRoleSelectDialog* box = Open({{"a", "15", "cloth", "c5"}});
    ASSERT_TRUE(box);
    box->OnClickConfirmBtn();
    env.RunSeconds(0.5);
    EXPECT_EQ(OffersShown(), 1u);
    EXPECT_EQ(Player::Inst().DiamondCnt(), 5);
    EXPECT_EQ(Stored("cloth"), "");
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(Button(box), "buy") << "the picker stays on the look";
    // The second offer proves that the refused tap did not leave the picker marked as answered,
    // which would have swallowed this one.
    box->OnClickConfirmBtn();
    EXPECT_EQ(OffersShown(), 2u) << "a refused charge leaves the button live";
}

TEST_F(ReadRoleSelectDialogTest, AnAdRewardAfterTheLineRecordsTheUnlockAndLeavesTheViewAlone) {
    ReadRoleSelectDialog* box =
        Open({{"a", "0", "hair", "h2"}, {"b", "", "hair", "h3"}, {"c", "0", "hair", "h4"}});
    ASSERT_TRUE(box);
    // The video, then the picker turns to the second look before the reward lands.
    box->OnClickConfirmBtn();
    // The page changes before any frame runs, so the reward for "a" finds the picker on "b". It
    // must record the unlock under the look whose video was watched and not redraw the page.
    box->OnPageChange(1, false);
    env.RunFrames(3);
    EXPECT_TRUE(Player::Inst().IsConsumedAd(STORY, "a")) << "it was watched";
    EXPECT_EQ(box->pageNowIndex, 1);
    EXPECT_EQ(box->contentTxt->Text(), "Choice 2/3\nLook b");
    EXPECT_TRUE(picked.empty());

    // A video whose reward comes after the reading screen closed.
    box->OnPageChange(2, false);
    // An unlock counts for one look only: "a" was watched, but "c" still asks for its video.
    ASSERT_EQ(Button(box), "video");
    box->OnClickConfirmBtn();
    // From here on the test reads only records and stored values and leaves box alone, because the
    // screen that owned it has been closed.
    UIMgr::Inst().CloseAllView();
    env.RunSeconds(0.5);
    EXPECT_TRUE(Player::Inst().IsConsumedAd(STORY, "c"));
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(Stored("hair"), "");
}

TEST_F(ReadRoleSelectDialogTest, AMovedTextPanelComesBackForTheNextLook) {
    ReadRoleSelectDialog* box = Open({{"a", "", "hair", "h2"}});
    ASSERT_TRUE(box);
    // The resting place is read before the panel moves, so the later check does not depend on a
    // layout number.
    const float y = box->contentNode->Y();
    box->OnClickDownBtn();
    env.RunSeconds(0.5);
    // At this height the panel is out of the way of the preview. The down button gives way to the
    // up button, and the page arrows fade out with the panel.
    EXPECT_FLOAT_EQ(box->contentNode->Y(), 3000);
    EXPECT_TRUE(box->upBtn->Visible());
    EXPECT_FALSE(box->downBtn->Visible());
    EXPECT_FLOAT_EQ(box->leftBtn->Alpha(), 0);
    box->OnClickConfirmBtn();
    ASSERT_TRUE(WaitDone("2"));
    ASSERT_TRUE(Tap());
    ASSERT_TRUE(WaitDone("3"));
    EXPECT_FLOAT_EQ(box->contentNode->Y(), y);
    EXPECT_TRUE(box->downBtn->Visible());
    EXPECT_FALSE(box->upBtn->Visible());
    EXPECT_FLOAT_EQ(box->leftBtn->Alpha(), 1);
    EXPECT_EQ(box->contentTxt->Text(), "Choice 1/1\nLook a");
    box->OnClickConfirmBtn();
    EXPECT_EQ(picked, (std::vector<std::string>{"a", "a"})) << "a new line takes taps again";
}

// Two look lines in a row (1 then 2), then narration 3; the looks of each lead on.
TEST_F(ReadRoleSelectDialogTest, ASecondLookLineRightAfterTheFirstShowsItsPicker) {
    Json chats = {{"1", Chat(3, {{"role_id", "1110001"}, {"select_id", 7}})},
                  {"2", Chat(3, {{"role_id", "1110001"}, {"select_id", 8}})},
                  {"3", Chat(1, {{"content", "After."}})}};
    Json selects = {
        {"7", {{"a", {{"content", "Look a"}, {"next_id", "2"}, {"goodstype", "hair"}, {"goodsid", "h2"}}}}},
        {"8",
         {{"b", {{"content", "Look b"}, {"next_id", "3"}, {"goodstype", "cloth"}, {"goodsid", "c2"}}},
          {"c", {{"content", "Look c"}, {"next_id", "3"}, {"goodstype", "cloth"}, {"goodsid", "c3"}}}}}};
    auto files = Chapter(0, chats, selects);
    files["config/story_cfg_role.json"] =
        Json{{"1110001", {{"name", "Wren"}, {"body", "b_01_1"}, {"cloth", "c1"}, {"hair", "h1"}}}}.dump();
    engine = Enter(storytest::MakeNovel(STORY), StoryDir("novel_" + std::to_string(STORY), files));
    ASSERT_TRUE(engine && WaitDone("1"));
    ReadRoleSelectDialog* box = engine->dialogControl->selectDialog.get();
    ASSERT_TRUE(box->dialogUI);
    // The resting position, taken before the exit moves the picker; every later check compares
    // with it.
    const float y = box->dialogUI->Y();
    // The next line set up while the exit still slides (the wait and the slide both take 0.3 s).
    box->Exit();
    // Only 0.2 s of the 0.3 s exit has passed, so its slide and its closing step are both still
    // pending when the line is set up again.
    env.RunSeconds(0.2);
    box->InitChat(ChapterMgr::Inst().GetChat("1"));
    // Long enough for a leftover slide or closing step to do its damage, had it not been
    // cancelled.
    env.RunSeconds(1);
    EXPECT_TRUE(box->dialogUI->Visible());
    EXPECT_FLOAT_EQ(box->dialogUI->Y(), y) << "back in its place, not slid off";
    ASSERT_TRUE(box->scrOps) << "the exit's end left the new line alone";
    // Again, nearer the exit's end.
    box->Exit();
    // About one frame is left of the exit, which is the tightest case: the set-up comes just ahead
    // of the closing step.
    env.RunSeconds(0.28);
    box->InitChat(ChapterMgr::Inst().GetChat("1"));
    env.RunSeconds(0.5);
    EXPECT_TRUE(box->dialogUI->Visible());
    ASSERT_TRUE(box->scrOps);
    EXPECT_FLOAT_EQ(box->dialogUI->Y(), y);

    box->OnClickConfirmBtn();
    ASSERT_TRUE(WaitDone("2"));
    // Past every tween of the first picker's exit.
    env.RunSeconds(1);
    ASSERT_TRUE(box->dialogUI);
    EXPECT_TRUE(box->dialogUI->Visible()) << "the second line's picker is on screen";
    ASSERT_TRUE(box->scrOps);
    EXPECT_EQ(box->scrOps->size(), 2u);
    EXPECT_EQ(box->contentTxt->Text(), "Choice 1/2\nLook b");
    ASSERT_TRUE(box->confirmBtn->Visible());
    box->OnClickConfirmBtn();
    EXPECT_EQ(picked, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(WaitDone("3"));
}

TEST_F(ReadRoleSelectDialogTest, ALookLineWithoutLooksShowsNothingAndGoesOnByATap) {
    // Select 0 and an id that the chapter does not define must behave alike: neither yields a
    // look.
    for (const int select : {0, 42}) {
        SCOPED_TRACE(select);
        // Gives 121 and 163, so each round has its own novel and folder, apart from STORY.
        const int story = STORY + 1 + select;
        Json chats = {{"1", Chat(3, {{"role_id", "1110001"}, {"select_id", select}})},
                      {"2", Chat(1, {{"content", "After."}})}};
        engine = Enter(storytest::MakeNovel(story),
                       StoryDir("novel_" + std::to_string(story), Chapter(0, chats, Json::object())));
        ASSERT_TRUE(engine && WaitDone("1"));
        ReadRoleSelectDialog* box = engine->dialogControl->selectDialog.get();
        EXPECT_TRUE(engine->globalTouch->Touchable()) << "nothing to pick: the screen takes taps";
        // Both outcomes pass: the picker's view may not have been created at all, or it may exist
        // and be hidden.
        EXPECT_FALSE(box->dialogUI && box->dialogUI->Visible()) << "no empty mirror";
        ASSERT_TRUE(Tap());
        EXPECT_TRUE(WaitDone("2"));
        // The next round enters another novel in the same test, so the screen, the loaded novel
        // and the event list are cleared. An old "done 1" left in the list could otherwise stand
        // for the new one.
        UIMgr::Inst().CloseAllView();
        env.RunFrames(2);
        NovelMgr::Inst().ClearDataAndRes();
        events.clear();
    }
}

}  // namespace
