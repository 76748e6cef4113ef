// The reading screen's controllers as the engine drives them: recording
// controllers in place of the plain ones show the order of their start-up,
// of a line's steps and of the engine's events; the vibration lengths go to
// the platform module; the mask's fades follow their curves on the virtual clock.
#include <cmath>
#include <numbers>

#include "ReaderTestSupport.h"
#include "platform/SDKInterface.h"
#include "platform/SDKMgr.h"
#include "reader/ReadShowDialog.h"

namespace {

using readertest::Chat;
using readertest::Json;

// Keeps one ordered log of what the reading screen does, and compares it whole with the expected
// order. Use registers the recording controllers under the plain names, so the engine creates them
// itself, and the bus handlers write its events into the same log. Background, role, camera and
// effect steps only note themselves and end at once, while dialog and vibration also run their
// real code. The log is static, so SetUp must empty it before a test. The mask tests use the same
// fixture but compare alpha with the fade curves.
std::vector<std::string>& Steps() {
    static std::vector<std::string> steps;
    return steps;
}
// With a line the entry carries its id, as in "LoadRole 2"; without one it is the bare step, which
// is how the chapter's end shows up.
void Note(const std::string& step, const ChapterChatPtr& chat = nullptr) {
    Steps().push_back(chat ? step + " " + chat->id : step);
}

// A controller that notes its start-up under its class name.
template <class Base>
class Noted : public Base {
public:
    // Each Base makes its own class from the template and so has its own name; Use fills it in.
    static inline std::string name;
    void Init() override {
        // Noted before the real start-up runs, so the log shows the order in which controllers
        // begin.
        Note(name);
        Base::Init();
    }
};

// Neither step calls the base class, so nothing is loaded or animated. The co_return makes each
// body a coroutine that the engine can await and that ends at once.
class NotedBg : public Noted<ReadBgControl> {
public:
    engine::Routine LoadBgRes(ChapterChatPtr chat) override {
        Note("LoadBgRes", chat);
        co_return;
    }
    engine::Routine DoBgAnimation(ChapterChatPtr chat) override {
        Note("DoBgAnimation", chat);
        co_return;
    }
};
class NotedRole : public Noted<ReadRoleControl> {
public:
    engine::Routine LoadRole(ChapterChatPtr chat) override {
        Note("LoadRole", chat);
        co_return;
    }
    engine::Routine ClearRole(ChapterChatPtr chat) override {
        Note("ClearRole", chat);
        co_return;
    }
};
class NotedCamera : public Noted<ReadCameraControl> {
public:
    engine::Routine DoCameraAnim(ChapterChatPtr chat) override {
        Note("DoCameraAnim", chat);
        co_return;
    }
    engine::Routine ClearCameraAnim(ChapterChatPtr chat) override {
        Note("ClearCameraAnim", chat);
        co_return;
    }
};
class NotedEffect : public Noted<ReadEffectControl> {
public:
    engine::Routine DoEffect(ChapterChatPtr chat) override {
        Note("DoEffect", chat);
        co_return;
    }
    engine::Routine ClearEffect(ChapterChatPtr chat) override {
        Note("ClearEffect", chat);
        co_return;
    }
};
// The real method still runs, because the tests also check the lengths that reach the platform
// module.
class NotedVibrate : public Noted<ReadVibrateControl> {
public:
    void DoVibrate(const ChapterChatPtr& chat) override {
        Note("DoVibrate", chat);
        ReadVibrateControl::DoVibrate(chat);
    }
};
// The dialog has to work for real, since taps complete its typing and move to the next line. The
// qualified base calls avoid calling these overrides again.
class NotedDialog : public Noted<ReadDialogControl> {
public:
    engine::Routine LoadDialog(ChapterChatPtr chat) override {
        Note("LoadDialog", chat);
        co_await ReadDialogControl::LoadDialog(chat);
    }
    engine::Routine ClearDialog(ChapterChatPtr chat) override {
        Note("ClearDialog", chat);
        co_await ReadDialogControl::ClearDialog(chat);
    }
};

// The name is set before the class is registered, so a controller can't be created without it.
// T::name reaches the static of its Noted base.
template <class T>
void Use(const std::string& name) {
    T::name = name;
    ViewFactory::Register<T>(name);
}

// Stores the lengths in the caller's vector without owning it, so the vector must outlive this
// object.
class VibrationSdk : public SDKInterface {
public:
    explicit VibrationSdk(std::vector<int64_t>* calls) : calls(calls) {}
    void Vibrate(int64_t milliseconds) override { calls->push_back(milliseconds); }
    std::vector<int64_t>* calls;
};

class ReadControllersTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        Steps().clear();
        // Registered after the base SetUp and before a test enters the story, because the screen
        // creates its controllers on entry.
        Use<NotedBg>("ReadBgControl");
        Use<NotedDialog>("ReadDialogControl");
        Use<NotedRole>("ReadRoleControl");
        Use<Noted<ReadTicketControl>>("ReadTicketControl");
        Use<Noted<ReadMaskControl>>("ReadMaskControl");
        Use<Noted<ReadTipControl>>("ReadTipControl");
        Use<Noted<ReadGmControl>>("ReadGmControl");
        Use<Noted<ReadClothRoomControl>>("ReadClothRoomControl");
        Use<Noted<ReadTopUIControl>>("ReadTopUIControl");
        Use<Noted<ReadAutoClickControl>>("ReadAutoClickControl");
        Use<Noted<ReadPayToastControl>>("ReadPayToastControl");
        Use<Noted<ReadTicketRewardControl>>("ReadTicketRewardControl");
        Use<NotedCamera>("ReadCameraControl");
        Use<NotedVibrate>("ReadVibrateControl");
        Use<NotedEffect>("ReadEffectControl");
        auto& bus = engine::EventBus::Inst();
        // The log's address serves as the owner key: it never changes, and one UnregisterAll call
        // in TearDown removes all three handlers.
        bus.Register<ReadNextChatStartEvent>(&Steps(),
                                             [](const ReadNextChatStartEvent& e) { Note("start", e.chat); });
        bus.Register<ReadNextChatRoleAnimEndEvent>(
            &Steps(), [](const ReadNextChatRoleAnimEndEvent& e) { Note("staged", e.chat); });
        bus.Register<ReadNextChatDoneEvent>(&Steps(),
                                            [](const ReadNextChatDoneEvent& e) { Note("done", e.chat); });
        SDKMgr::Inst().UseInterface(std::make_unique<VibrationSdk>(&vibrations));
    }
    void TearDown() override {
        engine::EventBus::Inst().UnregisterAll(&Steps());
        // Drops the recording module while the vector it points to still exists.
        SDKMgr::Inst().UseInterface(std::make_unique<SDKInterface>());
        // Registers the usual reader classes again, so that later tests don't get recording
        // controllers.
        readertest::RegisterReader();
        ReaderTest::TearDown();
    }
    std::string Dir() {
        Json chats = {{"1", Chat(0, {{"content", "Chapter 1"}})},
                      {"2", Chat(1, {{"content", "The floor shakes."}, {"shock_duration", 2}})}};
        return StoryDir("novel_73", Chapter(0, chats));
    }

    std::vector<int64_t> vibrations;
};

