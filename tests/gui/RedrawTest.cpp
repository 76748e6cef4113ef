// The display's redraw mark: a tree that does not change is not drawn again,
// and every kind of change to what is drawn marks it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "GuiTestSupport.h"
#include "engine/Loop.h"
#include "gui/Controller.h"
#include "gui/FontManager.h"
#include "gui/GGraph.h"
#include "gui/GImage.h"
#include "gui/GLoader.h"
#include "gui/GMovieClip.h"
#include "gui/GRoot.h"
#include "gui/GTextField.h"
#include "gui/GTextInput.h"
#include "gui/GTween.h"
#include "gui/Redraw.h"
#include "gui/ScrollPane.h"
#include "gui/Transition.h"
#include "gui/TypingEffect.h"
#include "gui/render/SdlDisplay.h"

using namespace gui;

namespace {

// A page with a controller showing "extra" on page "b", a transition moving "box", and a
// scrolled list of tall content.
const char* PAGE = R"({
  "size": [750, 1334],
  "controllers": [{"name": "c1", "pages": ["a", "b"], "selected": 0}],
  "children": [
    {"type": "graph", "name": "box", "xy": [10, 10], "size": [50, 50], "fillColor": "#FF0000"},
    {"type": "graph", "name": "extra", "xy": [100, 10], "size": [50, 50],
     "gears": {"display": {"controller": "c1", "pages": ["b"]}}},
    {"type": "text", "name": "label", "xy": [10, 100], "size": [300, 40], "text": "Chapter 1"},
    {"type": "image", "name": "star", "xy": [10, 200], "src": "ui://Base/star"},
    {"type": "loader", "name": "cover", "xy": [200, 200], "size": [100, 100]},
    {"type": "input", "name": "field", "xy": [10, 400], "size": [300, 40]}
  ],
  "transitions": [
    {"name": "move", "items": [
      {"time": 0, "target": "box", "type": "xy", "tween": {"duration": 1, "ease": "Linear", "start": [0, null], "end": [100, null]}}
    ]}
  ]
})";

// Builds one page holding each kind of object the tests change, then clears the mark so that a
// test sees only what it causes itself. The members are public because the change functions of the
// parameterised cases are plain lambdas that reach the page, the clip and the list through a
// RedrawTest reference.
class RedrawTest : public guitest::GuiTest {
public:
    void SetUp() override {
        GuiTest::SetUp();
        // Both frames of the clip are copies of one picture. The tests count changes of frame, not
        // of pixels, so the frames need not look different. The directory has to exist before the
        // copies are made.
        const std::string base = UIPackage::GetByName("Base")->Dir();
        const std::string dir = env.DataDir() + "/Page";
        std::filesystem::create_directories(dir);
        for (const char* f : {"f0", "f1"})
            std::filesystem::copy_file(base + "/star.png", dir + "/" + f + ".png");
        ASSERT_NE(guitest::AddPackageFiles(env.DataDir(), "Page",
                                           {{"package.json", R"({"name": "Page", "movieclips": {
                                               "spark": {"frames": ["f0.png", "f1.png"], "interval": 0.1}}})"},
                                            {"Page.json", PAGE}}),
                  nullptr);
        page = Show("ui://Page/Page");
        ASSERT_NE(page, nullptr);
        clip = std::dynamic_pointer_cast<GMovieClip>(UIPackage::CreateObjectFromURL("ui://Page/spark"));
        ASSERT_NE(clip, nullptr);
        // A playing clip would mark the display on its own and spoil the tests that expect no
        // mark. Those that need it moving start it themselves.
        clip->SetPlaying(false);
        page->AddChild(clip);
        list = std::make_shared<GComponent>();
        // A view of 300 over content of 2000 leaves a range of 1700, so the scrolls to 100 and 400
        // used by the cases stay inside it.
        list->SetSize(750, 300);
        list->SetXY(0, 900);
        list->SetupOverflow(OverflowType::Scroll, ScrollType::Vertical);
        auto tall = std::make_shared<GGraph>();
        tall->DrawRect(750, 2000, 0, {}, {0, 0, 255, 255});
        list->AddChild(tall);
        page->AddChild(list);
        // Work left over from building the page gets two frames to run before the mark is cleared.
        // Cleared earlier, it could be set again inside a test.
        env.RunFrames(2);
        Redraw::Clear();
    }
    void Frames(long n) { env.RunFrames(n); }
    // Gives null when no child has the name or the child is of another type. The callers use the
    // result unchecked, so their names and types must agree with PAGE.
    template <class T = GObject>
    T* Child(const std::string& name) {
        return dynamic_cast<T*>(page->GetChild(name));
    }

    GComponent* page = nullptr;
    std::shared_ptr<GMovieClip> clip;
    std::shared_ptr<GComponent> list;
};

