// The reading screen's top bar, tap hand and pay banner, and the end page and
// settings popup over it.
#include "ReaderTestSupport.h"
#include "engine/Clock.h"
#include "gui/GButton.h"
#include "gui/GTween.h"
#include "gui/Timers.h"
#include "gui/Transition.h"
#include "reader/ReadBaseDialog.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/ChatNovelMgr.h"
#include "story/NovelLoadingView.h"
#include "story/StorySlots.h"
#include "story/TxtNovelMgr.h"

namespace {

using readertest::Chat;
using readertest::Json;

// Records the bar's and the hand's events from before the story opens, so the tests can check
// order and number of changes as well as the state at the end.
class ReadOverlayControlsTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        engine::EventBus::Inst().Register<ReadTopUIVisibleChangeEvent>(
            this, [this](const ReadTopUIVisibleChangeEvent& e) {
                bar.push_back(e.isShow);
                // The time of the latest change, show or hide. Tests measure the bar's 5 s from
                // here, because opening a story takes a time they do not know.
                barAt = Now();
            });
        engine::EventBus::Inst().Register<ReadHandTipShowEvent>(
            this, [this](const ReadHandTipShowEvent&) { ++hands; });
    }
    void TearDown() override {
        // The slot is static and outlives the fixture, so a recommendation left in it would reach
        // the next test, such as the one that expects no play cover.
        StorySlots::getHomeSectionNovels = nullptr;
        ReaderTest::TearDown();
    }
    // Null unless the first line is up, so a test that gets past its assertion can use the
    // screen's controls at once.
    ReadMainControl* Open(int novelId, const Json& chats) {
        ReadMainControl* engine = Enter(storytest::MakeNovel(novelId),
                                        StoryDir("novel_" + std::to_string(novelId), Chapter(0, chats)));
        return engine && WaitDone("1") ? engine : nullptr;
    }
    static ReadTopUIControl* Bar() { return Engine()->Owner().GetComponent<ReadTopUIControl>(); }
    // Completes the shown line's typing, then leaves it for `next`.
    bool Advance(const std::string& next) {
        // Finishing the text directly makes the next tap leave the line, whatever the length of
        // the text.
        Engine()->dialogControl->nowDialog->FinishShowContent();
        return Tap() && WaitDone(next);
    }

    static double Now() { return engine::Clock::Get().MonotonicSeconds(); }

    std::vector<bool> bar;
    double barAt = 0;
    int hands = 0;
};

TEST_F(ReadOverlayControlsTest,
       TheBarSlidesInAtOpeningAndOutFiveSecondsLaterATouchWhileShownPostponesNothing) {
    ASSERT_TRUE(Open(120, {{"1", Chat(1, {{"content", "Line."}})}, {"2", Chat(1, {{"content", "Two."}})}}));
    ReadTopUIControl* top = Bar();
    ASSERT_TRUE(top && top->topGroup);
    EXPECT_TRUE(top->isShowTopGroup);
    EXPECT_EQ(bar, std::vector<bool>{true});
    // Lets the slide end, so that the position compared is the resting one.
    env.RunSeconds(0.4);
    EXPECT_FLOAT_EQ(top->topGroup->Y(), top->topGroupY);
    env.RunSeconds(2);
    ASSERT_TRUE(gui::TestDriver::Tap(top->topTouchNode));
    EXPECT_EQ(bar, std::vector<bool>{true}) << "shown: the touch does nothing";
    const double shownAt = barAt;
    // Runs up to 4.9 s after the bar was shown, however long the steps before took. With the 0.2 s
    // that follow, the check falls at 5.1 s; a touch that restarted the 5 s would keep the bar up
    // past that.
    env.RunSeconds(shownAt + 4.9 - Now());
    EXPECT_TRUE(top->isShowTopGroup);
    env.RunSeconds(0.2);
    EXPECT_FALSE(top->isShowTopGroup) << "the touch did not postpone the hide";
    EXPECT_EQ(bar, (std::vector<bool>{true, false}));
    env.RunSeconds(0.4);
    // Hiding moves the group 500 up from its resting place, so `topGroupY` has to keep that place
    // for the slide back.
    EXPECT_FLOAT_EQ(top->topGroup->Y(), top->topGroupY - 500);
    // Hidden: a touch on the strip brings it back for another 5 s.
    ASSERT_TRUE(gui::TestDriver::Tap(top->topTouchNode));
    EXPECT_EQ(bar, (std::vector<bool>{true, false, true}));
    env.RunSeconds(5.1);
    EXPECT_EQ(bar, (std::vector<bool>{true, false, true, false}));
}

