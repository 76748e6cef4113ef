// The quillmoor executable: prepares the engine, builds the start scene and
// runs the main loop. Each step is its own function so a display backend can
// slot in between preparing and running.
#include <csignal>
#include <cstdio>
#include <memory>

#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "main/MainOptions.h"
#include "main/StartScene.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) {
    stopRequested = 1;
}

void PrepareEngine(const MainOptions& options) {
    if (!options.dataDir.empty()) engine::SetDataDir(options.dataDir);
    engine::Settings::Inst().Load();
    engine::SetLogFile(options.logFile.empty() ? engine::DataDir() + "/quillmoor.log" : options.logFile);
    engine::LogInfo("quillmoor: data directory " + engine::DataDir());
    // A store that cannot be opened is logged; the app runs on without it.
    engine::Preferences::Inst().Open();

    engine::Loop& loop = engine::Loop::Inst();
    if (options.Bounded()) {
        // Virtual time starting at the real moment, so the run sees today's date.
        engine::RealClock real;
        const auto now = real.UnixSeconds();
        engine::Clock::Install(
            std::make_unique<engine::VirtualClock>(real.UnixSecondsPrecise(), real.UtcOffsetSeconds(now)));
        loop.SetVirtual(true);
    }
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    loop.AddFrameHook([] {
        if (stopRequested) engine::Loop::Inst().Quit(0);
    });
}

int RunLoop(const MainOptions& options) {
    const int code = engine::Loop::Inst().Run(options.frames, options.seconds);
    engine::LogInfo("quillmoor: stopped after " + std::to_string(engine::Clock::Get().FrameCount()) +
                    " frames");
    return code;
}

void ShutDown() {
    engine::Scene::Clear();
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
    PrepareEngine(options);
    if (!options.headless) engine::LogInfo("quillmoor: no display backend yet; running without a window");
    BuildStartScene();
    const int code = RunLoop(options);
    ShutDown();
    return code;
}
