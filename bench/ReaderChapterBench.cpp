// Frame times while chapter 1 of the interactive sample story (101) plays in
// a real window. One run is one app session in this process, as the quillmoor
// binary runs it: the start scene on the real clock and the real loop (paced,
// sleeping when idle), SDL's window renderer on DISPLAY, sound on SDL's
// driver, against the build's development service started as a child process
// over a fresh data directory. Once home shows, the story is opened as Play
// does (the recommendation popup marked shown); its loading screen installs it
// from the service. Measured: every frame from the reader's first finished
// line until the chapter's last line is left (the next chat started is none).
// The chapter is read with taps as a person does: each press and release put
// into SDL's event queue (the window's own input path), a press 0.1-1.5 s
// (seeded random) after the last release, on the reading area, the first
// option of each choice, the picker's own button, the name box's confirm
// with its proposed name, the phone and message boxes.
// Counters: the drawn frames' work (input, updates, drawing and presenting;
// the present's wait for the refresh is in it) p50/p99/max and how many took
// over 16.7 and 33 ms, the main thread's processor time per drawn frame, all
// frames and drawn ones, the taps, and the 1-minute load at the end.
// bench/reader_window_bench.sh runs this program under its own Xvfb, once per
// run, and summarises the runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/Main.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "engine/Worker.h"
#include "engine/sdl/SdlAudioBackend.h"
#include "gui/GComponent.h"
#include "gui/GList.h"
#include "gui/GRoot.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "gui/render/SdlDisplay.h"
#include "home/HomeData.h"
#include "model/ReadEvents.h"
#include "reader/ReadMainControl.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/NovelMgr.h"
#include "story/ReadChapterConst.h"
#include "support/BenchSupport.h"
#include "ui/UIMgr.h"

namespace {

namespace fs = std::filesystem;

constexpr double CHAPTER_LIMIT_SECONDS = 300;  // a chapter that does not end by then is stuck
constexpr double PRESS_SECONDS = 0.08;         // a finger's press before its release

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Now() {
    return engine::Clock::Get().MonotonicSeconds();
}

ReadMainControl* Reader() {
    gui::UIPanel* panel = UIMgr::HasInst() ? UIMgr::Inst().GetView("ReadView") : nullptr;
    return panel ? panel->Owner().GetComponent<ReadMainControl>() : nullptr;
}

// Shown, on the stage, and the one a press at its centre reaches.
gui::GObject* Tappable(gui::GObject* obj) {
    if (!obj || !obj->OnStage() || !obj->InternalVisible() || !obj->Touchable()) return nullptr;
    const gui::Vec2 centre = obj->LocalToGlobal(gui::Vec2{obj->Width() / 2, obj->Height() / 2});
    gui::GObject* hit = gui::GRoot::Inst().HitTestAt(centre);
    auto* com = dynamic_cast<gui::GComponent*>(obj);
    return hit == obj || (com && com->IsAncestorOf(hit)) ? obj : nullptr;
}

gui::GObject* FirstOption() {
    for (const char* box : {"RoleSelectDialogNode/RoleSelectDialog", "LeftDialogNode/LeftDialog",
                            "RightDialogNode/RightDialog", "CenterDialogNode/CenterDialog",
                            "PhoneDialogNode/PhoneDialog", "MessageDialogNode/MessageDialog"}) {
        auto* list = gui::TestDriver::Find<gui::GList>(std::string("ReadView/") + box + "/optionList");
        if (list && list->OnStage() && list->InternalVisible() && list->NumChildren() > 0)
            return Tappable(list->GetChildAt(0));
    }
    return nullptr;
}

// Where a person taps for the line shown: nullptr while nothing takes a tap.
gui::GObject* TargetFor(const ChapterChatPtr& chat) {
    if (gui::GRoot::Inst().ModalWaiting()) return nullptr;
    if (chat && chat->chatType == ReadChapterConst::CHAT_TYPE_ROLE) {
        const std::string box = "ReadView/RoleSelectDialogNode/RoleSelectDialog/contentNode/";
        for (const char* button : {"videoBtn", "buyBtn", "confirmBtn"})
            if (gui::GObject* b = Tappable(gui::TestDriver::Find(box + button))) return b;
        return nullptr;
    }
    if (chat && chat->chatType == ReadChapterConst::CHAT_TYPE_NAME)
        return Tappable(gui::TestDriver::Find("ReadView/NameInputDialogNode/NameInputDialog/confirmBtn"));
    if (chat && chat->selectId != 0) return FirstOption();  // a look picker has a select id too
    const char* area = chat && chat->chatType == ReadChapterConst::CHAT_TYPE_PHONE
                           ? "ReadView/PhoneDialogNode/PhoneDialog"
                       : chat && chat->chatType == ReadChapterConst::CHAT_TYPE_MESSAGE
                           ? "ReadView/MessageDialogNode/MessageDialog"
                           : "ReadView/globalTouch";
    return Tappable(gui::TestDriver::Find(area));
}

struct Frame {
    double ms = 0, cpuMs = 0;
    bool drew = false;
};

// One session: home, the story opened, chapter 1 read to its end.
class Session {
public:
    enum class Phase { Home, Opening, Reading, Done, Stuck };

