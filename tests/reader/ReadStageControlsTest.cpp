// The stage controllers on the authored reading screen, driven step by step
// on the virtual clock: background loads, pans, turns and returns; the
// wardrobe backdrop; the camera's near moves; the weather runs; and the
// character slots' decisions line by line.
#include <cmath>

#include "ReaderTestSupport.h"
#include "engine/Clock.h"
#include "gui/GImage.h"
#include "gui/GLoader.h"
#include "gui/NTexture.h"
#include "gui/Transition.h"
#include "reader/RoleComponent.h"
#include "storage/ResCacheMgrBase.h"
#include "storage/Util.h"
#include "story/RoleMgr.h"
#include "support/TestImages.h"
#include "ui/ResLoader.h"

namespace {

using readertest::Chat;
using readertest::Json;

// Awaits the inner routine and then raises the flag, so a caller outside the coroutine can see
// that it ended. The flag is shared because the test and the routine may let go of it at different
// times. If the routine is stopped midway, the flag stays false.
engine::Routine Flagged(engine::Routine inner, std::shared_ptr<bool> done) {
    co_await std::move(inner);
    *done = true;
}

// Builds a chat directly, without a story file. sceneBgId is assigned only when the extra holds
// "bg", so a chat without a picture id differs from one whose id is the empty string. The id joins
// type and role, so Line(2, "1110001") becomes "21110001", and two lines of the same type and role
// share it.
ChapterChatPtr Line(int type, const std::string& roleId = "", Json extra = Json::object()) {
    auto chat = std::make_shared<ChapterChat>();
    chat->chatType = type;
    chat->roleId = roleId;
    chat->id = std::to_string(type) + roleId;
    if (extra.contains("bg")) chat->sceneBgId = extra["bg"];
    chat->sceneBgAround = extra.value("around", 0);
    chat->sceneBgMotion = extra.value("motion", 0);
    chat->sceneChatDistance = extra.value("distance", 0);
    chat->sceneEffect = extra.value("effect", 0);
    chat->faceId = extra.value("face", "");
    return chat;
}

// Each test opens a real reading screen through Open and then calls the controllers' routines
// itself. Run drives one routine to its end and measures it, while Begin leaves it running so a
// test can look at its middle. Both start routines with the fixture as owner, so StopAll(this)
// ends them. The controller pointers are borrowed from the engine that Open returned, and a later
// Open replaces them.
class ReadStageControlsTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // Set before a test opens its screen, so that the pictures the stage asks for go through
        // ResLoader.
        ResCacheMgrBase::SetLoaderAllocator([] { return ResLoader::Allocate(); });
    }
    void TearDown() override {
        // The allocator and the screen size are static settings that outlive the fixture, so both
        // are put back here. One test changes the size; without the reset it would carry over into
        // the tests after it.
        ResCacheMgrBase::SetLoaderAllocator(nullptr);
        Util::SetScreenSize(0, 0);
        ReaderTest::TearDown();
    }
    // Opens the screen on a story whose only chat is an intro, with pictures and roles.
    ReadMainControl* Open(int overTurn = 0) {
        Json chats = {{"1", Chat(0, {{"content", "Chapter 1"}})}};
        Json roles = {{"1110001", {{"name", "Wren"}, {"body", "b_01_1"}, {"cloth", "c_1"}, {"hair", "h_1"}}},
                      {"1110002", {{"name", "Orrin"}, {"body", "b_02_1"}, {"cloth", "c_1"}, {"hair", "h_1"}}},
                      {"1110003", {{"name", "Mara"}, {"body", "b_01_2"}, {"cloth", "c_2"}, {"hair", "h_2"}}}};
        auto files = Chapter(0, chats);
        files["config/story_cfg_role.json"] = roles.dump();
        // A wide scene and a tall one; PNG bytes under the ".jpg" name the reader asks for.
        files["images/bg/harbor.jpg"] = qmtest::PngBytes(1500, 1334);
        files["images/bg/tall.jpg"] = qmtest::PngBytes(100, 200);
        // The novel's number and the directory name given to Enter below belong together: 74 and
        // novel_74.
        auto novel = storytest::MakeNovel(74);
        novel->overTurn = overTurn;
        ReadMainControl* engine = Enter(novel, StoryDir("novel_74", files));
        // Waits until the intro chat is done, so the screen is at rest before a test starts its
        // own routines. On failure the controller pointers keep their old values, which is why
        // callers assert the result before using them.
        if (!engine || !WaitDone("1")) return nullptr;
        bg = engine->bgControl;
        camera = engine->cameraControl;
        effect = engine->effectControl;
        roles_ = engine->roleControl;
        return engine;
    }
    // Runs a routine to its end; returns the virtual seconds it took (-1: not in 10 s).
    double Run(engine::Routine routine) {
        auto done = std::make_shared<bool>(false);
        const double start = engine::Clock::Get().FrameTime();
        engine::Routines::Start(this, Flagged(std::move(routine), done));
        // The flag is checked before a frame is run. A routine that ends inside Start therefore
        // costs no frames and Run returns exactly 0, which the tests use to show that nothing was
        // waited for. A frame is 1/60 s, so 600 of them make the ten-second limit.
        for (int i = 0; i < 600 && !*done; ++i) env.RunFrames(1);
        return *done ? engine::Clock::Get().FrameTime() - start : -1;
    }
    // Starts a routine and leaves it running.
    std::shared_ptr<bool> Begin(engine::Routine routine) {
        auto done = std::make_shared<bool>(false);
        engine::Routines::Start(this, Flagged(std::move(routine), done));
        return done;
    }
    float BgX() const { return bg->bg->X(); }

    ReadBgControl* bg = nullptr;
    ReadCameraControl* camera = nullptr;
    ReadEffectControl* effect = nullptr;
    ReadRoleControl* roles_ = nullptr;
};