TEST_F(RedrawTest, AnUnchangedTreeStaysUnmarkedFrameAfterFrame) {
    env.RunFrames(30);
    EXPECT_FALSE(Redraw::Pending());
    // Nothing is due either: an idle loop would sleep.
    EXPECT_EQ(engine::Loop::Inst().SecondsToNextWork(), std::numeric_limits<double>::infinity());
}

TEST_F(RedrawTest, SettingAValueAnObjectAlreadyHasMarksNothing) {
    // Position, size and alpha are read back from the object, so each setter receives exactly what
    // it holds. The literals after them repeat what PAGE gives or leaves unset: a visible box at
    // scale 1, the label's text and a list not yet scrolled.
    GObject* box = Child("box");
    box->SetXY(box->X(), box->Y());
    box->SetSize(box->Width(), box->Height());
    box->SetAlpha(box->Alpha());
    box->SetVisible(true);
    box->SetScale(1, 1);
    Child("label")->SetText("Chapter 1");
    list->GetScrollPane()->SetPosY(0);
    EXPECT_FALSE(Redraw::Pending());
}

// Changes to a part of the tree that is not on the stage mark nothing until it joins.
TEST_F(RedrawTest, OffStageChangesWaitUntilThePartJoinsTheStage) {
    // The holder has no parent yet, so nothing inside it can be on the screen. Clearing after the
    // child is added keeps the building of the part out of the check.
    auto holder = std::make_shared<GComponent>();
    auto inner = std::make_shared<GGraph>();
    holder->AddChild(inner);
    Redraw::Clear();
    inner->SetXY(5, 5);
    inner->SetAlpha(0.5f);
    EXPECT_FALSE(Redraw::Pending());
    // Joining has to mark by itself: the position and alpha set before were not reported, and this
    // is the moment they become visible.
    page->AddChild(holder);
    EXPECT_TRUE(Redraw::Pending());
}

// A looping animation inside a hidden or transparent part costs no drawing; showing the part does.
TEST_F(RedrawTest, ChangesUnderAHiddenOrTransparentParentMarkNothingUntilItShows) {
    auto holder = std::make_shared<GComponent>();
    auto inner = std::make_shared<GGraph>();
    holder->AddChild(inner);
    page->AddChild(holder);
    holder->SetVisible(false);
    EXPECT_TRUE(Redraw::Pending()) << "hiding is a change";
    Redraw::Clear();
    // The inner object is itself visible; only its parent is hidden. A setter that looked at its
    // own object alone would mark here.
    inner->SetXY(7, 7);
    inner->SetAlpha(0.5f);
    EXPECT_FALSE(Redraw::Pending());
    holder->SetVisible(true);
    EXPECT_TRUE(Redraw::Pending());
    // Zero alpha hides the part while its visible flag stays true, so this is a second condition
    // to check on the way up the tree. The clear comes after it to leave only the inner change
    // under test.
    holder->SetAlpha(0);
    Redraw::Clear();
    inner->SetXY(9, 9);
    EXPECT_FALSE(Redraw::Pending());
    holder->SetAlpha(1);
    EXPECT_TRUE(Redraw::Pending());
}

// One change and how long to wait for its mark. With seconds at 0 the change must mark before any
// further frame runs. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct ChangeCase {
    std::string name;
    std::function<void(RedrawTest&)> change;
    double seconds = 0;  // frames run after the change (animations)
};