    Session(gui::SdlDisplay& display, int seed) : display_(display), random_(static_cast<unsigned>(seed)) {
        auto& bus = engine::EventBus::Inst();
        bus.Register<ReadNextChatStartEvent>(this, [this](const ReadNextChatStartEvent& e) {
            if (phase_ == Phase::Reading && !e.chat) Finish(Phase::Done);
            chat_ = e.chat;
        });
        bus.Register<ReadNextChatDoneEvent>(this, [this](const ReadNextChatDoneEvent& e) {
            chat_ = e.chat;
            if (phase_ == Phase::Opening) {
                phase_ = Phase::Reading;
                startedAt_ = Now();
                nextAt_ = startedAt_ + Moment();
            }
        });
        auto& loop = engine::Loop::Inst();
        // Looks every 50 ms until the reader is up, then wakes only for its next press or release.
        hook_ = loop.AddFrameHook([this] { Step(); },
                                  [this] {
                                      if (phase_ == Phase::Home || phase_ == Phase::Opening) return 0.05;
                                      if (phase_ == Phase::Reading) return std::max(0.0, nextAt_ - Now());
                                      return std::numeric_limits<double>::infinity();
                                  });
        drawn_ = display_.DrawCount();
        cpu_ = ThreadCpuMs();
        loop.SetFrameObserver([this](double seconds) {
            const long draws = display_.DrawCount();
            const double cpu = ThreadCpuMs();
            if (phase_ == Phase::Reading) frames_.push_back({seconds * 1000, cpu - cpu_, draws != drawn_});
            drawn_ = draws;
            cpu_ = cpu;
        });
    }
    ~Session() {
        engine::Loop::Inst().SetFrameObserver(nullptr);
        engine::Loop::Inst().RemoveFrameHook(hook_);
        engine::EventBus::Inst().UnregisterAll(this);
    }

    Phase State() const { return phase_; }
    const std::vector<Frame>& Frames() const { return frames_; }
    double PlayedSeconds() const { return endedAt_ - startedAt_; }
    int Taps() const { return taps_; }

private:
    double Moment() { return std::uniform_real_distribution<double>(0.1, 1.5)(random_); }
    void Finish(Phase how) {
        phase_ = how;
        endedAt_ = Now();
        engine::Loop::Inst().Quit(how == Phase::Done ? 0 : 1);
    }
    void Step() {
        if (phase_ == Phase::Home) {
            if (!UIMgr::HasInst() || !UIMgr::Inst().CheckViewOpen("HomeView")) return;
            NovelPtr novel = HomeData::Inst().GetNovelById("101");
            if (!novel) return;
            phase_ = Phase::Opening;
            openedAt_ = Now();
            NovelMgr::Inst().OpenNovelLoading(novel);
            return;
        }
        if (phase_ == Phase::Opening) {
            if (Now() - openedAt_ > CHAPTER_LIMIT_SECONDS) Finish(Phase::Stuck);
            return;
        }
        if (phase_ != Phase::Reading || Now() < nextAt_) return;
        if (Now() - startedAt_ > CHAPTER_LIMIT_SECONDS) {
            Finish(Phase::Stuck);
            return;
        }
        if (pressed_) {
            display_.InjectPointer(gui::SdlDisplay::PointerPhase::Up, pressAt_);
            pressed_ = false;
            nextAt_ = Now() + Moment();
            return;
        }
        gui::GObject* target = Reader() ? TargetFor(chat_) : nullptr;
        if (!target) {
            nextAt_ = Now() + 0.1;  // a box still unfolding or a wait over the reader
            return;
        }
        const gui::Vec2 centre = target->LocalToGlobal(gui::Vec2{target->Width() / 2, target->Height() / 2});
        pressAt_ = display_.DesignToPixels(centre);
        display_.InjectPointer(gui::SdlDisplay::PointerPhase::Down, pressAt_);
        pressed_ = true;
        ++taps_;
        nextAt_ = Now() + PRESS_SECONDS;
    }