TEST_F(ReadStageControlsTest, ABackgroundLoadsOnceKeepsItsAspectAndAFailureKeepsThePicture) {
    ASSERT_TRUE(Open());
    // The picture rests with its X at 375, the middle of a stage 750 wide. The pan and turn tests
    // measure their offsets from this value.
    EXPECT_FLOAT_EQ(BgX(), 375);
    EXPECT_GT(Run(bg->LoadBgRes(Line(1, "", {{"bg", "tall"}}))), 0) << "the first load is answered later";
    ASSERT_NE(bg->bg->Texture(), nullptr);
    EXPECT_FLOAT_EQ(bg->bg->Width(), 667) << "100 x 200 at the loader's height of 1334";
    const auto tall = bg->bg->Texture();
    // This chat has another type and another speaker than the first, so it is the picture id alone
    // that decides whether to load.
    EXPECT_EQ(Run(bg->LoadBgRes(Line(2, "1110002", {{"bg", "tall"}}))), 0) << "the same id loads nothing";

    struct Case {
        const char* id;
        bool logged;
    };
    // Three ids that give no new picture: one without a file, one that steps out of the picture
    // folder, and an empty one. The first two must log an error, the empty one must not.
    for (const Case& c : {Case{"missing", true}, Case{"../tall", true}, Case{"", false}}) {
        SCOPED_TRACE(c.id);
        // Without this, the error logged for the case before would still be found, and the empty
        // id would seem to have logged one.
        env.Log().Clear();
        Run(bg->LoadBgRes(Line(1, "", {{"bg", c.id}})));
        EXPECT_EQ(bg->bg->Texture(), tall) << "the picture on screen stays";
        // The asked-for id is recorded even when its picture did not load. For the empty id the
        // optional holds an empty string, which is not the same as holding nothing.
        EXPECT_EQ(bg->currentSceneBgId, std::optional<std::string>(c.id));
        EXPECT_EQ(env.Log().Contains(engine::LogLevel::Error, ReadBgControl::LOAD_FAILED_LOG), c.logged);
    }
    // After an empty id the picture shown before it loads again.
    Run(bg->LoadBgRes(Line(1, "", {{"bg", "harbor"}})));
    // At 1500 x 1334 the picture already has the loader's height, so its width is kept as it is.
    EXPECT_FLOAT_EQ(bg->bg->Width(), 1500);
}

TEST_F(ReadStageControlsTest, ALookAroundPansFourSecondsFromTheCentreWhateverTheStart) {
    ASSERT_TRUE(Open());
    // Moves the picture off the centre first, to 175, so the pan below starts from somewhere other
    // than its usual place.
    Run(bg->DoBgAnimation(Line(2, "1110002", {{"motion", 1}})));
    env.RunSeconds(0.6);
    EXPECT_FLOAT_EQ(BgX(), 175);
    auto done = Begin(bg->DoBgAnimation(Line(1, "", {{"around", 1}})));
    // The extremes lie 500 to either side of the centre: 375 + 500 = 875 and 375 - 500 = -125.
    // Measured from the start at 175 they would be 675 and -325, so these numbers show that the
    // start does not count. The times are absolute, in seconds from the start of the pan.
    const struct {
        double at;
        float x;
    } timeline[] = {{1.0, 875}, {3.0, -125}, {3.95, 375}};
    double now = 0;
    for (const auto& point : timeline) {
        // The points are absolute times, so only the difference is run: 1.0, then 2.0, then 0.95
        // seconds.
        env.RunSeconds(point.at - now);
        now = point.at;
        EXPECT_NEAR(BgX(), point.x, 12) << "at " << point.at << " s";
        // Rules out an early finish at the first two points. At 3.95 s the routine is allowed to
        // be done or not.
        EXPECT_FALSE(*done && point.at < 3.9);
    }
    // Brings the total to 4.15 s, past the end of a four-second pan.
    env.RunSeconds(0.2);
    EXPECT_TRUE(*done);
    EXPECT_FLOAT_EQ(BgX(), 375);
}

