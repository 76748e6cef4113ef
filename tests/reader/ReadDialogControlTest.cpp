// The dialog control's choices between two lines: which shown box stays and
// which exits (and how long the clearing waits), and which box a line opens
// and whether it plays its opening.
#include "ReaderTestSupport.h"
#include "engine/Clock.h"
#include "reader/ReadMessageDialog.h"
#include "reader/ReadNameInputDialog.h"
#include "reader/ReadPhoneDialog.h"
#include "reader/ReadRoleDialog.h"
#include "reader/ReadRoleSelectDialog.h"
#include "reader/ReadShowDialog.h"

namespace {

using readertest::Chat;
using readertest::Json;

// The list is static, so it lasts across tests in the same run; whoever compares it must clear it
// just before the step being measured.
std::vector<std::string>& Notes() {
    static std::vector<std::string> notes;
    return notes;
}

// Derives from a real box, so the control gets its normal behaviour, and writes down two of its
// calls by name. Comparing the list with expected strings checks which calls came, how often and
// in what order.
template <class Box>
class NotedBox : public Box {
public:
    // The name is kept here and the remaining arguments go on to the box's own constructor.
    // Virtual calls made inside that constructor would not reach the overrides below, so building
    // a box leaves no notes.
    template <class... Args>
    explicit NotedBox(std::string name, Args&&... args)
        : Box(std::forward<Args>(args)...), name(std::move(name)) {}
    void Exit() override {
        Notes().push_back("exit " + name);
        Box::Exit();
    }
    void OnLoad() override {
        Notes().push_back("open " + name);
        Box::OnLoad();
    }
    std::string name;
};

// Unlike the other noted calls, this one doesn't forward: it stands in for the talker change and
// answers a fixed 0.25 s. That differs from the 0.3 s of a full exit, so the measured time shows
// which of the two waits the control took.
class NotedPhone : public NotedBox<ReadPhoneDialog> {
public:
    using NotedBox::NotedBox;
    float ExitTalkingDialog(const ChapterChatPtr&) override {
        Notes().push_back("talker leaves");
        return 0.25f;
    }
};

// The real control with boxes that note their exits and openings.
class NotedDialogControl : public ReadDialogControl {
public:
    // The base Init runs first; the assignments then destroy whatever it put in these six pointers
    // and leave the noting boxes in place. In the opposite order, the base could overwrite them
    // and the notes would stay empty.
    void Init() override {
        ReadDialogControl::Init();
        gui::UIPanel* panel = Owner().GetComponent<gui::UIPanel>();
        centerDialog = std::make_unique<NotedBox<ReadCenterDialog>>("center", panel);
        introDialog = std::make_unique<NotedBox<ReadIntroDialog>>("intro", panel);
        leftDialog = std::make_unique<NotedBox<ReadRoleDialog>>("left", panel, "LeftDialog");
        rightDialog = std::make_unique<NotedBox<ReadRoleDialog>>("right", panel, "RightDialog");
        messageDialog = std::make_unique<NotedBox<ReadMessageDialog>>("message", panel);
        phoneDialog = std::make_unique<NotedPhone>("phone", panel);
    }
};

// In the cases below, a spoken line of the lead opens the left box, and one of either other role
// the right box. Two other roles are needed to test a change of speaker inside the same box.
constexpr const char* LEAD = "1110001";
constexpr const char* ORRIN = "1110002";
constexpr const char* MARA = "1110003";

// The static counter gives every line its own id (t1, t2 and so on), so two lines never look the
// same by id. The content defaults to some text because a line without any opens no box.
ChapterChatPtr Line(int type, const std::string& role = "", int bgAround = 0,
                    const std::string& content = "Words.") {
    static int ids = 0;
    auto chat = std::make_shared<ChapterChat>();
    chat->id = "t" + std::to_string(++ids);
    chat->chatType = type;
    chat->roleId = role;
    chat->sceneBgAround = bgAround;
    chat->content = content;
    return chat;
}

class ReadDialogControlTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // Registered after the base SetUp under the name of the real control, so the reader opened
        // by the test builds the noting one.
        ViewFactory::Register<NotedDialogControl>("ReadDialogControl");
        Notes().clear();
    }
    void TearDown() override {
        // Registers the reader's own controls again, so the noting control doesn't stay behind for
        // tests that run later.
        readertest::RegisterReader();
        ReaderTest::TearDown();
    }
    // Brings the reader to a staged intro line, which leaves the intro box as the one loaded last,
    // and drops the notes of getting there. Returns null when the reader doesn't open or the line
    // isn't done, so callers must assert on the result.
    ReadDialogControl* Open() {
        Json chats = {{"1", Chat(0, {{"content", "Chapter 1"}})}};
        ReadMainControl* engine = Enter(storytest::MakeNovel(74), StoryDir("novel_74", Chapter(0, chats)));
        if (!engine || !WaitDone("1")) return nullptr;
        Notes().clear();
        return engine->dialogControl;
    }
    // Runs a routine to its end; the virtual seconds it took.
    double Run(engine::Routine routine) {
        bool ended = false;
        const double start = engine::Clock::Get().MonotonicSeconds();
        // The lambda captures nothing and takes the routine and the flag as parameters. Parameters
        // live in the coroutine's frame, while captures would die with the temporary lambda at the
        // end of this statement, before the routine resumes.
        engine::Routines::Start(this, [](engine::Routine r, bool* done) -> engine::Routine {
            co_await std::move(r);
            *done = true;
        }(std::move(routine), &ended));
        EXPECT_TRUE(env.RunUntil([&] { return ended; }, 600));
        return engine::Clock::Get().MonotonicSeconds() - start;
    }
};

TEST_F(ReadDialogControlTest, TheShownBoxStaysOrExitsByTheNextLine) {
    ReadDialogControl* control = Open();
    ASSERT_TRUE(control);
    // The values index the boxes array in the loop below, so both must keep the same order. SPEECH
    // stands for the right box.
    enum Shown { INTRO, CENTER, SPEECH, MESSAGE, PHONE };
    struct Case {
        const char* name;
        Shown shown;
        std::string shownRole;
        ChapterChatPtr next;
        std::vector<std::string> notes;
        double seconds;
    } cases[] = {
        {"intro after intro", INTRO, "", Line(0), {}, 0},
        {"narration after intro", INTRO, "", Line(1), {"exit intro"}, 0.3},
        {"narration after narration", CENTER, "", Line(1), {"exit center"}, 0.3},
        {"same role speaks again", SPEECH, ORRIN, Line(2, ORRIN), {}, 0},
        {"same role after a background pan", SPEECH, ORRIN, Line(2, ORRIN, 1), {"exit right"}, 0.3},
        {"another role speaks", SPEECH, ORRIN, Line(2, MARA), {"exit right"}, 0.3},
        {"the lead answers", SPEECH, ORRIN, Line(2, LEAD), {"exit right"}, 0.3},
        {"speech without a role", SPEECH, "", Line(2, ""), {"exit right"}, 0.3},
        {"message after message", MESSAGE, "", Line(7, MARA), {}, 0},
        {"phone after message", MESSAGE, "", Line(6, MARA), {"exit message"}, 0.3},
        {"phone after phone", PHONE, "", Line(6, MARA), {"talker leaves"}, 0.25},
        {"phone after narration", CENTER, "", Line(6, MARA), {"exit center"}, 0.3},
        {"message after speech", SPEECH, ORRIN, Line(7, ORRIN), {"exit right"}, 0.3},
    };
    const double frame = 1.0 / 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadBaseDialog* boxes[] = {control->introDialog.get(), control->centerDialog.get(),
                                   control->rightDialog.get(), control->messageDialog.get(),
                                   control->phoneDialog.get()};
        ReadBaseDialog* shown = boxes[c.shown];
        // Only the speech box gets a spoken line; the other four all hold a type 1 line. A phone
        // line after the message box and after the phone box must still give different results, so
        // the choice has to come from the box itself.
        shown->chat = Line(c.shown == SPEECH ? 2 : 1, c.shownRole);
        control->nowDialog = shown;
        Notes().clear();
        const double seconds = Run(control->ClearDialog(c.next));
        EXPECT_EQ(Notes(), c.notes);
        // The wait ends on a frame, so it may run up to two frames over: 0.3 s passes up to about
        // 0.333 s. The tiny addend absorbs rounding in the clock's sums.
        EXPECT_GE(seconds + 1e-6, c.seconds);
        EXPECT_LE(seconds, c.seconds + 2 * frame);
        EXPECT_EQ(control->nowDialog, shown) << "an exited box stays the one loaded last";
    }
    // Nothing to clear: no next line (the end page), or no box yet.
    Notes().clear();
    // The right box of the last case is still the loaded one here, so it is the missing next line
    // alone that makes this return at once.
    EXPECT_LE(Run(control->ClearDialog(nullptr)), frame);
    control->nowDialog = nullptr;
    EXPECT_LE(Run(control->ClearDialog(Line(1))), frame);
    EXPECT_TRUE(Notes().empty());
    EXPECT_TRUE(control->IsCurrentDialogFinish()) << "no box: a tap may go on";
}

