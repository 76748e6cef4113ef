// The reader engine on a small chapter: the opening from black, the walk's
// event order, taps while staging and typing, toasts on the way out, the
// option's delayed walk and its cancellation by a replay.
#include "ReaderTestSupport.h"
#include "gui/GTextField.h"
#include "model/AccountEvents.h"
#include "reader/ReadShowDialog.h"

namespace {

using readertest::Chat;
using readertest::Json;

class ReadMainControlTest : public readertest::ReaderTest {
protected:
    // An option leading on to chat "2".
    static ChapterSelect Next() {
        ChapterSelect option;
        option.key = "a";
        option.content = "On";
        option.nextId = "2";
        return option;
    }
    std::string Dir(int id = 71) {
        Json chats = {{"1", Chat(0, {{"content", "Chapter 1: Arrival"}})},
                      {"2", Chat(1, {{"content", "The ferry groans."}, {"toast", "Mind the gap."}})},
                      {"3", Chat(1, {{"content", "Choose."}, {"select_id", 9}})},
                      {"4", Chat(1, {{"content", "Left it is."}})},
                      {"5", Chat(1, {{"content", "Right it is."}})}};
        Json selects = {{"9",
                         {{"a", {{"content", "Left"}, {"next_id", "4"}}},
                          {"b", {{"content", "Right"}, {"next_id", "5"}}}}}};
        return StoryDir("novel_" + std::to_string(id), Chapter(0, chats, selects));
    }
    // Goes straight through the view, so the reader must already be open.
    ReadMaskControl* Mask() {
        return UIMgr::Inst().GetView("ReadView")->Owner().GetComponent<ReadMaskControl>();
    }
    // A missing text object gives a marker instead of an empty string, so a failed comparison
    // shows whether the box lacks its text or the text is blank.
    std::string Content(const char* box) {
        gui::GObject* text = gui::TestDriver::Find(std::string("ReadView/") + box + "/contentTxt");
        return text ? text->Text() : "(none)";
    }
};

TEST_F(ReadMainControlTest, OpensFromBlackTypesTheIntroAndWalksOnTwoTaps) {
    ReadMainControl* engine = Enter(storytest::MakeNovel(71), Dir());
    ASSERT_TRUE(engine);
    ReadMaskControl* mask = Mask();
    ASSERT_TRUE(mask && mask->fullMask);
    EXPECT_TRUE(mask->isExecuteFadeOut);
    EXPECT_TRUE(mask->fullMask->Visible());
    EXPECT_GT(mask->fullMask->Alpha(), 0.9f) << "sine-in: still dark early on";
    ASSERT_TRUE(WaitDone("1"));
    // The order is fixed: the line starts, its staging ends, then it is done. Done says nothing
    // about the typing, which may still be running, as the next checks show.
    EXPECT_EQ(events, (std::vector<std::string>{"start 1", "staged 1", "done 1"}));
    auto* intro = engine->dialogControl->introDialog.get();
    ASSERT_TRUE(intro->isInit && intro->contentTxt);
    EXPECT_FALSE(intro->contentFinishShow) << "the intro types after 0.5 s";

    ASSERT_TRUE(Tap());
    EXPECT_TRUE(intro->contentFinishShow) << "a tap while typing completes the text";
    EXPECT_EQ(events.size(), 3u) << "and does not walk";
    // Outlasts the 1 s opening fade, most of which has usually not passed when the line is done.
    env.RunSeconds(1.2);
    EXPECT_FALSE(mask->fullMask->Visible()) << "the mask has faded out after 1 s";
    EXPECT_FALSE(mask->isExecuteFadeOut);

    ASSERT_TRUE(Tap());
    ASSERT_TRUE(WaitDone("2"));
    EXPECT_EQ(events[3], "start 2");
    ASSERT_TRUE(env.RunUntil([&] { return engine->dialogControl->centerDialog->contentFinishShow; }));
    EXPECT_EQ(Content("CenterDialog"), "The ferry groans.");
}

TEST_F(ReadMainControlTest, TapsWhileStagingDoNothingAndTheToastShowsOnTheWayOut) {
    ReadMainControl* engine = Enter(storytest::MakeNovel(71), Dir());
    ASSERT_TRUE(engine && WaitDone("1"));
    ASSERT_TRUE(Tap());  // completes the typing
    ASSERT_TRUE(Tap());  // walks on
    EXPECT_FALSE(engine->currentChatFinished);
    // The tap does land on the screen, hence the assert; the counts below show that it started
    // nothing.
    ASSERT_TRUE(Tap()) << "a tap while chat 2 stages";
    ASSERT_TRUE(WaitDone("2"));
    EXPECT_EQ(std::count(events.begin(), events.end(), "start 2"), 1);
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e.rfind("start", 0) == 0; }),
              2);
    engine->dialogControl->centerDialog->FinishShowContent();
    ASSERT_TRUE(Tap());
    EXPECT_TRUE(env.Log().Contains("ShowToastIfNeed    Mind the gap.")) << "leaving chat 2 shows its toast";
    ASSERT_TRUE(WaitDone("3"));
    EXPECT_FALSE(engine->globalTouch->Touchable()) << "a chat with options takes no screen taps";
}

