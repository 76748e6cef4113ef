// The cloakroom on the real reading screen: the entry by line and chapter,
// its toasts, the default chapter, taking hair and cloth offers (free, by ad,
// for diamonds), a line that forbids new clothes, kinds with no offer and an
// ad reward that arrives after the view closed.
#include "ReaderTestSupport.h"
#include "account/Player.h"
#include "engine/GameObject.h"
#include "gui/GComboBox.h"
#include "gui/GList.h"
#include "gui/GRoot.h"
#include "reader/ReadClothRoomControl.h"
#include "reader/ReadClothRoomView.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/ChapterMgr.h"
#include "story/CloakRoomMgr.h"
#include "story/StorySlots.h"
#include "ui/TextToastView.h"

namespace {

using readertest::Chat;
using readertest::Json;

// Checks the cloakroom by playing a four-line chapter and reading the results back. A typical
// fixture test calls Open, then ReachChapter to make offers count as reached, then Next to arrive
// at a line the leading role speaks, then OpenView. From there it taps widgets or calls their
// handlers, and looks at the widgets, the toast, LocalStorage and Player. Time passes only through
// env, so a slide, toast or ad reward needs a run of seconds or frames before it can be checked.
// The default-chapter rule needs no screen and is tested alone.
constexpr int STORY = 130;
const std::string LEAD = "1110001";

class ReadClothRoomTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // A known balance above the prices used here; the paid test sets its own amounts where
        // they matter.
        Player::Inst().DiamondCnt(200);
        // The count lets a test prove how often the figure was asked to redraw, not merely that it
        // happened.
        engine::EventBus::Inst().Register<ReadForceUpdateRoleEvent>(
            this, [this](const ReadForceUpdateRoleEvent&) { ++redraws; });
    }
    void TearDown() override {
        // The membership hook is static and outlives the fixture, so it is cleared here or a later
        // test would see member prices.
        StorySlots::isVip = nullptr;
        ReaderTest::TearDown();
    }
    // Chapter 0: narration, Wren speaks, Mara speaks, Wren speaks in a given outfit.
    ReadMainControl* Open(const Json& wardrobe) {
        Json chats = {{"1", Chat(1, {{"content", "Dusk."}, {"next_id", "2"}})},
                      {"2", Chat(2, {{"role_id", LEAD}, {"content", "Mine."}, {"next_id", "3"}})},
                      {"3", Chat(2, {{"role_id", "1110003"}, {"content", "Hers."}, {"next_id", "4"}})},
                      {"4", Chat(2, {{"role_id", LEAD}, {"content", "Dressed."}, {"cloth_id", "gown"}})}};
        // Wren's body, cloth and hair are the defaults that a preview starts from; an offer
        // replaces one of them.
        const Json roles = {{LEAD, {{"name", "Wren"}, {"body", "b_01_1"}, {"cloth", "c1"}, {"hair", "h1"}}},
                            {"1110003", {{"name", "Mara"}, {"body", "b_03_1"}}}};
        auto files = Chapter(0, chats);
        files["config/story_cfg_role.json"] = roles.dump();
        // A null wardrobe leaves the config file out altogether, which is how a story without a
        // cloakroom is made.
        if (!wardrobe.is_null()) files["config/cloakroom_config.json"] = wardrobe.dump();
        engine = Enter(storytest::MakeNovel(STORY), StoryDir("novel_" + std::to_string(STORY), files));
        // Null stands for both a failed entry and a first line that never finished, so callers
        // need a single ASSERT_TRUE.
        return engine && WaitDone("1") ? engine : nullptr;
    }
    // The price string picks the way to pay: empty is free, "0" is an ad, and another number such
    // as "30" is diamonds.
    static Json Offer(const std::string& type, const std::string& id, const std::string& option,
                      const std::string& price) {
        return {
            {"role_id", LEAD}, {"goodstype", type}, {"goodsid", id}, {"option_id", option}, {"price", price}};
    }
    // The story reads as if it had gone on chapter by chapter to `index`.
    static void ReachChapter(int index) {
        // Only the chapter numbers move; the lines on screen are still those of chapter 0. The
        // manager is told each chapter from 1 up to the index, so index 2 reports 1 and then 2.
        ChapterMgr::Inst().chapterIndex = index;
        for (int i = 1; i <= index; ++i) CloakRoomMgr::Inst().SetChapterIndex(i);
    }
    // If the tap fails there is no wait, and the result is false.
    bool Next(const std::string& id) { return Tap() && WaitDone(id); }
    // Finds the toast by its object name and gives an empty string when there is none, so a
    // missing toast fails a text comparison instead of crashing.
    static std::string ToastText() {
        engine::GameObject* toast = engine::Scene::Find("TextToastView");
        auto* view = toast ? toast->GetComponent<TextToastView>() : nullptr;
        return view && view->contentTxt ? view->contentTxt->Text() : "";
    }
    // Looks the view up afresh on every call, so null means that it is not in the scene; tests use
    // this to check closing as well as opening.
    static ReadClothRoomView* View() {
        engine::GameObject* found = engine::Scene::Find(ReadClothRoomView::VIEW_NAME);
        return found ? found->GetComponent<ReadClothRoomView>() : nullptr;
    }
    // Reads the saved choice for the leading role under a key made of story, role and kind. The
    // tests take an empty string as nothing taken.
    static std::string Stored(const std::string& kind) {
        return LocalStorage::GetString(LocalStorageKeys::GetRoleResKey(STORY, LEAD, kind));
    }
    // Calls the button's handler directly, so it works wherever the hanger lies; real pointer taps
    // on it have their own test. The half second lets the view open.
    ReadClothRoomView* OpenView() {
        engine->clothRoomControl->OnClickClothRoomBtn();
        env.RunSeconds(0.5);
        return View();
    }
    // Set by Open. It shares its name with the namespace, but a name before :: is looked up only
    // among namespaces and types, so engine::Scene still resolves.
    ReadMainControl* engine = nullptr;
    int redraws = 0;
};

