// The reading screen as a user sees it: an intro box unfolded and typed, the
// return and settings buttons on the stage. QM_SCREENSHOT_DIR keeps a copy.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

#include "ReaderTestSupport.h"
#include "gui/FontManager.h"
#include "gui/render/SdlDisplay.h"

namespace {

using readertest::Chat;
using readertest::Json;

class ReadViewScreenshotTest : public readertest::ReaderTest {
protected:
    void TearDown() override {
        if (shot) SDL_FreeSurface(shot);
        ReaderTest::TearDown();
    }
    // Pixels of a rectangle that differ from its first pixel: nothing blank there.
    int Varied(int x, int y, int w, int h) const {
        auto at = [&](int i, int j) {
            const auto* p = static_cast<const Uint8*>(shot->pixels) + j * shot->pitch + i * 4;
            return p[0] * 65536 + p[1] * 256 + p[2];
        };
        const int first = at(x, y);
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) n += at(i, j) != first;
        return n;
    }
    SDL_Surface* shot = nullptr;
};

TEST_F(ReadViewScreenshotTest, TheIntroBoxAndBothButtonsShow) {
    ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
    gui::SdlDisplay display;
    ASSERT_TRUE(display.OpenOffscreen());
    Json chats = {{"1", Chat(0, {{"content", "The Lantern Keeper\nChapter 1: Arrival"}})}};
    ASSERT_TRUE(Enter(storytest::MakeNovel(72), StoryDir("novel_72", Chapter(0, chats))));
    ASSERT_TRUE(WaitDone("1"));
    env.RunSeconds(3);
    const std::string path = env.DataDir() + "/read_view.png";
    ASSERT_TRUE(display.SaveScreenshot(path));
    if (const char* keep = std::getenv("QM_SCREENSHOT_DIR"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "read_view.png",
                                   std::filesystem::copy_options::overwrite_existing);
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(shot->w, 750);
    ASSERT_EQ(shot->h, 1334);
    EXPECT_GT(Varied(100, 520, 550, 260), 2000) << "the intro text on its box";
    EXPECT_GT(Varied(24, 48, 80, 80), 200) << "the return button";
    EXPECT_GT(Varied(646, 48, 80, 80), 200) << "the settings button";
}

}  // namespace
