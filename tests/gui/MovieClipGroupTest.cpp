/*
 * Checks the timing of movie clips and the way a group acts on its members. The clip tests write a
 * small package to the data directory, create the clip from it, and let the environment's time run
 * while they read the frame index. The group tests change the group and read its members, or the
 * other way round, since position, bounds and visibility pass between them. A last test joins both
 * ideas by moving a group from a package over time.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "GuiTestSupport.h"
#include "gui/GGraph.h"
#include "gui/GGroup.h"
#include "gui/GMovieClip.h"

using namespace gui;

namespace {

class MovieClipTest : public guitest::GuiTest {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests use the clip without
    // checking it for null.
    void SetUp() override {
        GuiTest::SetUp();
        const std::string base = UIPackage::GetByName("Base")->Dir();
        const std::string dir = env.DataDir() + "/Clips";
        std::filesystem::create_directories(dir);
        // All four frames are copies of one picture, so only the frame index tells them apart.
        for (const char* f : {"f0", "f1", "f2", "f3"})
            std::filesystem::copy_file(base + "/star.png", dir + "/" + f + ".png");
        ASSERT_NE(guitest::AddPackageFiles(env.DataDir(), "Clips",
                                           {{"package.json", R"({"name": "Clips", "movieclips": {
                                               "spark": {"frames": ["f0.png", "f1.png", {"file": "f2.png", "addDelay": 0.1}, "f3.png"],
                                                         "interval": 0.1}}})"}}),
                  nullptr);
        clip = std::dynamic_pointer_cast<GMovieClip>(UIPackage::CreateObjectFromURL("ui://Clips/spark"));
        ASSERT_NE(clip, nullptr);
    }
    std::shared_ptr<GMovieClip> clip;
};

TEST_F(MovieClipTest, PlaysFramesAtItsIntervalWithExtraDelays) {
    EXPECT_EQ(clip->FrameCount(), 4);
    EXPECT_EQ(clip->Size(), (Vec2{64, 64}));
    std::vector<int> frames;
    // One pass lasts 0.5 s: 0.1 for each of the four frames and 0.1 more for frame 2. The reading
    // at 0.5 s is therefore frame 0 again.
    for (int i = 0; i < 6; ++i) {
        env.RunSeconds(0.1);
        frames.push_back(clip->CurrentFrame());
    }
    // Frame 2 stays 0.2 s; after the last frame it loops.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 2, 3, 0, 1}));
}

TEST_F(MovieClipTest, PlayedOnceEndsOnItsLastFrameAndSaysSo) {
    int ends = 0;
    clip->onPlayEnd.Add([&] { ++ends; });
    // The -1 stands for the last frame, and the 1 for a single pass, which is over after 0.5 s.
    clip->SetPlaySettings(0, -1, 1);
    env.RunSeconds(2);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(clip->CurrentFrame(), 3);
    clip->SetPlaySettings(0, -1, 2, 0);  // twice, then rest on the first frame
    // Still within the first of two passes, so no further end may be reported yet.
    env.RunSeconds(0.4);
    EXPECT_EQ(ends, 1);
    env.RunSeconds(2);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(clip->CurrentFrame(), 0);
}

TEST_F(MovieClipTest, StoppedClipHoldsItsFrame) {
    clip->SetPlaying(false);
    // A stopped clip still takes a frame set by hand; only the passing of time leaves it alone.
    clip->SetCurrentFrame(2);
    env.RunSeconds(1);
    EXPECT_EQ(clip->CurrentFrame(), 2);
}

class GroupTest : public guitest::GuiTest {};

TEST_F(GroupTest, GroupHidesMovesAndBoundsItsMembers) {
    auto parent = std::make_shared<GComponent>();
    parent->SetSize(500, 500);
    // The group is a sibling of its members, not their parent, so its position and theirs share
    // the same coordinates.
    auto group = std::make_shared<GGroup>();
    parent->AddChild(group);
    auto a = std::make_shared<GGraph>();
    a->DrawRect(50, 50, 0, {}, {255, 0, 0, 255});
    a->SetXY(100, 100);
    auto b = std::make_shared<GGraph>();
    b->DrawRect(50, 20, 0, {}, {0, 255, 0, 255});
    b->SetXY(200, 300);
    auto outsider = std::make_shared<GGraph>();
    outsider->DrawRect(10, 10, 0, {}, {0, 0, 255, 255});
    parent->AddChild(a);
    parent->AddChild(b);
    parent->AddChild(outsider);
    a->SetGroup(group.get());
    b->SetGroup(group.get());

    EXPECT_EQ(group->Members().size(), 2u);
    EXPECT_EQ(group->Position(), (Vec2{100, 100}));
    // The members span x 100 to 250 and y 100 to 320, which makes 150 x 220.
    EXPECT_EQ(group->Size(), (Vec2{150, 220}));
    // The members move by the group's change, not to its position: 100 - 500 = -400 and 300 - 500
    // = -200.
    group->SetY(group->Y() - 500);  // slide the group up, as bars are hidden
    EXPECT_EQ(a->Position(), (Vec2{100, -400}));
    EXPECT_EQ(b->Position(), (Vec2{200, -200}));
    group->SetVisible(false);
    EXPECT_FALSE(a->InternalVisible());
    EXPECT_FALSE(b->InternalVisible());
    EXPECT_TRUE(outsider->InternalVisible());
    EXPECT_TRUE(a->Visible());  // the members' own flag is unchanged
    group->SetVisible(true);
    // Moving a member updates the group's bounds as well: they now reach from 100 to 350.
    b->SetX(300);
    EXPECT_FLOAT_EQ(group->Width(), 250);
}

TEST_F(GroupTest, GroupsFromPackagesAndTweensOfTheirPosition) {
    // The children join the group by its name, and the group stands before them in the list.
    ASSERT_NE(guitest::AddPackageFiles(env.DataDir(), "Grp",
                                       {{"package.json", R"({"name": "Grp"})"},
                                        {"Bars.json", R"({"size": [750, 1334], "children": [
                                            {"type": "group", "name": "top"},
                                            {"type": "graph", "name": "bar", "xy": [0, 0], "size": [750, 100], "group": "top"},
                                            {"type": "text", "name": "chapterTxt", "xy": [20, 20], "text": "chapter 1", "group": "top"}
                                        ]})"}}),
              nullptr);
    auto bars = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Grp", "Bars"));
    GObject* top = bars->GetChild("top");
    ASSERT_NE(top, nullptr);
    const float shownY = top->Y();
    top->TweenMoveY(shownY - 500, 0.2f)->SetEase(EaseType::SineOut);
    // Runs for the tween's whole length, so the easing no longer matters: the bar ends at 0 - 500
    // and the text at 20 - 500.
    env.RunSeconds(0.2);
    EXPECT_FLOAT_EQ(bars->GetChild("bar")->Y(), -500);
    EXPECT_FLOAT_EQ(bars->GetChild("chapterTxt")->Y(), -480);
}

}  // namespace
