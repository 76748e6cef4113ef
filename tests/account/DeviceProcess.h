#pragma once
// Another device, or the same device after the app was killed, as a real
// process: the test binary runs itself again with QM_ACCOUNT_DEVICE_STEP set,
// and its main runs that step of the app's account code on the given data
// directory against the given service instead of the tests.
#include <map>
#include <string>

namespace accounttest {

struct DeviceOutcome {
    bool exited = false;  // ended by itself (exitCode) rather than by a signal
    int exitCode = -1;
    int signal = 0;
    std::string output;  // what it wrote to stdout and stderr
};

// Runs one step in a child process and waits for it to end.
DeviceOutcome RunDevice(const std::string& step, const std::string& dataDir, const std::string& serviceOrigin,
                        int diamonds = 0);
// The same with settings of the step, each passed as QM_ACCOUNT_DEVICE_<name>:
//   ACCOUNT  a provider account's JSON to sign in with (else the stored last account, as at start-up)
//   VERSION  the upload version the device holds before it signs in
//   EXPECT   "key=text;key=text": stored texts the device must hold once its sign-in has settled
DeviceOutcome RunDevice(const std::string& step, const std::string& dataDir, const std::string& serviceOrigin,
                        const std::map<std::string, std::string>& settings);

// The child's side: runs the step named by the environment; the exit code of the process.
int RunDeviceStepFromEnvironment();

}  // namespace accounttest
