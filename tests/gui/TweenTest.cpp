/*
 * Checks the easing curves first, then tweens driven by simulated frames. The ease tests call Ease
 * and ParseEase directly and need no engine. The others share a fixture: they start a tween on its
 * box or on a plain value, advance time through env, then read back the property, the callback
 * counters or the running count. No tween moves until env runs frames, so the order of starting,
 * running and reading is what each of these tests depends on. The timings treat 30 frames as half
 * a second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gui/EaseType.h"
#include "gui/GGraph.h"
#include "gui/GPath.h"
#include "gui/GTween.h"
#include "gui/TweenManager.h"
#include "support/TestEnv.h"

using namespace gui;

namespace {

// The list is written by hand, so a new EaseType value is covered only once it is added here.
// Inputs outside 0 to 1 must give the end values exactly, even for the Back eases, which leave
// that range in between.
TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    const EaseType all[] = {
        EaseType::Linear,  EaseType::SineIn,    EaseType::SineOut,  EaseType::SineInOut, EaseType::QuadIn,
        EaseType::QuadOut, EaseType::QuadInOut, EaseType::CubicIn,  EaseType::CubicOut,  EaseType::CubicInOut,
        EaseType::BackIn,  EaseType::BackOut,   EaseType::BackInOut};
    for (EaseType e : all) {
        EXPECT_FLOAT_EQ(Ease(e, 0), 0) << static_cast<int>(e);
        EXPECT_FLOAT_EQ(Ease(e, 1), 1) << static_cast<int>(e);
        EXPECT_FLOAT_EQ(Ease(e, -0.5f), 0) << "clamped below";
        EXPECT_FLOAT_EQ(Ease(e, 1.5f), 1) << "clamped above";
    }
}

// The expected numbers follow from the formulas: QuadIn is t squared, so 0.5 gives 0.25, and
// QuadOut mirrors it as 1 - 0.5 * 0.5 = 0.75. Cubic gives 0.125 and 0.875 in the same way. The
// InOut forms pass through 0.5 at the middle. Linear is tried at 0.25 because at 0.5 it could not
// be told from them.
TEST(EaseTest, ShapesAtTheMiddle) {
    struct Case {
        EaseType ease;
        float t;
        float expected;
    };
    const Case cases[] = {
        {EaseType::Linear, 0.25f, 0.25f},
        {EaseType::QuadIn, 0.5f, 0.25f},
        {EaseType::QuadOut, 0.5f, 0.75f},
        {EaseType::QuadInOut, 0.5f, 0.5f},
        {EaseType::CubicIn, 0.5f, 0.125f},
        {EaseType::CubicOut, 0.5f, 0.875f},
        {EaseType::SineOut, 0.5f, std::sin(3.14159265f / 4)},
        {EaseType::SineIn, 0.5f, 1 - std::cos(3.14159265f / 4)},
        {EaseType::SineInOut, 0.5f, 0.5f},
        {EaseType::CubicInOut, 0.5f, 0.5f},
    };
    for (const Case& c : cases) EXPECT_NEAR(Ease(c.ease, c.t), c.expected, 1e-5) << static_cast<int>(c.ease);
    // Back eases overshoot: below zero at the start going in, above one near the end going out.
    EXPECT_LT(Ease(EaseType::BackIn, 0.2f), 0);
    EXPECT_GT(Ease(EaseType::BackOut, 0.8f), 1);
    EXPECT_LT(Ease(EaseType::BackInOut, 0.1f), 0);
    EXPECT_GT(Ease(EaseType::BackInOut, 0.9f), 1);
}

// Dots and letter case are both ignored by the parser. The second argument is what an unknown name
// yields.
TEST(EaseTest, NamesParseWithOrWithoutDots) {
    EXPECT_EQ(ParseEase("Quad.Out"), EaseType::QuadOut);
    EXPECT_EQ(ParseEase("backin"), EaseType::BackIn);
    EXPECT_EQ(ParseEase("SineInOut"), EaseType::SineInOut);
    EXPECT_EQ(ParseEase("nonsense", EaseType::Linear), EaseType::Linear);
}

// GoogleTest builds a new fixture for each test, so the box starts with default properties every
// time. Tweens are looked up by its raw pointer.
class TweenTest : public qmtest::EngineTest {
protected:
    std::shared_ptr<GGraph> box = std::make_shared<GGraph>();
};

// One table covers the property tweens: start creates the tween, read fetches one component of the
// result, such as ScaleY for scale or Height for size. A fresh object per row keeps one property's
// result from affecting the next.
TEST_F(TweenTest, PropertyTweensReachTheirEndAfterTheDuration) {
    struct Case {
        const char* what;
        std::function<GTweener*(GObject&)> start;
        std::function<float(GObject&)> read;
        float end;
    };
    const Case cases[] = {
        {"x", [](GObject& o) { return o.TweenMoveX(300, 0.5f); }, [](GObject& o) { return o.X(); }, 300},
        {"y", [](GObject& o) { return o.TweenMoveY(-40, 0.5f); }, [](GObject& o) { return o.Y(); }, -40},
        {"alpha", [](GObject& o) { return o.TweenFade(0.2f, 0.5f); }, [](GObject& o) { return o.Alpha(); },
         0.2f},
        {"scale",
         [](GObject& o) {
             return o.TweenScale({2, 2}, 0.5f);
         },
         [](GObject& o) { return o.ScaleY(); }, 2},
        {"rotation", [](GObject& o) { return o.TweenRotate(90, 0.5f); },
         [](GObject& o) { return o.Rotation(); }, 90},
        {"size",
         [](GObject& o) {
             return o.TweenResize({120, 80}, 0.5f);
         },
         [](GObject& o) { return o.Height(); }, 80},
    };
    for (const Case& c : cases) {
        auto obj = std::make_shared<GGraph>();
        obj->SetSize(10, 10);
        int completed = 0;
        // BackOut runs past the target before settling, so the exact comparison after 30 frames
        // also shows that the last step lands on the end value itself.
        c.start(*obj)->SetEase(EaseType::BackOut)->OnComplete([&] { ++completed; });
        env.RunFrames(15);
        EXPECT_NE(c.read(*obj), c.end) << c.what << " is still moving halfway";
        env.RunFrames(15);
        EXPECT_FLOAT_EQ(c.read(*obj), c.end) << c.what;
        EXPECT_EQ(completed, 1) << c.what;
        // Extra frames after the end would expose a completion callback that fires again on a
        // finished tween.
        env.RunFrames(5);
        EXPECT_EQ(completed, 1) << c.what << " completes once";
    }
    EXPECT_EQ(GTween::RunningCount(), 0u);
}

// After 30 frames a one-second tween is at t = 0.5, where QuadOut gives 0.75, hence 75 of 100. A
// linear default would give 50. The tween has no target, so its value is read through the update
// callback.
TEST_F(TweenTest, DefaultEaseIsQuadOut) {
    GTweener* t = GTween::To(0.0f, 100.0f, 1.0f);
    EXPECT_EQ(t->Ease(), EaseType::QuadOut);
    float halfway = 0;
    t->OnUpdate([&](GTweener& tw) { halfway = tw.Value().x; });
    env.RunFrames(30);
    EXPECT_NEAR(halfway, 75.0f, 0.5f);
}

TEST_F(TweenTest, DelayHoldsTheStartAndStartCallbackRunsOnce) {
    box->SetX(0);
    int starts = 0;
    box->TweenMoveX(100, 0.5f)->SetDelay(0.5f)->SetEase(EaseType::Linear)->OnStart([&](GTweener&) {
        ++starts;
    });
    // 0.45 s is still inside the 0.5 s delay. The next 0.3 s reaches 0.75 s, a quarter second into
    // the motion, and the last 0.5 s passes the end at 1.0 s.
    env.RunSeconds(0.45);
    EXPECT_FLOAT_EQ(box->X(), 0);
    EXPECT_EQ(starts, 0);
    env.RunSeconds(0.3);
    EXPECT_EQ(starts, 1);
    EXPECT_GT(box->X(), 0);
    env.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(box->X(), 100);
}

// A repeat count of 1 means one extra run, so there are two legs of 0.5 s: out to 100, then back.
// At 0.75 s the box is halfway home at 50, and completion is reported once, after the second leg.
TEST_F(TweenTest, RepeatWithYoyoEndsWhereItStarted) {
    int completed = 0;
    box->TweenMoveX(100, 0.5f)->SetRepeat(1, true)->SetEase(EaseType::Linear)->OnComplete([&] {
        ++completed;
    });
    env.RunSeconds(0.5);
    EXPECT_NEAR(box->X(), 100, 0.01);
    env.RunSeconds(0.25);
    EXPECT_NEAR(box->X(), 50, 0.5);
    env.RunSeconds(0.25);
    EXPECT_NEAR(box->X(), 0, 0.01);
    EXPECT_EQ(completed, 1);
}

// A count of -1 repeats without end. Five seconds cover 25 rounds of 0.2 s, none of which may
// count as a completion.
TEST_F(TweenTest, EndlessRepeatNeverCompletes) {
    int completed = 0;
    box->TweenRotate(360, 0.2f)->SetRepeat(-1)->OnComplete([&] { ++completed; });
    env.RunSeconds(5);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(GTween::IsTweening(box.get()));
}

TEST_F(TweenTest, KillByTargetWithAndWithoutCompleting) {
    int completed = 0;
    box->TweenMoveX(100, 1)->OnComplete([&] { ++completed; });
    box->TweenFade(0, 1)->OnComplete([&] { ++completed; });
    env.RunSeconds(0.25);
    // Passing true jumps the property to its end value and fires the completion callback. Naming
    // the property leaves the fade on the same target running.
    GTween::Kill(box.get(), TweenPropType::X, true);
    EXPECT_FLOAT_EQ(box->X(), 100);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(GTween::IsTweening(box.get(), TweenPropType::Alpha));
    const float alpha = box->Alpha();
    // Without a property this stops whatever still runs on the target, and without the flag alpha
    // stays where it was and no callback fires.
    GTween::Kill(box.get());
    env.RunSeconds(1);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(box->Alpha(), alpha);
    EXPECT_FALSE(GTween::IsTweening(box.get()));
}

// The counter is sampled after Dispose, so only updates from later frames would make the test
// fail. The running count shows that the tween is removed, not merely silent.
TEST_F(TweenTest, DisposingTheTargetKillsItsTweens) {
    int updates = 0;
    box->TweenMoveX(100, 1)->OnUpdate([&](GTweener&) { ++updates; });
    env.RunFrames(3);
    box->Dispose();
    const int before = updates;
    env.RunFrames(10);
    EXPECT_EQ(updates, before);
    EXPECT_EQ(GTween::RunningCount(), 0u);
}

TEST_F(TweenTest, PlainValueAndColourTweens) {
    double last = 0;
    // A double tween delivers its value in the d member, where the float tweens above use x.
    GTween::ToDouble(1e9, 2e9, 0.5f)->SetEase(EaseType::Linear)->OnUpdate([&](GTweener& t) {
        last = t.Value().d;
    });
    box->SetColor({0, 0, 0, 255});
    // SetTarget ties a plain value tween to a property, so the box's colour is written without an
    // update callback.
    GTween::To(Color{0, 0, 0, 255}, Color{255, 128, 0, 255}, 0.5f)
        ->SetTarget(box.get(), TweenPropType::Color);
    env.RunSeconds(0.5);
    EXPECT_DOUBLE_EQ(last, 2e9);
    EXPECT_EQ(box->GetColor(), (Color{255, 128, 0, 255}));
}

TEST_F(TweenTest, BezierPathTweenFollowsTheCurve) {
    auto path = std::make_shared<GPath>(Vec2{0, 0});
    path->QuadTo({100, 200}, {200, 0});
    EXPECT_NEAR(path->PointAt(0.5f).x, 100, 1);
    EXPECT_NEAR(path->PointAt(0.5f).y, 100, 1);  // a quadratic's middle is halfway to its control point
    float maxY = 0;
    // The path decides the route, and its last point matches the end passed to TweenMove. The
    // largest y seen on the way tells the curve apart from a straight line, which would stay at y
    // = 0.
    box->TweenMove({200, 0}, 1)->SetPath(path)->SetEase(EaseType::Linear)->OnUpdate([&](GTweener& t) {
        maxY = std::max(maxY, t.Value().y);
    });
    env.RunSeconds(1);
    EXPECT_NEAR(box->X(), 200, 0.01);
    EXPECT_NEAR(box->Y(), 0, 0.01);
    EXPECT_NEAR(maxY, 100, 2);
}

// The segments measure 100 and 300, 400 in total. A quarter of that is 100, exactly the corner,
// and 0.625 is 250, which lies 150 up the second segment. Giving each segment an equal share would
// put 0.25 at x = 50 instead.
TEST_F(TweenTest, PathOfSeveralSegmentsIsWalkedByLength) {
    GPath path({0, 0});
    path.LineTo({100, 0}).LineTo({100, 300});
    EXPECT_NEAR(path.Length(), 400, 0.5);
    EXPECT_NEAR(path.PointAt(0.25f).x, 100, 0.5);
    EXPECT_NEAR(path.PointAt(0.625f).y, 150, 0.5);
    EXPECT_EQ(path.PointAt(1), (Vec2{100, 300}));
}

// The callback adds a tween while the manager is working through its own. The recorded x is still
// 10, so the new tween has not moved the box yet, and it then needs its own full 0.1 s to reach
// 20.
TEST_F(TweenTest, TweensMadeInACompleteCallbackStartNextFrame) {
    std::vector<float> xs;
    box->TweenMoveX(10, 0.1f)->SetEase(EaseType::Linear)->OnComplete([&] {
        box->TweenMoveX(20, 0.1f)->SetEase(EaseType::Linear);
        xs.push_back(box->X());
    });
    env.RunSeconds(0.1);
    ASSERT_EQ(xs.size(), 1u);
    EXPECT_FLOAT_EQ(xs[0], 10);
    env.RunSeconds(0.1);
    EXPECT_FLOAT_EQ(box->X(), 20);
}

}  // namespace

namespace {

// The finite move counts as bounded and the rotation with repeat -1 does not. After 0.6 s the move
// is over, leaving nothing bounded but one tween running.
TEST_F(TweenTest, OnlyTweensThatEndByThemselvesCountAsBoundedRunning) {
    box->TweenMoveX(100, 0.5f);
    box->TweenRotate(360, 0.2f)->SetRepeat(-1);
    EXPECT_EQ(gui::TweenManager::Inst().BoundedRunningCount(), 1u);
    env.RunSeconds(0.6);
    EXPECT_EQ(gui::TweenManager::Inst().BoundedRunningCount(), 0u);
    EXPECT_EQ(gui::TweenManager::Inst().RunningCount(), 1u) << "the endless one runs on";
}

}  // namespace