TEST_F(ReadStageControlsTest, SpeakersTurnTheSceneWithoutWaitingAndOtherChatsBringItBack) {
    ASSERT_TRUE(Open());
    struct Case {
        ChapterChatPtr chat;
        float x;       // where bg ends
        bool awaited;  // the routine took the tween's time
    };
    // The rows build on each other, since the screen is opened once and the position carries over.
    // The lead turns the scene to 375 + 200 = 575, another role to 375 - 200 = 175. With motion 0,
    // or for types 3, 6 and 7, it stays at 175. The first narration brings it back and waits for
    // the move; the second finds it centred and has nothing to wait for.
    const Case cases[] = {
        {Line(2, "1110001", {{"motion", 1}}), 575, false},
        {Line(2, "1110002", {{"motion", 1}}), 175, false},
        {Line(2, "1110001", {{"motion", 0}}), 175, false},
        {Line(3, "1110001"), 175, false},
        {Line(6, "1110003"), 175, false},
        {Line(7, "1110003"), 175, false},
        {Line(1), 375, true},
        {Line(1), 375, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.chat->chatType) + " role " + c.chat->roleId);
        const double took = Run(bg->DoBgAnimation(c.chat));
        EXPECT_EQ(took >= 0.45, c.awaited) << took;
        // A turn goes on after its routine has returned, so its tween needs this time before the
        // final position can be read.
        env.RunSeconds(0.6);
        EXPECT_FLOAT_EQ(BgX(), c.x);
    }
}

TEST_F(ReadStageControlsTest, TheWardrobeBackdropFadesForTheLookPickerAndTheCloakroom) {
    ASSERT_TRUE(Open());
    gui::GImage* backdrop = bg->changeClothBg;
    ASSERT_NE(backdrop, nullptr);
    EXPECT_FLOAT_EQ(backdrop->Alpha(), 0);
    // This line has no picture id. Its type alone, 3, brings the backdrop in, and the type 2 line
    // below takes it out again.
    Run(bg->LoadBgRes(Line(3, "1110001")));
    env.RunSeconds(0.55);
    EXPECT_FLOAT_EQ(backdrop->Alpha(), 1);
    Run(bg->LoadBgRes(Line(2, "1110001")));
    env.RunSeconds(0.55);
    EXPECT_FLOAT_EQ(backdrop->Alpha(), 0);
    engine::EventBus::Inst().Send(ReadClothRoomViewOpenEvent{});
    // Looks at the fade about halfway, where the alpha has to lie between the ends. A backdrop
    // that jumped straight to 1 would fail here.
    env.RunSeconds(0.25);
    EXPECT_GT(backdrop->Alpha(), 0.1);
    EXPECT_LT(backdrop->Alpha(), 0.9);
    // The close arrives while the fade-in is still under way. Ending at 0 shows that the fade-out
    // wins over the unfinished fade-in.
    engine::EventBus::Inst().Send(ReadClothRoomViewCloseEvent{});
    env.RunSeconds(0.55);
    EXPECT_FLOAT_EQ(backdrop->Alpha(), 0);
}

TEST_F(ReadStageControlsTest, TheCameraClosesForANearRunAndOpensBeforeTheFirstFarChat) {
    ASSERT_TRUE(Open());
    gui::GObject* scene = bg->bg;
    // The rows run in order on one screen. The first near chat spends its half second in
    // DoCameraAnim, the second near chat spends none. The first far chat spends it in
    // ClearCameraAnim, so the camera is open again before that chat goes on, and the last row does
    // nothing.
    const struct {
        int distance;
        double clearTook, doTook;
        float scale;
    } steps[] = {{1, 0, 0.5, 1.14f}, {1, 0, 0, 1.14f}, {0, 0.5, 0, 1}, {0, 0, 0, 1}};
    for (const auto& s : steps) {
        ChapterChatPtr chat = Line(1, "", {{"distance", s.distance}});
        // Clear comes before Do for the same chat; the time of each is checked separately, since
        // the order is what puts the opening before the chat and the closing after it.
        EXPECT_NEAR(Run(camera->ClearCameraAnim(chat)), s.clearTook, 0.05);
        EXPECT_NEAR(Run(camera->DoCameraAnim(chat)), s.doTook, 0.05);
        EXPECT_NEAR(scene->ScaleX(), s.scale, 1e-3);
        EXPECT_EQ(camera->lastChat, chat);
    }
    // Without overturning, the right slot has a transition of its own. The next test shows the
    // other case.
    EXPECT_EQ(camera->rightRoleNearAnim->Name(), "near_right");
}

