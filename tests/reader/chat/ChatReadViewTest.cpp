// The chat-story reader on its authored package: rows by type, role and
// thought, spacers, a choice's timed options and its tap, the stored next id,
// a replay's empty list, and the screen as a user sees it.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

#include "../../story/StoryTestSupport.h"
#include "Art.h"
#include "engine/EventBus.h"
#include "gui/FontManager.h"
#include "gui/GList.h"
#include "gui/GTextField.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "gui/render/SdlDisplay.h"
#include "model/ReadEvents.h"
#include "reader/chat/ChatReadControls.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/ResCacheMgrBase.h"
#include "story/ChatNovelMgr.h"
#include "ui/ResLoader.h"
#include "ui/UIMgr.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace {

using storytest::Chat;
using storytest::Json;
using Type = ChatReadItemType;

// Joins the screen fixture with the story builder. Tests keep pace with the reader by chat id:
// each finished chat is added to the done list, and a test waits for the id it expects before it
// taps again.
class ChatReadViewTest : public uitest::UiTest, public storytest::StoryFixture {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::filesystem::copy(engine::AssetsDir() + "/ui/ChatRead", assets.Path() + "/ui/ChatRead",
                              std::filesystem::copy_options::recursive);
        ViewFactory::Register<ChatReadControl>("ChatReadControl");
        ViewFactory::Register<ChatReadDialogControl>("ChatReadDialogControl");
        ViewFactory::Register<ChatReadGmControl>("ChatReadGmControl");
        // The bus is shared, and this handler writes to a member. It is registered under this
        // fixture's address so that TearDown can remove it before the fixture is gone.
        engine::EventBus::Inst().Register<ReadNextChatDoneEvent>(
            this, [this](const ReadNextChatDoneEvent& e) { done.push_back(e.chat->id); });
    }
    void TearDown() override {
        engine::EventBus::Inst().UnregisterAll(this);
        if (shot) SDL_FreeSurface(shot);
        UiTest::TearDown();
    }
    // Wren has pictures (her head shows beside her bubbles); Ash has none unless `ashDrawn`.
    std::string Dir(bool ashDrawn = false) {
        // One set of picture names serves both roles. Without ashDrawn, Ash's entry holds only a
        // name, and that is what leaves his bubble without a head.
        const Json drawn = {
            {"body", "b_01_1"}, {"cloth", "casual_1"}, {"hair", "bob_1"}, {"multiple_skin", "0"}};
        Json wren = drawn, ash = ashDrawn ? drawn : Json::object();
        wren["name"] = "Wren";
        wren["gender"] = "female";
        ash["name"] = "Ash";
        const Json roles = {{"1110001", wren}, {"1110002", ash}};
        const std::string art = "images/role/1110001/";
        const std::string ashArt = "images/role/1110002/";
        // Chat 1 leads to 2, and taps then go on through 3 and 4 to 5, which carries choice 9. Its
        // options lead to 6 or 7, and 6 goes on to 8. Chats 3 and 4 are both thoughts, one by each
        // role, so that their different treatment can be compared.
        Json chats = {
            {"1", Chat(1, {{"content", "Night falls on the stairwell."}, {"next_id", "2"}})},
            {"2", Chat(2, {{"role_id", "1110001"}, {"content", "I hear steps."}, {"toast", "Keep quiet."}})},
            {"3", Chat(2, {{"role_id", "1110001"}, {"mind", "1"}, {"content", "Who is there?"}})},
            {"4", Chat(2, {{"role_id", "1110002"}, {"mind", "1"}, {"content", "Hide, hide."}})},
            {"5", Chat(2, {{"role_id", "1110001"}, {"content", "What now?"}, {"select_id", 9}})},
            {"6", Chat(0, {{"content", "Up the stairs."}, {"next_id", "8"}})},
            {"7", Chat(1, {{"content", "Out the door."}})},
            {"8", Chat(1, {{"content", "The landing is dark."}})}};
        // The key is the select_id of chat 5. Option "a" leads to chat 6, and option "b", which
        // has a price, to chat 7.
        Json selects = {{"9",
                         {{"a", {{"content", "Go and check the stairs."}, {"next_id", "6"}}},
                          {"b", {{"content", "Leave by the door."}, {"next_id", "7"}, {"price", "12"}}}}}};
        // Ash's picture files are packed in either case, so a missing head comes from his role
        // entry and not from missing files.
        return StoryDir("novel_205",
                        Merge(Chapter(0, chats, selects),
                              {{"config/story_cfg_role.json", roles.dump()},
                               {art + "body/b_01_1.png", samplegen::Art::Body("1", 0)},
                               {art + "face/neutral_1.png", samplegen::Art::Face("neutral", "1")},
                               {art + "cloth/casual_1.png", samplegen::Art::Cloth("casual", "1")},
                               {art + "hair/bob_1.png", samplegen::Art::Hair("bob", "1")},
                               {ashArt + "body/b_01_1.png", samplegen::Art::Body("1", 0)},
                               {ashArt + "face/neutral_1.png", samplegen::Art::Face("neutral", "1")},
                               {ashArt + "cloth/casual_1.png", samplegen::Art::Cloth("casual", "1")},
                               {ashArt + "hair/bob_1.png", samplegen::Art::Hair("bob", "1")}}));
    }
    // Enters story 205 and waits for its screen. The result is null when the view does not open or
    // has no reader control, and the callers assert on it.
    ChatReadControl* Enter(int overTurn = 0, bool ashDrawn = false) {
        NovelPtr novel = storytest::MakeNovel(205, NovelType::Chat, 1);
        novel->overTurn = overTurn;
        ChatNovelMgr::Inst().EnterRead(novel, Dir(ashDrawn));
        if (!env.RunUntil([] { return UIMgr::Inst().CheckViewOpen("ChatReadView"); })) return nullptr;
        gui::UIPanel* panel = UIMgr::Inst().GetView("ChatReadView");
        auto* engine = panel ? panel->Owner().GetComponent<ChatReadControl>() : nullptr;
        // Taken anew on each entry, because a reopened screen may have a new list control.
        if (engine) list = engine->chatDialogControl;
        return engine;
    }
    // Compares the latest finished chat only, so waits must follow the order of the story. An id
    // that is already the latest passes at once.
    bool WaitDone(const std::string& id) {
        return env.RunUntil([&] { return !done.empty() && done.back() == id; });
    }
    // The result tells that the tap was delivered, not that the story moved on; while a choice
    // shows, it succeeds without effect.
    bool TapList() { return gui::TestDriver::Tap("ChatReadView/dialogList"); }
    // Kind and chat id of every row, as "kind:id".
    std::vector<std::string> Rows() const {
        // Reads the control's data and not the drawn cells, so rows scrolled out of view are
        // included.
        std::vector<std::string> rows;
        for (const ChatReadItem& item : list->chatList)
            rows.push_back(std::to_string(static_cast<int>(item.type)) + ":" + item.chat->id);
        return rows;
    }
    // The rendered cell of a row (null when it is out of view).
    gui::GComponent* Cell(int item) const {
        // The list's children cover the rows in view, so each child is asked which row it shows. A
        // cell may be given to another row later, so it should be fetched again after a scroll or
        // a new rendering.
        gui::GList* view = list->dialogList;
        for (int i = 0; i < view->NumChildren(); ++i)
            if (view->ChildIndexToItemIndex(i) == item)
                return dynamic_cast<gui::GComponent*>(view->GetChildAt(i));
        return nullptr;
    }
    gui::GTextField* Content(int item) const {
        gui::GComponent* cell = Cell(item);
        return cell ? cell->GetChild<gui::GTextField>("contentTxt") : nullptr;
    }

    // Belongs to the open view, not to the fixture, and is valid only while that view is open.
    ChatReadDialogControl* list = nullptr;
    std::vector<std::string> done;
    SDL_Surface* shot = nullptr;
};

