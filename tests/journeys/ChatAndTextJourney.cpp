// Journey 3: the chat story (201) and the text story (301), each from the
// details' Play to its second chapter, as a person reads them.
#include "JourneySupport.h"

namespace journeys {
namespace {

class ChatAndText : public JourneyTest {
protected:
    // From the Novels tab to the story's reader through its details.
    void Open(const std::string& title, const std::string& reader) {
        ASSERT_TRUE(app->TapNamed("novelsBtn", "HomeView")) << app->LastError();
        ASSERT_TRUE(app->WaitIdle());
        // The cell may sit below the window's fold: a person scrolls to it.
        for (int i = 0; i < 6 && !app->FindNode(title, "HomeView/novelsView"); ++i) {
            app->Drag(375, 1000, 375, 500, 0.4);
            app->WaitIdle();
        }
        ASSERT_TRUE(app->TapNamed(title, "HomeView/novelsView")) << app->LastError();
        ASSERT_TRUE(app->WaitView("NovelDetailsView")) << app->LastError();
        ASSERT_TRUE(app->WaitIdle());
        Snap("details-" + reader);
        ASSERT_TRUE(app->TapNamed("Play", "NovelDetailsView")) << app->LastError();
        ASSERT_TRUE(app->WaitView(reader, 60)) << app->LastError();
        app->WaitIdle();
        Snap(reader);
    }
    static bool InSecondChapter(const qmtest::json& state) {
        return state["reader"].is_object() && state["reader"].value("chapterIndex", -1) >= 1;
    }
    void BackHome() {
        for (int i = 0; i < 5 && app->TopView() != "HomeView"; ++i) {
            const std::string top = app->TopView();
            if (!app->TapNamed("returnBtn", top) && !app->TapNamed("closeBtn", top) &&
                !app->TapNamed("confirmBtn", top))
                break;
            app->WaitIdle();
            app->Pause(0.5);
        }
        ASSERT_TRUE(app->WaitView("HomeView")) << app->LastError();
        ASSERT_NO_FATAL_FAILURE(ClosePopups());
    }
};

TEST_F(ChatAndText, chat_201_and_text_301_second_chapter) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(ReachHome());

    ASSERT_NO_FATAL_FAILURE(Open("Midnight Group Chat", "ChatReadView"));
    qmtest::ReadOptions read;
    read.seed = 201;
    read.until = InSecondChapter;
    read.onShot = [this](const std::string& label) { Snap("chat-" + label); };
    const qmtest::ReadResult chat = qmtest::ReadAsPerson(*app, read);
    ASSERT_TRUE(chat.done) << "the chat story stopped: " << chat.stuck << "\n" << app->State().dump();
    app->WaitIdle();
    Snap("chat-second-chapter");
    ASSERT_NO_FATAL_FAILURE(BackHome());

    ASSERT_NO_FATAL_FAILURE(Open("The Cartographer's Daughter", "TxtReadView"));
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