TEST_F(ReadMainControlTest, AnOptionWalksAfterThreeTenthsAndAReplayInThatTimeCancelsIt) {
    ReadMainControl* engine = Enter(storytest::MakeNovel(71), Dir());
    ASSERT_TRUE(engine && WaitDone("1"));
    Tap();
    Tap();
    ASSERT_TRUE(WaitDone("2"));
    engine->dialogControl->centerDialog->FinishShowContent();
    Tap();
    ASSERT_TRUE(WaitDone("3"));
    auto* box = engine->dialogControl->centerDialog.get();
    // The box itself holds the walk back while a choice is open, in addition to the screen taking
    // no taps.
    EXPECT_FALSE(box->CanGoOn());
    env.RunSeconds(1.1);
    ChapterSelect option = (*box->optionCfgList)[0];
    engine::EventBus::Inst().Send(ReadOptionSelectedEvent{option, true});
    env.RunSeconds(0.2);
    EXPECT_EQ(events.back(), "done 3") << "no walk before 0.3 s";
    ASSERT_TRUE(WaitDone("4"));
    // The tap is logged together with the delayed walk, not when the option is chosen, so a
    // cancelled walk leaves no such entry.
    EXPECT_TRUE(env.Log().Contains("reading_option_tap"));

    // A replay inside the 0.3 s: the option's walk never comes.
    engine::EventBus::Inst().Send(ReadOptionSelectedEvent{option, true});
    engine::EventBus::Inst().Send(ReadReplayGameEvent{});
    env.RunSeconds(1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "start 4"), 1);
}

TEST_F(ReadMainControlTest, AChapterChangeStopsTheOpeningFadeAndFadesFromClear) {
    ReadMainControl* engine = Enter(storytest::MakeNovel(71), Dir());
    ASSERT_TRUE(engine);
    ReadMaskControl* mask = Mask();
    env.RunSeconds(0.3);
    // Starting the routine runs it up to its first wait, so the two checks below hold without a
    // frame passing: the opening fade is off and the mask is clear again.
    engine::Routines::Start(this, mask->ShowFullScreenMask());
    EXPECT_FALSE(mask->isExecuteFadeOut);
    EXPECT_FLOAT_EQ(mask->fullMask->Alpha(), 0);
    // Counted from the change: at 1.6 s the mask is fully black, at 2.6 s it is already clearing,
    // and at 4.8 s it is hidden, past the 4.5 s the whole change takes.
    env.RunSeconds(1.6);
    EXPECT_FLOAT_EQ(mask->fullMask->Alpha(), 1);
    env.RunSeconds(1.0);
    EXPECT_LT(mask->fullMask->Alpha(), 1);
    env.RunSeconds(2.2);
    EXPECT_FALSE(mask->fullMask->Visible()) << "gone 4.5 s after the change began";
}

