// The renderer's decoded pictures: bounded by bytes (least recently drawn go
// first, never one the drawing under way uses), let go when the app releases
// unused resources, and decoded on a worker ahead of use in a window, where a
// picture not decoded yet leaves its place to what is behind it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "engine/Worker.h"
#include "gui/GImage.h"
#include "gui/GRoot.h"
#include "gui/NTexture.h"
#include "gui/Pictures.h"
#include "gui/Redraw.h"
#include "gui/UIConfig.h"
#include "gui/render/SdlRenderer.h"

using namespace gui;

namespace {

constexpr int SIDE = 64;
constexpr size_t PICTURE_BYTES = SIDE * SIDE * 4;

class PictureCacheTest : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        const int w = static_cast<int>(UIConfig::Inst().designWidth);
        const int h = static_cast<int>(UIConfig::Inst().designHeight);
        target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(target, nullptr);
        sdl = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(sdl, nullptr);
        renderer = std::make_unique<SdlRenderer>(sdl, w, h);
        for (int i = 0; i < 3; ++i) files.push_back(WritePicture("p" + std::to_string(i), COLOURS[i]));
    }
    void TearDown() override {
        engine::Worker::Shutdown();  // no decode delivers into a renderer that is gone
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (target) SDL_FreeSurface(target);
    }
    std::string WritePicture(const std::string& name, SDL_Color c) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, SIDE, SIDE, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, 255));
        const std::string path = env.DataDir() + "/" + name + ".png";
        EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0);
        SDL_FreeSurface(s);
        return path;
    }
    // Puts one image per path on the root (replacing the previous ones).
    void ShowOnly(const std::vector<std::string>& paths) {
        for (auto& img : shown) img->RemoveFromParent();
        shown.clear();
        float x = 0;
        for (const auto& path : paths) {
            auto img = std::make_shared<GImage>();
            img->SetTexture(NTexture::FromFile(path));
            img->SetXY(x, 0);
            x += SIDE * 2;
            GRoot::Inst().AddChild(img);
            shown.push_back(img);
        }
    }
    SDL_Color PixelAt(int x, int y) const {
        // Design and target sizes agree, so design pixels are target pixels.
        const auto* p = static_cast<const Uint8*>(target->pixels) + y * target->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    static constexpr SDL_Color COLOURS[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    SDL_Surface* target = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    std::vector<std::string> files;
    std::vector<std::shared_ptr<GImage>> shown;
};

TEST_F(PictureCacheTest, TheBudgetLetsTheLeastRecentlyDrawnPicturesGo) {
    renderer->SetPictureBudget(PICTURE_BYTES * 5 / 2);  // room for two
    for (const auto& f : files) {
        ShowOnly({f});
        renderer->Draw(GRoot::Inst());
    }
    EXPECT_FALSE(renderer->HasPicture(files[0]));
    EXPECT_TRUE(renderer->HasPicture(files[1]));
    EXPECT_TRUE(renderer->HasPicture(files[2]));
    EXPECT_LE(renderer->PictureBytes(), renderer->PictureBudget());
    // Drawn again, the first comes back and the one drawn longest ago goes.
    ShowOnly({files[0]});
    renderer->Draw(GRoot::Inst());
    EXPECT_TRUE(renderer->HasPicture(files[0]));
    EXPECT_FALSE(renderer->HasPicture(files[1]));
    EXPECT_TRUE(renderer->HasPicture(files[2]));
}

TEST_F(PictureCacheTest, PicturesOfTheDrawingUnderWayStayOverTheBudget) {
    renderer->SetPictureBudget(PICTURE_BYTES);  // room for one
    ShowOnly(files);
    renderer->Draw(GRoot::Inst());
    EXPECT_EQ(renderer->PictureCount(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PixelAt(SIDE * 2 * i + 5, 5).r, COLOURS[i].r) << i;
    ShowOnly({files[2]});
    renderer->Draw(GRoot::Inst());
    EXPECT_EQ(renderer->PictureCount(), 1u);
    EXPECT_TRUE(renderer->HasPicture(files[2]));
    EXPECT_EQ(renderer->PictureBytes(), PICTURE_BYTES);
}

TEST_F(PictureCacheTest, TheDefaultBudgetIsTheSetting) {
    EXPECT_EQ(renderer->PictureBudget(), size_t{96} * 1024 * 1024);
}

// What the app's release of unused resources reaches: the pictures the next drawing does not use.
TEST_F(PictureCacheTest, ReleasingUnusedResourcesFreesThePicturesNoLongerDrawn) {
    ShowOnly({files[0], files[1]});
    renderer->Draw(GRoot::Inst());
    ASSERT_EQ(renderer->PictureCount(), 2u);
    Redraw::Clear();
    ASSERT_TRUE(Pictures::Installed());
    Pictures::ReleaseUnused();
    EXPECT_TRUE(Redraw::Pending()) << "the release waits for a drawing to tell what is in use";
    ShowOnly({files[1]});
    renderer->Draw(GRoot::Inst());
    EXPECT_FALSE(renderer->HasPicture(files[0]));
    EXPECT_TRUE(renderer->HasPicture(files[1]));
    EXPECT_EQ(renderer->PictureBytes(), PICTURE_BYTES);
    // Only once: later drawings keep what they draw as before.
    ShowOnly({files[0], files[1]});
    renderer->Draw(GRoot::Inst());
    EXPECT_EQ(renderer->PictureCount(), 2u);
}

TEST_F(PictureCacheTest, APictureNotDecodedYetLeavesItsPlaceToWhatIsBehindUntilItArrives) {
    renderer->SetDecodeAhead(true);
    ShowOnly({files[0]});  // the file's decoding starts on a worker as the texture is made
    EXPECT_EQ(renderer->PendingDecodes(), 1u);
    renderer->Draw(GRoot::Inst());
    EXPECT_FALSE(renderer->HasPicture(files[0])) << "decoded on the main thread during the drawing";
    const SDL_Color before = PixelAt(5, 5);
    EXPECT_EQ(before.r, 255);
    EXPECT_EQ(before.g, 255) << "the design area's white shows where the picture will be";
    Redraw::Clear();
    ASSERT_TRUE(env.RunUntil([&] { return renderer->PendingDecodes() == 0; }));
    EXPECT_TRUE(renderer->HasPicture(files[0]));
    EXPECT_TRUE(Redraw::Pending()) << "the arrival asks for a drawing";
    renderer->Draw(GRoot::Inst());
    const SDL_Color after = PixelAt(5, 5);
    EXPECT_EQ(after.r, 255);
    EXPECT_EQ(after.g, 0);
}

TEST_F(PictureCacheTest, ACompleteDrawingDecodesWhatItLacksAtOnce) {
    renderer->SetDecodeAhead(true);
    ShowOnly({files[2]});
    renderer->Draw(GRoot::Inst(), true);
    EXPECT_TRUE(renderer->HasPicture(files[2]));
    EXPECT_EQ(PixelAt(5, 5).b, 255);
    EXPECT_EQ(PixelAt(5, 5).r, 0);
    // The worker's late answer is dropped: the picture is there once.
    ASSERT_TRUE(env.RunUntil([&] { return renderer->PendingDecodes() == 0; }));
    EXPECT_EQ(renderer->PictureCount(), 1u);
    EXPECT_EQ(renderer->PictureBytes(), PICTURE_BYTES);
}

TEST_F(PictureCacheTest, WithoutDecodingAheadPicturesDecodeOnFirstDrawing) {
    ShowOnly({files[1]});
    EXPECT_EQ(renderer->PendingDecodes(), 0u);
    renderer->Draw(GRoot::Inst());
    EXPECT_TRUE(renderer->HasPicture(files[1]));
    EXPECT_EQ(PixelAt(5, 5).g, 255);
    EXPECT_EQ(PixelAt(5, 5).r, 0);
}

}  // namespace
