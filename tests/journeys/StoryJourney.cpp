// Journey 2: the sample interactive story (101) from the details' Play to its
// end page, read as a person reads; then Home, where the Stories page's My
// Books shows the story. Once on the stepped clock, once paced in real time.
#include "JourneySupport.h"

namespace journeys {
namespace {

constexpr const char* TITLE = "The Lantern Keeper";

class Story101 : public JourneyTest {
protected:
    // The Stories page's "My Books" section holds a cell titled `title`
    // (nodes come in tree order: the section's header, then its cells).
    bool MyBooksShows(const std::string& title) {
        bool inSection = false;
        for (const auto& node : app->Nodes()) {
            if (node.value("path", "").rfind("HomeView/storiesView", 0) != 0) continue;
            const bool header = node.value("name", "") == "tag" && node.value("type", "") == "GTextField";
            if (header) inSection = node.value("text", "") == "My Books";
            if (inSection && !header && node.value("text", "") == title) return true;
        }
        return false;
    }
    void Read(bool stepped, uint32_t seed) {
        ASSERT_NO_FATAL_FAILURE(Launch(stepped));
        ASSERT_NO_FATAL_FAILURE(ReachHome());
        ASSERT_TRUE(app->TapNamed(TITLE, "HomeView/storiesView")) << app->LastError();
        ASSERT_TRUE(app->WaitView("NovelDetailsView")) << app->LastError();
        ASSERT_TRUE(app->WaitIdle());
        Snap("details");
        ASSERT_TRUE(app->TapNamed("Play", "NovelDetailsView")) << app->LastError();
        ASSERT_TRUE(app->WaitView("ReadView", 60)) << app->LastError();
        Snap("reader");

        qmtest::ReadOptions read;
        read.seed = seed;
        read.until = [](const qmtest::json& state) { return state.value("view", "") == "ReadOverView"; };
        read.onShot = [this](const std::string& label) { Snap(label); };
        std::printf("journey %s: reading with seed %u\n", Folder().c_str(), seed);
        const qmtest::ReadResult result = qmtest::ReadAsPerson(*app, read);
        ASSERT_TRUE(result.done) << "reading stopped: " << result.stuck << " (seed " << seed << ", "
                                 << result.taps << " taps, " << result.answers << " answers)\n"
                                 << app->State().dump();
        ASSERT_TRUE(app->WaitIdle());
        Snap("end-page");

        ASSERT_TRUE(app->TapNamed("homeBtn", "ReadOverView")) << app->LastError();
        ASSERT_TRUE(app->WaitView("HomeView", 60)) << app->LastError();
        ASSERT_NO_FATAL_FAILURE(ClosePopups());
        Snap("home");
        // My Books, a section of the Stories page: a person scrolls down to it.
        ASSERT_TRUE(app->Drag(375, 1000, 375, 760, 1.0)) << app->LastError();
        ASSERT_TRUE(app->WaitIdle());
        Snap("my-books");
        EXPECT_TRUE(MyBooksShows(TITLE)) << "My Books does not show " << TITLE;
    }
};

TEST_F(Story101, story_101_stepped) {
    Read(true, 101);
}

TEST_F(Story101, story_101_paced) {
    Read(false, 2101);
}

}  // namespace
}  // namespace journeys
