// One frame of the UI: drawing a tree of 300 objects (rows of a nine-sliced
// picture, a text and graphs, inside a clipped scroll pane) with SDL's
// software renderer onto an offscreen target of the design size: all of it,
// only around one object that moved, and not at all when nothing drawn
// changed (the walk over the tree and the comparison alone); and the same
// tree's timers, tweens and hit tests without drawing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "engine/Clock.h"
#include "engine/Loop.h"
#include "gui/FontManager.h"
#include "gui/GGraph.h"
#include "gui/GImage.h"
#include "gui/GRoot.h"
#include "gui/GTextField.h"
#include "gui/GTween.h"
#include "gui/Redraw.h"
#include "gui/ScrollPane.h"
#include "gui/UIPackage.h"
#include "gui/render/SdlDisplay.h"
#include "gui/render/SdlRenderer.h"

namespace {

constexpr int ROWS = 30;  // 10 objects a row

// Builds the tree once per benchmark; returns the number of objects made.
int BuildTree() {
    engine::ResetEngineForTests();
    engine::Clock::Install(std::make_unique<engine::VirtualClock>());
    engine::Loop::Inst().SetVirtual(true);
    gui::UIPackage::AddPackage("UI/Base");
    gui::FontManager::Inst().RegisterDefaultFromSettings();
    auto list = std::make_shared<gui::GComponent>();
    list->SetSize(750, 1334);
    list->SetupOverflow(gui::OverflowType::Scroll, gui::ScrollType::Vertical);
    int count = 1;
    for (int r = 0; r < ROWS; ++r) {
        auto row = std::make_shared<gui::GComponent>();
        row->SetXY(0, r * 90.0f);
        row->SetSize(750, 86);
        auto bg =
            std::dynamic_pointer_cast<gui::GImage>(gui::UIPackage::CreateObjectFromURL("ui://Base/panel_bg"));
        bg->SetSize(730, 86);
        bg->SetXY(10, 0);
        row->AddChild(bg);
        auto text = std::make_shared<gui::GTextField>();
        text->SetFontSize(28);
        text->SetText("Chapter " + std::to_string(r + 1) + ": the lighthouse keeper's daughter");
        text->SetXY(30, 24);
        row->AddChild(text);
        for (int g = 0; g < 7; ++g) {
            auto dot = std::make_shared<gui::GGraph>();
            dot->DrawRect(24, 24, g % 2 ? 2.0f : 0.0f, {42, 29, 61, 255}, {193, 104, 249, 255});
            dot->SetXY(520 + g * 30.0f, 31);
            if (g == 3) dot->SetRotation(45);
            dot->SetAlpha(0.5f + 0.07f * g);
            row->AddChild(dot);
        }
        count += 1 + 1 + 1 + 7;
        list->AddChild(row);
    }
    gui::GRoot::Inst().AddChild(list);
    return count;
}

void BM_DrawFrameSoftware(benchmark::State& state) {
    const int objects = BuildTree();
    gui::SdlDisplay display;
    if (!display.OpenOffscreen()) {
        state.SkipWithError("no software renderer");
        return;
    }
    display.RenderFrame();  // decode pictures and render text once
    for (auto _ : state) {
        display.Renderer()->RedrawAll();  // a whole drawing each time, as if all of it had changed
        gui::Redraw::Mark();
        display.RenderFrame();
    }
    state.counters["objects"] = objects;
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawFrameSoftware)->Unit(benchmark::kMillisecond);

// Marked frames whose drawing is partial (arg 1: one dot moves by a pixel) or
// differs in nothing (arg 0: the walk and the comparison only).
void BM_DrawFrameSoftwareChanged(benchmark::State& state) {
    const bool moves = state.range(0) != 0;
    BuildTree();
    gui::SdlDisplay display;
    if (!display.OpenOffscreen()) {
        state.SkipWithError("no software renderer");
        return;
    }
    display.RenderFrame();
    auto* row = dynamic_cast<gui::GComponent*>(gui::GRoot::Inst().GetChildAt(0))->GetChildAt(4);
    gui::GObject* dot = dynamic_cast<gui::GComponent*>(row)->GetChildAt(2);
    long drawn = 0;
    for (auto _ : state) {
        if (moves) dot->SetY(dot->Y() > 31 ? 31 : 32);
        gui::Redraw::Mark();
        drawn += display.RenderFrame();
    }
    state.SetLabel(moves ? "one dot moved" : "nothing changed");
    state.counters["drawn"] = static_cast<double>(drawn) / std::max<int64_t>(1, state.iterations());
}
BENCHMARK(BM_DrawFrameSoftwareChanged)->ArgName("moves")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_FrameWithoutDrawing(benchmark::State& state) {
    BuildTree();
    // Every tenth object is tweening, as a busy screen's would be.
    for (int r = 0; r < ROWS; ++r) {
        auto* row = dynamic_cast<gui::GComponent*>(gui::GRoot::Inst().GetChildAt(0))->GetChildAt(r);
        row->TweenFade(0.2f, 1e6f);
    }
    for (auto _ : state) {
        engine::Loop::Inst().RunFrame();
        benchmark::DoNotOptimize(gui::GRoot::Inst().HitTestAt({375, 667}));
    }
}
BENCHMARK(BM_FrameWithoutDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace
