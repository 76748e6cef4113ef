// The debug panel as a tester sees it: the password form and the commands,
// drawn offscreen at the design size with the real font.
#include <gtest/gtest.h>

#include "GmTestSupport.h"
#include "gui/FontManager.h"
#include "support/Screenshot.h"

namespace devtoolstest {
namespace {

// Screenshot::Count is asked for pixels of these exact colours, and some calls add a further
// number as its last argument.
constexpr qmtest::Pixel TEAL{38, 190, 170};
constexpr qmtest::Pixel CORAL{238, 96, 96};
constexpr qmtest::Pixel WHITE{255, 255, 255};

class GmScreenshotTest : public GmTest {
protected:
    // The font is registered before a test opens the panel. A failed ASSERT here makes gtest skip
    // the test body, so no picture is judged without it.
    void SetUp() override {
        GmTest::SetUp();
        ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
        ASSERT_TRUE(shot.Open());
    }
    qmtest::Screenshot shot;
};

// GmTest::SetUp leaves a three-part version, so the gate stays shut and Open lands on the form.
TEST_F(GmScreenshotTest, ThePasswordFormShowsTheLockTheFieldAndTheButton) {
    ASSERT_NE(Open(), nullptr);
    shot.Take(env.DataDir(), "gm_password");
    EXPECT_GT(shot.Count(315, 400, 120, 120, TEAL), 2000) << "the lock";
    EXPECT_GT(shot.Count(140, 676, 470, 70, WHITE, 20), 20000) << "the password field";
    EXPECT_GT(shot.Count(240, 795, 270, 74, TEAL), 12000) << "the unlock button";
    EXPECT_GT(shot.Count(120, 550, 510, 40, WHITE, 30), 300) << "the heading";
}

TEST_F(GmScreenshotTest, TheCommandsShowEverySectionsButtons) {
    engine::Settings::Inst().Set("app.version", "1.2.3.4");
    ASSERT_NE(Open(), nullptr);
    shot.Take(env.DataDir(), "gm_commands");
    // The 214 by 70 area holds 14,980 pixels, so 8,000 asks for just over half in the button's
    // colour, leaving room for the title.
    EXPECT_GT(shot.Count(40, 216, 214, 70, TEAL), 8000) << "+100 Diamonds";
    EXPECT_GT(shot.Count(500, 216, 214, 70, CORAL), 8000) << "Clear Diamonds";
    EXPECT_GT(shot.Count(40, 216, 214, 70, WHITE, 30), 150) << "a title on the button";
    EXPECT_LT(shot.Count(0, 1240, 750, 60, TEAL, 20), 30000) << "the panel ends above the bottom edge";
}

}  // namespace
}  // namespace devtoolstest
