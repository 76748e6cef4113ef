// The start-up loading screen and its bar, headless on the virtual clock, with
// the authored template and packages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "UiTestSupport.h"
#include "engine/EventBus.h"
#include "gui/GImage.h"
#include "gui/GProgressBar.h"
#include "gui/NTexture.h"
#include "gui/TestDriver.h"
#include "gui/Timers.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPackage.h"
#include "gui/UIPanel.h"
#include "model/AppEvents.h"
#include "ui/BigLoadingView.h"
#include "ui/LoadingProgressCom.h"
#include "ui/UIMgr.h"
#include "ui/ViewFactory.h"

namespace {

class BigLoadingViewTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::filesystem::copy(engine::AssetsDir() + "/ui/BigLoading", assets.Path() + "/ui/BigLoading",
                              std::filesystem::copy_options::recursive);
        ViewFactory::Register<BigLoadingView>("BigLoadingView");
        gui::UIObjectFactory::SetPackageItemExtension<LoadingProgressCom>(LoadingProgressCom::URL);
    }
    void TearDown() override {
        gui::UIObjectFactory::RemovePackageItemExtension(LoadingProgressCom::URL);
        UiTest::TearDown();
    }

    BigLoadingView* Open(const std::string& name = "BigLoadingView") {
        gui::UIPanel* panel = UIMgr::Inst().OpenView(name);
        return panel ? panel->Owner().GetComponent<BigLoadingView>() : nullptr;
    }
    static std::shared_ptr<LoadingProgressCom> MakeBar() {
        return std::dynamic_pointer_cast<LoadingProgressCom>(
            gui::UIPackage::CreateObjectFromURL(LoadingProgressCom::URL));
    }
    static std::string Shown(const LoadingProgressCom& bar) { return bar.valTxt ? bar.valTxt->Text() : "?"; }
};

TEST_F(BigLoadingViewTest, TheBarShowsItsStoredNumberAsAPercentAndMovesItsLabel) {
    auto bar = MakeBar();
    ASSERT_TRUE(bar && bar->progress && bar->txtCom && bar->valTxt);
    EXPECT_EQ(Shown(*bar), "0%");
    EXPECT_DOUBLE_EQ(bar->progress->Min(), 0);
    EXPECT_DOUBLE_EQ(bar->progress->Max(), 1);
    const float width = bar->progress->Width();
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.125, "12%"}, {0.375, "38%"}, {0.625, "62%"}, {0.4, "40%"}, {0.999, "100%"}, {1, "100%"}, {0, "0%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        bar->value = c.value;
        env.RunSeconds(0.1);
        EXPECT_EQ(Shown(*bar), c.text);
        EXPECT_FLOAT_EQ(bar->txtCom->X(), width * static_cast<float>(c.value));
        EXPECT_DOUBLE_EQ(bar->progress->Value(), c.value);
    }
    bar->value = 1;
    env.RunSeconds(0.1);
    // The label's anchor is its bottom centre: at the bar's right end.
    EXPECT_FLOAT_EQ(bar->txtCom->X(), width);
}

TEST_F(BigLoadingViewTest, StoringOnlyKeepsTheNumberUntilTheNextRefresh) {
    auto bar = MakeBar();
    ASSERT_TRUE(bar);
    env.RunSeconds(0.2);
    bar->value = 0.2;
    bar->value = 0.3;
    EXPECT_EQ(Shown(*bar), "0%") << "a store does not draw";
    env.RunSeconds(0.1);
    EXPECT_EQ(Shown(*bar), "30%");

    // A worker thread may store it; the main thread's refresh shows it.
    std::thread worker([&] {
        for (int i = 1; i <= 1000; ++i) bar->value = i / 1000.0;
    });
    worker.join();
    env.RunSeconds(0.1);
    EXPECT_EQ(Shown(*bar), "100%");
}

TEST_F(BigLoadingViewTest, DisposingTheBarEndsItsRefresh) {
    const size_t before = gui::Timers::Inst().Count();
    auto bar = MakeBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(gui::Timers::Inst().Count(), before + 1);
    bar->Dispose();
    EXPECT_EQ(gui::Timers::Inst().Count(), before);
    // A refresh now would reach disposed children.
    bar->value = 0.5;
    env.RunSeconds(0.3);
}

TEST_F(BigLoadingViewTest, TheScreenShowsProgressFromTheBusAndHidesBarAndTipTogether) {
    BigLoadingView* view = Open();
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->progressBar && view->firstBg && view->descTxt);
    EXPECT_TRUE(gui::TestDriver::Find("BigLoadingView/progressBar")) << gui::TestDriver::DumpTree();

    engine::EventBus::Inst().Send(UpdateBigLoadingProgressEvent{0.4f});
    EXPECT_DOUBLE_EQ(view->progressBar->value, 0.4f);
    env.RunSeconds(0.1);
    EXPECT_EQ(Shown(*view->progressBar), "40%");

    engine::EventBus::Inst().Send(SetBigLoadingProgressEvent{false});
    EXPECT_FALSE(view->progressBar->Visible());
    EXPECT_FALSE(view->descTxt->Visible());
    engine::EventBus::Inst().Send(SetBigLoadingProgressEvent{true});
    EXPECT_TRUE(view->progressBar->Visible());
    EXPECT_TRUE(view->descTxt->Visible());

    UIMgr::Inst().CloseView("BigLoadingView");
    env.RunFrames(1);
    EXPECT_EQ(engine::EventBus::Inst().HandlerCount<UpdateBigLoadingProgressEvent>(), 0u);
    EXPECT_EQ(engine::EventBus::Inst().HandlerCount<SetBigLoadingProgressEvent>(), 0u);
    engine::EventBus::Inst().Send(UpdateBigLoadingProgressEvent{0.9f});
}

