// The name box on the reading screen: its title and suggestion per role,
// the checks in order, the stored name and one finish per line.
#include "ReaderTestSupport.h"
#include "gui/GTextInput.h"
#include "reader/ReadNameInputDialog.h"
#include "storage/LocalStorage.h"
#include "story/RoleMgr.h"

namespace {

using readertest::Chat;
using readertest::Json;

// The names serve twice: as the suggestion for the role itself and as names taken by others when
// another role is being named. The gender decides between "His" and "Her" for roles other than the
// lead.
const Json ROLES = {{"1110001", {{"name", "Wren"}, {"gender", "female"}}},
                    {"1110002", {{"name", "Orrin"}, {"gender", "male"}}},
                    {"1110003", {{"name", "Mara"}, {"gender", "female"}}}};

class ReadNameInputDialogTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        engine::EventBus::Inst().Register<ReadNameInputFinishEvent>(
            this, [this](const ReadNameInputFinishEvent&) { ++finished; });
    }
    // A name line for `roleId` with `content`, then a line naming the role.
    ReadNameInputDialog* OpenName(int novelId, const std::string& roleId, const std::string& content = "") {
        Json chats = {{"1", Chat(4, {{"role_id", roleId}, {"content", content}})},
                      {"2", Chat(1, {{"content", "Hello, [" + roleId + "]."}})}};
        auto files = Merge(Chapter(0, chats), {{"config/story_cfg_role.json", ROLES.dump()}});
        ReadMainControl* engine =
            Enter(storytest::MakeNovel(novelId), StoryDir("novel_" + std::to_string(novelId), files));
        // Null covers both a screen that did not open and a name line that never came up, so
        // callers assert on the box before they use it.
        if (!engine || !WaitDone("1")) return nullptr;
        return engine->dialogControl->inputDialog.get();
    }
    static void Type(ReadNameInputDialog* box, const std::string& name) { box->nameInputTxt->SetText(name); }
    static bool Confirm(ReadNameInputDialog* box) { return gui::TestDriver::Tap(box->confirmBtn); }

    // Counts finish events and not taps, which lets a test tell one finish from two on the same
    // line.
    int finished = 0;
};

// An empty `content` makes the box fall back to the configured name; a filled one takes precedence
// over it.
struct TitleCase {
    const char* label;
    std::string roleId;
    std::string content;
    std::string title;
    std::string suggestion;
};

class ReadNameTitleTest : public ReadNameInputDialogTest, public testing::WithParamInterface<TitleCase> {};

INSTANTIATE_TEST_SUITE_P(
    Titles, ReadNameTitleTest,
    testing::Values(TitleCase{"LeadingRole", "1110001", "", "Select Your Name.", "Wren"},
                    TitleCase{"ManWithASuggestion", "1110002", "Tam", "Select His Name.", "Tam"},
                    TitleCase{"Woman", "1110003", "", "Select Her Name.", "Mara"},
                    // No configuration: "Her" and nothing suggested, no crash.
                    TitleCase{"UnknownRole", "1119999", "", "Select Her Name.", ""}),
    [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.label); });

// For the man, the content "Tam" wins over the configured "Orrin". For the woman, the empty
// content leaves "Mara". The suggestion is also kept in `defaultName`, apart from the input, so it
// survives typing.
TEST_P(ReadNameTitleTest, TheTitleFollowsTheRoleAndTheInputHoldsTheContentOrTheConfiguredName) {
    const TitleCase& c = GetParam();
    ReadNameInputDialog* box = OpenName(110, c.roleId, c.content);
    ASSERT_TRUE(box && box->nameInputTxt && box->selectTitleTxt && box->invalidMsgTxt);
    EXPECT_EQ(box->selectTitleTxt->Text(), c.title);
    EXPECT_EQ(box->nameInputTxt->Text(), c.suggestion);
    EXPECT_EQ(box->defaultName, c.suggestion);
    EXPECT_EQ(box->invalidMsgTxt->Text(), "");
}

// An empty `refusal` means the name is accepted, and the test chooses its expectations by that.
struct NameCase {
    const char* label;
    std::string name;
    std::string refusal;
};

class ReadNameCheckTest : public ReadNameInputDialogTest, public testing::WithParamInterface<NameCase> {};