TEST_F(ReadMainControlTest, ATapWhileALineStagesShowsNoToastOfThatLine) {
    ReadMainControl* engine = Enter(storytest::MakeNovel(71), Dir());
    ASSERT_TRUE(engine && WaitDone("1"));
    ASSERT_TRUE(Tap());  // completes the intro's typing
    ASSERT_TRUE(Tap());  // walks to chat 2, whose toast shows when it is left
    ASSERT_FALSE(engine->currentChatFinished);
    ASSERT_TRUE(Tap());
    ASSERT_TRUE(WaitDone("2"));
    EXPECT_FALSE(env.Log().Contains("ShowToastIfNeed    Mind the gap.")) << "chat 2 is not left yet";
    engine->dialogControl->centerDialog->FinishShowContent();
    ASSERT_TRUE(Tap());
    ASSERT_TRUE(WaitDone("3"));
    size_t toasts = 0;
    // Compares the whole log text and adds one for each match, so a toast shown twice gives 2
    // where a plain search would still pass.
    for (const auto& line : env.Log().Lines()) toasts += line.text == "ShowToastIfNeed    Mind the gap.";
    EXPECT_EQ(toasts, 1u);
}

TEST_F(ReadMainControlTest, EveryWayOutOfALineShowsItsToastOnce) {
    struct Case {
        const char* name;
        std::function<void(ReadMainControl*)> leave;
        int uploads;
    } cases[] = {
        {"tap",
         [](ReadMainControl* engine) {
             engine->dialogControl->centerDialog->FinishShowContent();
             Tap();
         },
         0},
        {"option",
         [](ReadMainControl*) {
             engine::EventBus::Inst().Send(ReadOptionSelectedEvent{Next(), true});
         },
         0},
        {"look", [](ReadMainControl*) { engine::EventBus::Inst().Send(ReadRoleSelectEvent{Next()}); }, 1},
        {"name", [](ReadMainControl*) { engine::EventBus::Inst().Send(ReadNameInputFinishEvent{}); }, 1},
        {"auto play", [](ReadMainControl*) { engine::EventBus::Inst().Send(ReadTurnToNextChatEvent{}); }, 0},
    };
    // Raised before use, so the stories are 81 to 85. A fresh id for each case keeps one case's
    // saved position from deciding where the next one opens.
    int id = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        Json chats = {{"1", Chat(1, {{"content", "Rain."}, {"toast", "Wet."}})},
                      {"2", Chat(1, {{"content", "Sun."}})}};
        ReadMainControl* engine =
            Enter(storytest::MakeNovel(id), StoryDir("novel_" + std::to_string(id), Chapter(0, chats)));
        ASSERT_TRUE(engine && WaitDone("1"));
        int uploads = 0;
        // The counter's address serves as the listener's key, and the handler refers to the
        // counter itself. It must therefore be unregistered before the counter goes out of scope
        // at the end of the pass.
        engine::EventBus::Inst().Register<UploadGameDataEvent>(
            &uploads, [&](const UploadGameDataEvent&) { ++uploads; });
        // From here on the log holds only what leaving the line writes.
        env.Log().Clear();
        c.leave(engine);
        ASSERT_TRUE(WaitDone("2"));
        size_t toasts = 0;
        for (const auto& line : env.Log().Lines()) toasts += line.text == "ShowToastIfNeed    Wet.";
        EXPECT_EQ(toasts, 1u);
        EXPECT_EQ(uploads, c.uploads) << "looks and names are uploaded before the walk";
        engine::EventBus::Inst().UnregisterAll(&uploads);
        // The view is closed first and gets two frames to go, then the story's data is dropped, so
        // the next case starts from nothing.
        UIMgr::Inst().CloseAllView();
        env.RunFrames(2);
        NovelMgr::Inst().ClearDataAndRes();
        events.clear();
    }
}

