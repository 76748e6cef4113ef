// Drawing only what changed: after a change, the frame drawn in part must hold
// exactly the pixels a whole drawing of the same tree gives, and a tree whose
// drawing is the same as before is not drawn (nor presented) at all.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "GuiTestSupport.h"
#include "engine/Worker.h"
#include "gui/FontManager.h"
#include "gui/GGraph.h"
#include "gui/GImage.h"
#include "gui/GRoot.h"
#include "gui/GTextField.h"
#include "gui/NTexture.h"
#include "gui/Pictures.h"
#include "gui/Redraw.h"
#include "gui/UIConfig.h"
#include "gui/render/SdlDisplay.h"
#include "gui/render/SdlRenderer.h"

using namespace gui;

namespace {

class PartialDrawTest : public guitest::GuiTest {
public:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(FontManager::Inst().RegisterDefaultFromSettings());
        w = static_cast<int>(UIConfig::Inst().designWidth);
        h = static_cast<int>(UIConfig::Inst().designHeight);
        target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(target, nullptr);
        sdl = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(sdl, nullptr);
        renderer = std::make_unique<SdlRenderer>(sdl, w, h);
        gradient = WriteGradient("gradient", 40, 30);
        Build();
    }
    void TearDown() override {
        engine::Worker::Shutdown();  // no decode delivers into a renderer that is gone
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (target) SDL_FreeSurface(target);
    }

    // A picture whose every pixel differs from its neighbours, so a copy scaled or cut
    // one pixel off shows.
    std::string WriteGradient(const std::string& name, int pw, int ph) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
                p[0] = static_cast<Uint8>(x * 255 / pw);
                p[1] = static_cast<Uint8>(y * 255 / ph);
                p[2] = static_cast<Uint8>((x * 7 + y * 13) % 256);
                p[3] = static_cast<Uint8>(128 + (x + y) % 128);
            }
        const std::string path = env.DataDir() + "/" + name + ".png";
        EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0);
        SDL_FreeSurface(s);
        return path;
    }

    template <class T>
    std::shared_ptr<T> Add(GComponent& parent, float x, float y) {
        auto obj = std::make_shared<T>();
        obj->SetXY(x, y);
        parent.AddChild(obj);
        return obj;
    }
    std::shared_ptr<GGraph> Box(GComponent& parent, float x, float y, float side, Color fill) {
        auto g = Add<GGraph>(parent, x, y);
        g->DrawRect(side, side, 0, {}, fill);
        return g;
    }
    std::shared_ptr<GImage> Picture(GComponent& parent, const std::string& path, float x, float y, float pw,
                                    float ph) {
        auto img = Add<GImage>(parent, x, y);
        img->SetTexture(NTexture::FromFile(path));
        img->SetSize(pw, ph);
        return img;
    }

    // A scene of overlapping, translucent, clipped, scaled, rotated and written parts.
    void Build() {
        GRoot& root = GRoot::Inst();
        background = Picture(root, gradient, 0, 0, 750, 300);  // scaled up, under the boxes
        box = Box(root, 100, 100, 80, {200, 30, 30, 255});
        veil = Box(root, 140, 120, 120, {30, 30, 200, 255});
        veil->SetAlpha(0.5f);
        clipper = std::make_shared<GComponent>();
        clipper->SetXY(300, 300);
        clipper->SetSize(200, 150);
        clipper->SetupOverflow(OverflowType::Hidden);
        root.AddChild(clipper);
        inner = Picture(*clipper, gradient, 150, 20, 80, 60);  // its right part is clipped away
        label = Add<GTextField>(root, 40, 700);
        label->SetSize(400, 60);
        label->SetFontSize(36);
        label->SetText("Chapter 1");
        turned = Picture(root, gradient, 500, 800, 120, 90);
        turned->SetPivot(0.5f, 0.5f);
        turned->SetRotation(20);
        plain = Picture(root, gradient, 200, 1000, 40, 30);  // at its own size
    }

    // The target's pixels as they are.
    std::vector<Uint32> Pixels() const {
        std::vector<Uint32> out(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            std::memcpy(&out[static_cast<size_t>(y) * w],
                        static_cast<const Uint8*>(target->pixels) + y * target->pitch,
                        static_cast<size_t>(w) * 4);
        return out;
    }
    // Draws the tree where it changed, then the whole tree again, and tells where they differ.
    void ExpectPartialEqualsWhole(const char* what) {
        ASSERT_TRUE(renderer->Draw(GRoot::Inst())) << what << ": the change drew nothing";
        partialPixels = renderer->LastDrawnPixels();
        const std::vector<Uint32> partial = Pixels();
        renderer->RedrawAll();
        ASSERT_TRUE(renderer->Draw(GRoot::Inst()));
        ASSERT_EQ(renderer->LastDrawnPixels(), static_cast<int64_t>(w) * h);
        const std::vector<Uint32> whole = Pixels();
        long differing = 0;
        int firstX = -1, firstY = -1;
        for (size_t i = 0; i < whole.size(); ++i)
            if (partial[i] != whole[i]) {
                if (differing++ == 0) {
                    firstX = static_cast<int>(i % w);
                    firstY = static_cast<int>(i / w);
                }
            }
        EXPECT_EQ(differing, 0) << what << ": first at (" << firstX << ", " << firstY << ")";
    }

    int w = 0, h = 0;
    SDL_Surface* target = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    std::string gradient;
    std::shared_ptr<GImage> background, inner, turned, plain;
    std::shared_ptr<GGraph> box, veil;
    std::shared_ptr<GComponent> clipper;
    std::shared_ptr<GTextField> label;
    int64_t partialPixels = 0;
};