struct DefaultCase {
    const char* name;
    std::vector<std::string> keys;
    int index;
    std::string chapter;
};

// With keys 1 and 3, index 2 gives 1 and index 3 gives 3. Index 0 lies below both, so the first
// key is the fallback, as it is for a key that can't be read as a number. No keys give an empty
// string.
TEST(ReadClothRoomDefaultChapterTest, TheHighestKeyNotAboveTheIndexElseTheFirstKey) {
    const std::vector<DefaultCase> cases = {
        {"offers at 1 and 3, index 2", {"1", "3"}, 2, "1"},
        {"offers at 1 and 3, index 3", {"1", "3"}, 3, "3"},
        {"none at or below the index", {"1", "3"}, 0, "1"},
        {"a key that is no number", {"x"}, 2, "x"},
        {"no offers", {}, 2, ""},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        CloakRoomMgr::OfferMap offers;
        // One blank offer per chapter is enough, because these cases differ only in their keys and
        // index.
        for (const std::string& key : c.keys) offers[key] = {CloakRoom{}};
        EXPECT_EQ(ReadClothRoomRoleSelectCom::DefaultChapter(offers, c.index), c.chapter);
    }
}

TEST_F(ReadClothRoomTest, TheHangerTakesTapsAllOverItself) {
    ASSERT_TRUE(Open({{"1", {Offer("hair", "h2", "o1", "")}}}));
    ReachChapter(1);
    ASSERT_TRUE(Next("2"));
    env.RunSeconds(1.5);
    gui::GObject* hanger = engine->clothRoomControl->clothRoomBtn;
    ASSERT_TRUE(hanger && hanger->Visible());
    // Pointer events are given in global coordinates, so the hanger's corner is converted once and
    // each spot is added to it.
    const gui::Vec2 at = hanger->LocalToGlobal(gui::Vec2{0, 0});
    const float w = hanger->Width(), h = hanger->Height();
    // The centre, the four corners 4 units in, and the top edge 2 units in. For a hanger of 100 by
    // 80 that is (50,40), (4,4), (96,4), (4,76), (96,76) and (50,2).
    const gui::Vec2 spots[] = {{w / 2, h / 2}, {4, 4}, {w - 4, 4}, {4, h - 4}, {w - 4, h - 4}, {w / 2, 2}};
    for (const gui::Vec2& spot : spots) {
        const gui::Vec2 p{at.x + spot.x, at.y + spot.y};
        SCOPED_TRACE(std::to_string(int(spot.x)) + "," + std::to_string(int(spot.y)));
        gui::GRoot::Inst().OnPointerDown(p);
        gui::GRoot::Inst().OnPointerUp(p);
        env.RunSeconds(0.5);
        ASSERT_TRUE(View()) << "the tap opened the cloakroom";
        EXPECT_EQ(events.back(), "done 2") << "and did not walk on";
        // Closed before the next spot, so that finding the view again proves that this spot opened
        // it.
        UIMgr::Inst().CloseView(ReadClothRoomView::VIEW_NAME);
        env.RunSeconds(0.5);
        ASSERT_FALSE(View());
    }
}

