// The boxes, the bar and the pages of the interactive reader as a user sees
// them, drawn offscreen at 750x1334. QM_SCREENSHOT_DIR keeps a copy of each.

#include <cstdlib>

#include "Art.h"
#include "ReaderTestSupport.h"
#include "account/Player.h"
#include "gui/FontManager.h"
#include "gui/GList.h"
#include "reader/ReadDialogControl.h"
#include "reader/ReadNameInputDialog.h"
#include "reader/ReadShowDialog.h"
#include "reader/RoleSubComponent.h"
#include "storage/ResCacheMgrBase.h"
#include "story/StorySlots.h"
#include "support/Screenshot.h"
#include "ui/ResLoader.h"

namespace {

using readertest::Chat;
using readertest::Json;

// The roles that Story writes into each package's role config. A chat refers to them by role_id,
// as the speech box test does with 1110002.
const Json ROLES = {{"1110001", {{"name", "Wren"}, {"gender", "female"}}},
                    {"1110002", {{"name", "Orrin"}, {"gender", "male"}}}};

class ReadBoxesScreenshotTest : public readertest::ReaderTest {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on to pixel checks
    // without a font or an open screen. The balance of 120 gives the bar a known number to draw.
    void SetUp() override {
        ReaderTest::SetUp();
        ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
        ASSERT_TRUE(screen.Open());
        Player::Inst().DiamondCnt(120);
    }
    // Puts the role config beside the files of chapter 0. Passing no selects leaves the chapter
    // without choices.
    std::map<std::string, std::string> Story(const Json& chats, const Json& selects = nullptr) {
        return Merge(Chapter(0, chats, selects), {{"config/story_cfg_role.json", ROLES.dump()}});
    }
    // Saves the frame as `name` and loads it back for the pixel checks.
    void Shoot(const std::string& name) { screen.Take(env.DataDir(), name); }
    // Reads the frame that Shoot last loaded, so a test must call Shoot first.
    int Varied(int x, int y, int w, int h) const { return screen.Varied(x, y, w, h); }

