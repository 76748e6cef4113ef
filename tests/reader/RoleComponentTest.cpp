// The character views on the authored stage: four layers behind a spinner,
// late results of an earlier load dropped, faces changed in place, the
// mirroring of non-leading roles, exits that do not clear a newer figure,
// head icons from the icon cache, previews of explicit looks and the stars.
#include <cmath>

#include "StageTestSupport.h"
#include "gui/Transition.h"
#include "gui/UIObjectFactory.h"
#include "reader/RoleComponent.h"
#include "reader/RoleIconComponent.h"
#include "reader/RoleStarEffectCom.h"
#include "reader/RoleSubComponent.h"
#include "storage/NovelResCacheMgr.h"
#include "storage/NovelRoleIconResCacheMgr.h"

namespace {

using stagetest::WidthOf;

// Each test works on a fresh "ReadView" from the package. A fatal assertion in SetUp keeps the
// test body from running, so tests may use view without checking it.
class RoleComponentTest : public stagetest::StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        view = Make("ReadView");
        ASSERT_NE(view, nullptr);
    }
    // The view wraps a node that belongs to the screen, so two calls for the same side give two
    // independent RoleComponents over one node.
    RoleComponent Slot(bool left) {
        return RoleComponent(view->GetChild<gui::GComponent>(left ? "leftRole" : "rightRole"), left);
    }
    // The order is body, face, cloth, hair, and expected lists must follow it. A layer without a
    // picture counts as 0.
    static std::vector<int> Layers(const RoleComponentBase& role) {
        return {Shown(role.body), Shown(role.face), Shown(role.cloth), Shown(role.hair)};
    }
    static bool LayersVisible(const RoleComponentBase& role) {
        return role.body->Visible() && role.face->Visible() && role.cloth->Visible() && role.hair->Visible();
    }
    gui::GComponent* view = nullptr;
};

TEST_F(RoleComponentTest, TheSpinnerStaysUntilAllFourLayersReportThenTheyShowTogether) {
    UseStory(1);
    RoleComponent role = Slot(true);
    role.InitRole(Line("1110001", "smile"));
    // Before any frame runs the slot itself is already shown, with the spinner in place of the
    // layers; no answer has been counted yet that would reveal them.
    EXPECT_TRUE(role.GetIsVisible());
    EXPECT_TRUE(role.rotateIcon->Visible());
    EXPECT_FALSE(role.body->Visible());
    env.RunFrames(3);
    EXPECT_EQ(role.hadLoadCount, 4);
    EXPECT_FALSE(role.rotateIcon->Visible());
    EXPECT_TRUE(LayersVisible(role));
    // Parentheses matter here: this is four elements of value 20, while braces would make a list
    // of two.
    EXPECT_EQ(Layers(role), std::vector<int>(4, WidthOf("1110001")));
    EXPECT_EQ(role.currentFaceId, "smile");
}

TEST_F(RoleComponentTest, AnotherRoleInTheSameSlotDropsTheLateImagesOfTheFirst) {
    UseStory(0);
    RoleComponent role = Slot(false);
    role.InitRole(Line("1110002"));
    // Both loads are pending when the first frame runs, so eight answers are on their way. The
    // widths tell them apart: 22 for the dropped role, 24 for the one expected.
    role.InitRole(Line("1110003"));
    env.RunFrames(3);
    EXPECT_EQ(role.hadLoadCount, 4) << "the first role's four answers were not counted";
    EXPECT_EQ(Layers(role), std::vector<int>(4, WidthOf("1110003")));
    EXPECT_FALSE(role.rotateIcon->Visible());
}

TEST_F(RoleComponentTest, AMissingFaceIdShowsNeutralAndTheChatCarriesIt) {
    UseStory(0);
    RoleComponent role = Slot(true);
    ChapterChatPtr chat = Line("1110001");
    role.InitRole(chat);
    env.RunFrames(3);
    // InitRole writes the default back into the shared chat object, so whoever else holds this
    // chat sees "neutral" as well.
    EXPECT_EQ(chat->faceId, "neutral");
    EXPECT_EQ(Shown(role.face), WidthOf("1110001"));
}