struct PartialCase {
    std::string name;
    std::function<void(PartialDrawTest&)> change;
    bool whole = false;  // the change draws the whole frame
};

void PrintTo(const PartialCase& c, std::ostream* os) {
    *os << c.name;
}

class PartialDrawCaseTest : public PartialDrawTest, public ::testing::WithParamInterface<PartialCase> {};

TEST_P(PartialDrawCaseTest, GivesThePixelsOfAWholeDrawing) {
    ASSERT_TRUE(renderer->Draw(GRoot::Inst()));
    GetParam().change(*this);
    ExpectPartialEqualsWhole(GetParam().name.c_str());
    if (GetParam().whole)
        EXPECT_EQ(partialPixels, static_cast<int64_t>(w) * h);
    else
        EXPECT_LT(partialPixels, static_cast<int64_t>(w) * h / 4) << "drew far more than what changed";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PartialDrawCaseTest,
    ::testing::Values(
        PartialCase{"MovedNodeLeavesNoTrail", [](PartialDrawTest& t) { t.box->SetXY(400, 900); }},
        PartialCase{"MovedBySomePixels", [](PartialDrawTest& t) { t.box->SetXY(103.4f, 97.6f); }},
        PartialCase{"TranslucentOverlapUnderneathChanges",
                    [](PartialDrawTest& t) {
                        t.box->SetColor({20, 200, 20, 255});
                    }},
        PartialCase{"TranslucentOverlapOnTopChanges", [](PartialDrawTest& t) { t.veil->SetAlpha(0.3f); }},
        PartialCase{"StackingOrderSwapped",
                    [](PartialDrawTest& t) { GRoot::Inst().SetChildIndex(t.veil.get(), 1); }},
        PartialCase{"MovedWithinAClip", [](PartialDrawTest& t) { t.inner->SetXY(160, 100); }},
        PartialCase{"ClipMoved", [](PartialDrawTest& t) { t.clipper->SetXY(310, 320); }},
        PartialCase{"ClipResized", [](PartialDrawTest& t) { t.clipper->SetSize(120, 100); }},
        PartialCase{"ScaledPictureCutByTheChange", [](PartialDrawTest& t) { t.veil->SetXY(150, 130); }},
        PartialCase{"TextChanged", [](PartialDrawTest& t) { t.label->SetText("Chapter 12"); }},
        PartialCase{"TextShortened", [](PartialDrawTest& t) { t.label->SetText("Ch"); }},
        PartialCase{"RotatedFurther", [](PartialDrawTest& t) { t.turned->SetRotation(35); }},
        PartialCase{"Hidden", [](PartialDrawTest& t) { t.plain->SetVisible(false); }},
        PartialCase{"Added",
                    [](PartialDrawTest& t) {
                        t.Box(GRoot::Inst(), 600, 1200, 30, {0, 0, 0, 128});
                    }},
        PartialCase{"Removed", [](PartialDrawTest& t) { t.veil->RemoveFromParent(); }},
        PartialCase{"TwoChangesApart",
                    [](PartialDrawTest& t) {
                        t.plain->SetXY(210, 1010);
                        t.box->SetAlpha(0.6f);
                    }},
        PartialCase{"PictureReleasedThenDrawnAgain",
                    [](PartialDrawTest& t) {
                        t.plain->SetVisible(false);
                        ASSERT_TRUE(t.renderer->Draw(GRoot::Inst()));
                        Pictures::ReleaseUnused();
                        t.plain->SetVisible(true);
                    },
                    true},
        PartialCase{"CachesCleared", [](PartialDrawTest& t) { t.renderer->ClearCaches(); }, true},
        PartialCase{"TargetSizeSet", [](PartialDrawTest& t) { t.renderer->SetTargetSize(t.w, t.h); }, true}),
    [](const ::testing::TestParamInfo<PartialCase>& info) { return info.param.name; });