TEST_F(ReadStageControlsTest, AnOverturnedStoryMovesBothSlotsByTheirNearLeftTransition) {
    ASSERT_TRUE(Open(1));
    EXPECT_EQ(camera->leftRoleNearAnim->Name(), "near_left");
    EXPECT_EQ(camera->rightRoleNearAnim->Name(), "near_left");
    // Both transitions have the same name, so the name cannot tell them apart. The owner shows
    // that the second one belongs to the right slot and is not the left slot's transition used
    // twice.
    EXPECT_EQ(camera->rightRoleNearAnim->Owner()->Name(), "rightRole");
}

TEST_F(ReadStageControlsTest, AnEffectStaysWhileItsValueRepeatsAndGoesWhenItChanges) {
    struct Step {
        int effect;
        const char* shown;  // the item on the layer after the chat, "" for none
        bool created;       // a new component was made for it
    };
    // Each run starts on a fresh screen. The first shows rain kept on a repeat, removed by 0 and
    // then made anew. The second swaps one effect for another directly. In the third, value 5 puts
    // nothing on the layer, and a later valid value still works.
    const std::vector<std::vector<Step>> runs = {
        {{2, "SceneEffectRainCom", true},
         {2, "SceneEffectRainCom", false},
         {0, "", false},
         {2, "SceneEffectRainCom", true}},
        {{1, "SceneEffectSunCom", true}, {3, "SceneEffectSnowCom", true}},
        {{0, "", false}, {5, "", false}, {5, "", false}, {4, "SceneEffectLightingCom", true}},
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        SCOPED_TRACE("run " + std::to_string(r));
        ASSERT_TRUE(Open());
        std::string previous;  // the id of the effect shown before (ids are never reused)
        for (const Step& s : runs[r]) {
            SCOPED_TRACE("effect " + std::to_string(s.effect));
            ChapterChatPtr chat = Line(1, "", {{"effect", s.effect}});
            Run(effect->ClearEffect(chat));
            Run(effect->DoEffect(chat));
            gui::GComponent* layer = effect->effectLayer;
            // An assertion rather than an expectation, because GetChildAt(0) below needs the child
            // to exist.
            ASSERT_EQ(layer->NumChildren(), s.shown[0] ? 1 : 0);
            if (!s.shown[0]) continue;
            gui::GObject* now = layer->GetChildAt(0);
            EXPECT_EQ(now->ResourceURL(), std::string("ui://Read/") + s.shown);
            // The URL is the same for a kept effect and a newly made one, so the id decides. Rows
            // that show nothing skip the update below, so the rain after a 0 is compared with the
            // rain before it and must have a different id.
            EXPECT_EQ(now->Id() != previous, s.created);
            previous = now->Id();
        }
        UIMgr::Inst().CloseAllView();
        env.RunFrames(2);
    }
}