TEST_F(RoleComponentTest, TheSameSpeakerChangesOnlyItsFaceAtOnce) {
    UseStory(0);
    RoleComponent role = Slot(false);
    role.InitRole(Line("1110002", "smile"));
    env.RunFrames(3);
    // Textures are compared by identity because all pictures of one role are 22 wide, and a width
    // could not reveal a swapped layer.
    const auto body = role.body->Texture();
    const auto cloth = role.cloth->Texture();
    const auto smile = role.face->Texture();
    ChapterChatPtr next = Line("1110002", "sad");
    // A raincoat picture for this role does exist on disk, so the unchanged cloth below cannot be
    // put down to a failed load.
    next->clothId = "raincoat";
    role.UpdateRole(next);
    // No frame has run: the face came from the stage cache synchronously.
    EXPECT_NE(role.face->Texture(), smile);
    EXPECT_NE(role.face->Texture(), nullptr);
    EXPECT_EQ(role.body->Texture(), body);
    EXPECT_EQ(role.cloth->Texture(), cloth) << "a new clothId on the same speaker's line is not drawn";
    EXPECT_FALSE(role.rotateIcon->Visible());
    EXPECT_EQ(role.currentFaceId, "sad");
    EXPECT_EQ(role.chat, next);
}

TEST_F(RoleComponentTest, OnlyNonLeadingRolesAreMirroredInAnOverturnedStory) {
    struct Case {
        int overTurn;
        const char* roleId;
        bool left;
        float scaleX;
        const char* enter;
    };
    const Case cases[] = {
        {1, "1110002", false, -1, "right_role_reverse_enter"},
        {1, "1110001", true, 1, "left_role_enter"},
        {0, "1110002", false, 1, "right_role_enter"},
    };
    // Mirroring needs both an overturned story and a role other than 1110001. The first case meets
    // both and gets scale -1 with the reverse transition; each of the others misses one condition
    // and keeps 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.roleId) + " overTurn " + std::to_string(c.overTurn));
        UseStory(c.overTurn);
        RoleComponent role = Slot(c.left);
        role.InitRole(Line(c.roleId));
        gui::Transition* expected = view->GetTransition(c.enter);
        EXPECT_EQ(c.left ? role.leftEnterAnim : role.rightEnterAnim, expected);
        // Half a second lets the enter transition finish, since a transition may itself set the
        // scale; the value checked is the one that remains afterwards.
        env.RunSeconds(0.5);
        EXPECT_FLOAT_EQ(role.node->ScaleX(), c.scaleX) << "after the enter transition";
        EXPECT_FLOAT_EQ(role.node->ScaleY(), 1);
        EXPECT_TRUE(role.flowAnim->Playing()) << "the idle loop follows the enter";
    }
}

TEST_F(RoleComponentTest, AnExitEndsHiddenAndClearedUnlessANewFigureEnteredMeanwhile) {
    UseStory(0);
    RoleComponent role = Slot(true);
    role.InitRole(Line("1110001", "smile"));
    env.RunSeconds(0.5);
    role.Exit();
    // Without a new figure the exit runs to its end within 0.32 s, which hides the slot and
    // empties its layers.
    env.RunSeconds(0.32);
    EXPECT_FALSE(role.GetIsVisible());
    EXPECT_EQ(Shown(role.body), 0);
    EXPECT_EQ(role.GetRoleId(), "1110001") << "the chat stays after an exit";

    role.InitRole(Line("1110001", "smile"));
    env.RunSeconds(0.5);
    role.Exit();
    // Two frames leave the exit under way when the next figure enters. The 0.6 s that follow run
    // well past the exit's 0.32 s, so a late clean-up by the old exit would show up as a hidden or
    // empty slot.
    env.RunFrames(2);
    role.InitRole(Line("1110001", "sad"));
    env.RunSeconds(0.6);
    EXPECT_TRUE(role.GetIsVisible());
    EXPECT_EQ(Layers(role), std::vector<int>(4, WidthOf("1110001")));
}