// A picture decoded on a worker arrives after the first drawing: its place is drawn again then.
TEST_F(PartialDrawTest, APictureArrivingLateDrawsWhereItStands) {
    ASSERT_TRUE(renderer->Draw(GRoot::Inst()));  // the scene's own pictures decoded
    renderer->SetDecodeAhead(true);
    auto late = Picture(GRoot::Inst(), WriteGradient("late", 50, 50), 320, 320, 100, 100);
    EXPECT_FALSE(renderer->Draw(GRoot::Inst())) << "nothing stands in its place yet";
    ASSERT_FALSE(renderer->HasPicture(env.DataDir() + "/late.png"));
    ASSERT_TRUE(env.RunUntil([&] { return renderer->PendingDecodes() == 0; }));
    ExpectPartialEqualsWhole("late picture");
    EXPECT_LT(partialPixels, static_cast<int64_t>(w) * h / 4);
}

TEST_F(PartialDrawTest, AnUnchangedDrawingDrawsNothing) {
    ASSERT_TRUE(renderer->Draw(GRoot::Inst()));
    const std::vector<Uint32> before = Pixels();
    // Overwritten behind the renderer's back: a drawing that drew anything would mend it.
    SDL_FillRect(target, nullptr, 0);
    EXPECT_FALSE(renderer->Draw(GRoot::Inst()));
    box->SetXY(100.2f, 99.9f);  // below half a pixel: the same pixels
    label->SetText("Chapter 1");
    EXPECT_FALSE(renderer->Draw(GRoot::Inst()));
    EXPECT_EQ(Pixels(), std::vector<Uint32>(before.size(), 0));
}

// The display presents only what it drew: a mark with nothing changed costs no drawing.
TEST_F(PartialDrawTest, TheDisplayCountsNoDrawingWhenNothingDiffers) {
    renderer.reset();
    SdlDisplay display;
    ASSERT_TRUE(display.OpenOffscreen());
    Redraw::Mark();
    ASSERT_TRUE(display.RenderFrame());
    const long drawn = display.DrawCount();
    box->SetXY(100.3f, 100);
    EXPECT_TRUE(Redraw::Pending());
    EXPECT_FALSE(display.RenderFrame());
    EXPECT_FALSE(Redraw::Pending());
    EXPECT_EQ(display.DrawCount(), drawn);
    box->SetXY(140, 100);
    EXPECT_TRUE(display.RenderFrame());
    EXPECT_EQ(display.DrawCount(), drawn + 1);
    // A screenshot draws the whole picture whatever changed.
    const std::string shot = env.DataDir() + "/shot.png";
    ASSERT_TRUE(display.SaveScreenshot(shot));
    EXPECT_EQ(display.DrawCount(), drawn + 2);
    EXPECT_EQ(display.Renderer()->LastDrawnPixels(), static_cast<int64_t>(w) * h);
}

}  // namespace