// Each case runs on a freshly built page, so one change cannot disturb the next.
class RedrawChangeTest : public RedrawTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(RedrawChangeTest, MarksTheDisplay) {
    GetParam().change(*this);
    if (GetParam().seconds > 0) {
        // The change may land in any of these frames; each frame's drawing clears the mark.
        bool marked = Redraw::Pending();
        // Seconds become frames at 60 a second: 0.1 gives 6 and 0.3 gives 18. The mark is looked
        // at before the first frame and after each one, and the loop stops at the first mark
        // found, since a later frame could have cleared it.
        for (int i = 0; i < static_cast<int>(GetParam().seconds * 60) && !marked; ++i) {
            env.RunFrames(1);
            marked = Redraw::Pending();
        }
        EXPECT_TRUE(marked);
        return;
    }
    EXPECT_TRUE(Redraw::Pending());
}

// The cases fall into two kinds. A plain setter is judged on the spot. An animation is given
// seconds, and where it is started before the clear, one frame runs and the mark is cleared, so
// that starting it does not count and only its progress can pass the case.
INSTANTIATE_TEST_SUITE_P(
    Changes, RedrawChangeTest,
    ::testing::Values(
        ChangeCase{"Position", [](RedrawTest& t) { t.Child("box")->SetXY(20, 20); }},
        ChangeCase{"Size", [](RedrawTest& t) { t.Child("box")->SetSize(60, 60); }},
        ChangeCase{"Alpha", [](RedrawTest& t) { t.Child("box")->SetAlpha(0.5f); }},
        ChangeCase{"Visible", [](RedrawTest& t) { t.Child("box")->SetVisible(false); }},
        ChangeCase{"Scale", [](RedrawTest& t) { t.Child("box")->SetScale(2, 2); }},
        ChangeCase{"Rotation", [](RedrawTest& t) { t.Child("box")->SetRotation(30); }},
        ChangeCase{"Grayed", [](RedrawTest& t) { t.Child("box")->SetGrayed(true); }},
        ChangeCase{"Colour",
                   [](RedrawTest& t) {
                       t.Child("box")->SetColor({0, 255, 0, 255});
                   }},
        ChangeCase{"Text", [](RedrawTest& t) { t.Child("label")->SetText("Chapter 2"); }},
        ChangeCase{"TextColour",
                   [](RedrawTest& t) {
                       t.Child("label")->SetColor({255, 0, 0, 255});
                   }},
        ChangeCase{"Picture",
                   [](RedrawTest& t) {
                       // This is the item PAGE already names as the image's source, so setting a
                       // texture is expected to mark even when the picture is the same.
                       t.Child<GImage>("star")->SetTexture(
                           UIPackage::GetItemByURL("ui://Base/star")->Texture());
                   }},
        ChangeCase{"LoaderPicture", [](RedrawTest& t) { t.Child("cover")->SetIcon("ui://Base/star"); }},
        ChangeCase{"ChildAdded", [](RedrawTest& t) { t.page->AddChild(std::make_shared<GGraph>()); }},
        ChangeCase{"ChildRemoved", [](RedrawTest& t) { t.page->RemoveChild(t.Child("box")); }},
        ChangeCase{"ChildOrder", [](RedrawTest& t) { t.page->SetChildIndex(t.Child("box"), 3); }},
        ChangeCase{"ControllerPage", [](RedrawTest& t) { t.page->GetController("c1")->SetSelectedIndex(1); }},
        ChangeCase{"Scroll", [](RedrawTest& t) { t.list->GetScrollPane()->SetPosY(100); }},
        ChangeCase{"Focus", [](RedrawTest& t) { t.Child<GTextInput>("field")->RequestFocus(); }},
        ChangeCase{"RunningTween",
                   [](RedrawTest& t) {
                       // Here the clear comes before the tween is made, so a mark left by its
                       // creation counts as well as one from its first steps.
                       t.Frames(1);
                       Redraw::Clear();
                       t.Child("box")->TweenMoveX(300, 1);
                   },
                   0.1},
        ChangeCase{"Transition",
                   [](RedrawTest& t) {
                       // The transition takes x from 0 to 100 over one second and leaves y alone.
                       // The 0.1 seconds watched cover only its beginning, so it is still running
                       // when the case ends.
                       Transition* move = t.page->GetTransition("move");
                       move->Play();
                       t.Frames(1);
                       Redraw::Clear();
                   },
                   0.1},
        ChangeCase{"TypingEffect",
                   [](RedrawTest& t) {
                       // The effect must outlive this function, because the frames that advance it
                       // run after the function returns. A local would be destroyed before typing
                       // anything.
                       static std::unique_ptr<TypingEffect> typing;
                       typing = std::make_unique<TypingEffect>(t.Child<GTextField>("label"));
                       typing->Start();
                       typing->PrintAll(0.05f);
                       t.Frames(1);
                       Redraw::Clear();
                   },
                   0.2},
        ChangeCase{"MovieClipFrame",
                   [](RedrawTest& t) {
                       // The clip changes frame every 0.1 seconds, so the 0.3 seconds watched hold
                       // about three changes, wherever the first frame left its timer.
                       t.clip->SetPlaying(true);
                       t.Frames(1);
                       Redraw::Clear();
                   },
                   0.3},
        ChangeCase{"AnimatedScroll",
                   [](RedrawTest& t) {
                       t.list->GetScrollPane()->SetPosY(400, true);
                       t.Frames(1);
                       Redraw::Clear();
                   },
                   0.2}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

// The movie clip's timer ticks every frame; only a new frame of the clip is drawn again.
TEST_F(RedrawTest, AMovieClipMarksOncePerFrameOfTheClipNotPerTick) {
    clip->SetPlaying(true);
    env.RunFrames(1);
    // Taking the difference of a running count leaves out the marks made by building the page and
    // starting the clip.
    const uint64_t before = Redraw::MarkCount();
    env.RunSeconds(0.5);  // 30 ticks, 5 frames of the clip at 0.1 s
    // Five changes are due, and one more or less is allowed because the frame run beforehand
    // shifts the timer. A mark on every tick would give about 30.
    EXPECT_LE(Redraw::MarkCount() - before, 6u);
    EXPECT_GE(Redraw::MarkCount() - before, 4u);
}

class RedrawDisplayTest : public RedrawTest {
protected:
    void SetUp() override {
        // The page is built and its mark cleared before a display is attached. The default font is
        // registered before the display opens, and attaching comes last, when there is something
        // to draw with.
        RedrawTest::SetUp();
        ASSERT_TRUE(FontManager::Inst().RegisterDefaultFromSettings());
        ASSERT_TRUE(display.OpenOffscreen());
        display.Attach(true);
    }
    // Detaching happens while the display still exists; as a member it is destroyed only with the
    // fixture.
    void TearDown() override { display.Detach(); }
    SdlDisplay display;
};

TEST_F(RedrawDisplayTest, DrawsOnlyInFramesAfterAChange) {
    // The base fixture left the mark clear, so one is set by hand to get a first drawing. The
    // count after it is the baseline for the rest, whatever attaching may have drawn.
    Redraw::Mark();
    env.RunFrames(1);
    const long drawn = display.DrawCount();
    EXPECT_GE(drawn, 1);
    env.RunFrames(20);
    EXPECT_EQ(display.DrawCount(), drawn) << "an unchanged tree was drawn again";
    Child("box")->SetXY(30, 30);
    env.RunFrames(3);
    // Three frames ran but only the first had a mark to act on: drawing clears it, so one change
    // costs one drawing.
    EXPECT_EQ(display.DrawCount(), drawn + 1);
    // A screenshot is drawn on demand, changed or not.
    ASSERT_TRUE(display.SaveScreenshot(env.DataDir() + "/shot.png"));
    EXPECT_EQ(display.DrawCount(), drawn + 2);
}

TEST_F(RedrawDisplayTest, APendingMarkAsksTheLoopForTheNextFrame) {
    // With no mark and no animation the loop has nothing to wake for. No frame may run between the
    // change and the second check, since its drawing would clear the mark and bring infinity back.
    EXPECT_EQ(engine::Loop::Inst().SecondsToNextWork(), std::numeric_limits<double>::infinity());
    Child("box")->SetAlpha(0.3f);
    EXPECT_EQ(engine::Loop::Inst().SecondsToNextWork(), 0);
}

}  // namespace
