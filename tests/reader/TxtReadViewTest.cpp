// The text reader on screen: the saved place, pulls past the edges, the bars,
// the chooser and the unlock dialog, driven like a user; and each screen drawn
// offscreen at the design size. QM_SCREENSHOT_DIR, when set, keeps copies.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "TxtReaderSupport.h"
#include "account/Player.h"
#include "gui/Controller.h"
#include "gui/GList.h"
#include "gui/GRoot.h"
#include "gui/GTextField.h"
#include "gui/ScrollPane.h"
#include "gui/TestDriver.h"
#include "gui/render/SdlDisplay.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace {

using gui::TestDriver;
using readertest::TxtReaderTest;

// Looks the list up afresh on each call, so a test that closes and reopens the reader does not go
// on using the old view's list.
gui::GList* List() {
    return TestDriver::Find<gui::GList>("TxtReadView/txtList");
}

// Rows are counted from 0 with the chapter header first, so a saved 20 means paragraph 20. The 32
// rows are the header, the 30 paragraphs that Story writes by default and the end row.
TEST_F(TxtReaderTest, TheSavedPlaceSitsAtTheBottomEdgeAndTheRestFollows) {
    Story(10, 3, 0);
    // The record has to be stored before the reader opens, since opening is when the place is
    // restored. It is keyed by novel and chapter id, and the first chapter's id is 1001.
    LocalStorage::SetInt(LocalStorageKeys::GetTxtReadNovelChapterRecord(10, 1001), 20);
    TxtReadMainControl* reader = OpenReader();
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->listControl->txtDataList.size(), 32u) << "header, 30 paragraphs and the end";
    EXPECT_EQ(reader->listControl->GetTxtListLastCanViewOrder(), 20);
    EXPECT_EQ(TestDriver::Find<gui::GTextField>("TxtReadView/chapterTxt")->Text(), "chapter 1");
    EXPECT_EQ(TestDriver::Find<gui::GTextField>("TxtReadView/titleTxt")->Text(), "Harbour Lights");
}

// The control is built bare, with no view and no fixture, so the query has to answer before any
// list or row exists.
TEST(TxtListOrder, AnEmptyListsLastVisibleOrderIsZero) {
    TxtListControl list;
    EXPECT_EQ(list.GetTxtListLastCanViewOrder(), 0);
}

// How far the finger travels past the end, and whether that should turn the chapter.
struct PullCase {
    float pixels;
    bool turns;
};

// The cases close in on the limit from both sides: 249 pixels must stay and 251 must turn. Each
// round sets the story back to its first chapter, because a round that turned leaves the manager
// at position 1.
TEST_F(TxtReaderTest, OnlyAPullBeyond250PixelsPastTheEndTurnsToTheNextChapter) {
    for (const PullCase c :
         {PullCase{200, false}, PullCase{249, false}, PullCase{251, true}, PullCase{300, true}}) {
        SCOPED_TRACE(c.pixels);
        Story(11, 3, 0);
        // The last round's reader is closed and given two frames to go, so that OpenReader builds
        // a new one on the story just reset.
        UIMgr::Inst().CloseAllView();
        env.RunFrames(2);
        TxtReadMainControl* reader = OpenReader();
        ASSERT_NE(reader, nullptr);
        // Starting exactly at the bottom makes the whole drag count as a pull past the end; from
        // higher up, part of it would be spent on ordinary scrolling.
        List()->GetScrollPane()->ScrollBottom(false);
        env.RunFrames(2);
        // A negative distance moves the finger up, which pulls the content beyond its end.
        ASSERT_TRUE(TestDriver::Drag(List(), 0, -c.pixels, 10));
        env.RunFrames(3);
        env.RunSeconds(1);
        EXPECT_EQ(TxtNovelMgr::Inst().CurrentIndex(), c.turns ? 1 : 0);
        // The flag belongs to the chapter being left, 1001, and not to the one that opens.
        EXPECT_EQ(LocalStorage::GetBool(LocalStorageKeys::GetTxtReadNovelChapterHadRead(11, 1001), false),
                  c.turns);
        if (c.turns) {
            EXPECT_EQ(reader->listControl->txtDataList.front().content, "Chapter 2");
            EXPECT_EQ(List()->GetScrollPane()->PosY(), 0) << "the new chapter opens at its top";
        }
        // The flag outlives the round. Left in place after the 251 case, it would let the 300 case
        // pass its flag check without the turn having set anything.
        LocalStorage::Remove(LocalStorageKeys::GetTxtReadNovelChapterHadRead(11, 1001));
    }
}