TEST_F(RoleComponentTest, ForceUpdateReloadsTheFourLayersWithoutAnEnter) {
    UseStory(0);
    RoleComponent role = Slot(true);
    role.ForceUpdateRole();  // no chat yet: nothing
    EXPECT_EQ(role.loadTick, 0);
    role.InitRole(Line("1110001"));
    env.RunSeconds(0.5);
    // Each load advances loadTick by one. Comparing with the value before the call proves that
    // exactly one new load began, even though the picture looks the same afterwards.
    const int tick = role.loadTick;
    role.ForceUpdateRole();
    EXPECT_EQ(role.loadTick, tick + 1);
    EXPECT_FALSE(role.leftEnterAnim->Playing());
    env.RunFrames(3);
    EXPECT_EQ(role.hadLoadCount, 4);
    EXPECT_EQ(Layers(role), std::vector<int>(4, WidthOf("1110001")));
    EXPECT_TRUE(role.GetIsVisible());
}

TEST_F(RoleComponentTest, ARoleWithoutARecordShowsFourEmptyLayers) {
    UseStory(0);
    RoleComponent role = Slot(false);
    role.InitRole(Line("1119999"));
    // No frame has run: role 1119999 is not in the role configuration, so all four layers are
    // answered inside InitRole. The count still reaches 4, which is what removes the spinner.
    EXPECT_EQ(role.hadLoadCount, 4);
    EXPECT_FALSE(role.rotateIcon->Visible());
    EXPECT_TRUE(LayersVisible(role));
    EXPECT_EQ(Layers(role), std::vector<int>(4, 0));
}

TEST_F(RoleComponentTest, ResultsArrivingAfterTheViewOrItsNodeWentAreDropped) {
    UseStory(0);
    {
        // The inner scope destroys the view while its loads are pending. The second half covers
        // the opposite order, where the view lives on but its node is disposed; there the answers
        // must not even be counted.
        RoleComponent role = Slot(true);
        role.InitRole(Line("1110001"));
    }
    env.RunFrames(3);  // the answers find no view
    auto* node = view->GetChild<gui::GComponent>("rightRole");
    RoleComponent role(node, false);
    role.InitRole(Line("1110002"));
    node->Dispose();
    env.RunFrames(3);
    EXPECT_EQ(role.hadLoadCount, 0);
}

TEST_F(RoleComponentTest, HeadIconsDrawFromTheIconCache) {
    UseStory(0);
    gui::GComponent* icon = Make("RoleIcon");
    ASSERT_NE(icon, nullptr);
    RoleIconComponent head(icon);
    ChapterChatPtr chat = Line("1110003");
    head.InitRole(chat);
    env.RunFrames(3);
    EXPECT_EQ(chat->faceId, "neutral");
    EXPECT_EQ(Layers(head), std::vector<int>(4, WidthOf("1110003")));
    // Four entries in the icon cache and none in the stage cache show that the two do not share
    // pictures, although both load the same role files.
    EXPECT_EQ(NovelRoleIconResCacheMgr::Ins().RoleResCache().Count(), 4u);
    EXPECT_EQ(NovelResCacheMgr::Ins().RoleResCache().Count(), 0u);
    head.Clear();
    EXPECT_EQ(head.chat, nullptr);
    EXPECT_FALSE(head.body->Visible());
}

