/*
 * Plays keyframed transitions on a component and checks the values they set, when they complete
 * and what interrupts them. Playing applies the first keyframes at once, and the frames run
 * afterwards move the tweens on. Completion callbacks are counted, since stopping, replacing,
 * looping and disposing differ mainly in whether the callback comes. The fixture's component stays
 * off the stage unless a test adds it, which keeps its autoplay transition still.
 */
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "gui/GComponent.h"
#include "gui/GGraph.h"
#include "gui/Transition.h"

using namespace gui;

namespace {

// "move": box x 0 -> 100 over 1 s (linear) from t=0, then visible off at t=1.
const char* ANIMATED = R"({
  "size": [400, 400],
  "children": [{"type": "graph", "name": "box", "xy": [0, 50], "size": [10, 10]}],
  "transitions": [
    {"name": "move", "items": [
      {"time": 0, "target": "box", "type": "xy", "tween": {"duration": 1, "ease": "Linear", "start": [0, null], "end": [100, null]}},
      {"time": 0.5, "target": "box", "type": "alpha", "tween": {"duration": 0.5, "ease": "Linear", "start": 1, "end": 0.5}}
    ]},
    {"name": "auto", "autoPlay": true, "autoPlayRepeat": -1, "items": [
      {"time": 0, "target": "", "type": "rotation", "tween": {"duration": 0.5, "ease": "Linear", "start": 0, "end": 90}}
    ]}
  ]
})";

// In "move" the box's x runs from 0 to 100 over the full second while its alpha falls from 1 to
// 0.5 in the second half only, so a test can tell from the two values where the play stands.
class TransitionTest : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_NE(
            guitest::AddPackageFiles(env.DataDir(), "Anim",
                                     {{"package.json", R"({"name": "Anim"})"}, {"Animated.json", ANIMATED}}),
            nullptr);
        auto obj = UIPackage::CreateObject("Anim", "Animated");
        com = std::dynamic_pointer_cast<GComponent>(obj);
        ASSERT_NE(com, nullptr);
        box = com->GetChild("box");
        move = com->GetTransition("move");
        ASSERT_NE(move, nullptr);
    }
    // Holds the component alive; box and move are plain pointers into it and are valid no longer
    // than it is.
    std::shared_ptr<GComponent> com;
    GObject* box = nullptr;
    Transition* move = nullptr;
    int completed = 0;
};

TEST_F(TransitionTest, ForwardsAppliesKeyframesOverTimeThenCompletesOnce) {
    EXPECT_FLOAT_EQ(move->TotalDuration(), 1);
    // Moves the box off its start value, so the 0 after Play can only come from the keyframe.
    box->SetX(40);
    move->Play([&] { ++completed; });
    EXPECT_FLOAT_EQ(box->X(), 0);   // the first keyframe applies at once
    EXPECT_FLOAT_EQ(box->Y(), 50);  // an axis left out keeps its value
    env.RunSeconds(0.5);
    EXPECT_NEAR(box->X(), 50, 0.5);
    EXPECT_FLOAT_EQ(box->Alpha(), 1);
    env.RunSeconds(0.25);
    // At 0.75 s the alpha tween, which began at 0.5, is half done: 1 - 0.5 * 0.5 = 0.75.
    EXPECT_NEAR(box->Alpha(), 0.75, 0.01);
    EXPECT_TRUE(move->Playing());
    env.RunSeconds(0.25);
    EXPECT_FLOAT_EQ(box->X(), 100);
    EXPECT_FLOAT_EQ(box->Alpha(), 0.5);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(move->Playing());
    env.RunSeconds(1);
    EXPECT_EQ(completed, 1);
}

TEST_F(TransitionTest, BackwardsStartsAtTheEndAndRunsTweensInReverse) {
    move->PlayReverse([&] { ++completed; });
    EXPECT_FLOAT_EQ(box->X(), 100);
    EXPECT_FLOAT_EQ(box->Alpha(), 0.5);
    env.RunSeconds(0.25);
    EXPECT_NEAR(box->Alpha(), 0.75, 0.01);  // the alpha tween ends the run, so it is undone first
    // A quarter second into a reversed play equals 0.75 s of the forward one, hence x at 75.
    EXPECT_NEAR(box->X(), 75, 0.5);
    env.RunSeconds(0.75);
    EXPECT_FLOAT_EQ(box->X(), 0);
    EXPECT_FLOAT_EQ(box->Alpha(), 1);
    EXPECT_EQ(completed, 1);
    // The direction is still reported after the play has ended.
    EXPECT_TRUE(move->Reversed());
}

TEST_F(TransitionTest, RepeatedAndLoopingPlays) {
    struct Case {
        int times;
        double runFor;
        int completions;
        bool playing;
    };
    // One pass lasts 1 s, so three end at 3.0. The callback comes once after the last pass and not
    // after each, and with -1 it never comes.
    const Case cases[] = {{3, 2.9, 0, true}, {3, 3.0, 1, false}, {-1, 10, 0, true}, {1, 1, 1, false}};
    for (const Case& c : cases) {
        completed = 0;
        // Rows one and three leave a play running; this ends it without jumping to the end or
        // calling back, so the count starts clean.
        move->Stop(false, false);
        move->Play([&] { ++completed; }, c.times);
        env.RunSeconds(c.runFor);
        EXPECT_EQ(completed, c.completions) << c.times << " times after " << c.runFor;
        EXPECT_EQ(move->Playing(), c.playing) << c.times << " times after " << c.runFor;
    }
}