TEST_F(ReadOverlayControlsTest, TheChapterTextCapsTheSavedIndexAtTheLatestChapterAndFollowsAChapterChange) {
    // The saved index may run ahead of the chapters that exist: 15 with 12 chapters is shown as
    // 12. An index of 0 is shown as it is and not raised to 1.
    EXPECT_EQ(ReadTopUIControl::ChapterText(15, 12), "Chapter 12 of 12");
    EXPECT_EQ(ReadTopUIControl::ChapterText(0, 3), "Chapter 0 of 3");
    ASSERT_TRUE(Open(121, {{"1", Chat(1, {{"content", "Line."}})}}));
    ReadTopUIControl* top = Bar();
    ASSERT_TRUE(top->chapterInfoTxt && top->novelNameTxt);
    EXPECT_EQ(top->novelNameTxt->Text(), "Story 121");
    EXPECT_EQ(top->chapterInfoTxt->Text(), "Chapter 0 of 3");
    // The index is stored before the event is sent, because the handler reads it from storage; the
    // event itself carries no chapter.
    LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(121), 2);
    engine::EventBus::Inst().Send(DoBeforeNextChapterStartEvent{});
    EXPECT_EQ(top->chapterInfoTxt->Text(), "Chapter 2 of 3");
}

TEST_F(ReadOverlayControlsTest, TheHandComesAfterTenSecondsOnATextLineBringsTheBarAndGoesWithTheNextLine) {
    ASSERT_TRUE(Open(122, {{"1", Chat(1, {{"content", "Line."}})},
                           {"2", Chat(6, {{"role_id", "3"}, {"content", "Calling..."}})}}));
    ReadTipControl* tip = Engine()->Owner().GetComponent<ReadTipControl>();
    ASSERT_TRUE(tip && tip->handTip && tip->handAnim);
    // The hand is due at 10 s: still hidden at 9.5 s, shown at 10.1 s. By then the bar has been
    // gone since about 5 s, so finding it shown afterwards is the hand's doing.
    env.RunSeconds(9.5);
    EXPECT_FALSE(tip->handTip->Visible());
    EXPECT_FALSE(Bar()->isShowTopGroup);
    env.RunSeconds(0.6);
    EXPECT_TRUE(tip->handTip->Visible());
    EXPECT_TRUE(tip->handAnim->Playing());
    EXPECT_EQ(hands, 1);
    EXPECT_TRUE(Bar()->isShowTopGroup) << "the hand brings the bar";
    env.RunSeconds(3);
    EXPECT_TRUE(tip->handAnim->Playing()) << "it loops";
    ASSERT_TRUE(Advance("2"));
    EXPECT_FALSE(tip->handTip->Visible());
    // Longer than the 10 s wait, so a hand for this line would have raised the count to 2.
    env.RunSeconds(11);
    EXPECT_EQ(hands, 1) << "a phone line gets no hand";
}

TEST_F(ReadOverlayControlsTest, TheHandLeavesTheBarAloneWhileTheCloakroomIsOpen) {
    // A bare package and template are enough here, since the test needs the cloakroom to count as
    // open and uses nothing inside it.
    WritePackage("Cloth", {"ReadClothRoomView"});
    WriteTemplate("ReadClothRoomView", "Cloth", "ReadClothRoomView");
    ASSERT_TRUE(Open(123, {{"1", Chat(1, {{"content", "Line."}})}}));
    // After 6 s the bar has hidden itself and the hand is still 4 s away. The 5 s after the
    // cloakroom opens carry the test past 10 s, so the hand appears and the bar must stay hidden.
    env.RunSeconds(6);
    ASSERT_FALSE(Bar()->isShowTopGroup);
    ASSERT_TRUE(UIMgr::Inst().OpenView("ReadClothRoomView"));
    env.RunSeconds(5);
    EXPECT_EQ(hands, 1);
    EXPECT_FALSE(Bar()->isShowTopGroup);
}