TEST_F(ReadMainControlTest, AnOptionLookOrNameConfirmedWhileTheLineStagesWalksOnceItIsStaged) {
    struct Case {
        const char* name;
        std::function<void()> confirm;
        const char* next;
    } cases[] = {
        {"option",
         [] {
             ChapterSelect option = Next();
             option.nextId = "4";
             engine::EventBus::Inst().Send(ReadOptionSelectedEvent{option, true});
         },
         "4"},
        {"look",
         [] {
             ChapterSelect look = Next();
             look.nextId = "4";
             engine::EventBus::Inst().Send(ReadRoleSelectEvent{look});
         },
         "4"},
        {"name", [] { engine::EventBus::Inst().Send(ReadNameInputFinishEvent{}); }, "3"},
    };
    int id = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A story of its own for each case, as each keeps its position.
        ++id;
        ReadMainControl* engine = Enter(storytest::MakeNovel(id), Dir(id));
        ASSERT_TRUE(engine && WaitDone("1"));
        ASSERT_TRUE(Tap());
        ASSERT_TRUE(Tap());
        ASSERT_FALSE(engine->currentChatFinished) << "line 2 stages";
        c.confirm();
        c.confirm();  // a second confirm while staging asks for no second walk
        ASSERT_TRUE(WaitDone(c.next)) << "the walk asked for while staging ran";
        // Gives a wrongly queued second walk the time to appear before the starts are counted.
        env.RunSeconds(1);
        EXPECT_EQ(std::count(events.begin(), events.end(), std::string("start ") + c.next), 1);
        EXPECT_EQ(events.back(), std::string("done ") + c.next) << "one walk, not two";
        UIMgr::Inst().CloseAllView();
        env.RunFrames(2);
        NovelMgr::Inst().ClearDataAndRes();
        events.clear();
    }
}

TEST_F(ReadMainControlTest, ATapInABoxsOpeningCompletesTheTypingAndWalksNowhere) {
    ReadMainControl* engine = Enter(storytest::MakeNovel(71), Dir());
    ASSERT_TRUE(engine && WaitDone("1"));
    ASSERT_TRUE(Tap());
    ASSERT_TRUE(Tap());
    auto* centre = engine->dialogControl->centerDialog.get();
    // The box receives the line before its opening is over, so this stops in the short time when
    // the line is loaded but not yet done.
    ASSERT_TRUE(env.RunUntil([&] { return centre->chat && centre->chat->id == "2"; }));
    ASSERT_FALSE(engine->currentChatFinished) << "still in the box's 0.3 s opening";
    ASSERT_FALSE(centre->contentFinishShow);
    ASSERT_TRUE(Tap());
    EXPECT_TRUE(centre->contentFinishShow) << "the tap completed the typing";
    ASSERT_TRUE(WaitDone("2"));
    // The line is done by now; the extra half second would show a walk that the earlier tap had
    // left pending.
    env.RunSeconds(0.5);
    EXPECT_EQ(events.back(), "done 2") << "and walked nowhere";
    EXPECT_FALSE(env.Log().Contains("ShowToastIfNeed    Mind the gap.")) << "nor showed the line's toast";
    ASSERT_TRUE(Tap()) << "the next tap leaves the line";
    EXPECT_TRUE(WaitDone("3"));
}

TEST_F(ReadMainControlTest, ClosingTheScreenWithinTheOptionsDelayCancelsItsWalk) {
    ReadMainControl* engine = Enter(storytest::MakeNovel(71), Dir());
    ASSERT_TRUE(engine && WaitDone("1"));
    engine::EventBus::Inst().Send(ReadOptionSelectedEvent{Next(), true});
    UIMgr::Inst().CloseAllView();
    env.RunSeconds(1);
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("ReadView"));
    EXPECT_FALSE(env.Log().Contains("reading_option_tap"));
    EXPECT_EQ(std::count(events.begin(), events.end(), "start 2"), 0);
}

TEST_F(ReadMainControlTest, AChoiceWithoutOptionsGoesOnLikeALineWithoutOne) {
    // The chapter is built without a table of choices, so 42 leads to nothing. If the line counted
    // as a choice, the screen would refuse taps with no option to press, and the reader would be
    // stuck.
    Json chats = {{"1", Chat(1, {{"content", "Choose?"}, {"select_id", 42}})},
                  {"2", Chat(1, {{"content", "On."}})}};
    ReadMainControl* engine = Enter(storytest::MakeNovel(79), StoryDir("novel_79", Chapter(0, chats)));
    ASSERT_TRUE(engine && WaitDone("1"));
    EXPECT_TRUE(engine->globalTouch->Touchable()) << "no options: the screen takes taps";
    EXPECT_TRUE(env.Log().Contains("names choice 42, which has no options"));
    engine->dialogControl->centerDialog->FinishShowContent();
    ASSERT_TRUE(Tap());
    EXPECT_TRUE(WaitDone("2"));
}

}  // namespace
