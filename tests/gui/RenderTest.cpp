/*
 * Draws the interface offscreen, saves it as a PNG and checks the colours of chosen pixels in the
 * file read back. Each test first arranges objects on the root, then calls Shoot, and only after
 * that may it sample the picture, because the sampling helpers read the surface Shoot leaves
 * behind. Flat areas are compared by colour with a small tolerance. Text and the spinner are
 * judged by how many pixels stand out from the background, so the checks do not depend on exact
 * glyph shapes.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "gui/Controller.h"
#include "gui/FontManager.h"
#include "gui/GComponent.h"
#include "gui/GRoot.h"
#include "gui/GTextField.h"
#include "gui/render/SdlDisplay.h"

using namespace gui;

namespace {

struct Pixel {
    int r, g, b;
};

class RenderTest : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(FontManager::Inst().RegisterDefaultFromSettings());
        ASSERT_TRUE(display.OpenOffscreen());
    }
    // The surface is null when a test stops before its screenshot is loaded.
    void TearDown() override {
        if (shot) SDL_FreeSurface(shot);
    }
    // Draws the root, writes the PNG and reads it back.
    void Shoot() {
        const std::string path = env.DataDir() + "/shot.png";
        ASSERT_TRUE(display.SaveScreenshot(path));
        shot = IMG_Load(path.c_str());
        ASSERT_NE(shot, nullptr) << IMG_GetError();
        // This format puts red, green, blue and alpha in that byte order on every platform,
        // whatever layout the PNG loaded with. At relies on it when it reads bytes by position.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(shot);
        shot = rgba;
    }
    Pixel At(int x, int y) const {
        // Rows are pitch bytes apart, which may be more than the width times 4. There is no range
        // check, so the point must lie inside the picture.
        const auto* p = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    // Pixels in a rectangle that differ clearly from `ground`.
    int CountDifferent(int x, int y, int w, int h, Pixel ground) const {
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const Pixel p = At(i, j);
                // The three channel differences are added up: against white, a grey of 225 gives
                // 90 and is not counted, while 224 gives 93 and is. Faint edges therefore stay out
                // of the count.
                if (std::abs(p.r - ground.r) + std::abs(p.g - ground.g) + std::abs(p.b - ground.b) > 90) ++n;
            }
        return n;
    }
    static void ExpectNear(Pixel p, Pixel want, const char* what) {
        EXPECT_NEAR(p.r, want.r, 12) << what;
        EXPECT_NEAR(p.g, want.g, 12) << what;
        EXPECT_NEAR(p.b, want.b, 12) << what;
    }

    SdlDisplay display;
    SDL_Surface* shot = nullptr;
};

TEST_F(RenderTest, DemoDialogDrawsWhereItsObjectsStand) {
    GComponent* mask = Show("ui://Base/MaskCom");
    ASSERT_NE(mask, nullptr);
    // At 0.8 the mask lets a fifth of the white beneath through, 255 * 0.2 = 51. The dialog is
    // shown after it and so lies on top with its own colours.
    mask->SetAlpha(0.8f);
    ASSERT_NE(Show("ui://Base/DemoDialog"), nullptr);
    Shoot();
    ASSERT_EQ(shot->w, 750);
    ASSERT_EQ(shot->h, 1334);

    ExpectNear(At(30, 30), {51, 51, 51}, "the mask darkens the screen (white at 20 %)");
    ExpectNear(At(100, 950), {255, 255, 255}, "inside the nine-sliced panel");
    ExpectNear(At(190, 725), {0xF6, 0xB7, 0x3C}, "the graph swatch");
    ExpectNear(At(375, 725), {255, 205, 64}, "the star picture in the loader");
    ExpectNear(At(165, 836), {0xC1, 0x68, 0xF9}, "the filled part of the progress bar (40 %)");
    ExpectNear(At(560, 836), {0xED, 0xE4, 0xF7}, "the empty part of the progress bar");
    ExpectNear(At(262, 900), {193, 104, 249}, "the button's background");
    // The panel's rounded corner leaves the mask showing at the very corner.
    ExpectNear(At(76, 368), {51, 51, 51}, "outside the rounded corner");

    const Pixel white{255, 255, 255};
    // The limits are far below the area searched, since letters cover only part of it; they tell
    // drawn text from none.
    EXPECT_GT(CountDifferent(115, 407, 520, 60, white), 200) << "the title is drawn";
    EXPECT_GT(CountDifferent(115, 487, 520, 120, white), 300) << "the rich text is drawn";
    EXPECT_EQ(CountDifferent(520, 701, 48, 48, white), 0) << "the spinner is hidden on the \"normal\" page";
}

TEST_F(RenderTest, ClippingAlphaAndRotation) {
    auto obj = UIPackage::CreateObjectFromURL("ui://Base/DemoDialog");
    auto* dialog = dynamic_cast<GComponent*>(obj.get());
    GRoot::Inst().AddChild(obj);
    dialog->GetController("state")->SetSelectedPage("busy");
    // Clip the dialog to its top half: the button row disappears.
    dialog->SetupOverflow(OverflowType::Hidden);
    // The cut falls at 800, between the swatch and loader sampled at 725 and the button at 900.
    // With no mask on the root, the clipped area shows plain white.
    dialog->SetSize(750, 800);
    // Half of the swatch's colour mixes with half of the white: red (246 + 255) / 2 is about 250,
    // green (183 + 255) / 2 = 219 and blue (60 + 255) / 2 about 157.
    dialog->GetChild("swatch")->SetAlpha(0.5f);
    // With the pivot in the middle, the half turn leaves the picture in its own place. Turned
    // about a corner it would swing out of the area sampled.
    dialog->GetChild("iconLoader")->SetPivot(0.5f, 0.5f);
    dialog->GetChild("iconLoader")->SetRotation(180);
    Shoot();
    ExpectNear(At(190, 725), {0xFA, 0xDB, 0x9D}, "half-transparent swatch over the white panel");
    ExpectNear(At(262, 900), {255, 255, 255}, "the button is clipped away");
    // The star upside down: its top tip (at y 650+ about 10) is now at the bottom.
    ExpectNear(At(375, 725), {255, 205, 64}, "the rotated star's centre");
    EXPECT_GT(CountDifferent(520, 701, 48, 48, {255, 255, 255}), 50)
        << "the spinner shows on the \"busy\" page";
}

TEST_F(RenderTest, WindowlessRunsWithoutAFontStillDraw) {
    FontManager::Inst().RegisterFont("Broken", "/nonexistent/font.ttf");
    GComponent* dialog = Show("ui://Base/DemoDialog");
    dialog->GetChild("titleTxt")->As<GTextField>();
    Shoot();
    ExpectNear(At(190, 725), {0xF6, 0xB7, 0x3C}, "pictures and graphs draw whatever the fonts");
}

}  // namespace
