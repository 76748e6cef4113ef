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
#include <set>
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

    // Draws the UI into dir/name.png and loads it back; a name already ending
    // in ".png" is kept as it is.
    void Take(const std::string& dir, const std::string& name) {
        const bool hasExtension = name.size() >= 4 && name.compare(name.size() - 4, 4, ".png") == 0;
        const std::string file = hasExtension ? name : name + ".png";
        const std::string path = dir + "/" + file;
        ASSERT_TRUE(display_.SaveScreenshot(path));
        if (const char* keep = std::getenv("QM_SCREENSHOT_DIR"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / file,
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
    // Pixels of a rectangle that differ from its first pixel: nothing blank there.
    int Varied(int x, int y, int w, int h) const {
        const Pixel first = At(x, y);
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const Pixel p = At(i, j);
                n += p.r != first.r || p.g != first.g || p.b != first.b;
            }
        return n;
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
    // Distinct colours in a rectangle, coarsely binned: a blank patch has one
    // or two. `step` samples every step-th pixel of each row and column.
    int Colours(int x, int y, int w, int h, int step = 1) const {
        std::set<int> bins;
        for (int j = y; j < y + h; j += step)
            for (int i = x; i < x + w; i += step) {
                const Pixel p = At(i, j);
                bins.insert((p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4));
            }
        return static_cast<int>(bins.size());
    }
    // Pixels of a rectangle brighter than `level` in every channel (light text and icons).
    int Bright(int x, int y, int w, int h, int level = 200) const {
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const Pixel p = At(i, j);
                n += p.r > level && p.g > level && p.b > level;
            }
        return n;
    }
    // The picture's size, 0 when none was loaded.
    int Width() const { return shot_ ? shot_->w : 0; }
    int Height() const { return shot_ ? shot_->h : 0; }

private:
    gui::SdlDisplay display_;
    SDL_Surface* shot_ = nullptr;
};

}  // namespace qmtest
