// The widgets that live in other screens' layouts, built from their real
// items: the two balance widgets, My page's free-ticket widget and the
// reader's free-ticket box, each following the wallet or the timer by itself.
#include <gtest/gtest.h>

#include "EconomyTestSupport.h"
#include "economy/DiamondInfoToken.h"
#include "economy/PurchaseView.h"
#include "economy/ReadTimeTicketRewardBoxCom.h"
#include "economy/ReadTimeTicketRewardCom.h"
#include "economy/ReadTimeTicketRewardMgr.h"
#include "economy/TicketInfoToken.h"
#include "gui/Controller.h"
#include "gui/GRoot.h"
#include "gui/GTextField.h"
#include "gui/Transition.h"
#include "gui/UIPackage.h"
#include "model/TicketRewardEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace economytest {
namespace {

using Keys = LocalStorageKeys;

// Builds single widgets out of the Home and Read packages, puts them on the root and drives them
// through the wallet, the reading timer and the event bus. The singletons behind them are the real
// ones, so a test changes a balance or a stored counter and then reads the widget's own fields.
class WidgetTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        // Both folders are copied into the test's own asset directory before the second loop loads
        // either package by name.
        for (const char* package : {"Home", "Read"})
            std::filesystem::copy(engine::AssetsDir() + "/ui/" + package, assets.Path() + "/ui/" + package,
                                  std::filesystem::copy_options::recursive);
        for (const char* package : {"Home", "Read"}) gui::UIPackage::AddPackage(package);
    }
    void TearDown() override {
        // Disposing comes before the base teardown, so no widget still follows the wallet or the
        // timer while the environment under it is taken down.
        for (auto& object : placed) object->Dispose();
        placed.clear();
        EconomyTest::TearDown();
    }
    // Returns nullptr when the item does not exist as a T, and then nothing is added to the root;
    // callers check the pointer first. The raw pointer stays usable for the whole test because
    // placed keeps the owning reference until TearDown.
    template <class T>
    T* Place(const char* package, const char* item, float x = 100, float y = 100) {
        auto object = gui::UIPackage::CreateObject(package, item);
        auto* typed = dynamic_cast<T*>(object.get());
        if (!typed) return nullptr;
        object->SetXY(x, y);
        gui::GRoot::Inst().AddChild(object);
        placed.push_back(object);
        return typed;
    }
    // The timer started today with this counter.
    void Timer(int64_t readTime, int32_t count = 0) {
        // The start time is the present moment, so the counter stored next counts as today's.
        LocalStorage::SetLongInt(Keys::TICKET_REWARD_DATA_INIT_TIME,
                                 static_cast<int64_t>(env.Clock().UnixSecondsPrecise()));
        LocalStorage::SetLongInt(Keys::TICKET_REWARD_READ_TIME, readTime);
        LocalStorage::SetInt(Keys::TICKET_REWARD_GET_COUNT, count);
        // Init runs after the three writes so that the manager picks up the stored values. The
        // call goes through BaseMgr, whose declaration then decides whether Init may be called
        // from here.
        static_cast<BaseMgr&>(ReadTimeTicketRewardMgr::Inst()).Init();
    }
    std::vector<std::shared_ptr<gui::GObject>> placed;
};

TEST_F(WidgetTest, BalanceWidgetsShowPlainDecimalsAndFollowOnlyTheirOwnCurrency) {
    auto* diamonds = Place<DiamondInfoToken>("Base", "DiamondInfoToken");
    auto* tickets = Place<TicketInfoToken>("Home", "TicketInfoToken", 100, 200);
    auto* readTickets = Place<TicketInfoToken>("Read", "ReadTimeTicketInfoCom", 100, 300);
    ASSERT_TRUE(diamonds && tickets && readTickets);
    EXPECT_EQ(diamonds->txt->Text(), std::to_string(Player::Inst().DiamondCnt()));
    // AddDiamond takes a difference, so subtracting the present balance lands on exactly 1500
    // whatever the wallet started with. The expected text has no thousands separator.
    Player::Inst().AddDiamond(1500 - Player::Inst().DiamondCnt(), false);
    EXPECT_EQ(diamonds->txt->Text(), "1500");
    // Taken before the diamond change, so the comparison below holds for any starting ticket
    // balance.
    const std::string ticketText = tickets->txt->Text();
    Player::Inst().AddDiamond(1, false);
    EXPECT_EQ(tickets->txt->Text(), ticketText) << "a diamond change leaves the ticket widgets";
    Player::Inst().AddTicket(3, false);
    EXPECT_EQ(tickets->txt->Text(), std::to_string(Player::Inst().TicketCnt()));
    EXPECT_EQ(readTickets->txt->Text(), std::to_string(Player::Inst().TicketCnt()));
    // 1500 and the one diamond added above make 1501; the three tickets added since must not show
    // here.
    EXPECT_EQ(diamonds->txt->Text(), "1501");
}