TEST_F(RoleComponentTest, PreviewsAreSizedToTheScreenAndLoadEveryNamedLayer) {
    UseStory(1);
    gui::GComponent* preview = Make("RolePreview");
    ASSERT_NE(preview, nullptr);
    RoleSubComponent sub(preview);
    // Sizes follow from the screen height of 1334: the height is 1334 * 0.89 = 1187.26 and the
    // width 1334 * 0.5166667 * 0.9 = 620.31.
    EXPECT_NEAR(sub.body->Height(), 1334 * 0.89, 0.01);
    EXPECT_NEAR(sub.body->Width(), 1334 * 0.5166667 * 0.9, 0.01);

    // The names go in as body, cloth, hair, face, whereas Layers lists the face second. The 0 at
    // the end of the expected list is therefore the hair.
    sub.InitRole("1110002", "b_02_1", "jacket_1", "", "smile_1");
    env.RunFrames(3);
    EXPECT_EQ(sub.hadLoadCount, 4) << "the empty hair name failed and counted";
    EXPECT_EQ(Layers(sub), (std::vector<int>{WidthOf("1110002"), WidthOf("1110002"), WidthOf("1110002"), 0}));
    EXPECT_FLOAT_EQ(preview->ScaleX(), -1);

    // The same node is reused after a mirrored role, so the scale must be set back from -1 to 1
    // and not merely left alone.
    sub.InitRole("1110001", nullptr);
    env.RunFrames(3);
    EXPECT_EQ(Layers(sub), std::vector<int>(4, WidthOf("1110001")));
    EXPECT_FLOAT_EQ(preview->ScaleX(), 1);
    sub.Recycle();
    EXPECT_TRUE(sub.roleId.empty());
    EXPECT_EQ(Shown(sub.body), 0);
}

TEST_F(RoleComponentTest, StarsScaleAboveSixteenByNineAndTwinkleWithinTheirRange) {
    const struct {
        float w, h, scale;
    } screens[] = {{1080, 2400, 1.25f}, {750, 1334, 1.0005f}, {1080, 1920, 1}, {1000, 1000, 1}};
    // The scale is the height-to-width ratio divided by 16/9, never below 1. For 1080 x 2400 that
    // is 2.2222 / 1.7778 = 1.25; the square screen would give 0.5625 and is held at 1.
    for (const auto& s : screens) EXPECT_NEAR(RoleStarEffectCom::AdaptScale(s.w, s.h), s.scale, 1e-4);

    // The extension must be registered before Make, or the item would be built as a plain
    // component and the cast below would give null.
    gui::UIObjectFactory::SetPackageItemExtension<RoleStarEffectCom>(RoleStarEffectCom::URL);
    auto* stars = dynamic_cast<RoleStarEffectCom*>(Make("RoleStarEffectCom"));
    ASSERT_NE(stars, nullptr);
    ASSERT_EQ(stars->children.size(), 8u);
    stars->PrePlay();
    gui::GObject* star = stars->children[0];
    EXPECT_FLOAT_EQ(star->ScaleX(), 0);
    float peak = 0;
    int rises = 0;
    bool wasZero = true;
    for (int i = 0; i < 60 * 6; ++i) {
        env.RunFrames(1);
        peak = std::max(peak, star->ScaleX());
        if (wasZero && star->ScaleX() > 0.5f) ++rises;
        // Two thresholds keep small wobbles from counting as new twinkles: a rise counts above
        // 0.5, and the next one only after the scale fell below 0.01. The scales 0, 0.3, 0.6, 0.4,
        // 0.6, 0.005, 0.7 give two rises, at the first 0.6 and at 0.7.
        wasZero = wasZero ? star->ScaleX() <= 0.5f : star->ScaleX() < 0.01f;
    }
    EXPECT_GE(peak, 0.75f);
    EXPECT_LE(peak, 1.5f);
    EXPECT_GE(rises, 3) << "it keeps twinkling";
    stars->Stop();
    // Stop freezes the star at whatever scale it has reached instead of returning it to 0, so the
    // value is taken after the call and compared a second later.
    const float held = star->ScaleX();
    env.RunSeconds(1);
    EXPECT_FLOAT_EQ(star->ScaleX(), held);
}

}  // namespace