    qmtest::Screenshot screen;
};

TEST_F(ReadBoxesScreenshotTest, APaidAndAFreeOptionUnderTheNarrationWithTheBalanceInTheBar) {
    Json chats = {{"1", Chat(1, {{"content", "A lantern boat drifts past the pier. Quick!"},
                                 {"select_id", 7},
                                 {"limit_time_chat", "True"}})},
                  {"2", Chat(1, {{"content", "On."}})}};
    Json selects = {
        {"7",
         {{"a", {{"content", "Wave the boat in."}, {"next_id", "2"}}},
          {"b", {{"content", "Light a silver lantern for it."}, {"next_id", "2"}, {"price", "15"}}}}}};
    ReadMainControl* engine = Enter(storytest::MakeNovel(90), StoryDir("novel_90", Story(chats, selects)));
    ASSERT_TRUE(engine);
    ASSERT_TRUE(WaitDone("1"));
    // Gives the option bars time to finish popping in. Measured earlier, their scale could still
    // be below 1 and the gap between them would mean nothing.
    env.RunSeconds(1.2);
    Shoot("read_choice.png");
    // The bars stand apart by the list's gap once they have popped in.
    auto* box = dynamic_cast<ReadShowDialog*>(engine->dialogControl->nowDialog);
    // The cast gives null if another kind of box is showing, so this check has to come before the
    // list is used.
    ASSERT_TRUE(box && box->optionList && box->optionList->NumChildren() == 2);
    gui::GObject* first = box->optionList->GetChildAt(0);
    gui::GObject* second = box->optionList->GetChildAt(1);
    EXPECT_FLOAT_EQ(first->ScaleY(), 1);
    // The gap is the second bar's top less the first bar's bottom. Tops at 0 and 108 with a height
    // of 84, for example, would leave 24, which passes.
    EXPECT_GE(second->Y() - (first->Y() + first->Height()), 12) << "a gap between the bars";
    // The pixel checks ask for a minimum and not an exact count, so small differences in drawing
    // pass while an empty area fails.
    EXPECT_GT(Varied(80, 600, 590, 200), 2000) << "the narration text";
    EXPECT_GT(Varied(60, 840, 620, 84), 3000) << "the free option";
    EXPECT_GT(Varied(60, 948, 620, 84), 3000) << "the paid option with its price";
    EXPECT_GT(Varied(24, 136, 180, 52), 300) << "the balance in the bar";
}

// The name box shows the character it names, in its current look, above the panel.
TEST_F(ReadBoxesScreenshotTest, TheNameBoxAsksForTheLeadingRolesNameOverHerFigure) {
    // A chat of type 4 with a role_id and empty content is what brings up the name box for that
    // role.
    Json chats = {{"1", Chat(4, {{"role_id", "1110001"}, {"content", ""}})},
                  {"2", Chat(1, {{"content", "On."}})}};
    // The shared ROLES carry no look, so this test has its own table. Its body, cloth and hair
    // values must match the picture names written below.
    const Json roles = {{"1110001",
                         {{"name", "Wren"},
                          {"body", "b_01_1"},
                          {"cloth", "raincoat_1"},
                          {"hair", "braid_1"},
                          {"multiple_skin", "0"},
                          {"gender", "female"}}}};
    const std::string dir = "images/role/1110001/";
    auto files = Chapter(0, chats);
    files["config/story_cfg_role.json"] = roles.dump();
    // The file name is the role's "body" value. Cloth and hair follow the same pattern in their
    // own folders, while the face is the neutral one, which the table does not name.
    files[dir + "body/b_01_1.png"] = samplegen::Art::Body("1", 1);
    files[dir + "face/neutral_1.png"] = samplegen::Art::Face("neutral", "1");
    files[dir + "cloth/raincoat_1.png"] = samplegen::Art::Cloth("raincoat", "1");
    files[dir + "hair/braid_1.png"] = samplegen::Art::Hair("braid", "1");
    // Has to be set before Enter, so that the pictures requested while the story opens go through
    // ResLoader.
    ResCacheMgrBase::SetLoaderAllocator([] { return ResLoader::Allocate(); });
    ReadMainControl* engine = Enter(storytest::MakeNovel(91), StoryDir("novel_91", files));
    ASSERT_TRUE(engine);
    ASSERT_TRUE(WaitDone("1"));
    env.RunSeconds(1);
    // The allocator is shared by the whole process. It is taken back once the figure has had its
    // second to load, so later tests do not inherit it.
    ResCacheMgrBase::SetLoaderAllocator(nullptr);
    ReadNameInputDialog* box = engine->dialogControl->inputDialog.get();
    ASSERT_TRUE(box && box->role);
    EXPECT_EQ(box->role->roleId, "1110001");
    // One for each picture supplied above: body, face, cloth and hair. A lower count would mean
    // that a part of the figure did not arrive.
    EXPECT_EQ(box->role->hadLoadCount, 4);
    Shoot("read_name_input.png");
    // The area holds 250 * 400 = 100000 pixels, so the braid's colour must fill more than 5% of
    // it, give or take 30 in the colour match.
    EXPECT_GT(screen.Count(250, 200, 250, 400, {150, 60, 40}, 30), 5000)
        << "her braided hair above the panel";
    EXPECT_GT(screen.Count(200, 480, 350, 120, {240, 200, 40}, 30), 10000) << "her raincoat above the panel";
    EXPECT_GT(Varied(100, 600, 550, 60), 1000) << "the title";
    EXPECT_GT(Varied(120, 760, 510, 90), 1000) << "the suggested name in its field";
    EXPECT_GT(Varied(230, 940, 290, 90), 2000) << "the confirm button";
}

TEST_F(ReadBoxesScreenshotTest, TheBarSlidesInWithTheTitleAndTheBannerShowsItsNote) {
    // The payToast text is what the banner shows. It speaks of a ticket, and the icon checks below
    // depend on that.
    Json chats = {{"1", Chat(2, {{"role_id", "1110002"},
                                 {"content", "Here are the keys."},
                                 {"payToast", "Chapter 2 needs a ticket."}})},
                  {"2", Chat(1, {{"content", "On."}})}};
    ASSERT_TRUE(Enter(storytest::MakeNovel(92), StoryDir("novel_92", Story(chats))));
    ASSERT_TRUE(WaitDone("1"));
    env.RunSeconds(1);
    Shoot("read_bar_banner.png");
    EXPECT_GT(Varied(140, 44, 470, 80), 1500) << "the title and chapter text";
    EXPECT_GT(Varied(70, 204, 610, 64), 2000) << "the pay banner";
    // The ticket note carries the gold ticket, not the blue diamond.
    EXPECT_EQ(screen.Count(81, 216, 48, 40, {80, 180, 250}, 50), 0) << "no diamond on a ticket note";
    // Looks at the same 48 by 40 patch as the diamond check. Together they show that the right
    // icon is there, not just that the wrong one is missing.
    EXPECT_GT(screen.Count(81, 216, 48, 40, {250, 200, 60}, 50), 300) << "the ticket on the banner";
    EXPECT_GT(Varied(60, 720, 630, 200), 2000) << "the speech box";
}

TEST_F(ReadBoxesScreenshotTest, TheEndPageShowsTheCoverAndItsThreeActions) {
    Json chats = {{"1", Chat(1, {{"content", "The End."}})}};
    ASSERT_TRUE(Enter(storytest::MakeNovel(93), StoryDir("novel_93", Story(chats))));
    ASSERT_TRUE(WaitDone("1"));
    // Opens the end page directly instead of tapping past the last line, so this test covers the
    // page's drawing and not the road to it.
    ReadOverView::Open(NovelType::Interactive);
    env.RunSeconds(1);
    Shoot("read_over_view.png");
    EXPECT_GT(Varied(75, 150, 600, 90), 1500) << "the title";
    EXPECT_GT(Varied(205, 330, 340, 460), 5000) << "the cover frame";
    EXPECT_GT(Varied(95, 900, 560, 190), 6000) << "replay, home and share";
}

// With a story to recommend, its caption stands whole above the cover and Play below it.
TEST_F(ReadBoxesScreenshotTest, TheEndPageRecommendsAStoryWithItsCaptionAndPlay) {
    Json chats = {{"1", Chat(1, {{"content", "The End."}})}};
    ASSERT_TRUE(Enter(storytest::MakeNovel(95), StoryDir("novel_95", Story(chats))));
    ASSERT_TRUE(WaitDone("1"));
    // This story exists only as an entry in the recommendation. No package is made for it, since
    // the test never opens it.
    NovelPtr next = storytest::MakeNovel(96);
    // The slot must be filled before the page opens. The lambda holds its own copy of the pointer,
    // so the story lives as long as the slot does.
    StorySlots::getHomeSectionNovels = [next] { return std::vector<NovelPtr>{next}; };
    ReadOverView::Open(NovelType::Interactive);
    env.RunSeconds(1);
    // The slot is static. Clearing it keeps the recommendation out of tests that expect the plain
    // end page.
    StorySlots::getHomeSectionNovels = nullptr;
    Shoot("read_over_view_recommend.png");
    const qmtest::Pixel caption{0xFF, 0xE7, 0xB0};
    // The caption's text runs across most of its line, not just its middle.
    EXPECT_GT(screen.Count(262, 292, 44, 32, caption, 60), 20) << "the caption's start";
    // The two patches start at x 262 and 444 and are 44 wide, so together they prove letters at
    // both ends of a line of about 226 pixels.
    EXPECT_GT(screen.Count(444, 292, 44, 32, caption, 60), 20) << "the caption's end";
    EXPECT_GT(Varied(285, 730, 180, 72), 1500) << "the Play badge";
    gui::GObject* play = gui::TestDriver::Find("ReadOverView/playBtn");
    gui::GObject* line = gui::TestDriver::Find("ReadOverView/playBtn/caption");
    gui::GObject* frame = gui::TestDriver::Find("ReadOverView/coverFrame");
    ASSERT_TRUE(play && line && frame);
    // The caption's Y counts from its button, so the button's own Y is added before comparing with
    // the frame. A button at 250 with a caption at 5 of height 30 ends at 285, and the frame may
    // begin no higher.
    EXPECT_LE(play->Y() + line->Y() + line->Height(), frame->Y())
        << "the card's frame leaves the caption whole";
    EXPECT_GE(line->Y(), 0) << "the caption stands inside its button";
}

// The replay question from the end page: its title keeps clear of the close "X".
TEST_F(ReadBoxesScreenshotTest, TheReplayAlertsTitleStandsClearOfItsClose) {
    Json chats = {{"1", Chat(1, {{"content", "The End."}})}};
    ASSERT_TRUE(Enter(storytest::MakeNovel(97), StoryDir("novel_97", Story(chats))));
    ASSERT_TRUE(WaitDone("1"));
    ReadOverView::Open(NovelType::Interactive);
    env.RunSeconds(1);
    // The question is reached through the real button, so the alert carries the title that the end
    // page gives it.
    ASSERT_TRUE(gui::TestDriver::Tap("ReadOverView/replayBtn"));
    env.RunSeconds(0.5);
    ASSERT_TRUE(UIMgr::Inst().CheckViewOpen("AlertMessageView"));
    Shoot("read_replay_alert.png");
    gui::GObject* title = gui::TestDriver::Find("AlertMessageView/titleTxt");
    gui::GObject* close = gui::TestDriver::Find("AlertMessageView/closeBtn");
    ASSERT_TRUE(title && close);
    EXPECT_EQ(title->Text(), ReadOverView::REPLAY_TITLE);
    EXPECT_LE(title->X() + title->Width(), close->X()) << "the title's box ends left of the X";
    // The area comes from the title object and not from fixed numbers, so this check follows the
    // title if the layout moves.
    EXPECT_GT(screen.Count(title->X(), title->Y(), title->Width(), title->Height(), {0x2A, 0x1D, 0x3D}, 60),
              300)
        << "the title's letters";
}

TEST_F(ReadBoxesScreenshotTest, TheSettingsPopupShowsBothSwitchesShareAndClose) {
    Json chats = {{"1", Chat(1, {{"content", "Line."}})}};
    ASSERT_TRUE(Enter(storytest::MakeNovel(94), StoryDir("novel_94", Story(chats))));
    ASSERT_TRUE(WaitDone("1"));
    ASSERT_TRUE(gui::TestDriver::Tap("ReadView/settingBtn"));
    env.RunSeconds(1);
    ASSERT_TRUE(UIMgr::Inst().CheckViewOpen("ReadQuitAlertView"));
    Shoot("read_quit_alert.png");
    EXPECT_GT(Varied(100, 440, 550, 60), 800) << "the title";
    EXPECT_GT(Varied(489, 561, 96, 52), 800) << "the music switch";
    // The same size of patch as for the music switch, 100 pixels lower, so each switch has to be
    // drawn in its own row.
    EXPECT_GT(Varied(489, 661, 96, 52), 800) << "the sound switch";
    EXPECT_GT(Varied(225, 777, 300, 96), 2000) << "the share button";
}

}  // namespace