TEST_F(ReadStageControlsTest, SlotsDecideLineByLineWhoLeavesStaysOrEnters) {
    struct Step {
        ChapterChatPtr line;
        double clearWait, loadWait;
        const char* visible;  // "left", "right", "" for none, after the line
        bool entered;         // a new load generation in the line's slot
    };
    auto lead = [](const char* face = "") { return Line(2, "1110001", {{"face", face}}); };
    // The waits follow one pattern: 0.32 s in ClearRole when a visible figure has to leave, and
    // 0.3 s in LoadRole when the line has a speaker to show. A changed face still takes the 0.3 s
    // but starts no new load generation.
    const std::vector<std::pair<std::string, std::vector<Step>>> cases = {
        {"one speaker twice changes only the face",
         {{lead("smile"), 0, 0.3, "left", true}, {lead("sad"), 0, 0.3, "left", false}}},
        {"the leading role, then another",
         {{lead(), 0, 0.3, "left", true}, {Line(2, "1110002"), 0.32, 0.3, "right", true}}},
        {"two other roles in a row share the right slot",
         {{Line(2, "1110002"), 0, 0.3, "right", true}, {Line(2, "1110003"), 0.32, 0.3, "right", true}}},
        {"an empty role shows nobody", {{lead(), 0, 0.3, "left", true}, {Line(2, ""), 0.32, 0, "", false}}},
        {"a pan makes the same speaker leave and enter",
         {{lead(), 0, 0.3, "left", true}, {Line(2, "1110001", {{"around", 1}}), 0.32, 0.3, "left", true}}},
        {"a narration between two lines of one speaker",
         {{lead(), 0, 0.3, "left", true}, {Line(1), 0.32, 0, "", false}, {lead(), 0, 0.3, "left", true}}},
    };
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Open());
        for (const Step& s : steps) {
            // The lead stands on the left and the others on the right. An empty role falls to the
            // right slot here, but the checks on the slot are skipped for such lines.
            RoleComponent* slot =
                RoleMgr::IsLeftRole(s.line->roleId) ? roles_->leftRole.get() : roles_->rightRole.get();
            const int tick = slot->loadTick;
            // ClearRole runs before LoadRole, so the old figure is gone before the new one comes.
            // The tolerance of 0.02 is a little more than one frame.
            EXPECT_NEAR(Run(roles_->ClearRole(s.line)), s.clearWait, 0.02);
            EXPECT_NEAR(Run(roles_->LoadRole(s.line)), s.loadWait, 0.02);
            env.RunSeconds(0.1);
            // If both figures were visible the text would be "leftright", which equals none of the
            // expected values, so an overlap fails as well.
            const std::string visible = std::string(roles_->leftRole->GetIsVisible() ? "left" : "") +
                                        (roles_->rightRole->GetIsVisible() ? "right" : "");
            EXPECT_EQ(visible, s.visible);
            if (s.line->roleId.empty() || s.line->chatType != 2) continue;
            EXPECT_EQ(slot->loadTick != tick, s.entered);
            EXPECT_EQ(roles_->nowRole, slot);
        }
        UIMgr::Inst().CloseAllView();
        env.RunFrames(2);
    }
}

TEST_F(ReadStageControlsTest, AWalkCutShortDuringAnExitLetsTheSameSpeakerEnterAgain) {
    ASSERT_TRUE(Open());
    RoleComponent* left = roles_->leftRole.get();
    Run(roles_->LoadRole(Line(2, "1110001")));
    Begin(roles_->ClearRole(Line(1)));
    // Stops about a third of the way through the exit, which takes 0.32 s when left alone.
    env.RunSeconds(0.1);
    engine::Routines::StopAll(this);  // as a replay stops the engine's walk
    Run(roles_->LoadRole(Line(2, "1110001", {{"face", "smile"}})));
    // Longer than the whole exit, so one still running would have hidden the figure by now.
    env.RunSeconds(1);
    EXPECT_TRUE(left->GetIsVisible()) << "the old exit did not hide the new figure";
    EXPECT_FALSE(left->IsExiting());
    // A figure has four layers: body, face, cloth and hair. All four count as loaded for the
    // second entrance.
    EXPECT_EQ(left->hadLoadCount, 4);
}

TEST_F(ReadStageControlsTest, TheCloakroomReloadsOnlyAVisibleSpeaker) {
    ASSERT_TRUE(Open());
    RoleComponent* left = roles_->leftRole.get();
    engine::EventBus::Inst().Send(ReadForceUpdateRoleEvent{});
    // Nobody has spoken yet, so the event must not start a load in the empty slot.
    EXPECT_EQ(left->loadTick, 0);
    Run(roles_->LoadRole(Line(2, "1110001")));
    engine::EventBus::Inst().Send(ReadForceUpdateRoleEvent{});
    // One generation comes from LoadRole and one from the event sent while the speaker was
    // visible.
    EXPECT_EQ(left->loadTick, 2);
}

TEST_F(ReadStageControlsTest, OnTallScreensTheSlotsStandFifteenBelowTheBottom) {
    // Set before Open, so the screen is laid out for these proportions: 2340 / 1080 is about 2.17,
    // against 1334 / 750, about 1.78. TearDown puts the size back.
    Util::SetScreenSize(1080, 2340);
    ASSERT_TRUE(Open());
    EXPECT_FLOAT_EQ(roles_->leftRoleNode->Y(), 1334 - 1000 + 15);
    EXPECT_FLOAT_EQ(roles_->rightRoleNode->Y(), 1334 - 1000 + 15);
}

}  // namespace
