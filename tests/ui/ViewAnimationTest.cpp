#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "gui/GComponent.h"
#include "gui/GRoot.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "ui/BaseDialog.h"
#include "ui/ViewFactory.h"

namespace {

class PlainView : public BaseView {};
class PlainDialog : public BaseDialog {};

class ViewAnimationTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ViewFactory::Register<PlainView>("PlainView");
        ViewFactory::Register<PlainDialog>("PlainDialog");
        assets.Write("ui/Anim/package.json", R"({"name": "Anim"})");
        assets.Write("ui/Anim/Panel.json", R"({"type": "component", "size": [600, 600], "opaque": true})");
    }
    template <class T>
    T* Open(const std::string& name, const std::string& cls, const std::string& settings) {
        WriteTemplate(name, "Anim", "Panel",
                      R"([{"class": ")" + cls + R"(", "duration": 0.25)" + settings + "}]");
        gui::UIPanel* panel = UIMgr::Inst().OpenView(name);
        return panel ? panel->Owner().GetComponent<T>() : nullptr;
    }
    static bool Waiting() { return gui::GRoot::Inst().ModalWaiting(); }
};

TEST_F(ViewAnimationTest, DialogOpenings) {
    struct Case {
        const char* type;
        bool animates;
        float maskAlphaAtStart;  // right after opening
    } cases[] = {
        {"FadeIn", true, 0.8f},         {"ScaleLarge", true, 0.0f}, {"MoveUp", true, 0.0f},
        {"OnlyMaskFadeIn", true, 0.0f}, {"NoEffect", false, 0.8f},  {"MoveLeft", false, 0.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto* dialog = Open<PlainDialog>(std::string("Open") + c.type, "PlainDialog",
                                         std::string(R"(, "openAnimType": ")") + c.type + "\"");
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->mask, nullptr);
        EXPECT_EQ(Waiting(), c.animates);
        EXPECT_FLOAT_EQ(dialog->mask->Alpha(), c.maskAlphaAtStart);
        // The mask is the lowest child of the panel's container, under the view's UI.
        EXPECT_EQ(dialog->panel->container()->GetChildAt(0), dialog->mask.get());
        env.RunSeconds(0.5);
        EXPECT_FALSE(Waiting());
        EXPECT_FLOAT_EQ(dialog->mask->Alpha(), 0.8f);
        EXPECT_FLOAT_EQ(dialog->ui->Alpha(), 1.0f);
        EXPECT_FLOAT_EQ(dialog->ui->ScaleX(), 1.0f);
        if (std::string(c.type) == "MoveUp") {
            EXPECT_FLOAT_EQ(dialog->ui->Y(), 0.0f);
        }
        UIMgr::Inst().CloseAllView();
        env.RunFrames(1);
    }
}

TEST_F(ViewAnimationTest, DialogClosings) {
    struct Case {
        const char* type;
        bool animates;
        float uiAlpha, uiScale, uiY;  // at the end; a negative y is not checked
        float maskAlpha;
    } cases[] = {
        {"FadeOut", true, 0, 1, -1, 0},
        {"ScaleSmall", true, 1, 0, -1, 0},
        {"MoveDown", true, 1, 1, 850, 0},
        {"OnlyMaskFadeOut", true, 1, 1, -1, 0},
        {"NoEffect", false, 1, 1, -1, 0.8f},
        {"MoveRight", false, 1, 1, -1, 0.8f},  // a plain view's type: the dialog closes at once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto* dialog = Open<PlainDialog>(std::string("Close") + c.type, "PlainDialog",
                                         std::string(R"(, "closeAnimType": ")") + c.type + "\"");
        ASSERT_NE(dialog, nullptr);
        env.RunFrames(2);
        int done = 0;
        dialog->ShowCloseAnim([&] { ++done; });
        EXPECT_EQ(done, c.animates ? 0 : 1);
        EXPECT_EQ(Waiting(), c.animates);
        env.RunSeconds(0.5);
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(Waiting());
        EXPECT_NEAR(dialog->ui->Alpha(), c.uiAlpha, 1e-4);
        EXPECT_NEAR(dialog->ui->ScaleX(), c.uiScale, 1e-4);
        if (c.uiY >= 0) {
            EXPECT_NEAR(dialog->ui->Y(), c.uiY, 1e-4);
        }
        EXPECT_NEAR(dialog->mask->Alpha(), c.maskAlpha, 1e-4);
        UIMgr::Inst().CloseAllView();
        env.RunFrames(1);
    }
}

