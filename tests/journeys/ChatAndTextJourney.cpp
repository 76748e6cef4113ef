// Journey 3: the chat story (201) and the text story (301), each from the
// details' Play to its second chapter, as a person reads them.
#include "JourneySupport.h"

namespace journeys {
namespace {

class ChatAndText : public JourneyTest {};

TEST_F(ChatAndText, chat_201_and_text_301_second_chapter) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(ReachHome());

    ASSERT_NO_FATAL_FAILURE(OpenStory("Midnight Group Chat", "ChatReadView"));
    qmtest::ReadOptions read;
    read.seed = 201;
    read.until = InSecondChapter;
    read.onShot = [this](const std::string& label) { Snap("chat-" + label); };
    const qmtest::ReadResult chat = qmtest::ReadAsPerson(*app, read);
    ASSERT_TRUE(chat.done) << "the chat story stopped: " << chat.stuck << "\n" << app->State().dump();
    app->WaitIdle();
    Snap("chat-second-chapter");
    ASSERT_NO_FATAL_FAILURE(BackHome());

    ASSERT_NO_FATAL_FAILURE(OpenStory("The Cartographer's Daughter", "TxtReadView"));
    // A text story is read by scrolling its page up, chapter after chapter.
    bool second = false;
    for (int i = 0; i < 80 && !second; ++i) {
        const qmtest::json state = app->State();
        second = InSecondChapter(state);
        if (second) break;
        if (state.value("view", "") != "TxtReadView") {
            const std::string top = state.value("view", "");
            Snap("text-over-" + top);
            ASSERT_TRUE(app->TapNamed("unlockBtn", top) || app->TapNamed("confirmBtn", top))
                << "a view over the text reader without its button: " << top;
            app->WaitIdle();
            continue;
        }
        ASSERT_TRUE(app->Drag(375, 1100, 375, 350, 0.35)) << app->LastError();
        app->Pause(0.4);
    }
    app->WaitIdle();
    Snap("text-second-chapter");
    ASSERT_TRUE(second) << "the text story never reached its second chapter\n" << app->State().dump();
}

}  // namespace
}  // namespace journeys
