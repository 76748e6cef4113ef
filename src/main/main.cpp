// The quillmoor executable: prepares the engine, builds the start scene and
// runs the main loop. Each step is its own function so a display backend can
// slot in between preparing and running.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "engine/StopSignals.h"
#include "engine/Worker.h"
#include "engine/sdl/SdlAudioBackend.h"
#include "gui/render/SdlDisplay.h"
#include "main/MainOptions.h"
#include "main/StartScene.h"
#include "ui/UIMgr.h"
#if QM_DEBUG_TOOLS
#include "devtools/AutomationPort.h"
#endif

namespace {

// False (with one line on stderr) when the app cannot keep its data: running on
// would only end in a generic retry that can never succeed.
bool PrepareEngine(const MainOptions& options) {
    if (!options.dataDir.empty()) engine::SetDataDir(options.dataDir);
    engine::Settings::Inst().Load();
    if (auto problem = engine::DataDirProblem()) {
        std::fprintf(stderr, "quillmoor: %s\n", problem->c_str());
        return false;
    }
    engine::SetLogFile(options.logFile.empty() ? engine::DataDir() + "/quillmoor.log" : options.logFile);
    engine::LogInfo("quillmoor: data directory " + engine::DataDir());
    // A store that cannot be opened is logged; the app runs on without it.
    engine::Preferences::Inst().Open();

    engine::Loop& loop = engine::Loop::Inst();
    if (options.Bounded() || options.steppedClock) {
        // Virtual time starting at the real moment, so the run sees today's date.
        engine::RealClock real;
        const auto now = real.UnixSeconds();
        engine::Clock::Install(
            std::make_unique<engine::VirtualClock>(real.UnixSecondsPrecise(), real.UtcOffsetSeconds(now)));
        loop.SetVirtual(true);
        loop.SetStepped(options.steppedClock);
    }
    engine::InstallStopSignals();
    loop.AddFrameHook([] {
        if (engine::StopRequested()) engine::Loop::Inst().Quit(0);
    });
    if (options.wallSeconds >= 0) {
        // Paced like a person's run, so what the screen shows after S seconds is what they would see.
        const double endAt = engine::Clock::Get().MonotonicSeconds() + options.wallSeconds;
        loop.AddFrameHook(
            [endAt] {
                if (engine::Clock::Get().MonotonicSeconds() >= endAt) engine::Loop::Inst().Quit(0);
            },
            [endAt] { return std::max(0.0, endAt - engine::Clock::Get().MonotonicSeconds()); });
    }
    return true;
}

// Set once a frame showing the home window has been drawn.
bool g_homeDrawn = false;

// Seconds of processor time the calling thread has used.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Each frame's work, whether it drew, whether home had been drawn by then, and the main
// thread's processor time in the frame (the frame-time benchmarks: a frame's wall time also
// holds the wait of a present for the display's refresh).
class FrameLog {
public:
    explicit FrameLog(const std::string& path) : out_(std::fopen(path.c_str(), "w")) {
        if (!out_) engine::LogError("quillmoor: cannot write the frame log " + path);
    }
    ~FrameLog() {
        if (out_) std::fclose(out_);
    }
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;
    void Start(gui::SdlDisplay* display) {
        if (!out_) return;
        const double start = engine::Clock::Get().MonotonicSeconds();
        long drawn = display ? display->DrawCount() : 0;
        double cpu = ThreadCpuSeconds();
        engine::Loop::Inst().SetFrameObserver([this, display, start, drawn, cpu](double seconds) mutable {
            const long now = display ? display->DrawCount() : 0;
            const double cpuNow = ThreadCpuSeconds();
            std::fprintf(out_, "%.3f %.3f %d %d %.3f\n",
                         (engine::Clock::Get().MonotonicSeconds() - start) * 1000, seconds * 1000,
                         now != drawn ? 1 : 0, g_homeDrawn ? 1 : 0, (cpuNow - cpu) * 1000);
            drawn = now;
            cpu = cpuNow;
        });
    }

private:
    std::FILE* out_;
};

int RunLoop(const MainOptions& options) {
    const int code = engine::Loop::Inst().Run(options.frames, options.seconds);
    engine::LogInfo("quillmoor: stopped after " + std::to_string(engine::Clock::Get().FrameCount()) +
                    " frames");
    return code;
}

// A window unless headless (falling back to no window when there is no
// display), and an offscreen target when only a screenshot needs drawing.
std::unique_ptr<gui::SdlDisplay> OpenDisplay(const MainOptions& options) {
    auto display = std::make_unique<gui::SdlDisplay>();
    if (!options.headless) {
        if (display->OpenWindow("Quillmoor", 450, 800)) {
            display->Attach(true);
            // Start-up is measured to this line (bench/cold_start_bench.sh).
            engine::Loop::Inst().SetRenderHook([d = display.get(), logged = false]() mutable {
                if (!d->RenderFrame()) return;
                if (logged || !UIMgr::HasInst() || !UIMgr::Inst().CheckViewOpen("HomeView")) return;
                logged = true;
                g_homeDrawn = true;
                engine::LogInfo("quillmoor: first home frame drawn");
            });
            return display;
        }
        engine::LogWarning("quillmoor: no window could be opened; running without one");
    }
    // A driver without a window still takes pictures and sends input through SDL's queue.
    const bool needsPicture = !options.screenshot.empty() || options.automationPort >= 0;
    if (needsPicture && display->OpenOffscreen()) {
        display->Attach(false);  // drawn once, after the last frame
        return display;
    }
    return nullptr;
}

// Sound with the window; a headless run stays silent (no backend).
void OpenAudio(const MainOptions& options) {
    if (options.headless) return;
    engine::Audio::Inst().SetBackend(engine::SdlAudioBackend::Open());
}

#if QM_DEBUG_TOOLS
// The automation port's way into the display: its input goes into SDL's event
// queue like the mouse's and keyboard's, its pictures are the window's.
void ConfigureAutomation(const MainOptions& options, gui::SdlDisplay* display) {
    if (options.automationPort < 0) return;
    AutomationBackend backend;
    if (display && display->AcceptInjectedInput()) {
        using Phase = gui::SdlDisplay::PointerPhase;
        backend.pointer = [display](AutomationBackend::Phase phase, gui::Vec2 p) {
            display->InjectPointer(phase == AutomationBackend::Phase::Down ? Phase::Down
                                   : phase == AutomationBackend::Phase::Up ? Phase::Up
                                                                           : Phase::Move,
                                   p);
        };
        backend.key = [display](int key, bool down) { display->InjectKey(key, down); };
        backend.text = [display](const std::string& text) { display->InjectText(text); };
        backend.designToPixels = [display](gui::Vec2 p) { return display->DesignToPixels(p); };
        backend.pixelSize = [display] { return display->PixelSize(); };
        backend.screenshot = [display](const std::string& path) { return display->SaveScreenshot(path); };
    } else {
        engine::LogError("automation: no display to drive; the port answers without input or pictures");
    }
    AutomationOptions automation;
    automation.port = static_cast<int>(options.automationPort);
    automation.steppedClock = options.steppedClock;
    AutomationPort::Configure(automation, std::move(backend));
}
#endif

void ShutDown() {
    // Joined first: no task may deliver into the queue once the engine goes.
    engine::Worker::Shutdown();
    engine::Scene::Clear();
    engine::Audio::Inst().SetBackend(nullptr);
    engine::Preferences::Inst().Close();
    engine::SetLogFile("");
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = ParseMainOptions(argc, argv);
    if (!parsed) {
        std::fprintf(stderr, "quillmoor: %s\n%s", parsed.Err().message.c_str(), MainUsage().c_str());
        return 2;
    }
    const MainOptions& options = parsed.Value();
    if (options.help) {
        std::fputs(MainUsage().c_str(), stdout);
        return 0;
    }
    if (!PrepareEngine(options)) return 1;
    std::unique_ptr<gui::SdlDisplay> display = OpenDisplay(options);
    OpenAudio(options);
#if QM_DEBUG_TOOLS
    ConfigureAutomation(options, display.get());
#endif
    std::unique_ptr<FrameLog> frameLog;
    if (!options.frameLog.empty()) {
        frameLog = std::make_unique<FrameLog>(options.frameLog);
        frameLog->Start(display.get());
    }
    BuildStartScene();
    int code = RunLoop(options);
    engine::Loop::Inst().SetFrameObserver(nullptr);
    frameLog.reset();
    if (!options.screenshot.empty()) {
        const bool written = display && display->SaveScreenshot(options.screenshot);
        if (!written && code == 0) code = 1;
    }
    ShutDown();
    display.reset();
    return code;
}