// A window (SDL's offscreen video driver: no display needed) keeps its frame in a target
// texture and shows the window's buffer only what was drawn once the buffer keeps its pixels.
class PartialDrawWindowTest : public PartialDrawTest {
protected:
    void SetUp() override {
        PartialDrawTest::SetUp();
        renderer.reset();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
#ifdef __SANITIZE_ADDRESS__
        // The offscreen video driver's EGL (Mesa) leaks what it allocates as it unloads:
        // allocations on this thread are not counted while the window is open.
        __lsan_disable();
#endif
        if (!display.OpenWindow("PartialDrawTest", w / 2, h / 2)) GTEST_SKIP() << "no offscreen video driver";
    }
    void TearDown() override {
        display.Detach();
        unsetenv("SDL_VIDEODRIVER");
#ifdef __SANITIZE_ADDRESS__
        __lsan_enable();
#endif
        PartialDrawTest::TearDown();
    }
    // The frame as the window's renderer holds it.
    std::vector<Uint32> Frame() {
        SdlRenderer* r = display.Renderer();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, r->TargetWidth(), r->TargetHeight(), 32,
                                                        SDL_PIXELFORMAT_RGBA32);
        EXPECT_TRUE(r->ReadFrame(s));
        std::vector<Uint32> out(static_cast<size_t>(s->w) * s->h);
        for (int y = 0; y < s->h; ++y)
            std::memcpy(&out[static_cast<size_t>(y) * s->w],
                        static_cast<const Uint8*>(s->pixels) + y * s->pitch, static_cast<size_t>(s->w) * 4);
        SDL_FreeSurface(s);
        return out;
    }
    SdlDisplay display;
};

TEST_F(PartialDrawWindowTest, MovesDrawnInPartGiveTheWholeDrawingsFrame) {
    Redraw::Mark();
    ASSERT_TRUE(display.RenderFrame());
    const int64_t whole =
        static_cast<int64_t>(display.Renderer()->TargetWidth()) * display.Renderer()->TargetHeight();
    for (int i = 1; i <= 6; ++i) {
        box->SetXY(100 + 7.3f * i, 100 + 3.1f * i);
        label->SetText("Chapter " + std::to_string(i));
        ASSERT_TRUE(display.RenderFrame()) << i;
        EXPECT_LT(display.Renderer()->LastDrawnPixels(), whole / 2) << i;
    }
    const std::vector<Uint32> partial = Frame();
    display.Renderer()->RedrawAll();
    Redraw::Mark();
    ASSERT_TRUE(display.RenderFrame());
    EXPECT_EQ(display.Renderer()->LastDrawnPixels(), whole);
    EXPECT_TRUE(partial == Frame()) << "the frame drawn in parts differs from the whole drawing";
    EXPECT_TRUE(display.Renderer()->WindowBufferKept())
        << "the window's buffer kept its pixels between presents";
}

// A driver may keep its buffer in one mode of the window and not in another: after the window
// changed, the buffer is not trusted until it is seen to keep its pixels again.
TEST_F(PartialDrawWindowTest, AWindowChangeLooksAgainWhetherTheBufferKeepsItsPixels) {
    Redraw::Mark();
    ASSERT_TRUE(display.RenderFrame());
    for (int i = 1; i <= 6 && !display.Renderer()->WindowBufferKept(); ++i) {
        box->SetXY(100 + 9.0f * i, 120);
        ASSERT_TRUE(display.RenderFrame()) << i;
    }
    ASSERT_TRUE(display.Renderer()->WindowBufferKept());
    display.Renderer()->WindowChanged();
    EXPECT_FALSE(display.Renderer()->WindowBufferKept());
    for (int i = 1; i <= 6; ++i) {
        box->SetXY(200 - 9.0f * i, 140);
        label->SetText("Again " + std::to_string(i));
        ASSERT_TRUE(display.RenderFrame()) << i;
    }
    const std::vector<Uint32> partial = Frame();
    display.Renderer()->RedrawAll();
    Redraw::Mark();
    ASSERT_TRUE(display.RenderFrame());
    EXPECT_TRUE(partial == Frame())
        << "the frame drawn in parts after the change differs from the whole drawing";
    EXPECT_TRUE(display.Renderer()->WindowBufferKept()) << "seen again to keep its pixels";
}