    gui::SdlDisplay& display_;
    std::mt19937 random_;
    Phase phase_ = Phase::Home;
    ChapterChatPtr chat_;
    int hook_ = 0;
    long drawn_ = 0;
    double cpu_ = 0;
    double openedAt_ = 0, startedAt_ = 0, endedAt_ = 0, nextAt_ = 0;
    bool pressed_ = false;
    gui::Vec2 pressAt_{};
    int taps_ = 0;
    std::vector<Frame> frames_;
};

double At(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_ReaderChapterOneInWindow(benchmark::State& state) {
    char pattern[] = "/tmp/qm_reader_chapter_bench_XXXXXX";
    const std::string root = mkdtemp(pattern);
    {
        bench::DevServiceProcess service(root);
        for (int i = 0; i < 3000 && !service.Listening(); ++i)  // the first start generates the content
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        engine::SetLogToStderr(false);
        engine::SetDataDir(root + "/data");
        engine::Settings::Inst().Load();
        for (const char* key :
             {"server.url.production", "server.url.test", "server.url.development", "push.url"})
            engine::Settings::Inst().Set(key, service.Origin());
        engine::SetLogFile(root + "/quillmoor.log");
        engine::Preferences::Inst().Open();
        LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
        gui::SdlDisplay display;
        if (!service.Listening()) {
            state.SkipWithError("the development service did not start");
        } else if (!display.OpenWindow("Quillmoor", 450, 800) || !display.AcceptInjectedInput()) {
            state.SkipWithError("no window (set DISPLAY, e.g. under Xvfb)");
        } else {
            display.Attach(true);
            engine::Audio::Inst().SetBackend(engine::SdlAudioBackend::Open());
            Session session(display, 1);
            Main::BuildStartScene();
            for (auto _ : state) {
                engine::Loop::Inst().Run();
                state.SetIterationTime(session.PlayedSeconds());
            }
            if (session.State() != Session::Phase::Done) {
                state.SkipWithError("chapter 1 did not reach its end; see the log in a kept run");
            } else {
                std::vector<double> ms, cpu;
                for (const Frame& f : session.Frames())
                    if (f.drew) {
                        ms.push_back(f.ms);
                        cpu.push_back(f.cpuMs);
                    }
                state.counters["frames"] = static_cast<double>(session.Frames().size());
                state.counters["drawn"] = static_cast<double>(ms.size());
                state.counters["p50_ms"] = At(ms, 0.5);
                state.counters["p99_ms"] = At(ms, 0.99);
                state.counters["max_ms"] = At(ms, 1);
                state.counters["over_16.7"] = static_cast<double>(
                    std::count_if(ms.begin(), ms.end(), [](double v) { return v > 16.7; }));
                state.counters["over_33"] =
                    static_cast<double>(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 33; }));
                state.counters["cpu_p50_ms"] = At(cpu, 0.5);
                state.counters["cpu_p99_ms"] = At(cpu, 0.99);
                state.counters["cpu_max_ms"] = At(cpu, 1);
                state.counters["taps"] = session.Taps();
                state.counters["played_s"] = session.PlayedSeconds();
                state.counters["load1"] = bench::LoadNow();
            }
            state.SetLabel(bench::LoadLine());
        }
        engine::Worker::Shutdown();
        engine::Scene::Clear();
        engine::Audio::Inst().SetBackend(nullptr);
        engine::Preferences::Inst().Close();
        engine::SetLogFile("");
    }
    if (!std::getenv("QM_BENCH_KEEP")) fs::remove_all(root);
}
BENCHMARK(BM_ReaderChapterOneInWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