TEST_F(ReadControllersTest, ControllersStartInFieldOrderAndALineRunsItsStepsInOrder) {
    ReadMainControl* engine = Enter(storytest::MakeNovel(73), Dir());
    ASSERT_TRUE(engine && WaitDone("1"));
    // The start-up order is part of what is tested: a controller moved in the engine needs the
    // same move here.
    const std::vector<std::string> init = {
        "ReadBgControl",     "ReadDialogControl",    "ReadRoleControl",     "ReadTicketControl",
        "ReadMaskControl",   "ReadTipControl",       "ReadGmControl",       "ReadClothRoomControl",
        "ReadTopUIControl",  "ReadAutoClickControl", "ReadPayToastControl", "ReadTicketRewardControl",
        "ReadCameraControl", "ReadVibrateControl",   "ReadEffectControl"};
    // Builds the full run of a line with its id added. "staged" stands before LoadDialog, so the
    // text waits until the figures and the camera are done.
    auto line = [](const std::string& id) {
        std::vector<std::string> steps;
        for (const char* step :
             {"start", "ClearDialog", "ClearCameraAnim", "ClearRole", "ClearEffect", "LoadBgRes", "DoEffect",
              "DoVibrate", "DoBgAnimation", "LoadRole", "DoCameraAnim", "staged", "LoadDialog", "done"})
            steps.push_back(std::string(step) + " " + id);
        return steps;
    };
    std::vector<std::string> expected = init;
    for (const auto& step : line("1")) expected.push_back(step);
    EXPECT_EQ(Steps(), expected);
    EXPECT_TRUE(vibrations.empty()) << "the intro asks for no vibration";

    ASSERT_TRUE(Tap());  // completes the intro's typing
    ASSERT_TRUE(Tap());
    ASSERT_TRUE(WaitDone("2"));
    for (const auto& step : line("2")) expected.push_back(step);
    EXPECT_EQ(Steps(), expected);
    EXPECT_EQ(vibrations, std::vector<int64_t>{1400});

    // The chapter's end: only the start event, without a line.
    engine->dialogControl->centerDialog->FinishShowContent();
    ASSERT_TRUE(Tap());
    // A bare "start" means that the event carried no line, and no further step followed it.
    EXPECT_EQ(Steps().back(), "start");
}