// Going back differs from going on in two ways: the earlier chapter opens at its end, and the
// chapter being left is not marked as read.
TEST_F(TxtReaderTest, PullingDownShowsThePreviousChaptersEndAndSavesIt) {
    Story(12, 3, 1);
    TxtReadMainControl* reader = OpenReader();
    ASSERT_NE(reader, nullptr);
    List()->GetScrollPane()->ScrollTop(false);
    env.RunFrames(2);
    ASSERT_TRUE(TestDriver::Drag(List(), 0, 300, 10));
    env.RunSeconds(1);
    EXPECT_EQ(TxtNovelMgr::Inst().CurrentIndex(), 0);
    // With 32 rows counted from 0, the end row is 31. The record is written under 1001, the
    // chapter now shown.
    EXPECT_EQ(LocalStorage::GetInt(LocalStorageKeys::GetTxtReadNovelChapterRecord(12, 1001), 0), 31)
        << "its end row is the last in view";
    EXPECT_FALSE(LocalStorage::GetBool(LocalStorageKeys::GetTxtReadNovelChapterHadRead(12, 1002), false));
    // And on the first chapter a pull down does nothing.
    List()->GetScrollPane()->ScrollTop(false);
    env.RunFrames(2);
    ASSERT_TRUE(TestDriver::Drag(List(), 0, 300, 10));
    env.RunSeconds(1);
    EXPECT_EQ(TxtNovelMgr::Inst().CurrentIndex(), 0);
}

// Hidden bars are parked 500 pixels outside their resting places, the top one above and the bottom
// one below. The topNodeY and bottomNodeY fields keep the resting places, so both states are
// measured from them.
TEST_F(TxtReaderTest, TheBarsShowOnATapAndHideTwoSecondsAfterTheLast) {
    Story(13, 2, 0);
    TxtReadMainControl* reader = OpenReader();
    ASSERT_NE(reader, nullptr);
    TxtInfoControl* bars = reader->infoControl;
    EXPECT_FALSE(bars->isShowTopBottom);
    EXPECT_EQ(bars->topNode->Y(), bars->topNodeY - 500);
    bars->OnClickList();
    env.RunSeconds(0.5);
    EXPECT_TRUE(bars->isShowTopBottom);
    EXPECT_EQ(bars->topNode->Y(), bars->topNodeY);
    EXPECT_EQ(bars->bottomNode->Y(), bars->bottomNodeY);
    env.RunSeconds(1.2);
    bars->OnClickList();
    // Counting from the first tap, the second comes at 1.7 s and this wait ends at 3.2 s. A timer
    // still running from the first tap would have hidden the bars at 2 s.
    env.RunSeconds(1.5);
    EXPECT_TRUE(bars->isShowTopBottom) << "2 s from the last tap, not the first";
    env.RunSeconds(1);
    // This is 2.5 s after the second tap, which leaves half a second beyond the 2 s delay for the
    // bars to slide out fully.
    EXPECT_FALSE(bars->isShowTopBottom);
    EXPECT_EQ(bars->bottomNode->Y(), bars->bottomNodeY + 500);
}

// The label comes from the index, so a name without it, such as the prologue, still gets "Chapter
// 1" and keeps its whole name as title. In the second case both occurrences of "Chapter 12" are
// taken out, leaving "Again twice". A name that is nothing but the label serves as its own title,
// so the title is not left empty.
TEST(TxtChapterNames, LabelAndTitleSplitAtTheFirstChapterNumber) {
    struct Case {
        std::string name;
        int index;
        std::string label, title;
    };
    for (const auto& c :
         std::vector<Case>{{"Chapter 3 The Pier", 3, "Chapter 3", "The Pier"},
                           {"Chapter 12 Again Chapter 12 twice", 12, "Chapter 12", "Again twice"},
                           {"Prologue at sea", 1, "Chapter 1", "Prologue at sea"},
                           {"Chapter 4", 4, "Chapter 4", "Chapter 4"}}) {
        SCOPED_TRACE(c.name);
        TextNovelChapter chapter;
        chapter.chapterName = c.name;
        chapter.index = c.index;
        EXPECT_EQ(TxtChapterView::SplitName(chapter), std::make_pair(c.label, c.title));
    }
}

