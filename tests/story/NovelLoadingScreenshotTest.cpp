// The story loading screen as a user sees it: drawn offscreen at the design
// size while a download is under way. The bar, the status line and the back
// button must show on the picture. QM_SCREENSHOT_DIR, when set, keeps a copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Art.h"
#include "Canvas.h"
#include "StoryTestSupport.h"
#include "engine/Hash.h"
#include "gui/FontManager.h"
#include "gui/GLoader.h"
#include "gui/NTexture.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPanel.h"
#include "storage/ZipCraft.h"
#include "story/NovelLoadingView.h"
#include "story/NovelMgr.h"
#include "story/PackageServer.h"
#include "support/PumpUntil.h"
#include "support/Screenshot.h"
#include "ui/LoadingProgressCom.h"
#include "ui/UIMgr.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace {

namespace fs = std::filesystem;

using qmtest::Pixel;

class NovelLoadingScreenshotTest : public uitest::UiTest, public storytest::StoryFixture {
protected:
    void SetUp() override {
        UiTest::SetUp();
        fs::copy(engine::AssetsDir() + "/ui/NovelLoading", assets.Path() + "/ui/NovelLoading",
                 fs::copy_options::recursive);
        ViewFactory::Register<NovelLoadingView>("NovelLoadingView");
        gui::UIObjectFactory::SetPackageItemExtension<LoadingProgressCom>(LoadingProgressCom::URL);
        ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
        ASSERT_TRUE(shot.Open());
        StorySlots::getNovelDetail = [](int, StorySlots::DetailSuccess ok, StorySlots::DetailFailure) {
            // The refreshed record is the one asked for.
            ok(current);
        };
    }
    void TearDown() override {
        server.Release();
        gui::UIObjectFactory::RemovePackageItemExtension(LoadingProgressCom::URL);
        UiTest::TearDown();
    }
    void Shoot() { shot.Take(env.DataDir(), "novel_loading.png"); }
    Pixel At(int x, int y) const { return shot.At(x, y); }
    int Bright(int x, int y, int w, int h, int level = 200) const { return shot.Bright(x, y, w, h, level); }
    static bool Near(Pixel p, Pixel want) {
        return std::abs(p.r - want.r) < 25 && std::abs(p.g - want.g) < 25 && std::abs(p.b - want.b) < 25;
    }

    static inline NovelPtr current;
    PackageServer server;
    qmtest::Screenshot shot;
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
    ASSERT_EQ(shot.Width(), 750);
    ASSERT_EQ(shot.Height(), 1334);

    // The bar: the filled part in the bar's colour, the label with the percentage above its end.
    EXPECT_TRUE(Near(At(120, 1177), {0xF6, 0xB7, 0x3C})) << "filled part of the bar";
    EXPECT_FALSE(Near(At(600, 1177), {0xF6, 0xB7, 0x3C})) << "the rest of the bar is empty";
    EXPECT_GT(Bright(95 + 308 - 46, 1112 + 56 - 6 - 42, 92, 42), 30) << "the percentage label";
    EXPECT_GT(Bright(60, 1206, 630, 56), 300) << "the status line";
    EXPECT_GT(Bright(24, 48, 80, 80), 60) << "the back arrow";
    EXPECT_LT(Bright(300, 40, 150, 80), 5) << "the sky above the picture stays dark";
}

// The sample story's own backdrop behind the screen: its title stands clear of the bar.
TEST_F(NovelLoadingScreenshotTest, TheSampleBackdropsTitleStandsAboveTheEmblemClearOfTheBar) {
    auto novel = storytest::MakeNovel(62, NovelType::Interactive, 0);
    const std::string config = zipcraft::Build({{"config/bgm_config.json", "{}"}});
    const std::string chapter = zipcraft::Build({{"data/cp_chat_00.json", R"({"1": {"chat_type": 1}})"}});
    server.Put("config.zip", config);
    server.Put("chapter0.zip", chapter);
    server.Put("bg.jpg", samplegen::Art::Backdrop("The Lantern Keeper", samplegen::Emblem::Lighthouse, 101));
    samplegen::ReleaseFonts();  // the generator's fonts live until released
    novel->dataUrl = server.Url("pkg", "config.zip");
    novel->dataMd5 = engine::Md5Hex(config);
    novel->bgUrl = server.Url("pkg", "bg.jpg");
    novel->chapter = {{"0", server.Url("hold", "chapter0.zip"), engine::Md5Hex(chapter), "", 0}};
    current = novel;

    NovelMgr::Inst().OpenNovelLoading(novel);
    ASSERT_TRUE(qmtest::PumpUntil([&] { return server.Holding(); }));
    auto* view = UIMgr::Inst().GetView("NovelLoadingView")->Owner().GetComponent<NovelLoadingView>();
    ASSERT_TRUE(view && view->icon);
    ASSERT_TRUE(qmtest::PumpUntil([&] {
        env.RunFrames(1);
        return view->icon->Texture() && view->icon->Texture()->Width() == 720;
    })) << "the backdrop arrived";
    env.RunSeconds(2);
    view->progress->value = 0.55;
    env.RunSeconds(0.2);
    Shoot();
    EXPECT_GT(Bright(150, 290, 450, 44), 300) << "the title, high on the picture";
    EXPECT_LT(Bright(95, 1140, 250, 26), 5) << "no title letters above the bar's left half";
    EXPECT_LT(Bright(470, 1140, 185, 26), 5) << "nor above its right half";
}

}  // namespace