// Only 1, 2 and 3 have a length; 0, 4 and -1 lie outside and must send nothing, not even a zero.
TEST_F(ReadControllersTest, VibrationLengthsByShockDuration) {
    struct Case {
        int shock;
        std::vector<int64_t> expected;
    } cases[] = {{0, {}}, {1, {2000}}, {2, {1400}}, {3, {700}}, {4, {}}, {-1, {}}};
    // The controller stands alone on its own object, as the method needs nothing but the line and
    // the platform module.
    ReadVibrateControl* vibrate = engine::Scene::Create("vibrate")->AddComponent<ReadVibrateControl>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shock);
        vibrations.clear();
        auto chat = std::make_shared<ChapterChat>();
        chat->shockDuration = c.shock;
        vibrate->DoVibrate(chat);
        EXPECT_EQ(vibrations, c.expected);
    }
    vibrations.clear();
    // A missing line is accepted and causes no vibration.
    vibrate->DoVibrate(nullptr);
    EXPECT_TRUE(vibrations.empty());
}

TEST_F(ReadControllersTest, TheMaskFadesAlongItsCurvesOnTheVirtualClock) {
    ReadMainControl* engine = Enter(storytest::MakeNovel(73), Dir());
    ASSERT_TRUE(engine);
    ReadMaskControl* mask = engine->maskControl;
    ASSERT_TRUE(mask && mask->fullMask);
    constexpr double halfPi = std::numbers::pi / 2;
    // Opening: 1 -> 0 in 1 s, sine-in; then hidden.
    mask->MaskFadeOut();
    // RunSeconds takes a length and not a moment, so t remembers how far the clock has run and
    // only the difference is added.
    double t = 0;
    for (double at : {0.25, 0.5, 0.75}) {
        env.RunSeconds(at - t);
        t = at;
        // Sine-in falls as cos(t * pi / 2), so the mask is still at about 0.71 halfway through.
        // The 0.03 leaves room for the clock moving in frames.
        EXPECT_NEAR(mask->fullMask->Alpha(), std::cos(at * halfPi), 0.03) << "opening at " << at;
        EXPECT_TRUE(mask->isExecuteFadeOut);
    }
    env.RunSeconds(0.3);
    EXPECT_FALSE(mask->fullMask->Visible());
    EXPECT_FALSE(mask->isExecuteFadeOut);

    // Chapter change: 0 -> 1 in 1.5 s (sine-out), black until 2 s, 1 -> 0 by 4.5 s (sine-out).
    bool black = false;
    // The mask and the flag are passed as parameters, which the coroutine keeps in its own frame.
    // Captures would belong to the temporary lambda, which is gone before the wait ends.
    engine::Routines::Start(this, [](ReadMaskControl* m, bool* done) -> engine::Routine {
        co_await m->ShowFullScreenMask();
        *done = true;
    }(mask, &black));
    // The two fades differ in length: 1.5 s in and 2.5 s out. At 0.5 s alpha is sin(30 degrees) =
    // 0.5; at 3.25 s half of the way out has passed, so it is 1 - sin(45 degrees), about 0.29.
    struct Sample {
        double at, alpha;
        bool black;
    } samples[] = {{0.5, std::sin(0.5 / 1.5 * halfPi), false},
                   {1.0, std::sin(1.0 / 1.5 * halfPi), false},
                   {1.4, std::sin(1.4 / 1.5 * halfPi), false},
                   {1.6, 1, true},
                   {1.95, 1, true},
                   {2.5, 1 - std::sin(0.5 / 2.5 * halfPi), true},
                   {3.25, 1 - std::sin(1.25 / 2.5 * halfPi), true},
                   {4.25, 1 - std::sin(2.25 / 2.5 * halfPi), true}};
    t = 0;
    for (const Sample& s : samples) {
        env.RunSeconds(s.at - t);
        t = s.at;
        EXPECT_NEAR(mask->fullMask->Alpha(), s.alpha, 0.03) << "change at " << s.at;
        EXPECT_EQ(black, s.black) << "the wait ends when black, at 1.5 s; at " << s.at;
        EXPECT_TRUE(mask->fullMask->Visible());
    }
    env.RunSeconds(0.3);
    EXPECT_FALSE(mask->fullMask->Visible()) << "gone at 4.5 s";
}