TEST_F(TxtReaderTest, TheChooserButtonTakesTapsAllOverItself) {
    Story(15, 3, 0);
    ASSERT_NE(OpenReader(), nullptr);
    env.RunSeconds(1);
    gui::GObject* button = TestDriver::Find("TxtReadView/categroyBtn");
    ASSERT_TRUE(button);
    const gui::Vec2 at = button->LocalToGlobal(gui::Vec2{0, 0});
    const float w = button->Width(), h = button->Height();
    // Offsets from the button's top-left corner: the centre, the four corners 3 pixels in, and the
    // middle of the bottom edge 2 pixels in. A touch area smaller than the button would miss at
    // least one of them.
    const gui::Vec2 spots[] = {{w / 2, h / 2}, {3, 3},         {w - 3, 3},
                               {3, h - 3},     {w - 3, h - 3}, {w / 2, h - 2}};
    for (const gui::Vec2& spot : spots) {
        SCOPED_TRACE(std::to_string(int(spot.x)) + "," + std::to_string(int(spot.y)));
        const gui::Vec2 p{at.x + spot.x, at.y + spot.y};
        // The press goes to the root as a bare screen point, so the root must find the button
        // under it; naming the button to the driver would not test its corners.
        gui::GRoot::Inst().OnPointerDown(p);
        gui::GRoot::Inst().OnPointerUp(p);
        env.RunSeconds(0.5);
        ASSERT_TRUE(UIMgr::Inst().CheckViewOpen("TxtChapterView")) << "the tap opened the chooser";
        // The chooser must be shut before the next spot, or the check there would pass on the view
        // left open by this one.
        UIMgr::Inst().CloseView("TxtChapterView");
        env.RunSeconds(0.5);
    }
}