TEST_F(ViewAnimationTest, TappingTheMaskClosesOnlyWhenTheTemplateAsksForIt) {
    const bool cases[] = {true, false};
    for (bool closes : cases) {
        SCOPED_TRACE(closes);
        const std::string name = closes ? "MaskCloses" : "MaskStays";
        auto* dialog =
            Open<PlainDialog>(name, "PlainDialog",
                              std::string(R"(, "closeAnimType": "FadeOut", "isClickMaskCloseView": )") +
                                  (closes ? "true" : "false"));
        ASSERT_NE(dialog, nullptr);
        env.RunFrames(2);
        // The panel is 600 x 600 in the middle; (20, 20) is beside it, on the mask.
        gui::GRoot::Inst().OnPointerDown({20, 20});
        gui::GRoot::Inst().OnPointerUp({20, 20});
        env.RunSeconds(0.5);
        EXPECT_EQ(UIMgr::Inst().CheckViewOpen(name), !closes);
        UIMgr::Inst().CloseAllView();
        env.RunFrames(1);
    }
}

TEST_F(ViewAnimationTest, SlidingViewsMoveTheCoveredViewOutAndBack) {
    auto* under = Open<PlainView>("Under", "PlainView", "");
    env.RunFrames(1);
    const float width = gui::GRoot::Inst().Width();
    auto* top =
        Open<PlainView>("Top", "PlainView", R"(, "openAnimType": "MoveLeft", "closeAnimType": "MoveRight")");
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(Waiting());
    EXPECT_FLOAT_EQ(top->ui->Alpha(), 0.0f);
    env.RunSeconds(0.5);
    EXPECT_FALSE(Waiting());
    EXPECT_FLOAT_EQ(top->ui->X(), 0.0f);
    EXPECT_FLOAT_EQ(under->ui->X(), -width);

    int done = 0;
    top->ShowCloseAnim([&] { ++done; });
    EXPECT_TRUE(Waiting());
    env.RunSeconds(0.5);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Waiting());
    EXPECT_FLOAT_EQ(top->ui->X(), width);
    EXPECT_FLOAT_EQ(under->ui->X(), 0.0f);
}

TEST_F(ViewAnimationTest, APlainViewGivenADialogCloseTypeClosesAtOnce) {
    auto* view = Open<PlainView>("Plain", "PlainView", R"(, "closeAnimType": "ScaleSmall")");
    ASSERT_NE(view, nullptr);
    int done = 0;
    view->ShowCloseAnim([&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Waiting());
}

TEST_F(ViewAnimationTest, AViewClosedWhileItAnimatesReleasesTheModalWait) {
    struct Case {
        const char* cls;
        const char* setting;  // the template's animation type
        bool closing;         // the close animation runs when the view is closed
    } cases[] = {
        {"PlainDialog", "openAnimType\": \"FadeIn", false},
        {"PlainDialog", "openAnimType\": \"ScaleLarge", false},
        {"PlainDialog", "openAnimType\": \"MoveUp", false},
        {"PlainDialog", "openAnimType\": \"OnlyMaskFadeIn", false},
        {"PlainView", "openAnimType\": \"MoveLeft", false},
        {"PlainDialog", "closeAnimType\": \"FadeOut", true},
        {"PlainDialog", "closeAnimType\": \"ScaleSmall", true},
        {"PlainDialog", "closeAnimType\": \"MoveDown", true},
        {"PlainDialog", "closeAnimType\": \"OnlyMaskFadeOut", true},
        {"PlainView", "closeAnimType\": \"MoveRight", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + c.setting);
        const std::string name = "Closed" + std::to_string(++n);
        BaseView* view = std::string(c.cls) == "PlainView"
                             ? static_cast<BaseView*>(
                                   Open<PlainView>(name, c.cls, std::string(R"(, ")") + c.setting + "\""))
                             : Open<PlainDialog>(name, c.cls, std::string(R"(, ")") + c.setting + "\"");
        ASSERT_NE(view, nullptr);
        int closed = 0;
        if (c.closing) {
            env.RunSeconds(0.5);
            view->ShowCloseAnim([&] { ++closed; });
        }
        ASSERT_TRUE(Waiting());
        env.RunSeconds(0.1);
        UIMgr::Inst().CloseView(name);
        env.RunSeconds(2);
        EXPECT_FALSE(Waiting()) << "input stays blocked";
        EXPECT_EQ(closed, 0) << "the callback of a destroyed view runs";
    }
}

}  // namespace