TEST_F(ReadControllersTest, ASecondChangeWithinTheFirstStartsFromClearAndBothWaitsEnd) {
    ReadMainControl* engine = Enter(storytest::MakeNovel(73), Dir());
    ASSERT_TRUE(engine);
    ReadMaskControl* mask = engine->maskControl;
    // Lets the opening fade of 1 s finish, so that it can't disturb the alpha measured below.
    env.RunSeconds(1.2);
    int ended = 0;
    // A counter instead of a flag, so the test can see that each of the two waits ended once.
    auto change = [](ReadMaskControl* m, int* count) -> engine::Routine {
        co_await m->ShowFullScreenMask();
        ++*count;
    };
    engine::Routines::Start(this, change(mask, &ended));
    env.RunSeconds(1.6);
    ASSERT_EQ(ended, 1);
    env.RunSeconds(1.0);  // fading back: 2.6 s into the first change
    engine::Routines::Start(this, change(mask, &ended));
    // Checked before any time passes, so the reset to clear must happen as the change starts.
    EXPECT_FLOAT_EQ(mask->fullMask->Alpha(), 0) << "the new change fades from clear";
    env.RunSeconds(1.6);
    EXPECT_EQ(ended, 2);
    // This is 4.2 s after the first change began, when its own fade-out would have brought alpha
    // down to about 0.02. A full 1 shows that only the second change drives the mask.
    EXPECT_FLOAT_EQ(mask->fullMask->Alpha(), 1) << "the first change's fade-out no longer runs";
    // Brings the second change to 4.6 s, just past its end at 4.5 s.
    env.RunSeconds(3.0);
    EXPECT_FALSE(mask->fullMask->Visible());
}

}  // namespace