TEST_F(BigLoadingViewTest, TipsAreAShuffleOfTheSevenAndCycleEveryThreeSeconds) {
    BigLoadingView* view = Open();
    ASSERT_TRUE(view && view->descTxt);
    const std::vector<std::string> order = view->descList;
    std::vector<std::string> sorted = order,
                             expected = {
                                 "Get 20 free diamonds when you log on for the first time!",
                                 "Try Tickets Free! Free to read within the free time!",
                                 "No enough diamonds? Try the Choice Pass to win the treasure!",
                                 "Low on diamonds? Continuously sign in to earn diamonds!",
                                 "Low on tickets? Buy the Day Pass to read without using tickets!",
                                 "Complete the achievements to earn diamonds and tickets!",
                                 "Watch the video to get more diamonds!",
                             };
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);

    // 3 s are 180 frames; look a few frames either side of each change.
    std::vector<std::string> seen{view->descTxt->Text()};
    env.RunFrames(177);
    for (int change = 1; change <= 7; ++change) {
        EXPECT_EQ(view->descTxt->Text(), seen.back()) << "no change before 3 s";
        env.RunFrames(6);
        seen.push_back(view->descTxt->Text());
        env.RunFrames(174);
    }
    for (int i = 0; i < 7; ++i) EXPECT_EQ(seen[i], order[i]);
    EXPECT_EQ(seen[7], order[0]) << "the seventh change shows the first tip again";

    UIMgr::Inst().CloseView("BigLoadingView");
    env.RunSeconds(3.1);  // the tip timer died with the view
}

TEST_F(BigLoadingViewTest, TheCoverFadesOutInItsTimeThenTheCallbackRunsOnce) {
    struct Case {
        const char* name;
        bool withCallback;
        bool closeEarly;
    } cases[] = {
        {"callback", true, false}, {"no callback", false, false}, {"closed during the fade", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BigLoadingView* view = Open();
        ASSERT_TRUE(view && view->firstBg);
        EXPECT_FLOAT_EQ(view->firstBg->Alpha(), 1);
        int runs = 0;
        view->StartLoad(c.withCallback ? std::function<void()>([&] { ++runs; }) : nullptr);
        env.RunSeconds(0.4);
        const float midway = view->firstBg->Alpha();
        EXPECT_GT(midway, 0.0f);
        EXPECT_LT(midway, 1.0f);
        // SineIn: slow start, so less than half the cover is gone halfway through.
        EXPECT_GT(midway, 0.5f);
        if (c.closeEarly) UIMgr::Inst().CloseView("BigLoadingView");
        env.RunSeconds(0.35);
        EXPECT_EQ(runs, 0) << "not before 0.8 s";
        env.RunSeconds(0.1);
        if (!c.closeEarly) {
            EXPECT_FLOAT_EQ(view->firstBg->Alpha(), 0);
            UIMgr::Inst().CloseView("BigLoadingView");
        }
        env.RunSeconds(1);
        EXPECT_EQ(runs, c.withCallback && !c.closeEarly ? 1 : 0);
    }
}

TEST_F(BigLoadingViewTest, TheBackgroundKeepsItsPicturesAspectAtItsHeight) {
    // The authored picture is half the design size: at the screen's height it is as wide as the screen.
    BigLoadingView* view = Open();
    ASSERT_TRUE(view);
    auto* bg = view->ui->GetChild<gui::GImage>("loadingBg");
    ASSERT_TRUE(bg && bg->Texture());
    EXPECT_FLOAT_EQ(bg->Width(), bg->Texture()->Width() * bg->Height() / bg->Texture()->Height());
    UIMgr::Inst().CloseView("BigLoadingView");

    // A wide picture in a tall image becomes wider than it was authored; no bar or tip still opens.
    assets.Write("ui/Wide/package.json", R"({"name": "Wide"})");
    std::filesystem::copy_file(engine::AssetsDir() + "/ui/Base/white.png", assets.Path() + "/ui/Wide/w.png");
    assets.Write("ui/Wide/Screen.json", R"({"type": "component", "size": [750, 1334], "children": [
        {"type": "image", "name": "loadingBg", "src": "w", "xy": [0, 0], "size": [100, 300]}]})");
    WriteTemplate("WideLoading", "Wide", "Screen", R"([{"class": "BigLoadingView"}])");
    env.Log().Clear();
    BigLoadingView* wide = Open("WideLoading");
    ASSERT_TRUE(wide);
    EXPECT_FLOAT_EQ(wide->ui->GetChild("loadingBg")->Width(), 300);  // a square picture
    EXPECT_FALSE(wide->progressBar);
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "progressBar"));
    int runs = 0;
    wide->StartLoad([&] { ++runs; });
    env.RunSeconds(0.9);
    EXPECT_EQ(runs, 1) << "without a cover the callback still comes after the fade's time";
    engine::EventBus::Inst().Send(UpdateBigLoadingProgressEvent{0.5f});
}

}  // namespace