// The leading role's suggestion is "Wren"; other roles are Orrin and Mara.
INSTANTIATE_TEST_SUITE_P(
    Names, ReadNameCheckTest,
    testing::Values(NameCase{"Empty", "", ReadNameInputDialog::EMPTY_NAME},
                    NameCase{"Space", "Ann Lee", ReadNameInputDialog::SPECIAL_CHAR},
                    NameCase{"Hyphen", "Ann-Lee", ReadNameInputDialog::SPECIAL_CHAR},
                    NameCase{"AccentedLetter", "Zo\xC3\xAB", ReadNameInputDialog::SPECIAL_CHAR},
                    NameCase{"Underscore", "Ann_1", ""},
                    NameCase{"SuggestionInOtherCase", "WREN", ReadNameInputDialog::TAKEN_NAME},
                    NameCase{"TheSuggestion", "Wren", ""},
                    NameCase{"AnotherRolesName", "mara", ReadNameInputDialog::TAKEN_NAME},
                    NameCase{"TrailingNewline", "Ann\n", ReadNameInputDialog::SPECIAL_CHAR}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// Taken names are compared without regard to case, yet the exact suggestion passes: "WREN" is
// refused, "Wren" is stored, and "mara" clashes with Mara. Underscore and digit are allowed, while
// a space, a hyphen, an accented letter or a trailing newline is refused.
TEST_P(ReadNameCheckTest, AConfirmedNameIsCheckedThenStoredAndAnnounced) {
    const NameCase& c = GetParam();
    ReadNameInputDialog* box = OpenName(111, "1110001");
    ASSERT_TRUE(box);
    Type(box, c.name);
    ASSERT_TRUE(Confirm(box));
    EXPECT_EQ(box->invalidMsgTxt->Text(), c.refusal);
    // The key joins story id and role id, so it must follow the 111 and the role passed to
    // OpenName. A refused name leaves nothing under it and sends no finish event.
    const std::string stored = LocalStorage::GetString("novel_111_role_1110001_name");
    if (c.refusal.empty()) {
        EXPECT_EQ(stored, c.name);
        EXPECT_EQ(finished, 1);
    } else {
        EXPECT_EQ(stored, "");
        EXPECT_EQ(finished, 0);
        EXPECT_EQ(box->nameInputTxt->Text(), c.name) << "the input stays as typed";
    }
}

// "Orrin" belongs to another role and is refused, and the message must vanish once "Ada" is
// accepted. The second confirm calls the handler directly, so the guard against finishing twice
// has to sit in the dialog and not in the button.
TEST_F(ReadNameInputDialogTest, ARefusedThenAcceptedNameShowsInTheNextLineAndConfirmsOnce) {
    ReadNameInputDialog* box = OpenName(112, "1110001");
    ASSERT_TRUE(box);
    Type(box, "Orrin");
    ASSERT_TRUE(Confirm(box));
    EXPECT_EQ(box->invalidMsgTxt->Text(), "Please try another name.");
    Type(box, "Ada");
    ASSERT_TRUE(Confirm(box));
    EXPECT_EQ(box->invalidMsgTxt->Text(), "");
    box->OnClickConfirmBtn();  // a second confirm on the same line
    EXPECT_EQ(finished, 1);
    ASSERT_TRUE(WaitDone("2"));
    EXPECT_EQ(RoleMgr::Inst().GetRoleName("1110001"), "Ada");
    // Gives the line time to type out, because the check compares the whole text.
    env.RunSeconds(2);
    EXPECT_EQ(gui::TestDriver::Find("ReadView/CenterDialogNode/CenterDialog/contentTxt")->Text(),
              "Hello, Ada.");
}

TEST_F(ReadNameInputDialogTest, TheTemplateCapsTheInputAtTwentyGlyphs) {
    ReadNameInputDialog* box = OpenName(113, "1110001");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->nameInputTxt->MaxLength(), 20);
    // The box opens with "Wren" in it, and those four glyphs would count towards the cap. Emptied
    // first, the 26 letters are cut after the twentieth, "t".
    Type(box, "");
    box->nameInputTxt->InsertText("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(box->nameInputTxt->Text(), "abcdefghijklmnopqrst");
}

}  // namespace