TEST_F(ReadClothRoomTest, TheEntryShowsOnTheLeadingRolesSpeechGreyBeforeTheSecondChapter) {
    ASSERT_TRUE(Open({{"1", {Offer("hair", "h2", "o1", "")}}}));
    ReadClothRoomControl* entry = engine->clothRoomControl;
    ASSERT_TRUE(entry->com && entry->greyIcon && entry->clothRoomBtn);
    EXPECT_FALSE(entry->com->Visible()) << "narration";
    ASSERT_TRUE(Next("2"));
    EXPECT_TRUE(entry->com->Visible()) << "Wren speaks";
    EXPECT_TRUE(entry->greyIcon->Visible());
    EXPECT_FALSE(entry->clothRoomBtn->Visible());
    // The grey icon stands in for the hanger while the cloakroom is locked: it answers with a
    // toast and opens nothing.
    ASSERT_TRUE(gui::TestDriver::Tap(entry->greyIcon));
    EXPECT_EQ(ToastText(), "Sorry, the cloakroom hasn't been unlocked yet");
    EXPECT_FALSE(View());
    ASSERT_TRUE(Next("3"));
    EXPECT_FALSE(entry->com->Visible()) << "another role speaks";

    // ToastText can't tell an old toast from a new one, so time passes between the locked toast
    // and the next check.
    env.RunSeconds(2);
    ReachChapter(1);
    // ReachChapter changes the numbers without the screen entering a chapter, so the unlock check
    // is called by hand.
    entry->CheckShowUnlockToast();
    EXPECT_EQ(ToastText(), "Cloakroom function activated");
    ASSERT_TRUE(Next("4"));
    EXPECT_TRUE(entry->clothRoomBtn->Visible());
    EXPECT_FALSE(entry->greyIcon->Visible());
}

TEST_F(ReadClothRoomTest, AStoryWithoutWardrobeNeverShowsTheEntry) {
    ASSERT_TRUE(Open(nullptr));
    ASSERT_TRUE(Next("2"));
    EXPECT_FALSE(engine->clothRoomControl->com->Visible());
}

TEST_F(ReadClothRoomTest, AFreeHairAtChapterOneIsStoredAndTheFigureRedrawnOnClose) {
    // The cloth offer is there to show that the carousel counts one kind only: the hair page still
    // reads "Choice 1/1".
    ASSERT_TRUE(Open({{"1", {Offer("hair", "h2", "o1", ""), Offer("cloth", "c5", "o2", "30")}}}));
    ReachChapter(1);
    ASSERT_TRUE(Next("2"));
    ReadClothRoomView* view = OpenView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(gui::TestDriver::Tap(view->hairBtn));
    ReadClothRoomRoleSelectCom* select = view->roleSelectCom.get();
    EXPECT_TRUE(view->roleSelectComNode->Visible());
    EXPECT_EQ(select->titleTxt->Text(), "HAIR");
    EXPECT_EQ(select->chapterComboBox->Value(), "1");
    EXPECT_EQ(select->contentTxt->Text(), "Choice 1/1\nChosse your outfit");
    EXPECT_EQ(select->State(), "normal");
    // The offered h2 takes the place of the default h1, while body and cloth stay Wren's own.
    EXPECT_EQ(select->PreviewNames(0), (std::vector<std::string>{"b_01_1", "c1_1", "h2_1", "neutral_1"}));
    ASSERT_TRUE(gui::TestDriver::Tap(select->confirmBtn));
    EXPECT_EQ(Stored("hair"), "h2");
    EXPECT_EQ(ToastText(), "This is great!");
    EXPECT_TRUE(view->chooseNode->Visible()) << "back to the choice";
    ASSERT_TRUE(gui::TestDriver::Tap(view->returnBtn));
    env.RunSeconds(0.5);
    EXPECT_FALSE(View());
    // Taking the hair and closing the view together cause exactly one redraw.
    EXPECT_EQ(redraws, 1);
}