TEST_F(ChatReadViewTest, RowsFollowTypeRoleAndThoughtWithASpacerBeforeEveryChatButTheFirst) {
    ASSERT_TRUE(Enter() && list && WaitDone("1"));
    EXPECT_EQ(Rows(), std::vector<std::string>{"2:1"}) << "the first chat of an empty list has no spacer";
    for (const char* id : {"2", "3", "4"}) {
        ASSERT_TRUE(TapList());
        ASSERT_TRUE(WaitDone(id));
    }
    EXPECT_TRUE(env.Log().Contains("ShowToastIfNeed    Keep quiet.")) << "leaving chat 2 shows its toast";
    // The kinds, as the rows here and in the choice test show, are 0 for another role's speech, 1
    // for the leading role's, 2 for centre text, 3 for an option and 4 for a spacer. Each chat
    // after the first adds a spacer and its own row under the same id, so four chats give 1 + 3 *
    // 2 = 7 rows.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"2:1", "4:2", "1:2", "4:3", "1:3", "4:4", "0:4"}));
    env.RunFrames(2);
    struct Case {
        int row;
        const char* text;
        bool mind;
        bool italic;
    } cases[] = {{2, "I hear steps.", false, false},
                 {4, "Who is there?", true, true},
                 {6, "Hide, hide.", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        gui::GTextField* text = Content(c.row);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->Text(), c.text);
        EXPECT_EQ(text->Style().italic, c.italic);
        gui::GObject* mind = Cell(c.row)->GetChild("mind");
        // A cell without the marker counts the same as one whose marker is hidden.
        EXPECT_EQ(mind && mind->Visible(), c.mind) << "only the leading role's thought has the marker";
    }
    EXPECT_EQ(Cell(6)->GetChild<gui::GTextField>("nameTxt")->Text(), "Ash");
    EXPECT_EQ(Cell(1)->Height(), 60) << "a spacer row";
    gui::GTextField* centre = Content(0);
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->FontSize(), 50);
    EXPECT_EQ(centre->GetColor(), (gui::Color{102, 102, 102, 255}));
}