// Twelve chapters with the second current, a price of 0 diamonds and 1 ticket, and chapters 6 to
// 12 locked. The steps build on each other: the ticket spent on chapter 6 is what leaves none for
// chapter 7, and the unlocked chapter 6 is opened at the end.
TEST_F(TxtReaderTest, TheChooserShowsCountsAndStatesAndUnlocksWithTickets) {
    Story(14, 12, 1, 0, 1, 6);
    TxtNovelMgr& mgr = TxtNovelMgr::Inst();
    mgr.chapterList->at(0).vip = 0;
    // Set before the chooser opens, so that the first chapter counts as read when the rows are
    // filled.
    LocalStorage::SetBool(LocalStorageKeys::GetTxtReadNovelChapterHadRead(14, 1001), true);
    ASSERT_NE(OpenReader(), nullptr);
    ASSERT_TRUE(TestDriver::Tap("TxtReadView/categroyBtn"));
    env.RunSeconds(0.5);
    EXPECT_EQ(TestDriver::Find<gui::GTextField>("TxtChapterView/titleTxt")->Text(),
              "Harbour Lights: Choose Episodes");
    EXPECT_EQ(TestDriver::Find<gui::GTextField>("TxtChapterView/chapterCountTxt")->Text(), "12  Episodes");
    auto* view = UIMgr::Inst().GetView("TxtChapterView")->Owner().GetComponent<TxtChapterView>();
    EXPECT_EQ(view->content->X(), 0) << "slid in";
    // Positions count from 0, so position 5 is chapter 6, the first locked one. Position 2 is
    // neither read, current nor locked, which leaves "unread".
    EXPECT_EQ(TxtChapterView::StateOf(mgr.chapterList->at(0), 0), "hadread");
    EXPECT_EQ(TxtChapterView::StateOf(mgr.chapterList->at(1), 1), "reading");
    EXPECT_EQ(TxtChapterView::StateOf(mgr.chapterList->at(2), 2), "unread");
    EXPECT_EQ(TxtChapterView::StateOf(mgr.chapterList->at(5), 5), "lock");
    auto* list = view->itemList;
    // Turns a chapter's position into the list's child for it. It is asked anew at each use,
    // because scrolling or refreshing may give a position another child; a row out of view has to
    // be scrolled in first.
    auto rowAt = [&](int item) { return list->GetChildAt(list->ItemIndexToChildIndex(item)); };
    EXPECT_EQ(dynamic_cast<gui::GComponent*>(rowAt(1))->GetController("state")->SelectedPage(), "reading");
    EXPECT_EQ(dynamic_cast<gui::GComponent*>(rowAt(1))->GetChild("indexTxt")->Text(), "Chapter 2");
    EXPECT_EQ(dynamic_cast<gui::GComponent*>(rowAt(1))->GetChild("titleTxt")->Text(), "Title 2");

    // The current chapter's row does nothing.
    ASSERT_TRUE(TestDriver::Tap(rowAt(1)));
    env.RunFrames(2);
    EXPECT_NE(UIMgr::Inst().GetView("TxtChapterView"), nullptr);
    EXPECT_EQ(UIMgr::Inst().GetView("TxtChapterUnlockView"), nullptr);

    // Chapter 6 is locked: one ticket, the rows refresh, the reader stays.
    Player::Inst().TicketCnt(1);
    list->ScrollToView(5);
    env.RunFrames(2);
    ASSERT_TRUE(TestDriver::Tap(rowAt(5)));
    env.RunSeconds(0.5);
    ASSERT_NE(UIMgr::Inst().GetView("TxtChapterUnlockView"), nullptr);
    auto* unlock =
        UIMgr::Inst().GetView("TxtChapterUnlockView")->Owner().GetComponent<TxtChapterUnlockView>();
    // With a diamond price of 0 the dialog asks for tickets and hides the diamond icon.
    EXPECT_FALSE(unlock->isUseDiamond);
    EXPECT_FALSE(unlock->diamondIcon->Visible());
    EXPECT_NE(unlock->descTxt->Text().find("Chapter 6 will take"), std::string::npos);
    // The price is matched together with its markup, so a 1 elsewhere in the text cannot satisfy
    // the check.
    EXPECT_NE(unlock->descTxt->Text().find("[b]1[/b][/color][/size] tickets to unlock"), std::string::npos);
    ASSERT_TRUE(TestDriver::Tap("TxtChapterUnlockView/unlockBtn"));
    unlock->OnClickUnlockBtn();  // a second tap while it closes acts no more
    env.RunSeconds(0.6);
    EXPECT_EQ(Player::Inst().TicketCnt(), 0);
    EXPECT_EQ(UIMgr::Inst().GetView("TxtChapterUnlockView"), nullptr);
    // The row is read again after the dialog has gone, which shows that the open chooser refreshed
    // itself. Unlocking alone does not move the reader, so the current position is still 1.
    EXPECT_EQ(dynamic_cast<gui::GComponent*>(rowAt(5))->GetController("state")->SelectedPage(), "unread");
    EXPECT_EQ(mgr.CurrentIndex(), 1);

    // Chapter 7 with no ticket left: the store's offer, the dialog stays.
    list->ScrollToView(6);
    env.RunFrames(2);
    ASSERT_TRUE(TestDriver::Tap(rowAt(6)));
    env.RunSeconds(0.5);
    ASSERT_TRUE(TestDriver::Tap("TxtChapterUnlockView/unlockBtn"));
    env.RunFrames(2);
    // The fixture's purchase hook records the source and the currency instead of opening a store.
    // One entry also shows that the earlier, paid unlock did not ask for a purchase.
    EXPECT_EQ(purchases, std::vector<std::string>{"cdnovelsreading:ticket"});
    EXPECT_NE(UIMgr::Inst().GetView("TxtChapterUnlockView"), nullptr);
    // Closing the dialog leaves the chooser open beneath it, which the next tap needs.
    ASSERT_TRUE(TestDriver::Tap("TxtChapterUnlockView/closeBtn"));
    env.RunSeconds(0.6);
    EXPECT_EQ(UIMgr::Inst().GetView("TxtChapterUnlockView"), nullptr);

    // The unlocked chapter 6 turns the reader there, at its top.
    ASSERT_TRUE(TestDriver::Tap(rowAt(5)));
    env.RunSeconds(0.6);
    EXPECT_EQ(mgr.CurrentIndex(), 5);
    EXPECT_EQ(UIMgr::Inst().GetView("TxtChapterView"), nullptr);
    EXPECT_EQ(TestDriver::Find<gui::GTextField>("TxtReadView/chapterTxt")->Text(), "chapter 6");
}

// ---- pictures ----