TEST_F(ReadClothRoomTest, APaidClothIsChargedAtTheMemberPriceAndTooFewDiamondsStoreNothing) {
    StorySlots::isVip = [] { return true; };
    ASSERT_TRUE(Open({{"1", {Offer("cloth", "c5", "o2", "30")}}}));
    ReachChapter(1);
    ASSERT_TRUE(Next("2"));
    ReadClothRoomView* view = OpenView();
    ASSERT_TRUE(view);
    view->OnClickKind(ReadCloakRoomType::Cloth);
    ReadClothRoomRoleSelectCom* select = view->roleSelectCom.get();
    EXPECT_EQ(select->State(), "diamond");
    // The member price is 70 percent of the listed one: 30 becomes 21.
    EXPECT_EQ(select->confirmBtn->GetChild("priceTxt")->Text(), "21");
    // One diamond short of the price, so the refusal is tested right at its limit.
    Player::Inst().DiamondCnt(20);
    select->OnClickConfirmBtn();
    EXPECT_EQ(Player::Inst().DiamondCnt(), 20);
    EXPECT_EQ(Stored("cloth"), "");
    EXPECT_TRUE(view->roleSelectComNode->Visible()) << "the carousel stays";
    // The refusal left the carousel open, so the same offer can be confirmed again with enough
    // diamonds: 100 - 21 leaves 79.
    Player::Inst().DiamondCnt(100);
    select->OnClickConfirmBtn();
    EXPECT_EQ(Player::Inst().DiamondCnt(), 79);
    EXPECT_EQ(Stored("cloth"), "c5");
    // The total holds one purchase; the refused attempt added nothing.
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::DIAMONDS_TOTAL_SPEND, 0), 21);
}

TEST_F(ReadClothRoomTest, ALineInAGivenOutfitForbidsClothButNotHair) {
    ASSERT_TRUE(Open({{"1", {Offer("cloth", "c5", "o2", ""), Offer("hair", "h2", "o1", "")}}}));
    ReachChapter(1);
    ASSERT_TRUE(Next("2") && Next("3") && Next("4"));
    ReadClothRoomView* view = OpenView();
    ASSERT_TRUE(view);
    view->OnClickKind(ReadCloakRoomType::Cloth);
    ReadClothRoomRoleSelectCom* select = view->roleSelectCom.get();
    EXPECT_TRUE(select->confirmBtn->Grayed());
    // Calling the handler shows that the refusal lies in the confirm step itself and not just in
    // the button's grey look.
    select->OnClickConfirmBtn();
    EXPECT_EQ(ToastText(), "Sorry, you can't get new dress");
    EXPECT_EQ(Stored("cloth"), "");
    // Back to the choice of kind. The same carousel is then reused for hair, so the grey left by
    // the cloth page must be cleared.
    view->InitView();
    view->OnClickKind(ReadCloakRoomType::Hair);
    EXPECT_FALSE(select->confirmBtn->Grayed());
    EXPECT_EQ(select->PreviewNames(0)[1], "gown_1") << "the hair is tried on with the line's outfit";
    select->OnClickConfirmBtn();
    EXPECT_EQ(Stored("hair"), "h2");
}

TEST_F(ReadClothRoomTest, AKindWithNoOfferReachedIsGreyAndOnlyToasts) {
    // The cloth belongs to chapter 3 and the test stops at 2, so one kind is reached and the other
    // is not.
    ASSERT_TRUE(Open({{"1", {Offer("hair", "h2", "o1", "")}}, {"3", {Offer("cloth", "c5", "o2", "")}}}));
    ReachChapter(2);
    ASSERT_TRUE(Next("2"));
    ReadClothRoomView* view = OpenView();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->hairBtn->Grayed());
    EXPECT_TRUE(view->clothBtn->Grayed()) << "chapter 3's cloth is not reached";
    // The button is grey but still takes taps, since the toast has to explain why nothing opens.
    ASSERT_TRUE(gui::TestDriver::Tap(view->clothBtn));
    EXPECT_EQ(ToastText(), "Sorry, the cloakroom hasn't been unlocked yet");
    EXPECT_TRUE(view->chooseNode->Visible());
    view->OnClickKind(ReadCloakRoomType::Hair);
    EXPECT_EQ(view->roleSelectCom->chapterComboBox->Value(), "1") << "the highest chapter at or below 2";
}