// Follows one choice from its arrival to the chat it leads to. The early part checks rows and
// taps, the middle part the timing of the options, and the last part what a tap on an option
// stores and removes.
TEST_F(ChatReadViewTest, AChoiceComesInStepByStepTakesNoListTapsAndItsTapClearsItAndStoresTheNextId) {
    ChatReadControl* engine = Enter();
    ASSERT_TRUE(engine && WaitDone("1"));
    for (const char* id : {"2", "3", "4", "5"}) {
        ASSERT_TRUE(TapList());
        ASSERT_TRUE(WaitDone(id));
    }
    const auto before = Rows();
    // Seven rows up to chat 4, then a spacer, the question and two options for chat 5.
    ASSERT_EQ(before.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(before.end() - 4, before.end()),
              (std::vector<std::string>{"4:5", "2:5", "3:5", "3:5"}))
        << "a speech line with a choice is a centre row followed by its options";
    // This flag is what keeps list taps from moving the story on while an option is still to be
    // picked.
    EXPECT_FALSE(list->canGoOn);
    ASSERT_TRUE(TapList());
    // Half a second passes before the check, so that a chat started by the tap would have had time
    // to show up in the done list.
    env.RunSeconds(0.5);
    EXPECT_EQ(done.back(), "5") << "a tap on the list while a choice shows does nothing";

    env.RunFrames(1);
    ASSERT_TRUE(Content(8));
    // The question has its own, darker grey; plain centre text uses 102 in each channel.
    EXPECT_EQ(Content(8)->GetColor(), (gui::Color{59, 59, 59, 255}));
    gui::GComponent* first = Cell(9);
    gui::GComponent* second = Cell(10);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->Touchable());
    EXPECT_EQ(Content(10)->Text(), "Leave by the door.");
    // Once settled, a re-render shows the timing from a known start.
    env.RunSeconds(1);
    // Setting the same number of rows renders them again, which restarts the options' entrance at
    // this moment. The cells are fetched again after it, as rows may have changed cells.
    list->dialogList->SetNumItems(static_cast<int>(list->chatList.size()));
    first = Cell(9);
    second = Cell(10);
    ASSERT_TRUE(first && second);
    // At 0.15 s the first option, due at 0.1 s, has begun to appear, and the second, due at 0.2 s,
    // is still invisible at its normal size.
    env.RunSeconds(0.15);
    EXPECT_GT(first->Alpha(), 0.05f) << "the first option grows after 0.1 s";
    EXPECT_LT(second->Alpha(), 0.01f) << "the second waits 0.2 s";
    EXPECT_FLOAT_EQ(second->ScaleX(), 1);
    // Now 0.5 s in, the second option has been growing for 0.3 s and must be near its peak of
    // 1.15. Another 0.5 s later both have settled.
    env.RunSeconds(0.35);
    EXPECT_GT(second->ScaleX(), 1.05f) << "growing to 1.15";
    env.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(first->Alpha(), 1);
    EXPECT_NEAR(second->ScaleX(), 1, 1e-3) << "settled back to 1";

    ASSERT_TRUE(gui::TestDriver::Tap(first));
    // Halfway through the 0.5 s growth, so the scale must lie strictly between its start at 1 and
    // its end at 1.1.
    env.RunSeconds(0.25);
    EXPECT_GT(first->ScaleX(), 1.01f);
    EXPECT_LT(first->ScaleX(), 1.1f) << "growing to 1.1 over 0.5 s";
    // The next id is stored by the tap itself, before chat 6 has come in. The 5 in the key is the
    // chat with the choice, and the value is the next_id of option "a".
    EXPECT_EQ(LocalStorage::GetString("chat_novel_205_select_nextId_5"), "6")
        << "keyed by the chat of the choice";
    ASSERT_TRUE(WaitDone("6"));
    // Type 0 is reported as an error, yet the chat is still shown, as the centre row "2:6" in the
    // list below.
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "配了类型： 0"))
        << "an intro is not a chat-story type";
    env.RunSeconds(0.3);
    // Four of the eleven rows go, and a spacer and chat 6 come in, which leaves nine.
    std::vector<std::string> expect(before.begin(), before.end() - 4);
    expect.insert(expect.end(), {"4:6", "2:6"});
    EXPECT_EQ(Rows(), expect) << "the question, its spacer and its options are gone";
}