TEST_F(TransitionTest, LoopRestartsFromTheFirstKeyframe) {
    move->Play(nullptr, -1);
    env.RunSeconds(1.25);
    // The second pass is 0.25 s old, so x is back at 25 instead of resting at 100.
    EXPECT_NEAR(box->X(), 25, 0.5);
}

TEST_F(TransitionTest, StopCompletesOrNotAsAsked) {
    move->Play([&] { ++completed; });
    env.RunSeconds(0.3);
    // The first argument chooses whether the values jump to the end, the second whether the
    // callback runs. Here x goes to 100 with no callback; below, x stays where it was and the
    // callback comes.
    move->Stop(true, false);
    EXPECT_FLOAT_EQ(box->X(), 100);
    EXPECT_EQ(completed, 0);
    move->Play([&] { ++completed; });
    env.RunSeconds(0.3);
    const float x = box->X();
    move->Stop(false, true);
    EXPECT_FLOAT_EQ(box->X(), x);
    EXPECT_EQ(completed, 1);
    env.RunSeconds(2);
    EXPECT_FLOAT_EQ(box->X(), x);
}

// The second play begins at 0.5 s and needs its own full second, so it starts over rather than
// taking up where the first left off.
TEST_F(TransitionTest, PlayingAgainReplacesTheRunningPlayWithoutCompletingIt) {
    int first = 0;
    move->Play([&] { ++first; });
    env.RunSeconds(0.5);
    move->Play([&] { ++completed; });
    env.RunSeconds(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(completed, 1);
}

TEST_F(TransitionTest, DelayWaitsBeforeTheFirstKeyframe) {
    box->SetX(40);
    move->Play([&] { ++completed; }, 1, 0.5f);
    env.RunSeconds(0.4);
    // The first keyframe would set x to 0, so 40 shows that nothing is applied during the delay.
    // Delay and duration together make the 1.5 s run in all.
    EXPECT_FLOAT_EQ(box->X(), 40);
    env.RunSeconds(1.1);
    EXPECT_EQ(completed, 1);
}

TEST_F(TransitionTest, AutoPlayStartsWhenTheComponentJoinsTheStage) {
    Transition* autoPlay = com->GetTransition("auto");
    EXPECT_FALSE(autoPlay->Playing());
    GRoot::Inst().AddChild(com);
    EXPECT_TRUE(autoPlay->Playing());
    env.RunSeconds(0.25);
    // An empty target means the component itself; half of the 0.5 s turn to 90 degrees gives 45.
    EXPECT_NEAR(com->Rotation(), 45, 0.5);
}

TEST_F(TransitionTest, DisposingTheOwnerStopsWithoutCallback) {
    move->Play([&] { ++completed; });
    env.RunSeconds(0.2);
    // The fixture still holds the component, so Dispose itself has to stop the play, not the
    // object's destruction.
    com->Dispose();
    env.RunSeconds(2);
    EXPECT_EQ(completed, 0);
}

TEST_F(TransitionTest, DemoDialogShowAnimationEndsInItsAuthoredLayout) {
    auto dialog =
        std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObjectFromURL("ui://Base/DemoDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->GetTransition("showAnim")->Play([&] { ++completed; });
    // The background's fade starts from 0 as soon as Play is called, before a frame has run.
    EXPECT_FLOAT_EQ(dialog->GetChild("bg")->Alpha(), 0);
    env.RunSeconds(0.25);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(dialog->GetChild("bg")->Alpha(), 1);
    EXPECT_EQ(dialog->GetChild("titleTxt")->Position(), (Vec2{115, 407}));
}

}  // namespace

namespace {

// Drivers wait for these counts to reach 0 ("idle"): runs that end by
// themselves count while they play; looping runs and stopped ones do not.
TEST_F(TransitionTest, OnlyBoundedPlaysCountAsRunning) {
    // The count spans all transitions, so the test compares with the value it found and not with
    // 0.
    const int before = Transition::BoundedPlayingCount();
    move->Play();
    EXPECT_EQ(Transition::BoundedPlayingCount(), before + 1);
    move->Play();  // a new play replaces the running one
    EXPECT_EQ(Transition::BoundedPlayingCount(), before + 1);
    env.RunSeconds(move->TotalDuration() + 0.1);
    EXPECT_EQ(Transition::BoundedPlayingCount(), before);
    move->Play(nullptr, -1);
    EXPECT_EQ(Transition::BoundedPlayingCount(), before) << "a looping play never ends by itself";
    // Stopping a looping play must not lower the count, since that play never raised it.
    move->Stop();
    move->Play();
    move->Stop();
    EXPECT_EQ(Transition::BoundedPlayingCount(), before);
    move->Play();
    // Leaves box and move dangling, so only the static count may be read after this.
    com.reset();  // the owner goes while it plays
    EXPECT_EQ(Transition::BoundedPlayingCount(), before);
}

}  // namespace