TEST_F(ReadOverlayControlsTest, TheBannerStaysFromALineWithAPayToastToTheFirstWithout) {
    ASSERT_TRUE(Open(124, {{"1", Chat(1, {{"content", "One."}, {"payToast", "Chapter 2 needs a ticket."}})},
                           {"2", Chat(1, {{"content", "Two."}, {"payToast", "Still priced."}})},
                           {"3", Chat(1, {{"content", "Three."}})},
                           {"4", Chat(1, {{"content", "Four."}})}}));
    ReadPayToastControl* toast = Engine()->Owner().GetComponent<ReadPayToastControl>();
    ASSERT_TRUE(toast && toast->toastCom && toast->toastTxt && toast->hideAnim);
    EXPECT_TRUE(toast->isShow);
    EXPECT_TRUE(toast->toastCom->Visible());
    EXPECT_EQ(toast->toastTxt->Text(), "Chapter 2 needs a ticket.");
    ASSERT_TRUE(toast->ticketIcon && toast->diamondIcon);
    EXPECT_TRUE(toast->ticketIcon->Visible()) << "a ticket note shows the ticket";
    EXPECT_FALSE(toast->diamondIcon->Visible());
    ASSERT_TRUE(Advance("2"));
    EXPECT_EQ(toast->toastTxt->Text(), "Still priced.");
    EXPECT_FALSE(toast->ticketIcon->Visible());
    EXPECT_TRUE(toast->diamondIcon->Visible()) << "any other note shows the diamond";
    EXPECT_TRUE(toast->toastCom->Visible());
    ASSERT_TRUE(Advance("3"));
    EXPECT_FALSE(toast->isShow);
    // The banner stays visible while its hide animation plays, so `isShow` turns false earlier
    // than the component disappears.
    env.RunSeconds(0.5);
    EXPECT_FALSE(toast->toastCom->Visible()) << "hidden once its hide animation ended";
    ASSERT_TRUE(Advance("4"));
    EXPECT_FALSE(toast->hideAnim->Playing()) << "hidden once, at the first line without";
    EXPECT_FALSE(toast->toastCom->Visible());
}

TEST_F(ReadOverlayControlsTest, ClosingTheScreenEndsTheBarsAndTheHandsTimers) {
    ASSERT_TRUE(Open(125, {{"1", Chat(1, {{"content", "Line."}})}}));
    ReadTopUIControl* top = Bar();
    ReadTipControl* tip = Engine()->Owner().GetComponent<ReadTipControl>();
    UIMgr::Inst().CloseAllView();
    env.RunFrames(2);
    EXPECT_FALSE(gui::Timers::Inst().Exists(gui::TimerCallback(top, "HideTopUI", nullptr)));
    EXPECT_FALSE(gui::Timers::Inst().Exists(gui::TimerCallback(tip, "ShowTouchTip", nullptr)));
    // 11 s goes past both the bar's 5 s and the hand's 10 s, so a timer that had survived the
    // closing would show up as another event.
    env.RunSeconds(11);
    EXPECT_EQ(bar, std::vector<bool>{true});
    EXPECT_EQ(hands, 0);
}

// The end page picks the finished story from the manager of the reader's kind.
struct KindCase {
    NovelType kind;
    const char* name;
};

class ReadOverViewKindTest : public ReadOverlayControlsTest, public testing::WithParamInterface<KindCase> {};

// The name becomes the suffix of the generated test, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ReadOverViewKindTest,
                         testing::Values(KindCase{NovelType::Interactive, "Interactive"},
                                         KindCase{NovelType::Text, "Text"},
                                         KindCase{NovelType::Chat, "Chat"}),
                         [](const testing::TestParamInfo<KindCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_P(ReadOverViewKindTest, TheFinishedStoryComesFromItsKindsManagerAndHomeClearsThatManager) {
    const NovelType kind = GetParam().kind;
    // Tapping home opens HomeView, so a stub of it must exist in the test's assets beforehand.
    WritePackage("HomeStub", {"HomeView"});
    WriteTemplate("HomeView", "HomeStub", "HomeView");
    NovelPtr finished = storytest::MakeNovel(130, kind);
    NovelMgr& mgr = ReadOverView::MgrOf(kind);
    // The finished story is placed in the manager for this kind before the page opens, because the
    // page takes it from there. The same `mgr` shows later that home emptied it.
    mgr.SwitchNovel(finished, StoryDir("novel_130"));
    ReadOverView::Open(kind);
    auto* page = UIMgr::Inst().GetView(ReadOverView::VIEW_NAME)->Owner().GetComponent<ReadOverView>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->type, kind);
    EXPECT_EQ(page->novel, finished);
    EXPECT_FALSE(page->playBtn->Visible()) << "no recommendation";
    env.RunSeconds(0.5);
    ASSERT_TRUE(gui::TestDriver::Tap(page->homeBtn));
    env.RunFrames(2);
    EXPECT_EQ(mgr.GetCurrentNovel(), nullptr) << "the manager of the kind was cleared";
    EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("HomeView"));
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen(ReadOverView::VIEW_NAME));
}

