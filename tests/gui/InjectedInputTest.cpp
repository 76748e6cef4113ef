// Input pushed into SDL's event queue (the automation port's way in) reaches
// the UI root through the display's own event reading, also without a window.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "gui/GGraph.h"
#include "gui/GRoot.h"
#include "gui/GTextInput.h"
#include "gui/render/SdlDisplay.h"

using namespace gui;

namespace {

class InjectedInputTest : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(display.OpenOffscreen());
        display.Attach(false);
        ASSERT_TRUE(display.AcceptInjectedInput());
    }
    SdlDisplay display;
};

TEST_F(InjectedInputTest, APushedTapClicksWhatIsUnderItOnTheNextFrame) {
    auto box = std::make_shared<GGraph>();
    box->DrawRect(200, 100, 0, {}, {200, 200, 200, 255});
    box->SetXY(100, 300);
    GRoot::Inst().AddChild(box);
    int clicks = 0;
    box->onClick.Add([&] { ++clicks; });
    const Vec2 inside = display.DesignToPixels({150, 350}), outside = display.DesignToPixels({500, 900});
    display.InjectPointer(SdlDisplay::PointerPhase::Down, inside);
    display.InjectPointer(SdlDisplay::PointerPhase::Up, inside);
    EXPECT_EQ(clicks, 0) << "nothing happens before the loop reads its input";
    env.RunFrames(1);
    EXPECT_EQ(clicks, 1);
    display.InjectPointer(SdlDisplay::PointerPhase::Down, outside);
    display.InjectPointer(SdlDisplay::PointerPhase::Up, outside);
    env.RunFrames(1);
    EXPECT_EQ(clicks, 1) << "a tap beside the box is not its click";
}

TEST_F(InjectedInputTest, PushedTextAndBackspaceReachTheFocusedInputWhateverTheirLength) {
    auto input = std::make_shared<GTextInput>();
    input->SetSize(600, 60);
    GRoot::Inst().AddChild(input);
    GRoot::Inst().SetFocus(input.get());
    env.RunFrames(1);
    // Longer than one SDL text event holds, with characters of several bytes at the cut.
    const std::string text = "Ünïcødé names are fine, even long ones: ééééééé";
    display.InjectText(text);
    env.RunFrames(1);
    EXPECT_EQ(input->Text(), text);
    display.InjectKey(8 /* backspace */, true);
    display.InjectKey(8, false);
    env.RunFrames(1);
    EXPECT_EQ(input->Text(), text.substr(0, text.size() - 2));
}

}  // namespace