TEST_F(ReadDialogControlTest, ALineOpensItsBoxAndOnlyAKeptBoxSkipsTheOpening) {
    ReadDialogControl* control = Open();
    ASSERT_TRUE(control);
    ASSERT_EQ(control->nowDialog, control->introDialog.get());
    // The cases form a chain, each starting from the box and line the one before it left: the
    // second ORRIN line skips the opening only because the first came just before. LoadDialog runs
    // without ClearDialog, so no exit is expected in the notes.
    struct Case {
        const char* name;
        ChapterChatPtr line;
        ReadBaseDialog* box;
        std::vector<std::string> notes;
    } cases[] = {
        {"a second intro stays without opening", Line(0), control->introDialog.get(), {}},
        {"narration pops open", Line(1), control->centerDialog.get(), {"open center"}},
        {"a narration again pops open again", Line(1), control->centerDialog.get(), {"open center"}},
        {"another role speaks on the right", Line(2, ORRIN), control->rightDialog.get(), {"open right"}},
        {"the same role again: no opening", Line(2, ORRIN), control->rightDialog.get(), {}},
        {"a third role: the right box opens again",
         Line(2, MARA),
         control->rightDialog.get(),
         {"open right"}},
        {"the lead speaks on the left", Line(2, LEAD), control->leftDialog.get(), {"open left"}},
        {"a message opens the thread", Line(7, MARA), control->messageDialog.get(), {"open message"}},
        {"a phone call", Line(6, MARA), control->phoneDialog.get(), {"open phone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notes().clear();
        Run(control->LoadDialog(c.line));
        EXPECT_EQ(control->nowDialog, c.box);
        EXPECT_EQ(Notes(), c.notes);
        // Shared pointers compare by address, so the box must hold this very line and not an equal
        // copy.
        EXPECT_EQ(c.box->chat, c.line);
    }
    // Shown nothing: a narration without text, and a line of a type without a box.
    ReadBaseDialog* last = control->nowDialog;
    for (const ChapterChatPtr& line : {Line(1, "", 0, ""), Line(0, "", 0, ""), Line(2, ORRIN, 0, "")}) {
        Run(control->LoadDialog(line));
        EXPECT_EQ(control->nowDialog, last);
    }
    // A type without a box leaves the loaded box alone too, but also writes an error that carries
    // the type number.
    Run(control->LoadDialog(Line(5)));
    EXPECT_EQ(control->nowDialog, last);
    EXPECT_TRUE(env.Log().Contains("无法获取类型为 5 的相关界面"));
}

TEST_F(ReadDialogControlTest, TheSameRoleAfterABackgroundPanIsShownAgainAfterItsExit) {
    Json chats = {
        {"1", Chat(2, {{"content", "Storms come here."}, {"role_id", ORRIN}})},
        {"2", Chat(2, {{"content", "Like that one."}, {"role_id", ORRIN}, {"scene_bg_around", 1}})}};
    ReadMainControl* engine = Enter(storytest::MakeNovel(75), StoryDir("novel_75", Chapter(0, chats)));
    ASSERT_TRUE(engine && WaitDone("1"));
    ReadRoleDialog* right = engine->dialogControl->rightDialog.get();
    // Completes the typing, so the tap below walks on instead of only finishing the text.
    right->FinishShowContent();
    Notes().clear();
    ASSERT_TRUE(Tap());
    ASSERT_TRUE(WaitDone("2"));
    EXPECT_EQ(Notes(), (std::vector<std::string>{"exit right"})) << "exits, then shows again without opening";
    // Longer than the 0.3 s exit, so anything the exit does at its end has happened before the box
    // is checked.
    env.RunSeconds(0.5);
    ASSERT_TRUE(right->dialogUI);
    EXPECT_TRUE(right->dialogUI->Visible()) << "the exit's end must not hide the new line";
    EXPECT_FLOAT_EQ(right->dialogUI->Alpha(), 1);
}

}  // namespace