TEST_F(ReadClothRoomTest, AnAdUnlocksAndAnAdRewardAfterTheViewClosedOnlyRecords) {
    // Two offers, because an ad is recorded per option: watching for o1 must leave o3 still to be
    // unlocked.
    ASSERT_TRUE(Open({{"1", {Offer("hair", "h2", "o1", "0"), Offer("hair", "h3", "o3", "0")}}}));
    ReachChapter(1);
    ASSERT_TRUE(Next("2"));
    ReadClothRoomView* view = OpenView();
    ASSERT_TRUE(view);
    view->OnClickKind(ReadCloakRoomType::Hair);
    ReadClothRoomRoleSelectCom* select = view->roleSelectCom.get();
    EXPECT_EQ(select->State(), "video");
    select->OnClickConfirmBtn();
    // The reward comes a few frames after the request, not within the confirm call.
    env.RunFrames(3);
    EXPECT_TRUE(Player::Inst().IsConsumedAd(STORY, "o1"));
    EXPECT_EQ(select->State(), "normal");
    EXPECT_EQ(Stored("hair"), "") << "the ad unlocks; a further tap takes it";

    select->OnPageChange(1, false);
    select->OnClickConfirmBtn();
    // No frame runs between the confirm and the close, so the reward arrives when the carousel is
    // already gone. It may still record the ad but must not touch the view.
    UIMgr::Inst().CloseView(ReadClothRoomView::VIEW_NAME);
    env.RunSeconds(0.5);
    EXPECT_FALSE(View());
    EXPECT_TRUE(Player::Inst().IsConsumedAd(STORY, "o3")) << "it was watched";
    EXPECT_EQ(Stored("hair"), "");
}

}  // namespace

namespace {

// The panel slides out of sight and back; a tap while it moves does nothing.
TEST_F(ReadClothRoomTest, DownHidesThePanelAndFadesTheArrowsUpBringsThemBackTapsWaitForTheSlide) {
    ASSERT_TRUE(Open({{"1", {Offer("hair", "h2", "o1", ""), Offer("hair", "h3", "o3", "")}}}));
    ReachChapter(1);
    ASSERT_TRUE(Next("2"));
    ReadClothRoomView* view = OpenView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(gui::TestDriver::Tap(view->hairBtn));
    ReadClothRoomRoleSelectCom* select = view->roleSelectCom.get();
    ASSERT_TRUE(select->downBtn && select->upBtn && select->contentNode);
    // The resting position comes from the layout, so it is remembered here to check that the panel
    // returns to it.
    const float shownY = select->contentNode->Y();
    EXPECT_TRUE(select->downBtn->Visible());
    EXPECT_FALSE(select->upBtn->Visible());

    ASSERT_TRUE(gui::TestDriver::Tap(select->downBtn));
    // Stops in the middle of the slide, while both arrows must refuse touches; the 0.4 s that
    // follow bring it to 0.5 s, when the slide is over.
    env.RunSeconds(0.1);
    EXPECT_FALSE(select->downBtn->Touchable()) << "locked while the panel moves";
    EXPECT_FALSE(select->upBtn->Touchable());
    env.RunSeconds(0.4);
    EXPECT_FLOAT_EQ(select->contentNode->Y(), 3000);
    EXPECT_FLOAT_EQ(select->leftBtn->Alpha(), 0);
    EXPECT_FLOAT_EQ(select->rightBtn->Alpha(), 0);
    EXPECT_FALSE(select->downBtn->Visible());
    EXPECT_TRUE(select->upBtn->Visible());
    EXPECT_TRUE(select->upBtn->Touchable());

    ASSERT_TRUE(gui::TestDriver::Tap(select->upBtn));
    env.RunSeconds(0.1);
    // Tap reports false because the arrow is untouchable mid-slide, so the running slide is
    // neither restarted nor reversed.
    EXPECT_FALSE(gui::TestDriver::Tap(select->upBtn)) << "a second tap mid-slide is not taken";
    env.RunSeconds(0.4);
    EXPECT_FLOAT_EQ(select->contentNode->Y(), shownY);
    EXPECT_FLOAT_EQ(select->leftBtn->Alpha(), 1);
    EXPECT_TRUE(select->downBtn->Visible());
    EXPECT_FALSE(select->upBtn->Visible());
    EXPECT_EQ(select->contentTxt->Text(), "Choice 1/2\nChosse your outfit")
        << "the panel's texts slid with it";
}

}  // namespace
