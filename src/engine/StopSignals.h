#pragma once
// SIGINT and SIGTERM end the process within a second, whatever it is doing.
// The main loop polls StopRequested() and quits at its next frame. Should the
// process still be alive graceSeconds after the signal (the main thread stuck
// in one long call, or shut-down waiting on a worker), a watchdog thread ends
// it at once with status 128 + the signal; so does a second signal.
namespace engine {

constexpr double STOP_GRACE_SECONDS = 0.75;

// Installs the handlers and starts the watchdog; later calls do nothing.
void InstallStopSignals(double graceSeconds = STOP_GRACE_SECONDS);
// A stop signal has arrived.
bool StopRequested();

}  // namespace engine
