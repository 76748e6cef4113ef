#pragma once
// The economy's screens drawn offscreen at the design size, on the economy
// fixture, with the palette its pictures are checked against.
#include <gtest/gtest.h>

#include <string>

#include "EconomyTestSupport.h"
#include "gui/FontManager.h"
#include "support/Screenshot.h"

namespace economytest {

class EconomyScreenshotFixture : public EconomyTest {
protected:
    using Pixel = qmtest::Pixel;

    void SetUp() override {
        EconomyTest::SetUp();
        ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
        ASSERT_TRUE(shot.Open());
    }
    void Shoot(const std::string& name) { shot.Take(env.DataDir(), name); }
    Pixel At(int x, int y) const { return shot.At(x, y); }
    int Count(int x, int y, int w, int h, Pixel want, int tolerance = 40) const {
        return shot.Count(x, y, w, h, want, tolerance);
    }

    static constexpr Pixel WHITE{255, 255, 255};
    static constexpr Pixel LILAC{193, 104, 249};
    static constexpr Pixel GOLD{255, 205, 64};
    static constexpr Pixel ICE{40, 150, 230};
    static constexpr Pixel INK{42, 29, 61};

    qmtest::Screenshot shot;
};

}  // namespace economytest
