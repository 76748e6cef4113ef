// The reading screen as a user sees it: an intro box unfolded and typed, the
// return and settings buttons on the stage. QM_SCREENSHOT_DIR keeps a copy.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

#include "ReaderTestSupport.h"
#include "gui/FontManager.h"
#include "gui/GList.h"
#include "gui/render/SdlDisplay.h"
#include "reader/ReadMessageDialog.h"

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
    // Saves the screen (and a copy under QM_SCREENSHOT_DIR) and loads it for Varied.
    void Shoot(gui::SdlDisplay& display, const std::string& name) {
        const std::string path = env.DataDir() + "/" + name;
        ASSERT_TRUE(display.SaveScreenshot(path));
        if (const char* keep = std::getenv("QM_SCREENSHOT_DIR"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        SDL_Surface* loaded = IMG_Load(path.c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_EQ(shot->w, 750);
        ASSERT_EQ(shot->h, 1334);
    }
    std::map<std::string, std::string> Roles() {
        const Json roles = {{"1110001", {{"name", "Wren"}, {"body", "b_01_2"}}},
                            {"1110003", {{"name", "Mara"}, {"body", "b_03_1"}}},
                            {"1110004", {{"name", "Unknown number"}, {"body", "b_04_1"}}}};
        return {{"config/story_cfg_role.json", roles.dump()}};
    }
    SDL_Surface* shot = nullptr;
};

Json Said(int type, const char* role, const std::string& content, Json extra = Json::object()) {
    extra["role_id"] = role;
    extra["content"] = content;
    return Chat(type, extra);
}

const Json CHOICE = {{"5",
                      {{"a", {{"content", "Who are you?"}, {"next_id", "4"}}},
                       {"b", {{"content", "Trace the number."}, {"next_id", "4"}, {"price", "20"}}}}}};

TEST_F(ReadViewScreenshotTest, AThreadShowsItsTitleBubblesAndAPaidOption) {
    ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
    gui::SdlDisplay display;
    ASSERT_TRUE(display.OpenOffscreen());
    Json chats = {{"1", Said(7, "1110004", "Unknown number")},
                  {"2", Said(7, "1110004", "Don't light the lamp tonight.")},
                  {"3", Said(7, "1110001", "Who is this? How did you get this number?", {{"select_id", 5}})},
                  {"4", Chat(1, {{"content", "Quiet."}})}};
    ASSERT_TRUE(
        Enter(storytest::MakeNovel(78), StoryDir("novel_78", Merge(Chapter(0, chats, CHOICE), Roles()))));
    ASSERT_TRUE(WaitDone("2"));
    auto* box = Engine()->dialogControl->messageDialog.get();
    ASSERT_TRUE(gui::TestDriver::Tap(box->dialogList->GetChildAt(0)));
    ASSERT_TRUE(WaitDone("3"));
    env.RunSeconds(1.5);
    Shoot(display, "read_message.png");
    EXPECT_GT(Varied(100, 180, 550, 80), 1500) << "the thread's title";
    EXPECT_GT(Varied(200, 300, 380, 120), 1500) << "the first bubble";
    EXPECT_GT(Varied(100, 660, 550, 160), 1500) << "the two options, the paid one with its price";
}

TEST_F(ReadViewScreenshotTest, ACallShowsTheCallerAndTheSelfLineWithItsOptions) {
    ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
    gui::SdlDisplay display;
    ASSERT_TRUE(display.OpenOffscreen());
    Json chats = {{"1", Said(6, "1110003", "Mara calling...")},
                  {"2", Said(6, "1110003", "Did you make it to the island?")},
                  {"3", Said(6, "1110001", "Tell her how it is.", {{"select_id", 5}})},
                  {"4", Chat(1, {{"content", "Quiet."}})}};
    ASSERT_TRUE(
        Enter(storytest::MakeNovel(79), StoryDir("novel_79", Merge(Chapter(0, chats, CHOICE), Roles()))));
    ASSERT_TRUE(WaitDone("2"));
    env.RunSeconds(1);
    ASSERT_TRUE(gui::TestDriver::Tap("ReadView/PhoneDialog/globalTouch"));
    ASSERT_TRUE(WaitDone("3"));
    env.RunSeconds(2);
    Shoot(display, "read_phone.png");
    EXPECT_GT(Varied(75, 370, 600, 56), 800) << "the caller's name";
    EXPECT_GT(Varied(60, 840, 630, 170), 1500) << "the self line";
    EXPECT_GT(Varied(80, 1040, 590, 180), 1500) << "the two options";
}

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
