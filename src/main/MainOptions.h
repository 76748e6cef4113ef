#pragma once
// Command-line options of the quillmoor executable. New flags are rows of the
// table in MainOptions.cpp.
#include <string>

#include "engine/Result.h"

struct MainOptions {
    bool headless = false;
    long frames = -1;         // --frames N: run N frames on a virtual clock, then exit
    double seconds = -1;      // --seconds S: run S seconds of virtual time, then exit
    double wallSeconds = -1;  // --wall-seconds S: run at the real pace for S seconds, then exit
    std::string dataDir;
    std::string logFile;
    std::string screenshot;  // --screenshot PATH: a PNG of the UI after the run's last frame
    // Debug-tools builds only (QM_DEBUG_TOOLS); a release build knows neither flag.
    long automationPort = -1;   // --automation-port N: outside drivers on 127.0.0.1:N (0: any free port)
    bool steppedClock = false;  // --stepped-clock: time moves only when the driver advances it
    std::string frameLog;       // --frame-log FILE: one line per frame (benchmarks)
    bool help = false;

    // True when the run is bounded, which also means virtual time.
    bool Bounded() const { return frames >= 0 || seconds >= 0; }
};

engine::Result<MainOptions> ParseMainOptions(int argc, const char* const* argv);
std::string MainUsage();