class TxtReadScreenshotTest : public TxtReaderTest {
protected:
    // The font and the offscreen display are set up before any view opens, so that text is laid
    // out and drawn with a real font. A fatal failure here makes the framework skip the test body.
    void SetUp() override {
        TxtReaderTest::SetUp();
        ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
        ASSERT_TRUE(display.OpenOffscreen());
    }
    void TearDown() override {
        if (shot) SDL_FreeSurface(shot);
        TxtReaderTest::TearDown();
    }
    // Saves the current screen, optionally copies it to the kept folder, and loads it back from
    // the file as the picture that Marked reads. A later call replaces the earlier picture.
    void Shoot(const std::string& name) {
        if (shot) SDL_FreeSurface(shot);
        // Cleared at once, because an assertion below may leave the method early and TearDown
        // would then free the same surface twice.
        shot = nullptr;
        const std::string path = env.DataDir() + "/" + name;
        ASSERT_TRUE(display.SaveScreenshot(path));
        if (const char* keep = std::getenv("QM_SCREENSHOT_DIR"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        SDL_Surface* loaded = IMG_Load(path.c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        // This format puts red, green, blue and alpha in that byte order on any machine, which the
        // pixel arithmetic in Marked relies on.
        shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        // The rectangles in the tests are given in pixels of a 750 by 1334 screen and would point
        // at other things at another size.
        ASSERT_EQ(shot->w, 750);
        ASSERT_EQ(shot->h, 1334);
    }
    // Pixels of a rectangle that differ clearly from the colour at its top-left corner.
    int Marked(int x, int y, int w, int h) const {
        // Rows are stepped by pitch and not by width times 4, since a surface may pad its rows.
        const auto* base = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch + x * 4;
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const auto* p = static_cast<const Uint8*>(shot->pixels) + j * shot->pitch + i * 4;
                // The three channel differences are summed before the comparison, and the result
                // adds 0 or 1. A pixel 30 off in each channel gives 90 and is not counted; 31 in
                // each gives 93 and is.
                n += std::abs(p[0] - base[0]) + std::abs(p[1] - base[1]) + std::abs(p[2] - base[2]) > 90;
            }
        return n;
    }
    gui::SdlDisplay display;
    // Owned by the fixture: freed on the next Shoot or in TearDown.
    SDL_Surface* shot = nullptr;
};

// The bars start hidden, so they are called up and given half a second to slide in before the
// picture is taken. The counts are low floors that tell something drawn from an empty area; they
// do not check what the text says.
TEST_F(TxtReadScreenshotTest, TheReaderShowsParagraphsAndItsBarsAfterATap) {
    Story(20, 3, 0);
    TxtReadMainControl* reader = OpenReader();
    ASSERT_NE(reader, nullptr);
    reader->infoControl->OnClickList();
    env.RunSeconds(0.5);
    Shoot("txt_read.png");
    EXPECT_GT(Marked(40, 300, 660, 600), 2000) << "the paragraphs";
    EXPECT_GT(Marked(20, 56, 80, 80), 60) << "the return button";
    EXPECT_GT(Marked(650, 56, 80, 80), 60) << "the chooser button";
    EXPECT_GT(Marked(200, 1240, 350, 60), 200) << "the chapter number";
}

TEST_F(TxtReadScreenshotTest, TheChooserListsChaptersWithTheirStates) {
    Story(21, 12, 1, 0, 1, 6);
    ASSERT_NE(OpenReader(), nullptr);
    UIMgr::Inst().OpenView("TxtChapterView");
    env.RunSeconds(0.6);
    Shoot("txt_chapter.png");
    EXPECT_GT(Marked(200, 92, 400, 110), 300) << "the title";
    EXPECT_GT(Marked(40, 330, 560, 800), 3000) << "the rows";
    // One pixel at x 700, y 20, outside the drawer. Its channels could add up to 765, so a sum
    // under 200 means a dark overlay covers the page.
    const auto* dim = static_cast<const Uint8*>(shot->pixels) + 20 * shot->pitch + 700 * 4;
    EXPECT_LT(dim[0] + dim[1] + dim[2], 200) << "the reader right of the drawer is dimmed";
}

// Both prices are set here, 5 diamonds and 1 ticket, unlike the chooser test where diamonds cost
// 0. Chapters are locked from the third on, so position 3, chapter 4, is a locked one.
TEST_F(TxtReadScreenshotTest, TheUnlockDialogShowsThePriceInDiamonds) {
    Story(22, 6, 0, 5, 1, 3);
    ASSERT_NE(OpenReader(), nullptr);
    TxtNovelMgr::Inst().OpenChapterUnlockView(TxtNovelMgr::Inst().chapterList->at(3), nullptr);
    env.RunSeconds(0.6);
    Shoot("txt_unlock.png");
    EXPECT_GT(Marked(80, 380, 590, 450), 1500) << "the description";
    EXPECT_GT(Marked(180, 865, 390, 90), 2000) << "the unlock button";
}

}  // namespace