// A balance of many digits (the store's header showed "5684" over "7") keeps to one line
// in every balance box: the home bar's, the store's and the reader's diamond token.
TEST_F(WidgetTest, ALongBalanceStaysOnOneLineInEveryBalanceBox) {
    // SetUp of this fixture adds only Home and Read, while StoreTokenBox belongs to Purchase.
    gui::UIPackage::AddPackage("Purchase");
    const struct {
        const char* package;
        const char* item;
        const char* field;
    } boxes[] = {
        {"Home", "TokenBox", "tickTxt"},
        {"Home", "TokenBox", "diamondTxt"},
        {"Purchase", "StoreTokenBox", "tickTxt"},
        {"Purchase", "StoreTokenBox", "diamondTxt"},
        {"Base", "DiamondInfoToken", "diamondTxt"},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(std::string(box.package) + "/" + box.item + "/" + box.field);
        auto* component = Place<gui::GComponent>(box.package, box.item);
        ASSERT_TRUE(component);
        auto* text = component->GetChild<gui::GTextField>(box.field);
        ASSERT_TRUE(text);
        // The largest signed 32-bit number has ten digits, the longest text a non-negative count
        // of that type can produce. The field is set directly, so the wallet is not involved.
        text->SetText("2147483647");
        EXPECT_EQ(text->Layout().lines.size(), 1u);
    }
}

TEST_F(WidgetTest, ATapOpensTheStoreFromReadingAndAnOpenStoreMakesATapSilent) {
    auto* diamonds = Place<DiamondInfoToken>("Base", "DiamondInfoToken");
    auto* tickets = Place<TicketInfoToken>("Home", "TicketInfoToken", 100, 200);
    diamonds->btn->onClick.Call(diamonds->btn);
    EXPECT_TRUE(IsOpen(PurchaseView::VIEW_NAME));
    EXPECT_EQ(PurchaseCache::Sc(), "reading");
    EXPECT_EQ(PurchaseCache::ScType(), "diamonds");
    // The store opened by the first tap is still open here, so this tap must neither log an event
    // nor move the purchase context from diamonds to tickets.
    tickets->node->onClick.Call(tickets->node);
    const auto clicks = Events("diamonds_buy_click");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0]["sc"], "reading");
    EXPECT_TRUE(clicks[0].contains("novel_version"));
    EXPECT_TRUE(Events("tickets_buy_click").empty()) << "the store was open";
    EXPECT_EQ(PurchaseCache::ScType(), "diamonds");
}

TEST_F(WidgetTest, OnlyAVisibleWidgetWhoseOriginIsOnTheScreenAnswersTheFlight) {
    auto* diamonds = Place<DiamondInfoToken>("Base", "DiamondInfoToken");
    ASSERT_NE(diamonds, nullptr);
    int answers = 0;
    engine::EventBus::Inst().Register<ShowDiamondFlyAnim_Response_Node_Event>(
        this, [&](const ShowDiamondFlyAnim_Response_Node_Event& e) {
            ++answers;
            EXPECT_EQ(e.tokenLocation, TokenLocation::Read);
            EXPECT_EQ(e.diamondTxt.get(), diamonds->txt);
        });
    const float w = gui::GRoot::Inst().Width(), h = gui::GRoot::Inst().Height();
    // The origin is compared with the root's bounds, both edges included: (0, 0) and (w, h)
    // answer, while one unit outside on the left, right or bottom does not. The last two rows
    // share one position and differ only in visibility, which shows that a hidden widget stays
    // silent and answers again once shown.
    struct Case {
        float x, y;
        bool visible;
        bool answers;
    } cases[] = {{0, 0, true, true},      {w, h, true, true},       {-1, 0, true, false},
                 {0, h + 1, true, false}, {w + 1, 10, true, false}, {300, 300, false, false},
                 {300, 300, true, true}};
    for (const auto& c : cases) {
        diamonds->SetXY(c.x, c.y);
        diamonds->SetVisible(c.visible);
        // The counter is set back for each row, since the handler registered above only adds to
        // it.
        answers = 0;
        engine::EventBus::Inst().Send(ShowDiamondFlyAnim_Get_Node_Event{});
        EXPECT_EQ(answers, c.answers ? 1 : 0) << c.x << "," << c.y << " visible " << c.visible;
    }
    answers = 0;
    engine::EventBus::Inst().Send(ShowTicketFlyAnim_Get_Node_Event{});
    EXPECT_EQ(answers, 0) << "a ticket flight asks the ticket widgets";
}

