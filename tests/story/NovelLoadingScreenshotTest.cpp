// The story loading screen as a user sees it: drawn offscreen at the design
// size while a download is under way. The bar, the status line and the back
// button must show on the picture. QM_SCREENSHOT_DIR, when set, keeps a copy.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "StoryTestSupport.h"
#include "engine/Hash.h"
#include "gui/FontManager.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPanel.h"
#include "gui/render/SdlDisplay.h"
#include "storage/ZipCraft.h"
#include "story/NovelLoadingView.h"
#include "story/NovelMgr.h"
#include "story/PackageServer.h"
#include "support/PumpUntil.h"
#include "ui/LoadingProgressCom.h"
#include "ui/UIMgr.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace {

namespace fs = std::filesystem;

struct Pixel {
    int r, g, b;
};

class NovelLoadingScreenshotTest : public uitest::UiTest, public storytest::StoryFixture {
protected:
    void SetUp() override {
        UiTest::SetUp();
        fs::copy(engine::AssetsDir() + "/ui/NovelLoading", assets.Path() + "/ui/NovelLoading",
                 fs::copy_options::recursive);
        ViewFactory::Register<NovelLoadingView>("NovelLoadingView");
        gui::UIObjectFactory::SetPackageItemExtension<LoadingProgressCom>(LoadingProgressCom::URL);
        ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
        ASSERT_TRUE(display.OpenOffscreen());
        StorySlots::getNovelDetail = [](int, StorySlots::DetailSuccess ok, StorySlots::DetailFailure) {
            // The refreshed record is the one asked for.
            ok(current);
        };
    }
    void TearDown() override {
        server.Release();
        if (shot) SDL_FreeSurface(shot);
        gui::UIObjectFactory::RemovePackageItemExtension(LoadingProgressCom::URL);
        UiTest::TearDown();
    }
    void Shoot() {
        const std::string path = env.DataDir() + "/novel_loading.png";
        ASSERT_TRUE(display.SaveScreenshot(path));
        if (const char* keep = std::getenv("QM_SCREENSHOT_DIR"))
            fs::copy_file(path, fs::path(keep) / "novel_loading.png", fs::copy_options::overwrite_existing);
        SDL_Surface* loaded = IMG_Load(path.c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    Pixel At(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    // Pixels of a rectangle brighter than `level` in every channel (white text and arrows).
    int Bright(int x, int y, int w, int h, int level = 200) const {
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const Pixel p = At(i, j);
                n += p.r > level && p.g > level && p.b > level;
            }
        return n;
    }
    static bool Near(Pixel p, Pixel want) {
        return std::abs(p.r - want.r) < 25 && std::abs(p.g - want.g) < 25 && std::abs(p.b - want.b) < 25;
    }

    static inline NovelPtr current;
    PackageServer server;
    gui::SdlDisplay display;
    SDL_Surface* shot = nullptr;
};

TEST_F(NovelLoadingScreenshotTest, TheBarTheStatusAndTheBackButtonShowOnThePicture) {
    auto novel = storytest::MakeNovel(61, NovelType::Interactive, 0);
    const std::string config = zipcraft::Build({{"config/bgm_config.json", "{}"}});
    const std::string chapter = zipcraft::Build({{"data/cp_chat_00.json", R"({"1": {"chat_type": 1}})"},
                                                 {"data/filler.bin", std::string(64 * 1024, 'f')}});
    server.Put("config.zip", config);
    server.Put("chapter0.zip", chapter);
    novel->dataUrl = server.Url("pkg", "config.zip");
    novel->dataMd5 = engine::Md5Hex(config);
    novel->chapter = {{"0", server.Url("hold", "chapter0.zip"), engine::Md5Hex(chapter), "", 0}};
    current = novel;

    NovelMgr::Inst().OpenNovelLoading(novel);
    // The transfer runs in real time: wait for it in real time.
    ASSERT_TRUE(qmtest::PumpUntil([&] { return server.Holding(); }));
    env.RunSeconds(2);  // faded in, the status on its second text
    auto* view = UIMgr::Inst().GetView("NovelLoadingView")->Owner().GetComponent<NovelLoadingView>();
    ASSERT_TRUE(view && view->progress);
    // Half-way through its packages, as a user would most often see it.
    view->progress->value = 0.55;
    env.RunSeconds(0.2);
    Shoot();
    ASSERT_EQ(shot->w, 750);
    ASSERT_EQ(shot->h, 1334);

    // The bar: the filled part in the bar's colour, the label with the percentage above its end.
    EXPECT_TRUE(Near(At(120, 1177), {0xF6, 0xB7, 0x3C})) << "filled part of the bar";
    EXPECT_FALSE(Near(At(600, 1177), {0xF6, 0xB7, 0x3C})) << "the rest of the bar is empty";
    EXPECT_GT(Bright(95 + 308 - 46, 1112 + 56 - 6 - 42, 92, 42), 30) << "the percentage label";
    EXPECT_GT(Bright(60, 1206, 630, 56), 300) << "the status line";
    EXPECT_GT(Bright(24, 48, 80, 80), 60) << "the back arrow";
    EXPECT_LT(Bright(300, 40, 150, 80), 5) << "the sky above the picture stays dark";
}

}  // namespace
