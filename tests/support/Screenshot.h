#pragma once
// An offscreen picture of the whole UI at the design size, read back as
// pixels so a test can tell that its screen's main objects were drawn.
// QM_SCREENSHOT_DIR, when set, keeps a copy of each picture. Header-only:
// only the test binaries that draw link SDL.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui/render/SdlDisplay.h"

namespace qmtest {

struct Pixel {
    int r, g, b;
};

class Screenshot {
public:
    Screenshot() = default;
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;
    ~Screenshot() {
        if (shot_) SDL_FreeSurface(shot_);
    }

    bool Open() { return display_.OpenOffscreen(); }

    // Draws the UI into dir/name.png and loads it back.
    void Take(const std::string& dir, const std::string& name) {
        const std::string path = dir + "/" + name + ".png";
        ASSERT_TRUE(display_.SaveScreenshot(path));
        if (const char* keep = std::getenv("QM_SCREENSHOT_DIR"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / (name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
        if (shot_) SDL_FreeSurface(shot_);
        SDL_Surface* loaded = IMG_Load(path.c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        shot_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_EQ(shot_->w, 750);
        ASSERT_EQ(shot_->h, 1334);
    }
    Pixel At(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(shot_->pixels) + y * shot_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    // Pixels of a rectangle close to a colour.
    int Count(int x, int y, int w, int h, Pixel want, int tolerance = 40) const {
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const Pixel p = At(i, j);
                n += std::abs(p.r - want.r) < tolerance && std::abs(p.g - want.g) < tolerance &&
                     std::abs(p.b - want.b) < tolerance;
            }
        return n;
    }

private:
    gui::SdlDisplay display_;
    SDL_Surface* shot_ = nullptr;
};

}  // namespace qmtest