// The next chat follows a tapped option only after its 0.5 s growth, and a second tap in that time
// must not select again. So both rows have to lose their handlers at once and stay without them if
// the list is rendered meanwhile.
TEST_F(ChatReadViewTest, ATapOnOneOptionRowLeavesNoRowOfThatChoiceLive) {
    ChatReadControl* engine = Enter();
    ASSERT_TRUE(engine && WaitDone("1"));
    for (const char* id : {"2", "3", "4", "5"}) {
        ASSERT_TRUE(TapList());
        ASSERT_TRUE(WaitDone(id));
    }
    // Lets the options finish coming in, so that the tap lands on settled rows.
    env.RunSeconds(1.5);
    std::vector<std::string> taken;
    // Registered under the local list's address, apart from the fixture's own handler, so that it
    // can be removed before the list goes out of scope.
    engine::EventBus::Inst().Register<ReadOptionSelectedEvent>(
        &taken, [&](const ReadOptionSelectedEvent& e) { taken.push_back(e.option.key); });
    gui::GComponent* first = Cell(9);
    gui::GComponent* second = Cell(10);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(gui::TestDriver::Tap(first));
    // Checked with no frame run since the tap, so the row must have been switched off by the tap
    // itself.
    EXPECT_FALSE(second->Touchable()) << "the other row of the choice is done with too";
    EXPECT_TRUE(second->onClick.IsEmpty());
    // A re-render inside the 0.5 s brings no handler back.
    list->dialogList->SetNumItems(static_cast<int>(list->chatList.size()));
    // The cell is fetched again, because the new rendering may have put the option in another one.
    ASSERT_TRUE(Cell(10));
    EXPECT_FALSE(Cell(10)->Touchable());
    EXPECT_TRUE(Cell(10)->onClick.IsEmpty());
    EXPECT_EQ(taken, std::vector<std::string>{"a"});
    engine::EventBus::Inst().UnregisterAll(&taken);
    ASSERT_TRUE(WaitDone("6"));
}