TEST_F(WidgetTest, MyPagesWidgetCountsDownThenOffersTheClaimAndShowsFinishAtTheCap) {
    // The timer is set before the widget is built, because the widget shows its state as soon as
    // it is placed. A ticket takes 7200 seconds of reading, so a counter of 0 leaves 02:00:00.
    Timer(0);
    auto* com = Place<ReadTimeTicketRewardCom>("Home", "ReadTimeTicketRewardCom");
    ASSERT_NE(com, nullptr);
    ASSERT_TRUE(com->state && com->timeTxt && com->redPoint && com->tipBtn);
    EXPECT_EQ(com->state->SelectedPage(), "unGet");
    EXPECT_EQ(com->timeTxt->Text(), "02:00:00");
    EXPECT_FALSE(com->ticketCom->Touchable());
    EXPECT_FALSE(com->redPoint->Visible());
    EXPECT_TRUE(com->tipBtn->Visible());
    // The extra 0.02 seconds carry the run safely past the one-second tick instead of ending right
    // on it.
    env.RunSeconds(1.02);
    EXPECT_EQ(com->timeTxt->Text(), "01:59:59");

    com->tipBtn->onClick.Call(com->tipBtn);
    ASSERT_TRUE(IsOpen("AlertMessageView"));
    EXPECT_EQ(gui::TestDriver::Find("AlertMessageView/titleTxt")->Text(), "Free Ticket Reward");
    UIMgr::Inst().CloseAllView();

    // The manager's counter is raised by hand and the event tells the widget to read it again; at
    // 7200 nothing remains and the claim opens.
    ReadTimeTicketRewardMgr::Inst().readTime = 7200;
    engine::EventBus::Inst().Send(ReadTimeTicketRewardDataChangeEvent{});
    EXPECT_EQ(com->state->SelectedPage(), "canGet");
    EXPECT_TRUE(com->ticketCom->Touchable());
    EXPECT_TRUE(com->redPoint->Visible());
    com->ticketCom->onClick.Call(com->ticketCom);
    EXPECT_TRUE(IsOpen("RewardGetBaseView")) << "a tap claims";

    // Two claims are the daily cap. The count is written straight to storage, so the event is
    // needed to make the widget notice it.
    LocalStorage::SetInt(Keys::TICKET_REWARD_GET_COUNT, 2);
    engine::EventBus::Inst().Send(ReadTimeTicketRewardDataChangeEvent{});
    EXPECT_EQ(com->state->SelectedPage(), "finish");
    EXPECT_FALSE(com->ticketCom->Touchable());
    EXPECT_FALSE(com->redPoint->Visible());
    EXPECT_FALSE(com->tipBtn->Visible());
}

TEST_F(WidgetTest, MyPagesCountdownEndsInARefreshOfEveryWidget) {
    // 7200 - 7198 leaves two seconds, short enough to run the countdown out for real.
    Timer(7198);
    auto* com = Place<ReadTimeTicketRewardCom>("Home", "ReadTimeTicketRewardCom");
    ASSERT_NE(com, nullptr);
    EXPECT_EQ(com->timeTxt->Text(), "00:00:02");
    // The manager counts too: at 7200 both agree the ticket is due.
    env.RunSeconds(2.02);
    EXPECT_EQ(com->timeTxt->Text(), "00:00:00");
    // The zero is shown first; the claimable page is checked one second later, and no event is
    // sent by the test in between.
    env.RunSeconds(1);
    EXPECT_EQ(com->state->SelectedPage(), "canGet");
}

TEST_F(WidgetTest, TheReaderBoxCountsDownTurnsClaimableAndHidesItsContentAtTheCap) {
    Timer(7198);
    auto* box = Place<ReadTimeTicketRewardBoxCom>("Read", "ReadTimeTicketRewardBoxCom");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->content && box->timeGroup && box->timeTxt && box->getAction);
    EXPECT_TRUE(box->content->Visible());
    EXPECT_TRUE(box->timeGroup->Visible());
    EXPECT_FALSE(box->Touchable());
    EXPECT_EQ(box->timeTxt->Text(), "00:00:02");
    // Two seconds end the countdown and the third leaves time for the box to turn claimable by
    // itself.
    env.RunSeconds(3.02);
    EXPECT_FALSE(box->timeGroup->Visible()) << "claimable without an event";
    EXPECT_TRUE(box->Touchable());
    EXPECT_TRUE(box->getAction->Playing());
    // This calls the click handler directly, without a hit test, which is why Touchable is checked
    // separately above.
    box->onClick.Call(box);
    EXPECT_TRUE(IsOpen("RewardGetBaseView"));

    LocalStorage::SetInt(Keys::TICKET_REWARD_GET_COUNT, 2);
    engine::EventBus::Inst().Send(ReadTimeTicketRewardDataChangeEvent{});
    EXPECT_FALSE(box->content->Visible());
}

}  // namespace
}  // namespace economytest