TEST_F(ReadOverlayControlsTest, ThePlayCoverShowsOnlyWithARecommendedStory) {
    NovelPtr next = storytest::MakeNovel(131);
    // The capture holds the story itself, so the slot returns the same object on each call and the
    // page's pointer can be compared with `next`.
    StorySlots::getHomeSectionNovels = [next] { return std::vector<NovelPtr>{next}; };
    NovelMgr::Inst().SwitchNovel(storytest::MakeNovel(132), StoryDir("novel_132"));
    ReadOverView::Open(NovelType::Interactive);
    auto* page = UIMgr::Inst().GetView(ReadOverView::VIEW_NAME)->Owner().GetComponent<ReadOverView>();
    EXPECT_EQ(page->recommendNovel, next);
    EXPECT_TRUE(page->playBtn->Visible());
}

TEST_F(ReadOverlayControlsTest, PlayReturnsHomeThenOpensTheLoadingScreenOfTheRecommendedStory) {
    // The loading screen is opened with its real package, so that is copied into the test's
    // assets; for home a stub will do.
    std::filesystem::copy(engine::AssetsDir() + "/ui/NovelLoading", assets.Path() + "/ui/NovelLoading",
                          std::filesystem::copy_options::recursive);
    ViewFactory::Register<NovelLoadingView>("NovelLoadingView");
    WritePackage("HomeStub", {"HomeView"});
    WriteTemplate("HomeView", "HomeStub", "HomeView");
    NovelPtr next = storytest::MakeNovel(133);
    StorySlots::getHomeSectionNovels = [next] { return std::vector<NovelPtr>{next}; };
    NovelMgr::Inst().SwitchNovel(storytest::MakeNovel(134), StoryDir("novel_134"));
    ReadOverView::Open(NovelType::Interactive);
    auto* page = UIMgr::Inst().GetView(ReadOverView::VIEW_NAME)->Owner().GetComponent<ReadOverView>();
    env.RunSeconds(0.5);
    // The page already holds its recommendation. With the slot emptied before the tap, the loading
    // screen can get the story only if the page carries it across the return home.
    StorySlots::getHomeSectionNovels = nullptr;  // nothing to find again once home
    ASSERT_TRUE(gui::TestDriver::Tap(page->playBtn));
    env.RunFrames(2);
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen(ReadOverView::VIEW_NAME));
    gui::UIPanel* loading = UIMgr::Inst().GetView("NovelLoadingView");
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->Owner().GetComponent<NovelLoadingView>()->novel, next);
}

// Follows the music switch off and on again and the sound switch once, on the button and, for
// music, in storage. Closing the popup must leave the reading screen open underneath.
TEST_F(ReadOverlayControlsTest, TheSettingsSwitchesFlipTheStoredSwitchesAndTheirButtons) {
    ASSERT_TRUE(Open(126, {{"1", Chat(1, {{"content", "Line."}})}}));
    ASSERT_TRUE(gui::TestDriver::Tap("ReadView/settingBtn"));
    env.RunSeconds(0.5);
    auto* popup =
        UIMgr::Inst().GetView(ReadQuitAlertView::VIEW_NAME)->Owner().GetComponent<ReadQuitAlertView>();
    ASSERT_TRUE(popup && popup->musicBtn && popup->soundBtn);
    EXPECT_TRUE(popup->musicBtn->Selected()) << "on when never stored";
    ASSERT_TRUE(gui::TestDriver::Tap(popup->musicBtn));
    // The default passed is the opposite of the expected value, here and in the check after the
    // second tap, so a switch that was never stored would fail the test instead of passing by its
    // default.
    EXPECT_FALSE(LocalStorage::GetBool(LocalStorageKeys::MUSIC, true));
    EXPECT_FALSE(popup->musicBtn->Selected());
    ASSERT_TRUE(gui::TestDriver::Tap(popup->musicBtn));
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::MUSIC, false));
    EXPECT_TRUE(popup->musicBtn->Selected());
    ASSERT_TRUE(gui::TestDriver::Tap(popup->soundBtn));
    EXPECT_FALSE(popup->soundBtn->Selected());
    ASSERT_TRUE(gui::TestDriver::Tap(popup->closeBtn));
    env.RunSeconds(0.5);
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen(ReadQuitAlertView::VIEW_NAME));
    EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("ReadView"));
}

}  // namespace