// On entry at a saved chat, the list is rebuilt from the chats before it. Chat 5 leaves no rows at
// all, just as after its choice was made by hand, so both ways lead to the same nine rows at chat
// 6.
TEST_F(ChatReadViewTest, ReopenedMidChapterTheEarlierChatsShowWithoutTheirChoicesScrolledDown) {
    struct Case {
        const char* saved;
        std::vector<std::string> rows;
    } cases[] = {
        {"3", {"2:1", "4:2", "1:2", "4:3", "1:3"}},
        // Chat 5 carried the choice: its question and options stay out.
        {"6", {"2:1", "4:2", "1:2", "4:3", "1:3", "4:4", "0:4", "4:6", "2:6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        UIMgr::Inst().CloseAllView();
        env.RunFrames(2);
        // Emptied before reentry, or the wait could be met by a chat finished in the previous
        // round.
        done.clear();
        // Stored before entering, since this id decides where the reader starts.
        LocalStorage::SetString(LocalStorageKeys::GetChatIdKey(205), c.saved);
        ASSERT_TRUE(Enter() && list && WaitDone(c.saved));
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_TRUE(list->isAddHistroyChats);
        env.RunFrames(2);
        // A row out of view has no cell, so finding the last row's cell proves the list was
        // scrolled down.
        EXPECT_TRUE(Cell(static_cast<int>(c.rows.size()) - 1)) << "the list is scrolled to the current chat";
    }
}

// The replay begins while the list already counts its history as added. With one row left, the old
// chats are neither kept nor rebuilt, and the first chat has no spacer because the list was empty
// again.
TEST_F(ChatReadViewTest, AReplayEmptiesTheListAndStartsAgainWithoutAHistory) {
    ChatReadControl* engine = Enter();
    ASSERT_TRUE(engine && WaitDone("1"));
    ASSERT_TRUE(TapList());
    ASSERT_TRUE(WaitDone("2"));
    EXPECT_TRUE(list->isAddHistroyChats);
    engine::EventBus::Inst().Send(ReadReplayGameEvent{});
    // Two chats were finished before the replay, so a third entry can only come from it.
    ASSERT_TRUE(env.RunUntil([&] { return done.size() >= 3; }));
    EXPECT_EQ(Rows().size(), 1u) << "only the chat started again, no rebuilt history";
}

// A story whose other roles face the other way mirrors their heads in place,
// beside their bubbles, not past the row's edge.
TEST_F(ChatReadViewTest, AMirroredHeadStaysInItsPlaceBesideTheBubble) {
    // The story's turn setting of 1 is what mirrors the other role's head, and Ash needs his
    // pictures here to have a head at all.
    ASSERT_TRUE(Enter(1, true) && WaitDone("1"));
    for (const char* id : {"2", "3", "4", "5"}) {
        ASSERT_TRUE(TapList());
        ASSERT_TRUE(WaitDone(id));
    }
    int checked = 0, mirrored = 0;
    for (int i = 0; i < list->dialogList->NumChildren(); ++i) {
        auto* row = dynamic_cast<gui::GComponent*>(list->dialogList->GetChildAt(i));
        gui::GObject* head = row ? row->GetChild("headIcon") : nullptr;
        if (!head || !head->Visible()) continue;
        // Two opposite corners are mapped to the screen. On a mirrored head the second lands left
        // of the first, so the smaller x is the visible left edge either way.
        const gui::Vec2 a = head->LocalToGlobal(gui::Vec2{0, 0});
        const gui::Vec2 b = head->LocalToGlobal(gui::Vec2{head->Width(), head->Height()});
        const gui::Vec2 rowAt = row->LocalToGlobal(gui::Vec2{0, 0});
        SCOPED_TRACE("row " + std::to_string(i) + (head->ScaleX() < 0 ? ", mirrored" : ""));
        // A head 80 wide at x 20 that flipped about its own left edge would reach from -60 to 20
        // and fail here, while one mirrored in place still starts at 20.
        EXPECT_NEAR(std::min(a.x, b.x) - rowAt.x, head->X(), 0.5) << "where the layout puts it";
        ++checked;
        mirrored += head->ScaleX() < 0;
    }
    // Without these counts the loop would pass even if no head, or no mirrored head, had been in
    // view.
    EXPECT_GT(checked, 0);
    EXPECT_GT(mirrored, 0) << "Ash, not the leading role, faces the other way";
}

TEST_F(ChatReadViewTest, ScreenshotShowsTheTitleBubblesWithHeadsCentreTextAndOptions) {
    ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
    gui::SdlDisplay display;
    ASSERT_TRUE(display.OpenOffscreen());
    // Gives the resource cache real loaders for this test so that pictures are loaded and drawn;
    // it is reset once the screen has settled.
    ResCacheMgrBase::SetLoaderAllocator([] { return ResLoader::Allocate(); });
    ASSERT_TRUE(Enter() && WaitDone("1"));
    auto* title = gui::TestDriver::Find("ChatReadView/titleTxt");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Text(), "Story 205") << "the header names the story";
    for (const char* id : {"2", "3", "4", "5"}) {
        ASSERT_TRUE(TapList());
        ASSERT_TRUE(WaitDone(id));
    }
    env.RunSeconds(2.5);  // past chat 2's toast
    ResCacheMgrBase::SetLoaderAllocator(nullptr);
    const std::string path = env.DataDir() + "/chat_read_view.png";
    ASSERT_TRUE(display.SaveScreenshot(path));
    if (const char* keep = std::getenv("QM_SCREENSHOT_DIR"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "chat_read_view.png",
                                   std::filesystem::copy_options::overwrite_existing);
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // Four bytes per pixel in red, green, blue, alpha order, as the pixel lookup below expects.
    shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(shot->w, 750);
    ASSERT_EQ(shot->h, 1334);
    // Counts the pixels that differ at all from the rectangle's top-left one. Red, green and blue
    // are packed into one number and alpha is left out, so a single step in one channel is enough.
    auto varied = [&](int x, int y, int w, int h) {
        auto at = [&](int i, int j) {
            const auto* p = static_cast<const Uint8*>(shot->pixels) + j * shot->pitch + i * 4;
            return p[0] * 65536 + p[1] * 256 + p[2];
        };
        const int firstPixel = at(x, y);
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) n += at(i, j) != firstPixel;
        return n;
    };
    EXPECT_GT(varied(20, 56, 80, 80), 200) << "the return button";
    // The limits are floors for how much is drawn in an area; the texts themselves are checked in
    // the other tests.
    EXPECT_GT(varied(0, 160, 750, 1160), 20000) << "the thread";
    EXPECT_GT(varied(180, 70, 390, 60), 800) << "the story's title in the header";
    // Wren's rows carry her head at the right edge; Ash, without pictures, has none.
    int heads = 0, headless = 0;
    for (int i = 0; i < list->dialogList->NumChildren(); ++i) {
        auto* row = dynamic_cast<gui::GComponent*>(list->dialogList->GetChildAt(i));
        gui::GObject* head = row ? row->GetChild("headIcon") : nullptr;
        // Spacers, centre text and options have no head part and are passed over, so the counts
        // cover speech bubbles only. Chat 5 is Wren's line too, but its choice makes it a centre
        // row, which leaves her chats 2 and 3.
        if (!head) continue;
        (head->Visible() ? heads : headless) += 1;
    }
    EXPECT_EQ(heads, 2) << "Wren's two lines";
    EXPECT_EQ(headless, 1) << "Ash's line";
    EXPECT_GT(varied(640, 440, 84, 84), 1500) << "Wren's head beside her first bubble";
}

}  // namespace
