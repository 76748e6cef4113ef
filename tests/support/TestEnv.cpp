#include "support/TestEnv.h"

#include <cstdio>

#include "engine/Loop.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "support/PumpUntil.h"

namespace qmtest {

TestEnv::TestEnv(double unixSeconds, int64_t utcOffset) : dataDir_("qm-data") {
    log_ = std::make_unique<LogCapture>();
    engine::ResetEngineForTests();
    engine::SetDataDir(dataDir_.Path());
    clock_ = std::make_unique<engine::ScopedVirtualClock>(unixSeconds, utcOffset);
    engine::Loop::Inst().SetVirtual(true);
    engine::Preferences::Inst().Open();
}

TestEnv::~TestEnv() {
    engine::ResetEngineForTests();
    engine::SetDataDir("");
    clock_.reset();
    if (::testing::Test::HasFailure()) {
        const std::string dump = log_->Dump();
        if (!dump.empty()) std::fprintf(stderr, "--- engine log of the failed test ---\n%s", dump.c_str());
    }
    log_.reset();
}

void TestEnv::RunFrames(long count) {
    engine::RunFrames(count);
}
void TestEnv::RunSeconds(double seconds) {
    engine::RunSeconds(seconds);
}
bool TestEnv::RunUntil(const std::function<bool()>& condition, long maxFrames) {
    if (engine::RunFramesUntil(condition, maxFrames)) return true;
    // Worker tasks and transfers take real time, which a loaded machine
    // stretches past any frame count, and virtual waits may follow them. That
    // nothing is queued right now says neither, so go on, paced, on a
    // real-time bound.
    return PumpUntil(condition);
}

}  // namespace qmtest
